#include "VELMPDOC/Testi.h"

#include "platform/ui/Ui.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/FileScritto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace cellarix::velmpdoc {

QString Testo(const QByteArray& img, int offset, int larghezza)
{
    if (offset >= img.size())
        return QString(larghezza, QLatin1Char(' '));
    return cp1252::decode(QByteArrayView(img.constData() + offset, std::min<qsizetype>(larghezza, img.size() - offset)));
}

void ScriviTesto(QByteArray& img, int offset, int larghezza, const QString& testo)
{
    if (offset + larghezza > img.size())
        return;
    // Keys and codes are plain ASCII as a rule: their characters are their bytes.
    const qsizetype n = std::min<qsizetype>(larghezza, testo.size());
    const QChar* c = testo.constData();
    qsizetype ascii = 0;
    while (ascii < n && c[ascii].unicode() < 0x80)
        ++ascii;
    if (ascii == n && n >= 0) {
        char* p = img.data() + offset;
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(c[i].unicode());
        std::memset(p + n, ' ', size_t(larghezza - n));
        return;
    }
    QByteArray b = cp1252::encode(testo).left(larghezza);
    b.append(QByteArray(larghezza - b.size(), ' '));
    std::memcpy(img.data() + offset, b.constData(), size_t(larghezza));
}

namespace {
template <class T>
T leggi(const QByteArray& img, int offset)
{
    T v{};
    if (offset + int(sizeof(T)) <= img.size())
        std::memcpy(&v, img.constData() + offset, sizeof(T));
    return v;
}
template <class T>
void scrivi(QByteArray& img, int offset, T v)
{
    if (offset + int(sizeof(T)) <= img.size())
        std::memcpy(img.data() + offset, &v, sizeof(T));
}
}  // namespace

double Doppio(const QByteArray& img, int offset) { return leggi<double>(img, offset); }
float Singolo(const QByteArray& img, int offset) { return leggi<float>(img, offset); }
int32_t Lungo(const QByteArray& img, int offset) { return leggi<int32_t>(img, offset); }
int16_t Intero(const QByteArray& img, int offset) { return leggi<int16_t>(img, offset); }
void ScriviDoppio(QByteArray& img, int offset, double v) { scrivi(img, offset, v); }
void ScriviSingolo(QByteArray& img, int offset, float v) { scrivi(img, offset, v); }
void ScriviLungo(QByteArray& img, int offset, int32_t v) { scrivi(img, offset, v); }
void ScriviIntero(QByteArray& img, int offset, int16_t v) { scrivi(img, offset, v); }

namespace {
// The runtime's text of a number with its decimal comma, and a zero before a bare decimal point.
QString virgola(QString t)
{
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    else if (t.startsWith(QLatin1String("-.")))
        t.insert(1, QLatin1Char('0'));
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}
}  // namespace

QString CStr(double v)
{
    return vb::TestoRegionale(v);
}

QString CStrSingolo(float v)
{
    return virgola(vb::StrSingle(v));
}

double NumeroVirgola(const QString& testo)
{
    QString t = testo.trimmed();
    return vb::ValOZero(t.replace(QLatin1Char(','), QLatin1Char('.')));
}

bool TroppoPiccolo(QByteArrayView v, int decimali)
{
    const qsizetype e = v.indexOf('E');
    if (e < 1 || e + 2 >= v.size() || v[e + 1] != '-' || v.size() > 64)
        return false;
    char testo[65];
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char c = v[i];
        const bool ammesso = (c >= '0' && c <= '9') || c == ',' || (c == '-' && (i == 0 || i == e + 1)) || i == e;
        if (!ammesso)
            return false;
        testo[i] = c == ',' ? '.' : c;
    }
    testo[v.size()] = 0;
    char* fine = nullptr;
    const double x = std::strtod(testo, &fine);
    return fine == testo + v.size() && std::fabs(x) < 0.5 * std::pow(10.0, -std::max(decimali, 0));
}

namespace {

// A number's text that shows nothing but zeros: the value rounds to zero at the field's decimals.
template <class Testo>
bool soloZeri(const Testo& t)
{
    return std::none_of(t.begin(), t.end(), [](auto c) { return c >= '1' && c <= '9'; });
}

// A number as the system writes one: a minus, digits with a decimal comma, an exponent.
template <class Testo>
bool numeroScritto(const Testo& t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto cifre = [&] {
        const qsizetype da = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - da;
    };
    if (i < n && t[i] == '-')
        ++i;
    qsizetype quante = cifre();
    if (i < n && t[i] == ',') {
        ++i;
        quante += cifre();
    }
    if (quante == 0)
        return false;
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (cifre() == 0)
            return false;
    }
    return i == n;
}

// The text's minus is the number's sign unless it is its exponent's ("7,5E-04" is positive).
template <class Testo>
bool conSegno(const Testo& t)
{
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == '-' && (i == 0 || (t[i - 1] != 'E' && t[i - 1] != 'e')))
            return true;
    return false;
}

// Whether a number's text too long for its field is a figure too wide: with decimals the field shows
// the number rounded, so its own text (an exponent, more decimals) does not count.
template <class Testo>
bool troppoLargo(const Testo& t, int larghezza, int16_t tipo)
{
    return t.size() > larghezza && (tipo != 2 || !numeroScritto(t));
}

}  // namespace

QString FormattaDato(QString& valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                     const QString& segno)
{
    const int L = std::max<int>(larghezza, 0);
    const QString spazi(L, QLatin1Char(' '));
    const QString stelle(L, QLatin1Char('*'));
    valore = valore.trimmed();
    QString sign;
    if (tipo == 1 || tipo == 2) {
        // A value too small to show is the field's zero, not a number too wide for it.
        if (valore.contains(QLatin1Char('E')) && TroppoPiccolo(valore.toLatin1(), tipo == 2 ? decimali : 0))
            valore = QStringLiteral("0");
        if (troppoLargo(valore, L, tipo))
            return stelle;
        if (conSegno(valore)) {
            sign = QStringLiteral("-");
            valore = valore.mid(1);
        }
        if (valore.isEmpty())
            valore = QStringLiteral("0");
    }
    if (tipo == 2) {
        const double n = std::fabs(NumeroVirgola(QStringLiteral("0") + valore));
        QString t = QString::number(n, 'f', std::max<int>(decimali, 0)).replace(QLatin1Char('.'), QLatin1Char(','));
        if (decimali <= 0)
            t += QLatin1Char(',');
        if (t.size() > L)
            return valore = stelle;
        // A value that rounds to zero is the column's zero: a sign before it would be a false debt.
        if (soloZeri(t))
            sign.clear();
        valore = (spazi + t).right(L);
    }
    if (migliaia == 1) {
        valore = valore.trimmed();
        const qsizetype virgola = valore.indexOf(QLatin1Char(','));
        QString intera = virgola >= 0 ? valore.left(virgola) : valore;
        const QString dec = virgola >= 0 ? valore.mid(virgola + 1) : QString();
        if (intera.isEmpty())
            intera = QStringLiteral("0");
        const int n = int(sign.size() + intera.size());
        const int q = virgola >= 0 ? int(dec.size()) + 1 : 0;
        const int w = (n - 1) / 3 + n + 1 + q;
        if (w <= L && n > 3) {
            QString g;
            const int d = int(intera.size());
            for (int i = 0; i < d; ++i) {
                if (i > 0 && (d - i) % 3 == 0)
                    g += QLatin1Char('.');
                g += intera[i];
            }
            intera = g;
        }
        valore = virgola >= 0 ? intera + QLatin1Char(',') + dec : intera;
        tipo = 1;
    }
    if (tipo == 0)
        valore = (valore + spazi).left(L);
    if (tipo == 1 || tipo == 2) {
        QString v = valore;
        while (v.startsWith(QLatin1Char(' ')))
            v.remove(0, 1);
        if (segno.isEmpty() || segno == QLatin1String("-")) {
            // A number wider than its field is never cut: a lost digit or minus would misprint it.
            if (sign.size() + v.size() > L)
                return valore = stelle;
            valore = segno.isEmpty() ? (spazi + sign + v).right(L) : (spazi + v + sign).right(L);
        }
    }
    if (tipo == 3)
        valore = valore.mid(6, 2) + QLatin1Char('/') + valore.mid(4, 2) + QLatin1Char('/') +
                 (larghezza == 10 ? valore.left(4) : valore.mid(2, 2));
    else if (tipo == 4)
        valore = valore.left(2) + QLatin1Char('/') + valore.mid(2, 2) + QLatin1Char('/') +
                 (larghezza == 10 ? valore.mid(4, 4) : valore.mid(6, 2));
    return valore;
}

namespace {

// Blanks as a text trims them once decoded: the no-break space among them.
bool bianco(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= 0x09 && u <= 0x0d) || u == 0xa0;
}

}  // namespace

QByteArrayView SenzaBianchiVista(QByteArrayView x)
{
    qsizetype a = 0, b = x.size();
    while (a < b && bianco(x[a]))
        ++a;
    while (b > a && bianco(x[b - 1]))
        --b;
    return x.sliced(a, b - a);
}

QByteArray SenzaBianchiByte(const QByteArray& x)
{
    const QByteArrayView v = SenzaBianchiVista(x);
    return v.size() == x.size() ? x : v.toByteArray();
}

QByteArray FormattaDatoByte(QByteArray valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                            bool segnoDopo)
{
    const int L = std::max<int>(larghezza, 0);
    const QByteArray stelle(L, '*');
    // The last L bytes of blanks followed by the parts.
    const auto aDestra = [L](std::initializer_list<QByteArrayView> parti) {
        qsizetype n = 0;
        for (QByteArrayView p : parti)
            n += p.size();
        QByteArray r;
        r.reserve(std::max<qsizetype>(n, L));
        if (n < L)
            r.fill(' ', L - n);
        for (QByteArrayView p : parti)
            r.append(p);
        return n > L ? r.right(L) : r;
    };
    valore = SenzaBianchiByte(valore);
    QByteArray sign;
    if (tipo == 1 || tipo == 2) {
        if (TroppoPiccolo(valore, tipo == 2 ? decimali : 0))
            valore = "0";
        if (troppoLargo(valore, L, tipo))
            return stelle;
        if (conSegno(valore)) {
            sign = "-";
            valore = valore.mid(1);
        }
        if (valore.isEmpty())
            valore = "0";
    }
    if (tipo == 2) {
        const double n = std::fabs(NumeroVirgola(QStringLiteral("0") + cp1252::decode(valore)));
        QByteArray t = QByteArray::number(n, 'f', std::max<int>(decimali, 0)).replace('.', ',');
        if (decimali <= 0)
            t += ',';
        if (t.size() > L)
            return stelle;
        if (soloZeri(t))
            sign.clear();
        valore = aDestra({t});
    }
    if (migliaia == 1) {
        valore = SenzaBianchiByte(valore);
        const qsizetype virgola = valore.indexOf(',');
        QByteArray intera = virgola >= 0 ? valore.left(virgola) : valore;
        const QByteArray dec = virgola >= 0 ? valore.mid(virgola + 1) : QByteArray();
        if (intera.isEmpty())
            intera = "0";
        const int n = int(sign.size() + intera.size());
        const int q = virgola >= 0 ? int(dec.size()) + 1 : 0;
        const int w = (n - 1) / 3 + n + 1 + q;
        if (w <= L && n > 3) {
            QByteArray g;
            const int d = int(intera.size());
            for (int i = 0; i < d; ++i) {
                if (i > 0 && (d - i) % 3 == 0)
                    g += '.';
                g += intera[i];
            }
            intera = g;
        }
        valore = virgola >= 0 ? intera + ',' + dec : intera;
        tipo = 1;
    }
    if (tipo == 0) {
        if (valore.size() > L)
            valore.truncate(L);
        else
            valore.append(L - valore.size(), ' ');
    }
    if (tipo == 1 || tipo == 2) {
        qsizetype da = 0;
        while (da < valore.size() && valore[da] == ' ')
            ++da;
        const QByteArrayView v = QByteArrayView(valore).sliced(da);
        // A number wider than its field is never cut: a lost digit or minus would misprint it.
        if (sign.size() + v.size() > L)
            return stelle;
        valore = segnoDopo ? aDestra({v, sign}) : aDestra({sign, v});
    }
    if (tipo == 3)
        valore = valore.mid(6, 2) + '/' + valore.mid(4, 2) + '/' + (larghezza == 10 ? valore.left(4) : valore.mid(2, 2));
    else if (tipo == 4)
        valore = valore.left(2) + '/' + valore.mid(2, 2) + '/' + (larghezza == 10 ? valore.mid(4, 4) : valore.mid(6, 2));
    return valore;
}

void FormattaDatoIn(QByteArrayView valore, int16_t& tipo, int16_t larghezza, int16_t decimali, int16_t migliaia,
                    bool segnoDopo, QByteArray& r)
{
    const int L = std::max<int>(larghezza, 0);
    // The numbers of a field as wide as a line's are laid out in place; anything else as bytes.
    constexpr int kMassimo = 64;
    if ((tipo != 1 && tipo != 2) || L > kMassimo || valore.size() > kMassimo) {
        r = FormattaDatoByte(valore.toByteArray(), tipo, larghezza, decimali, migliaia, segnoDopo);
        return;
    }
    const auto stelle = [&] { r.fill('*', L); };
    QByteArrayView v = SenzaBianchiVista(valore);
    if (TroppoPiccolo(v, tipo == 2 ? decimali : 0))
        v = "0";
    if (troppoLargo(v, L, tipo))
        return stelle();
    bool meno = false;
    if (conSegno(v)) {
        meno = true;
        v = v.sliced(1);
    }
    if (v.isEmpty())
        v = "0";
    char conDecimali[kMassimo];
    const int d = std::max<int>(decimali, 0);
    const qsizetype virgola = v.indexOf(',');
    const QByteArrayView intera = virgola >= 0 ? v.first(virgola) : v;
    const QByteArrayView frazione = virgola >= 0 ? v.sliced(virgola + 1) : QByteArrayView();
    const auto cifre = [](QByteArrayView x) {
        return std::all_of(x.begin(), x.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Plain digits with no more decimals than asked, the whole of no more than 14 digits, are the
    // number's own: the double read from them and written again gives them back, zeros added.
    if (tipo == 2 && frazione.size() <= d && intera.size() + d <= 14 && cifre(intera) && cifre(frazione)) {
        qsizetype zeri = 0;
        while (zeri < intera.size() && intera[zeri] == '0')
            ++zeri;
        const QByteArrayView interi = zeri == intera.size() ? QByteArrayView("0") : intera.sliced(zeri);
        const qsizetype lunghezza = interi.size() + (d > 0 ? 1 + d : 0) + (decimali <= 0 ? 1 : 0);
        if (lunghezza > L)
            return stelle();
        char* p = conDecimali;
        std::memset(p, ' ', size_t(L - lunghezza));
        p += L - lunghezza;
        std::memcpy(p, interi.data(), size_t(interi.size()));
        p += interi.size();
        if (d > 0) {
            *p++ = ',';
            if (!frazione.isEmpty())  // an empty view may have no data to copy from
                std::memcpy(p, frazione.data(), size_t(frazione.size()));
            std::memset(p + frazione.size(), '0', size_t(d - frazione.size()));
        }
        if (decimali <= 0)
            *p = ',';
        v = QByteArrayView(conDecimali, L);
        if (soloZeri(v))
            meno = false;
    } else if (tipo == 2) {
        const QString numero = QLatin1Char('0') + (cp1252::isAscii(v) ? QString::fromLatin1(v) : cp1252::decode(v));
        QByteArray t = QByteArray::number(std::fabs(NumeroVirgola(numero)), 'f', d);
        t.replace('.', ',');
        if (decimali <= 0)
            t += ',';
        if (t.size() > L)
            return stelle();
        std::memset(conDecimali, ' ', size_t(L - t.size()));
        std::memcpy(conDecimali + L - t.size(), t.constData(), size_t(t.size()));
        v = QByteArrayView(conDecimali, L);
        if (soloZeri(t))
            meno = false;
    }
    char raggruppato[3 * kMassimo];
    if (migliaia == 1) {
        v = SenzaBianchiVista(v);
        const qsizetype punto = v.indexOf(',');
        QByteArrayView parte = punto >= 0 ? v.first(punto) : v;
        const QByteArrayView dec = punto >= 0 ? v.sliced(punto + 1) : QByteArrayView();
        if (parte.isEmpty())
            parte = "0";
        const int n = int(meno) + int(parte.size());
        const int q = punto >= 0 ? int(dec.size()) + 1 : 0;
        const int w = (n - 1) / 3 + n + 1 + q;
        char* p = raggruppato;
        const int quante = int(parte.size());
        const bool gruppi = w <= L && n > 3;
        for (int i = 0; i < quante; ++i) {
            if (gruppi && i > 0 && (quante - i) % 3 == 0)
                *p++ = '.';
            *p++ = parte[i];
        }
        if (punto >= 0) {
            *p++ = ',';
            std::memcpy(p, dec.data(), size_t(dec.size()));
            p += dec.size();
        }
        v = QByteArrayView(raggruppato, p - raggruppato);
        tipo = 1;
    }
    while (!v.isEmpty() && v.front() == ' ')
        v = v.sliced(1);
    // A number wider than its field is never cut: a lost digit or minus would misprint it.
    const qsizetype n = qsizetype(meno) + v.size();
    if (n > L)
        return stelle();
    r.resize(L);
    char* p = r.data();
    std::memset(p, ' ', size_t(L - n));
    p += L - n;
    if (meno && !segnoDopo)
        *p++ = '-';
    std::memcpy(p, v.data(), size_t(v.size()));
    if (meno && segnoDopo)
        p[v.size()] = '-';
}

namespace {

const char* const kParole[] = {"",        "UNO",         "DUE",      "TRE",        "QUATTRO",  "CINQUE",
                               "SEI",     "SETTE",       "OTTO",     "NOVE",       "DIECI",    "UNDICI",
                               "DODICI",  "TREDICI",     "QUATTORDICI", "QUINDICI", "SEDICI",  "DICIASSETTE",
                               "DICIOTTO", "DICIANNOVE", "VENTI",    "TRENTA",     "QUARANTA", "CINQUANTA",
                               "SESSANTA", "SETTANTA",   "OTTANTA",  "NOVANTA"};

QString gruppo(long long t)
{
    QString s;
    const long long h = t / 100;
    if (h >= 2)
        s += QLatin1String(kParole[h]);
    if (h >= 1)
        s += QLatin1String("CENTO");
    const long long r = t - 100 * h;
    if (r >= 1 && r <= 20) {
        s += QLatin1String(kParole[r]);
    } else if (r > 20) {
        const long long d = r / 10;
        const long long u = r % 10;
        QString decina = QLatin1String(kParole[d + 18]);
        if (u == 1 || u == 8)
            decina.chop(1);
        s += decina;
        if (u >= 1)
            s += QLatin1String(kParole[u]);
    }
    return s;
}

QString intero(long long n)
{
    const long long G = n / 1000000000LL;
    const long long M = (n / 1000000LL) % 1000;
    const long long K = (n / 1000) % 1000;
    const long long U = n % 1000;
    QString s;
    if (G == 1)
        s += QLatin1String("UNMILIARDO");
    else if (G > 1)
        s += gruppo(G) + QLatin1String("MILIARDI");
    if (M == 1)
        s += QLatin1String("UNMILIONE");
    else if (M > 1)
        s += gruppo(M) + QLatin1String("MILIONI");
    if (K == 1)
        s += QLatin1String("MILLE");
    else if (K > 1)
        s += gruppo(K) + QLatin1String("MILA");
    if (U > 0)
        s += gruppo(U);
    return s;
}

}  // namespace

QString NumeroInLettere(double N)
{
    if (N == 0)
        return QStringLiteral("ZERO");
    // The words have no sign and stop below a thousand billion: such amounts keep their figures, and a
    // negative one is said as "MENO" and its words.
    const double a = std::fabs(N);
    if (a >= 1e12)
        return CStr(N);
    QString t = QString::number(a, 'f', 15 - std::min(15, int(std::floor(std::log10(std::max(a, 1.0)))) + 1));
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // Too small for the figures the words say: zero, with no sign.
    if (t == QLatin1String("0"))
        return QStringLiteral("ZERO");
    if (N < 0)
        return QStringLiteral("MENO") + NumeroInLettere(a);
    const qsizetype punto = t.indexOf(QLatin1Char('.'));
    if (punto < 0)
        return intero(t.toLongLong());
    const QString cifre = t.mid(punto + 1);
    QString decimali;
    int zeri = 0;
    while (zeri < cifre.size() && cifre[zeri] == QLatin1Char('0'))
        ++zeri;
    for (int i = 0; i < zeri; ++i)
        decimali += QLatin1String("ZERO");
    decimali += intero(cifre.mid(zeri).toLongLong());
    const QString parte = intero(t.left(punto).toLongLong());
    return (parte.isEmpty() ? QStringLiteral("ZERO") : parte) + QLatin1Char(',') + decimali;
}

// ---- section file ----

namespace {

const char* const kIntestazioni[] = {
    "[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]",
    "[GARANZIA]",
    "[ALTRI DATI RELATIVI AL TRASPORTO]",
    "[RAPPRESENTANTE]",
    "[DURATA DEL VIAGGIO]",
    "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]",
    "[INDICAZIONI COMPLEMENTARI(DOCO)]",
    "[NOME DEL FIRMATARIO(DOCO)]",
    "[TABELLA ZONE VITICOLE(DOCO)]",
    "[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]",
};
const QList<int> kPosizioni[] = {{5, 6}, {10}, {11}, {12}, {14}, {16, 17, 18}, {19, 20}, {21}};
const char kTitoliNomenclatura[] = "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|";

// The file's lines; nullopt, with perche saying why, when it cannot be read (errno ENOENT: there is none).
// aperta tells whether its last line lacks its line end.
std::optional<QStringList> righeFile(const QString& percorso, QString* perche, bool* aperta = nullptr)
{
    QFile f;
    if (!win::apriPerLeggere(f, win::resolvePath(percorso), perche))
        return std::nullopt;
    QString testo = cp1252::decode(f.readAll());
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (aperta)
        *aperta = !testo.isEmpty() && !testo.endsWith(QLatin1Char('\n'));
    if (testo.endsWith(QLatin1Char('\n')))
        testo.chop(1);
    return testo.isEmpty() ? QStringList{} : testo.split(QLatin1Char('\n'));
}

// Appends the headings of sezioni, each on a line of its own (after a line end for a last line that
// lacks one); false, with perche saying why, when the file cannot take them.
bool accoda(const QString& percorso, const QList<int>& sezioni, bool aperta, QString* perche)
{
    QFile f;
    if (!win::apriPerScrivere(f, win::resolvePath(percorso), win::Scrittura::Accoda)) {
        // The appending refuses a link (it would write wherever the link leads) and what is no plain file.
        *perche = errno == ELOOP     ? QStringLiteral("è un collegamento simbolico: non vi si scrive attraverso")
                  : errno == EINVAL ? QStringLiteral("non è un file ordinario")
                                    : win::causaErrore(errno);
        return false;
    }
    QByteArray b = aperta ? QByteArray("\r\n") : QByteArray();
    for (int s : sezioni) {
        b += kIntestazioni[s];
        b += "\r\n";
        if (s == 9)
            b += QByteArray(kTitoliNomenclatura) + "\r\n";
        else
            b += "\r\n\r\n";
    }
    if (f.write(b) == b.size() && f.flush())
        return true;
    *perche = win::causaErrore(f);
    return false;
}

// The line after the heading of section s, -1 when the heading is missing.
int dopoIntestazione(const QStringList& righe, int s)
{
    for (int i = 0; i < righe.size(); ++i)
        if (righe[i].toUpper() == QLatin1String(kIntestazioni[s]))
            return i + 1;
    return -1;
}

// perche, when given, names the file and what went wrong with it.
void erroreCaricamento(int numero, const QString& file = QString(), const QString& perche = QString())
{
    QString testo = QStringLiteral("Si è verificato l'errore ") + vb::Str(numero) + QStringLiteral(" in LeggiDescNomCom");
    if (!perche.isEmpty())
        testo += QLatin1Char('\n') + win::displayPath(file) + QStringLiteral(": ") + perche;
    ui::messageBox(testo, QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace

QString FileSezioni(const QString& percorsoDbVuoti)
{
    QString nome = percorsoDbVuoti.left(percorsoDbVuoti.size() - 7) + QStringLiteral("TNC.TXT");
    if (nome.size() >= 10)
        nome.replace(nome.size() - 10, 3, QStringLiteral("___"));
    return nome;
}

QString CartellaModuli(const QString& percorsoDbVuoti)
{
    return percorsoDbVuoti.left(std::max<qsizetype>(0, percorsoDbVuoti.size() - 16)) + QStringLiteral("D_IMG\\");
}

void LeggiDescNomCom(const QString& percorsoDbVuoti, TestiSezioni& testi)
{
    const QString file = FileSezioni(percorsoDbVuoti);
    QString perche;
    bool aperta = false;
    std::optional<QStringList> lette = righeFile(file, &perche, &aperta);
    if (!lette && errno == ENOENT) {
        if (!accoda(file, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, &perche))
            return erroreCaricamento(75, file, perche);
        lette = righeFile(file, &perche, &aperta);
    }
    // What is there and cannot be read (a pipe would hold the program for ever) is not written either.
    if (!lette)
        return erroreCaricamento(75, file, perche);
    QStringList righe = std::move(*lette);
    // Each missing heading is appended once; a file that cannot take it ends the loading.
    for (int s = 0; s < 10; ++s) {
        if (dopoIntestazione(righe, s) >= 0)
            continue;
        if (!accoda(file, {s}, aperta, &perche))
            return erroreCaricamento(75, file, perche);
        lette = righeFile(file, &perche, &aperta);
        if (!lette)
            return erroreCaricamento(75, file, perche);
        righe = std::move(*lette);
    }
    // A heading still missing (the file changed meanwhile) leaves its section as it was.
    for (int s = 0; s < 8; ++s) {
        int i = dopoIntestazione(righe, s);
        if (i < 0)
            continue;
        for (int pos : kPosizioni[s]) {
            if (i >= righe.size() || righe[i].startsWith(QLatin1Char('[')))
                break;
            testi.DatiTrasporto[size_t(pos)] = righe[i++];
            testi.letto[size_t(pos)] = true;
        }
    }
    int k = 0;
    for (int i = dopoIntestazione(righe, 8); i >= 0 && i < righe.size(); ++i) {
        if (righe[i].trimmed().startsWith(QLatin1Char('[')))
            break;
        if (k > 100)
            return erroreCaricamento(9);
        testi.TabellaZoneViticole[size_t(k++)] = righe[i];
    }
    k = 1;
    for (int i = dopoIntestazione(righe, 9); i >= 0 && i < righe.size(); ++i) {
        const QString& r = righe[i];
        if (r.startsWith(QLatin1String("|NOMENCL.|")) || r.trimmed().isEmpty())
            continue;
        if (r.trimmed().startsWith(QLatin1Char('[')))
            break;
        if (k > 100)
            return erroreCaricamento(9);
        testi.TabellaNomenclature[size_t(k++)] = r;
    }
}

}  // namespace cellarix::velmpdoc
