#pragma once
// Key filters of number fields and the message of a mandatory field left blank. A filter is given
// the character typed (its code) and answers the code to let through: the same, another (a "."
// that becomes ","), or 0 to drop the key.
#include <QString>

class QLineEdit;
class QWidget;

namespace cellarix::servizivuoti {

// Decimal numbers with a decimal comma and at most decimali decimals: no sign, one separator.
int FiltroTastiDecimale(const QString& testo, int KeyAscii, int decimali);

// Whole numbers: a "-" only once and only at the start; digits not before the sign. inizio is the
// caret position (the start of the selection).
int FiltroTastiIntero(const QString& testo, int inizio, int KeyAscii);

// The text of campo as a key typed there leaves it: the selection, if any, goes. inizio receives
// where the key goes.
QString TestoAlTasto(const QLineEdit& campo, int* inizio);

// FiltroTastiIntero of a key typed in campo, judged on the text the key would make.
int FiltroTastiIntero(const QLineEdit& campo, int KeyAscii);

// For an enabled campo: shows its name followed by " - Campo obbligatorio." and gives it the focus.
// A disabled campo gets neither.
void CampoObbligatorio(QWidget* campo);

}  // namespace cellarix::servizivuoti
