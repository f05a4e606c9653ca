#include "VELMSTAT/Formati.h"

#include "shared/text/VbText.h"

#include <QRegularExpression>

#include <stdexcept>

namespace cellarix::velmstat {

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
    if (testo.size() > larghezza)
        return eNumero(testo) ? QString(larghezza, QLatin1Char('*')) : testo.right(larghezza);
    return QString(larghezza - testo.size(), QLatin1Char(' ')) + testo;
}

double valore(const QString& testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        throw ErroreRuntime{6, QStringLiteral("Overflow")};
    }
}

}  // namespace

QString FormattaColonna(QString& valore_, int16_t tipo, int16_t larghezza, int16_t& decimali)
{
    valore_ = valore_.trimmed();
    switch (tipo) {
    case 0:
        valore_ = vb::padCut(valore_, qMax<int16_t>(larghezza, 0));
        break;
    case 1: {
        const qsizetype p = valore_.indexOf(QLatin1Char('.'));
        if (p >= 0) {
            valore_[p] = QLatin1Char(',');
            const qsizetype dopo = valore_.size() - p - 1;
            if (dopo < 2)
                valore_ += QLatin1Char('0');
            else if (decimali > 0 && dopo > decimali)
                valore_.truncate(p + 3);
        }
        decimali = int16_t(p + 1);
        valore_ = aDestra(valore_, larghezza);
        break;
    }
    case 2: {
        const double numero = valore(valore_);
        if (numero != 0) {
            const QString schema = QString(qMax<int16_t>(larghezza, 0), QLatin1Char('#')) + QStringLiteral("0.") +
                                   QString(qMax<int16_t>(decimali, 0), QLatin1Char('0'));
            valore_ = vb::Format(numero, schema);
        }
        valore_ = aDestra(valore_, larghezza);
        break;
    }
    case 3: {
        const QString anno = larghezza == 8 ? valore_.left(4) : valore_.mid(2, 2);
        valore_ = valore_.mid(6, 2) + QLatin1Char('/') + valore_.mid(4, 2) + QLatin1Char('/') + anno;
        break;
    }
    case 4: {
        const QString anno = larghezza == 8 ? valore_.mid(4, 4) : valore_.mid(6, 2);
        valore_ = valore_.left(2) + QLatin1Char('/') + valore_.mid(2, 2) + QLatin1Char('/') + anno;
        break;
    }
    default:
        break;
    }
    return valore_;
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
