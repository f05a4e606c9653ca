#pragma once
// Windows-1252 is the 8-bit code page of the host record files and of every text file the
// suite reads or writes. Inside the programs text is QString; convert only at that boundary.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cellarix::cp1252 {

// Bytes 0x80-0x9F hold the euro sign and curly quotes, which Latin-1 would lose.
QString decode(QByteArrayView bytes);

// The same appended to text, without a string of its own for plain ASCII.
void appendDecoded(QString& text, QByteArrayView bytes);

// Bytes below 0x80 only: their own code page, whatever the encoding.
bool isAscii(QByteArrayView bytes);

// A character the code page cannot hold becomes '?'.
QByteArray encode(QStringView text);

}  // namespace cellarix::cp1252
