#pragma once
// The statistics' own cell formatter and number texts, the one home of a number's text in a report
// line. The lines are fixed columns closed by "|"; every number reaches them through FormattaColonna,
// or through a value cell below that gives the very text FormattaColonna would, faster.
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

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

// vb::Val, whose overflow is the run-time error 6.
double val(QStringView t);

// The value cells of the report lines, each closed by "|". A cell given as a view holds until the next
// call of the same kind.
namespace detail {
// A statistic of tens of thousands of lines shows a few hundred different cells: the last cell of each
// of a few slots answers in a handful of steps, inline, before the table of every cell is asked.
enum TipoCella : quint32 { CellaQuantita = 1 << 16, CellaPercento = 2 << 16, CellaData = 3 << 16 };
struct UltimaCella {
    quint64 valore = 0;
    quint32 tipo = 0;  // 0: none yet
    quint32 lunghezza = 0;
    char16_t testo[28];
};
extern std::array<UltimaCella, 256> ultimeCelle;
inline UltimaCella& ultimaCella(quint64 valore, quint32 tipo)
{
    return ultimeCelle[size_t(((valore ^ (quint64(tipo) << 40)) * 0x9E3779B97F4A7C15ull) >> 56)];
}
inline const UltimaCella* cellaVista(quint64 valore, quint32 tipo)
{
    const UltimaCella& u = ultimaCella(valore, tipo);
    return u.tipo == tipo && u.valore == valore ? &u : nullptr;
}
QStringView cellaQLenta(float v, int16_t w);
QStringView cellaDataLenta(int32_t v);
}  // namespace detail

// A quantity as a single-precision number, right-aligned in w.
inline QStringView cellaQ(float v, int16_t w)
{
    quint32 bit;
    std::memcpy(&bit, &v, sizeof bit);
    if (const detail::UltimaCella* u = detail::cellaVista(bit, detail::CellaQuantita | quint16(w)))
        return QStringView(u->testo, qsizetype(u->lunghezza));
    return detail::cellaQLenta(v, w);
}
QString q(float v, int16_t w);
// A share with two decimals and "%"; none is a blank cell.
QStringView cellaPercento(std::optional<double> v, int16_t larghezza);
QString percento(std::optional<double> v, int16_t larghezza);
// A value other than zero with two decimals as Format gives them of its 15-digit text, into testo
// (at most 24 characters), n its length; false where only Format can tell (a half hundredth, a large
// value, no finite value).
bool dueDecimaliRapidi(double v, char16_t* testo, qsizetype& n);
// A date AAAAMMGG as GG/MM/AAAA in 10 characters, 0 for none.
inline QStringView cellaData(int32_t v)
{
    if (const detail::UltimaCella* u = detail::cellaVista(quint32(v), detail::CellaData))
        return QStringView(u->testo, qsizetype(u->lunghezza));
    return detail::cellaDataLenta(v);
}
// An amount as FormattaColonna makes it of its 15-digit text (no "|").
QString testoImporto(double x, int16_t larghezza);
// An amount summed over many movements, to the millionth.
QString d(double v, int16_t w);
QStringView cellaImporto(double v, int16_t w);
// An article code of a row key, 13 characters as padCut gives them, appended to riga.
void aggiungiArticolo(QString& riga, QStringView codice);

// A run-time error with the number the messages show.
struct ErroreRuntime {
    int numero;
    QString descrizione;
};

}  // namespace cellarix::velmstat
