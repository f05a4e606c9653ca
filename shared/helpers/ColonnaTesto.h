#pragma once
// A listing column made from a record's stored text.
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace cellarix {

// The tipo 0 column of FormattaColonna (AccodaColonna) of the text of byte (Windows-1252, as a record
// stores it), appended to riga without making the text.
void AccodaTesto(QString& riga, QByteArrayView byte, int16_t larghezza);

}  // namespace cellarix
