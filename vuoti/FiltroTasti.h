#pragma once
// Key filters of number fields and the message of a mandatory field left blank. A filter is given
// the character typed (its code) and answers the code to let through: the same, another (a "."
// that becomes ","), or 0 to drop the key.
#include <QString>

class QWidget;

namespace cellarix::servizivuoti {

// Decimal numbers with a decimal comma and at most decimali decimals: no sign, one separator.
int FiltroTastiDecimale(const QString& testo, int KeyAscii, int decimali);

// Whole numbers: a "-" only once and only at the start; digits not before the sign. inizio is the
// caret position (the start of the selection).
int FiltroTastiIntero(const QString& testo, int inizio, int KeyAscii);

// For an enabled campo: shows its name followed by " - Campo obbligatorio." and gives it the focus.
// A disabled campo gets neither.
void CampoObbligatorio(QWidget* campo);

}  // namespace cellarix::servizivuoti
