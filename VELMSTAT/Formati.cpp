#include "VELMSTAT/Formati.h"

#include "shared/helpers/FormattaCampo.h"
#include "shared/text/VbText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

double val(QStringView t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        throw ErroreRuntime{6, u"Overflow"_qs};
    }
}

namespace {

// A statistic prints the same few quantities (zero above all) and dates in many cells: each
// cell is worked out once, as its text depends on nothing but the value, the kind and the width. The
// texts lie one after another in one buffer, found through an open table of their places; past a
// bound a run of ever new values only pays the look-up. A cell given holds until the next call.
class Celle {
public:
    explicit Celle(size_t limite) : limite_(limite) {}

    // tipo: the kind of cell and its width, never 0.
    template <class Calcola>
    QStringView cella(quint64 valore, quint32 tipo, Calcola calcola)
    {
        if (posti_.empty())
            posti_.assign(256, Posto{});
        size_t i = posto(valore, tipo);
        for (; posti_[i].tipo != 0; i = (i + 1) & (posti_.size() - 1)) {
            const Posto& p = posti_[i];
            if (p.valore == valore && p.tipo == tipo)
                return QStringView(testi_.data() + p.inizio, qsizetype(p.lunghezza));
        }
        const QString c = calcola();
        if (voci_ >= limite_) {
            fuori_ = c;
            return fuori_;
        }
        const Posto nuovo{valore, tipo, quint32(testi_.size()), quint32(c.size())};
        testi_.append(reinterpret_cast<const char16_t*>(c.constData()), size_t(c.size()));
        ++voci_;
        if (voci_ * 2 > posti_.size()) {
            std::vector<Posto> vecchi(posti_.size() * 2);
            vecchi.swap(posti_);
            for (const Posto& p : vecchi)
                if (p.tipo != 0)
                    colloca(p);
            colloca(nuovo);
        } else {
            posti_[i] = nuovo;
        }
        return QStringView(testi_.data() + nuovo.inizio, qsizetype(nuovo.lunghezza));
    }

private:
    struct Posto {
        quint64 valore = 0;
        quint32 tipo = 0;  // 0: free
        quint32 inizio = 0;
        quint32 lunghezza = 0;
    };
    size_t posto(quint64 valore, quint32 tipo) const
    {
        quint64 h = (valore ^ (quint64(tipo) << 47) ^ tipo) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & (posti_.size() - 1);
    }
    void colloca(const Posto& p)
    {
        size_t i = posto(p.valore, p.tipo);
        while (posti_[i].tipo != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = p;
    }
    size_t limite_;
    size_t voci_ = 0;
    std::vector<Posto> posti_;
    std::u16string testi_;
    QString fuori_;
};

using detail::CellaData;
using detail::CellaPercento;
using detail::CellaQuantita;

Celle celle_(32768);
Celle& celle()
{
    return celle_;
}

template <class Calcola>
QStringView cellaRipetuta(quint64 valore, quint32 tipo, Calcola calcola)
{
    const QStringView c = celle().cella(valore, tipo, calcola);
    if (c.size() > qsizetype(std::size(detail::UltimaCella{}.testo)))
        return c;
    detail::UltimaCella& u = detail::ultimaCella(valore, tipo);
    u.valore = valore;
    u.tipo = tipo;
    u.lunghezza = quint32(c.size());
    std::memcpy(u.testo, c.utf16(), size_t(c.size()) * sizeof(char16_t));
    return QStringView(u.testo, c.size());
}

}  // namespace

bool dueDecimaliRapidi(double v, char16_t* testo, qsizetype& n)
{
    n = 0;
    const double a = std::fabs(v);
    const double centesimi = a * 100;
    const double parte = centesimi - std::floor(centesimi);
    if (!(a < 1e6 && std::fabs(parte - 0.5) > 1e-6))
        return false;
    // Far from a half hundredth, the value rounds as its 15-digit text does (nine decimals at
    // least, off by less than a billionth).
    const long long c = (long long)std::floor(centesimi) + (parte > 0.5 ? 1 : 0);
    if (v < 0 && c != 0)
        testo[n++] = u'-';
    char cifre[24];
    const char* fine = std::to_chars(cifre, cifre + sizeof cifre, c / 100).ptr;
    for (const char* p = cifre; p != fine; ++p)
        testo[n++] = char16_t(*p);
    testo[n++] = u',';
    testo[n++] = char16_t(u'0' + (c % 100) / 10);
    testo[n++] = char16_t(u'0' + c % 10);
    return true;
}

namespace {

// The share's text as FormattaColonna makes it of the value's 15-digit text: that text reads back as
// a number whose 15 digits are its own, so the value itself rounds to the same two decimals, which
// Format gives, or, away from a half hundredth, the hundredths of the value itself. A text too wide
// is a number, which the cell fills with "*".
// Into cella, whose memory serves again.
void testoPercento(double v, int16_t larghezza, QString& cella)
{
    if (v == 0 || !std::isfinite(v) || larghezza <= 0 || larghezza > 32) {
        cella = Cella(TestoDouble(v), 2, larghezza, 2);
        return;
    }
    char16_t testo[48];
    qsizetype n = 0;
    if (!dueDecimaliRapidi(v, testo, n)) {
        static const std::array<QString, 33> schemi = [] {
            std::array<QString, 33> s;
            for (int w = 0; w <= 32; ++w)
                s[size_t(w)] = QString(w, u'#') + u"0.00"_qs;
            return s;
        }();
        const QString t = vb::Format(v, schemi[size_t(larghezza)]);
        if (t.size() > qsizetype(std::size(testo))) {
            cella = QString(larghezza, u'*');
            return;
        }
        for (QChar c : t)
            testo[n++] = c.unicode();
    }
    if (n > larghezza) {
        cella = QString(larghezza, u'*');
        return;
    }
    cella.resize(0);
    cella.resize(larghezza - n, u' ');
    cella.append(reinterpret_cast<const QChar*>(testo), n);
}

}  // namespace

QStringView cellaPercento(std::optional<double> v, int16_t larghezza)
{
    // Shares seldom repeat: keeping them would cost more fresh memory than working them out again.
    // A missing share is a blank cell, kept.
    if (!v) {
        if (const detail::UltimaCella* u = detail::cellaVista(0, CellaPercento | quint16(larghezza)))
            return QStringView(u->testo, qsizetype(u->lunghezza));
        return cellaRipetuta(0, CellaPercento | quint16(larghezza), [&] { return QString(larghezza, u' ') + u"%|"_qs; });
    }
    // Made in one buffer where the hundredths are plain, as most are.
    static char16_t breve[32 + 2];
    char16_t testo[24];
    qsizetype n = 0;
    if (*v != 0 && larghezza > 0 && larghezza <= 32 && dueDecimaliRapidi(*v, testo, n)) {
        if (n > larghezza) {
            std::fill(breve, breve + larghezza, u'*');
        } else {
            std::fill(breve, breve + (larghezza - n), u' ');
            std::memcpy(breve + (larghezza - n), testo, size_t(n) * sizeof(char16_t));
        }
        breve[larghezza] = u'%';
        breve[larghezza + 1] = u'|';
        return QStringView(breve, larghezza + 2);
    }
    static QString cella;
    testoPercento(*v, larghezza, cella);
    cella += u"%|";
    return cella;
}

QString percento(std::optional<double> v, int16_t larghezza)
{
    return cellaPercento(v, larghezza).toString();
}

namespace detail {

std::array<UltimaCella, 256> ultimeCelle;

QStringView cellaQLenta(float v, int16_t w)
{
    quint32 bit;
    std::memcpy(&bit, &v, sizeof bit);
    return cellaRipetuta(bit, CellaQuantita | quint16(w), [&] { return Cella(TestoSingle(v), 1, w) + u'|'; });
}

}  // namespace detail

QString q(float v, int16_t w)
{
    return cellaQ(v, w).toString();
}

namespace detail {

QStringView cellaDataLenta(int32_t v)
{
    return cellaRipetuta(quint32(v), CellaData, [&] {
        return v == 0 ? Cella(QString(), 0, 10) + u'|' : Cella(QString::number(v), 3, 8) + u'|';
    });
}

}  // namespace detail

namespace {

// An amount's cell as FormattaColonna makes it of the amount's text: the 15 significant digits
// to_chars gives (the runtime's text), without a zero before the point, a decimal comma and at least
// two decimals; a text too wide is a number, which the cell fills with "*". Into cella (larghezza
// characters); false for a text with an exponent and the like, which take the general way.
bool cellaImportoRapida(double x, int16_t larghezza, char16_t* cella)
{
    char buf[64];
    std::string_view t;
    const double a = std::fabs(x);
    if (a >= 1e-4 && a < 1e9 && std::round(x * 1e6) / 1e6 == x) {
        // A whole number of millionths, as amounts are: the nearest double to it, whose 15 digits
        // are its own digits.
        const long long k = std::llround(a * 1e6);
        char* p = buf;
        if (x < 0)
            *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf, k / 1000000).ptr;
        long long frazione = k % 1000000;
        if (frazione != 0) {
            *p++ = '.';
            int cifre = 6;
            while (frazione % 10 == 0) {
                frazione /= 10;
                --cifre;
            }
            char* f = p + cifre;
            for (char* c = f; c != p; frazione /= 10)
                *--c = char('0' + frazione % 10);
            p = f;
        }
        t = std::string_view(buf, size_t(p - buf));
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
        t = std::string_view(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
    }
    if (x == 0 || !std::isfinite(x) || t.empty() || t.find_first_of("eE") != std::string_view::npos ||
        larghezza <= 0 || larghezza > 48)
        return false;
    char16_t testo[64];
    qsizetype n = 0, virgola = -1;
    size_t i = 0;
    if (t[0] == '-') {
        testo[n++] = u'-';
        i = 1;
    }
    // No zero before the point, as the runtime writes a number.
    if (t.size() > i + 1 && t[i] == '0' && t[i + 1] == '.')
        ++i;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            virgola = n;
            testo[n++] = u',';
        } else {
            testo[n++] = char16_t(t[i]);
        }
    }
    if (virgola >= 0 && n - virgola - 1 < 2)
        testo[n++] = u'0';
    if (n > larghezza) {
        std::fill(cella, cella + larghezza, u'*');
        return true;
    }
    std::fill(cella, cella + (larghezza - n), u' ');
    std::memcpy(cella + (larghezza - n), testo, size_t(n) * sizeof(char16_t));
    return true;
}

}  // namespace

QString testoImporto(double x, int16_t larghezza)
{
    char16_t cella[48];
    if (!cellaImportoRapida(x, larghezza, cella))
        return Cella(TestoDouble(x), 1, larghezza);
    return QString(reinterpret_cast<const QChar*>(cella), larghezza);
}

// Amounts summed over many movements carry binary noise in their last digits, which would make the
// 15-digit text too wide for its cell; they are shown to the millionth, well past any amount's own.
QString d(double v, int16_t w)
{
    return cellaImporto(v, w).toString();
}

QStringView cellaImporto(double v, int16_t w)
{
    // A value line has several amounts: each made in the one buffer, not a string of its own.
    static char16_t cella[49];
    static QString generale;
    const double x = std::round(v * 1e6) / 1e6;
    if (cellaImportoRapida(x, w, cella)) {
        cella[w] = u'|';
        return QStringView(cella, w + 1);
    }
    generale = Cella(TestoDouble(x), 1, w) + u'|';
    return generale;
}

// An article code of a row key, 13 characters as padCut gives them.
void aggiungiArticolo(QString& riga, QStringView codice)
{
    codice = codice.left(13);
    riga.append(codice);
    for (qsizetype i = codice.size(); i < 13; ++i)
        riga.append(u' ');
}

}  // namespace cellarix::velmstat
