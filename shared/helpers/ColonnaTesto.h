#pragma once
// A listing column made from a record's stored text.
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace cellarix {

// The tipo 0 column of FormattaColonna (AccodaColonna) of the text of byte (Windows-1252, as a record
// stores it), appended to riga without making the text.
void AccodaTesto(QString& riga, QByteArrayView byte, int16_t larghezza);

// byte without the leading and trailing bytes whose characters QString::trimmed takes away (tab to
// carriage return, the blank and the no-break space), so that a column of the stored bytes is the
// column of the trimmed text.
QByteArrayView SenzaBianchi(QByteArrayView byte);

}  // namespace cellarix
