#include "VELMSTAT/Formati.h"

#include "shared/helpers/FormattaCampo.h"
#include "shared/text/VbText.h"

#include <QRegularExpression>

#include <stdexcept>

namespace cellarix::velmstat {

QString FormattaColonna(QString& valore_, int16_t tipo, int16_t larghezza, int16_t& decimali)
{
    try {
        return FormattaCampo(valore_, tipo, larghezza, decimali);
    } catch (const std::overflow_error&) {
        throw ErroreRuntime{6, QStringLiteral("Overflow")};
    }
}

QString Cella(const QString& valore_, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    QString v = valore_;
    return FormattaColonna(v, tipo, larghezza, decimali);
}

QString TestoSingle(float v)
{
    return vb::StrSingle(v);
}

QString TestoDouble(double v)
{
    return vb::Str(v);
}

QString TestoRegionale(double v)
{
    QString t = QString::number(v, 'g', 15);
    if (t.contains(QLatin1Char('e')))
        t = QString::number(v, 'f', 6);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

double NumeroRegionale(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression numero(QStringLiteral("^-?(\\d+(,\\d*)?|,\\d+)$"));
    if (!numero.match(t).hasMatch())
        throw ErroreRuntime{13, QStringLiteral("Tipo non corrispondente")};
    QString punto = t;
    punto.replace(QLatin1Char(','), QLatin1Char('.'));
    return punto.toDouble();
}

}  // namespace cellarix::velmstat
