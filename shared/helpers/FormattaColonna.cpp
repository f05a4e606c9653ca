#include "shared/helpers/FormattaColonna.h"

#include "shared/text/VbText.h"

#include <QRegularExpression>

namespace cellarix {

namespace {

bool eNumero(const QString& testo)
{
    // The exponent form is how very large numbers come out of the number-to-text conversion.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    return numero.match(testo).hasMatch();
}

QString allineaADestra(const QString& testo, int larghezza, bool numero)
{
    if (larghezza <= 0)
        return {};
    if (testo.size() > larghezza)
        return numero ? QString(larghezza, QLatin1Char('*')) : testo.right(larghezza);
    return QString(larghezza - testo.size(), QLatin1Char(' ')) + testo;
}

}  // namespace

QString FormattaColonna(QString& valore, int16_t& tipo, int16_t larghezza, int16_t decimali)
{
    if (tipo == 2 && decimali < 1) {
        tipo = 1;
        valore = vb::Str(vb::Int(vb::Val(valore))).trimmed();
    }
    valore = valore.trimmed();

    switch (tipo) {
    case 0:
        valore = vb::padCut(valore, qMax<int16_t>(larghezza, 0));
        break;
    case 1:
        valore = allineaADestra(valore, larghezza, eNumero(valore));
        break;
    case 2: {
        const double numero = vb::Val(valore);
        const bool formattato = numero != 0;
        if (formattato) {
            const QString schema = QString(qMax<int16_t>(larghezza, 0), QLatin1Char('#')) + QStringLiteral("0.") +
                                   QString(decimali, QLatin1Char('0'));
            valore = vb::Format(numero, schema);
        }
        valore = allineaADestra(valore, larghezza, formattato || eNumero(valore));
        break;
    }
    case 3: {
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

}  // namespace cellarix
