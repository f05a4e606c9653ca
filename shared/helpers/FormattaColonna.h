#pragma once
// One column of a listing line.
#include <QString>

#include <cstdint>

namespace cellarix {

// The text of one listing column, also left in valore. Numbers come as text with "." as decimal point.
//   tipo 0: text left-aligned, padded or cut to larghezza (a long text loses its end);
//   tipo 1: right-aligned in larghezza (a long text loses its beginning);
//   tipo 2: a number with decimali decimals (decimal comma, no grouping), right-aligned; a value of 0
//           keeps its text; with decimali below 1 the integer part, and tipo becomes 1;
//   tipo 3: stored date AAAAMMGG as GG/MM/AAAA when larghezza is 8, else GG/MM/AA (no padding);
//   tipo 4: the same from GGMMAAAA;
//   any other tipo: valore trimmed.
// A number (tipo 1 or 2) too wide for its column fills it with "*": a listing never shows a number
// that lost its leading digits.
QString FormattaColonna(QString& valore, int16_t& tipo, int16_t larghezza, int16_t decimali);
// Whether testo is what the number-to-text conversion writes for an infinity or for what is no
// number: " INF", "-INF", " NAN". numero: a number's text, taken trimmed as well; otherwise (a
// right-aligned column, which may hold a code) only with the blank or the sign before it that no code
// keeps.
bool TestoNonFinito(QStringView testo, bool numero);
// The same column appended to riga, for a line built column by column.
void AccodaColonna(QString& riga, QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);
// The tipo 2 column of a number's general text (vb::Str), without making the text.
void AccodaNumero(QString& riga, double valore, int16_t larghezza, int16_t decimali);

}  // namespace cellarix
