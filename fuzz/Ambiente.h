#pragma once
// What every fuzz target shares: a folder of its own for the files it reads (the Windows folder too),
// and a UI that shows nothing and answers every box with its default button.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace cellarix::fuzz {

// Made once per process: a temporary folder named by CELLARIX_WINDIR, with no company in it.
const QString& Cartella();
// The file name in Cartella() holding exactly the bytes given (replaced at each call).
QString ScriviFile(const QString& nome, const uint8_t* dati, size_t n);
// The bytes as a QByteArray without copying them twice.
inline QByteArray Dati(const uint8_t* dati, size_t n)
{
    return QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n));
}

}  // namespace cellarix::fuzz
