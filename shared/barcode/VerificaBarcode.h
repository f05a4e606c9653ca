#pragma once
// Check characters of the barcode kinds the suite writes into the additional-code file. One routine for
// every program, so that a code completed by one is accepted by the other.
#include <QString>

#include <cstdint>

namespace cellarix {

// Kinds of additional code, numbered as the generator's list of code types (position + 1). Only the
// kinds from EAN-8 on have a check character.
namespace tipo_barcode {
inline constexpr int16_t Altro = 1;
inline constexpr int16_t Fornitore = 2;
inline constexpr int16_t Cliente = 3;
inline constexpr int16_t Ean8 = 4;
inline constexpr int16_t Ean13 = 5;
inline constexpr int16_t Isbn = 6;
inline constexpr int16_t Code39 = 7;
inline constexpr int16_t Codabar = 8;
inline constexpr int16_t Interleaved25 = 9;
}  // namespace tipo_barcode

// Checks codice against its check character, or computes it. A code whose last character is "?" asks
// for its check character: generato becomes 1 and, when the code is acceptable, the "?" is replaced.
// EAN-8/EAN-13 and ISBN codes one character short of their length get the "?" appended first, so a
// code without its check character comes back completed. In the digit kinds (EAN, ISBN, 2/5
// interleaved) a data character that is not a digit counts 0.
// Returns 1 when the check character is right or was just written, 0 otherwise (also for a length
// that does not fit the kind, where the code is left as it was). Kinds outside 4..9 return 1 and leave
// the code alone. generato is always set: 0 unless the code asked for computing.
int16_t VerificaBarcode(int16_t& tipo, QString& codice, int16_t& generato);

}  // namespace cellarix
