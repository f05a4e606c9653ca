/*
 * Builds a fixed-width report cell out of a text by trimming it, then rewriting it in place
 * according to tipo. Both number kinds end in aDestra, which aligns them and guards against lost
 * digits. The caller's valore and, for tipo 1, decimali are overwritten; Cella works on copies for
 * callers that must keep theirs.
 */
#include "shared/helpers/FormattaCampo.h"

#include "shared/helpers/FormattaColonna.h"
#include "shared/text/VbText.h"

#include <QRegularExpression>

namespace cellarix {

namespace {

bool eNumero(const QString& testo)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    return numero.match(testo).hasMatch();
}

QString aDestra(const QString& testo, int larghezza)
{
    if (larghezza <= 0)
        return {};
    // In 4 columns "12345" becomes "****", while the text "ABCDE" keeps its right end, "BCDE".
    if (testo.size() > larghezza)
        return eNumero(testo) ? QString(larghezza, QLatin1Char('*')) : testo.right(larghezza);
    return QString(larghezza - testo.size(), QLatin1Char(' ')) + testo;
}

}  // namespace

QString FormattaCampo(QString& valore, int16_t tipo, int16_t larghezza, int16_t& decimali)
{
    valore = valore.trimmed();
    // An infinity or what is no number has no digits: as a number too wide for its cell, it fills it
    // with "*".
    if ((tipo == 1 || tipo == 2) && TestoNonFinito(valore, true)) [[unlikely]] {
        if (tipo == 1)
            decimali = 0;
        valore = QString(qMax<int16_t>(larghezza, 0), QLatin1Char('*'));
        return valore;
    }
    switch (tipo) {
    case 0:
        valore = vb::padCut(valore, qMax<int16_t>(larghezza, 0));
        break;
    case 1: {
        const qsizetype p = valore.indexOf(QLatin1Char('.'));
        if (p >= 0) {
            valore[p] = QLatin1Char(',');
            const qsizetype dopo = valore.size() - p - 1;
            // With decimali 2, "12.5" becomes "12,50" and "12.345" becomes "12,34": digits are
            // cut, not rounded.
            if (dopo < 2)
                valore += QLatin1Char('0');
            else if (decimali > 0 && dopo > decimali)
                valore.truncate(p + 3);
        }
        // Counted from 1 in the trimmed text, before the padding: 3 for "12,50". Without a point p
        // is -1, which gives 0.
        decimali = int16_t(p + 1);
        valore = aDestra(valore, larghezza);
        break;
    }
    case 2: {
        const double numero = vb::Val(valore);
        if (numero != 0) {
            // Width 8 with 2 decimals gives "########0.00".
            const QString schema = QString(qMax<int16_t>(larghezza, 0), QLatin1Char('#')) + QStringLiteral("0.") +
                                   QString(qMax<int16_t>(decimali, 0), QLatin1Char('0'));
            valore = vb::Format(numero, schema);
        }
        valore = aDestra(valore, larghezza);
        break;
    }
    case 3: {
        // A larghezza of 8 selects the four-digit year; the result is then ten characters long,
        // and an empty value gives "//".
        const QString anno = larghezza == 8 ? valore.left(4) : valore.mid(2, 2);
        valore = valore.mid(6, 2) + QLatin1Char('/') + valore.mid(4, 2) + QLatin1Char('/') + anno;
        break;
    }
    case 4: {
        const QString anno = larghezza == 8 ? valore.mid(4, 4) : valore.mid(6, 2);
        valore = valore.left(2) + QLatin1Char('/') + valore.mid(2, 2) + QLatin1Char('/') + anno;
        break;
    }
    default:
        break;
    }
    return valore;
}

QString Cella(const QString& valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    QString v = valore;
    return FormattaCampo(v, tipo, larghezza, decimali);
}

}  // namespace cellarix
