#include "shared/helpers/ControllaNumero.h"

#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix {

namespace {

bool segue(const QString& testo, qsizetype dopo, QChar c)
{
    return testo.indexOf(c, dopo + 1) >= 0;
}

double numeroIniziale(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 1;  // too large still reads as a number that is not zero
    }
}

}  // namespace

void ControllaNumero(QString& testo, int16_t& errore)
{
    errore = 0;
    testo = testo.trimmed();
    const qsizetype n = testo.size();
    // The loop runs over the length of the trimmed text while the text itself may grow: each test looks
    // at the text as it stands.
    for (qsizetype i = 0; i < n && i < testo.size(); ++i) {
        const QChar c = testo[i];
        const bool separatore = c == QLatin1Char(',') || c == QLatin1Char('.');
        const bool segno = c == QLatin1Char('+') || c == QLatin1Char('-');
        if (c == QLatin1Char(',') && segue(testo, i, c)) {
            errore = 1;
            return;
        }
        if (separatore && i + 1 == testo.size()) testo += QLatin1Char('0');
        if (separatore && i == 0) testo = QLatin1Char('0') + testo + QLatin1Char('0');
        if (segno && (segue(testo, i, c) || (i != 0 && i + 1 != testo.size()))) {
            errore = 1;
            return;
        }
    }
    QString u = testo.trimmed();
    if (numeroIniziale(u) == 0) return;
    const qsizetype punto = u.indexOf(QLatin1Char('.'));
    if (punto >= 0) u[punto] = QLatin1Char(',');
    const std::optional<double> valore = vb::CDbl(u);
    if (!valore) {
        errore = 1;
        return;
    }
    if (*valore != 0) testo = u;
}

}  // namespace cellarix
