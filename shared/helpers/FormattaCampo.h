#pragma once
// The fixed-width cell of the statistics and the empties statements; valore is trimmed in place and
// also receives the result.
//   tipo 0: text left-aligned, padded or cut to larghezza;
//   tipo 1: a number text with "." as decimal point: the first "." becomes ",", a single decimal digit
//           gets a "0", more than decimali digits (when decimali > 0) are cut to two; decimali receives
//           the position of the comma (0 when none); right-aligned;
//   tipo 2: a non-zero value with decimali decimals (decimal comma, no grouping, rounded); a zero keeps
//           its text; right-aligned;
//   tipo 3: AAAAMMGG as GG/MM/AAAA when larghezza is 8, else GG/MM/AA; tipo 4 the same from GGMMAAAA.
// A number too wide for its cell fills it with "*": a report never shows a figure that lost digits.
// A tipo 2 text too large for a number throws std::overflow_error.
#include <QString>

#include <cstdint>

namespace cellarix {

QString FormattaCampo(QString& valore, int16_t tipo, int16_t larghezza, int16_t& decimali);
// The same with constant arguments.
QString Cella(const QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);

}  // namespace cellarix
