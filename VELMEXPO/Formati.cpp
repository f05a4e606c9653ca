/*
 * Turns numbers into decimal-comma texts and fits texts into fixed-width fields, with no state
 * kept between calls. Formatta_Campo parses its text through ValoreVirgola and rewrites negatives
 * through TestoDecimale. Functions taking a non-const reference change the caller's variable.
 */
#include "VELMEXPO/Formati.h"

#include "shared/forms/ErroreSub.h"
#include "shared/text/VbText.h"

#include <cmath>

namespace cellarix::velmexpo {

QString TestoDecimale(double valore)
{
    // A whole number short of the exponent form is its digits: the common case, without the
    // general conversion.
    if (valore == std::trunc(valore) && std::fabs(valore) < 1e15)
        return QString::number(qint64(valore));
    // Fractions, magnitudes from 1e15 up, infinities and NaN come here.
    return vb::TestoRegionale(valore);
}

QString TagliaDecimali(const QString& testo, int n)
{
    const qsizetype virgola = testo.indexOf(QLatin1Char(','));
    const QStringView t(testo);
    QString r;
    r.reserve((virgola < 0 ? testo.size() : virgola) + n);
    if (virgola < 0) {
        r.append(t);
    } else {
        r.append(t.left(virgola));
        r.append(t.mid(virgola + 1, n));
    }
    // The decimals missing up to n are zeros.
    r.resize((virgola < 0 ? testo.size() : virgola) + n, QLatin1Char('0'));
    // "12,567" to 2 gives "1256"; "12", without a comma, gives "1200".
    return r;
}

double ValoreVirgola(const QString& testo)
{
    QString t = testo.trimmed();
    // Every comma becomes a point, so "1.234,5" turns into "1.234.5" and throws, as an empty text
    // does.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw ErroreEsecuzione(13, QStringLiteral("Tipo non corrispondente"));
    return v;
}

QString Destra(const QString& valore, int larghezza, QChar riempi)
{
    return (QString(larghezza, riempi) + valore).right(larghezza);
}

void AccodaDestra(QString& riga, const QString& valore, int larghezza, QChar riempi)
{
    if (valore.size() >= larghezza) {
        riga += QStringView(valore).right(larghezza);
        return;
    }
    // The fill goes in first; the return above keeps its count positive.
    riga.resize(riga.size() + larghezza - valore.size(), riempi);
    riga += valore;
}

QString Sinistra(const QString& valore, int larghezza)
{
    return vb::padCut(valore, larghezza);
}

void Formatta_Campo(QString& Vlc, int16_t nc)
{
    const qsizetype punto = Vlc.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        Vlc[punto] = QLatin1Char(',');
    QChar segno = QLatin1Char('+');
    // Throws on a text that is no number, with Vlc's first point already turned into a comma.
    const double v = ValoreVirgola(Vlc);
    if (v < 0) {
        segno = QLatin1Char('-');
        // Rebuilt from the absolute value, so no minus ends up among the filling zeros.
        Vlc = TestoDecimale(std::fabs(v));
    }
    const qsizetype virgola = Vlc.indexOf(QLatin1Char(','));
    if (virgola >= 0)
        Vlc = Vlc.left(virgola + 1) + (Vlc.mid(virgola + 1) + QStringLiteral("00")).left(2);
    else
        Vlc += QStringLiteral(",00");
    Vlc = segno + (QString(nc - 1, QLatin1Char('0')) + Vlc.trimmed()).right(nc - 1);
}

double ArrEuro(double& a)
{
    // 12.3456 becomes 12.3451, then 1234.51 + 0.498 floors to 1235: 12.35.
    a = std::floor(a * 1000) / 1000 + 0.0001;
    return std::floor(a * 100 + 0.498) / 100;
}

void Formatta_con_Punto(QString& Vlc, int16_t nc)
{
    const qsizetype virgola = Vlc.indexOf(QLatin1Char(','));
    if (virgola >= 0)
        Vlc[virgola] = QLatin1Char('.');
    // A text longer than nc loses its first characters.
    Vlc = (QString(nc, QLatin1Char(' ')) + Vlc).right(nc);
}

QString sei(double v)
{
    return vb::Format(v, u"000000");
}

QString conta(int32_t n)
{
    return vb::Str(n);
}

}  // namespace cellarix::velmexpo
