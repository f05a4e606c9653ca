#pragma once
// The statistics' own cell formatter and number texts. The report lines are fixed columns closed by
// "|"; every number reaches them through FormattaColonna.
#include <QString>

#include <cstdint>

namespace cellarix::velmstat {

// The fixed-width cell of a statistics line; valore is trimmed in place and also receives the result.
//   tipo 0: text left-aligned, padded or cut to larghezza;
//   tipo 1: a number text with "." as decimal point: the first "." becomes ",", a single decimal digit
//           gets a "0", more than decimali digits (when decimali > 0) are cut to two; decimali receives
//           the position of the comma (0 when none); right-aligned;
//   tipo 2: a non-zero value with decimali decimals (decimal comma, no grouping, rounded); a zero keeps
//           its text; right-aligned;
//   tipo 3: AAAAMMGG as GG/MM/AAAA when larghezza is 8, else GG/MM/AA; tipo 4 the same from GGMMAAAA.
// A number too wide for its cell fills it with "*": a statistic never shows a figure that lost digits.
QString FormattaColonna(QString& valore, int16_t tipo, int16_t larghezza, int16_t& decimali);
// The same with constant arguments.
QString Cella(const QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);

// Number texts: a leading blank when not negative, no zero before the point, at most 7 (single) or
// 15 (double) significant digits.
QString TestoSingle(float valore);
QString TestoDouble(double valore);

// A quantity of the agents' store as the user's regional text: decimal comma, no grouping ("1234,5",
// "0", "-12", "0,5").
QString TestoRegionale(double valore);
// The number of such a text (blank or empty: 0). Throws ErroreRuntime 13 for a text that is no number.
double NumeroRegionale(const QString& testo);

// A run-time error with the number the messages show.
struct ErroreRuntime {
    int numero;
    QString descrizione;
};

}  // namespace cellarix::velmstat
