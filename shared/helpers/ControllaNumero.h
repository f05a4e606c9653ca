#pragma once
// The check of a number typed in the cellar windows and the document add-ons.
#include <QString>

#include <cstdint>

namespace cellarix {

// Trims testo and refuses it (errore = 1) when a comma is followed later by another comma, a sign by the
// same sign, or a sign stands neither first nor last; errore = 0 otherwise. A decimal separator first or
// last gets a zero beside it (",5" gives "0,50", "12," gives "12,0"); a text that reads as a non-zero
// number has its first "." turned into the decimal comma ("1.5" gives "1,5"). Letters and further points
// are left to the key filter, but a text that then cannot be read as an Italian number ("1.2.3") is refused.
void ControllaNumero(QString& testo, int16_t& errore);

}  // namespace cellarix
