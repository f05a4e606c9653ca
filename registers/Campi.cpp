#include "registers/Campi.h"

#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/text/VbText.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace cellarix::registri {

namespace {

struct Tabella {
    std::array<char16_t, 256> carattere{};
    std::array<bool, 256> spazio{};
};

const Tabella& tabella()
{
    static const Tabella t = [] {
        Tabella r;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString testo = cp1252::decode(QByteArrayView(&c, 1));
            r.carattere[b] = testo.size() == 1 ? testo[0].unicode() : u'?';
            r.spazio[b] = QChar(r.carattere[b]).isSpace();
        }
        return r;
    }();
    return t;
}

}  // namespace

char16_t carattere(char byte)
{
    return tabella().carattere[std::uint8_t(byte)];
}

bool uguale(QByteArrayView campo, QStringView testo)
{
    if (campo.size() != testo.size())
        return false;
    const Tabella& t = tabella();
    for (qsizetype i = 0; i < campo.size(); ++i)
        if (t.carattere[std::uint8_t(campo[i])] != testo[i].unicode())
            return false;
    return true;
}

int confronta(QByteArrayView campo, QStringView testo)
{
    const Tabella& t = tabella();
    const qsizetype n = qMin(campo.size(), testo.size());
    qsizetype i = 0;
    // Eight ASCII bytes alike with eight characters (a date against the last one) are passed over
    // at once; the first word that is not is compared character by character.
    for (; std::endian::native == std::endian::little && i + 8 <= n; i += 8) {
        std::uint64_t byte;
        std::memcpy(&byte, campo.data() + i, 8);
        if (byte & 0x8080808080808080u)
            break;
        std::uint64_t basse, alte;
        std::memcpy(&basse, testo.utf16() + i, 8);
        std::memcpy(&alte, testo.utf16() + i + 4, 8);
        // The characters' low bytes, and whether any high byte is set.
        const std::uint64_t meta = 0x00FF00FF00FF00FFu;
        if (((basse | alte) & ~meta) != 0)
            break;
        const auto stringi = [](std::uint64_t x) {
            x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
            return (x | (x >> 16)) & 0x00000000FFFFFFFFu;
        };
        if ((stringi(basse) | stringi(alte) << 32) != byte)
            break;
    }
    for (; i < n; ++i) {
        const char16_t a = t.carattere[std::uint8_t(campo[i])];
        if (a != testo[i].unicode())
            return a < testo[i].unicode() ? -1 : 1;
    }
    return campo.size() == testo.size() ? 0 : campo.size() < testo.size() ? -1 : 1;
}

QByteArrayView senzaSpazi(QByteArrayView campo)
{
    // Fields are padded with spaces, and many hold nothing else (a lot, a second line): those
    // are passed over eight at a time.
    constexpr std::uint64_t kSpazi = 0x2020202020202020u;
    qsizetype da = 0;
    qsizetype a = campo.size();
    const char* d = campo.data();
    std::uint64_t otto;
    while (a >= 8 && (std::memcpy(&otto, d + a - 8, 8), otto == kSpazi))
        a -= 8;
    while (a - da >= 8 && (std::memcpy(&otto, d + da, 8), otto == kSpazi))
        da += 8;
    const Tabella& t = tabella();
    while (da < a && t.spazio[std::uint8_t(campo[da])])
        ++da;
    while (a > da && t.spazio[std::uint8_t(campo[a - 1])])
        --a;
    return campo.sliced(da, a - da);
}

std::optional<double> cifre(QByteArrayView campo)
{
    // Up to 15 digits a double holds the number exactly.
    if (campo.isEmpty() || campo.size() > 15)
        return std::nullopt;
    if (std::uint64_t otto; campo.size() == 8 && ottoCifre(campo.data(), otto))
        return double(otto);
    std::int64_t n = 0;
    for (const char c : campo) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return double(n);
}

double numeroCampo(QByteArrayView campo)
{
    if (std::uint64_t n; campo.size() == 8 && ottoCifre(campo.data(), n))
        return double(n);
    if (const std::optional<double> n = cifre(campo))
        return *n;
    try {
        return vb::Val(TestoCampo(campo).vista());
    } catch (const std::overflow_error&) {
        return 0;
    }
}

void RigaElenco::colonna(QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    // Text and right-aligned text that fits are made here; the rest as AccodaColonna makes it.
    if (tipo == 0 || tipo == 1) {
        const QStringView v = valore.trimmed();
        if (tipo == 0 && larghezza >= 0) {
            const QStringView testo = v.first(qMin<qsizetype>(v.size(), larghezza));
            *this << testo;
            spazi(larghezza - testo.size());
            return;
        }
        if (tipo == 1 && v.size() <= larghezza) {
            spazi(larghezza - v.size());
            *this << v;
            return;
        }
    }
    thread_local QString fatta;
    fatta.resize(0);
    AccodaColonna(fatta, valore, tipo, larghezza, decimali);
    *this << QStringView(fatta);
}

// Appended in pieces of this many characters: the array's append copies them without resizing.
constexpr qsizetype kPezzo = 64;

void RigaElenco::spazi(qsizetype k)
{
    static const std::array<char16_t, kPezzo> bianchi = [] {
        std::array<char16_t, kPezzo> b;
        b.fill(u' ');
        return b;
    }();
    for (; k > 0; k -= kPezzo)
        t_.append(bianchi.data(), qMin(k, kPezzo));
}

void RigaElenco::testoCampo(QByteArrayView campo)
{
    const Tabella& t = tabella();
    char16_t pezzo[kPezzo];
    for (qsizetype da = 0; da < campo.size(); da += kPezzo) {
        const qsizetype n = qMin(campo.size() - da, kPezzo);
        for (qsizetype i = 0; i < n; ++i)
            pezzo[i] = t.carattere[std::uint8_t(campo[da + i])];
        t_.append(pezzo, n);
    }
}

void RigaElenco::campo(QByteArrayView campo, int16_t tipo, int16_t larghezza)
{
    const QByteArrayView v = senzaSpazi(campo);
    // The common shapes; a text too wide for a right-aligned column, a date of another length and
    // the other kinds go the way of the text.
    switch (tipo) {
    case 0:
        if (larghezza >= 0) {
            const QByteArrayView testo = v.first(qMin<qsizetype>(v.size(), larghezza));
            testoCampo(testo);
            spazi(larghezza - testo.size());
            return;
        }
        break;
    case 1:
        if (v.size() <= larghezza) {
            spazi(larghezza - v.size());
            testoCampo(v);
            return;
        }
        break;
    case 3:
        if (v.size() == 8) {
            testoCampo(v.sliced(6, 2));
            *this << u'/';
            testoCampo(v.sliced(4, 2));
            *this << u'/';
            testoCampo(larghezza == 8 ? v.first(4) : v.sliced(2, 2));
            return;
        }
        break;
    default:
        break;
    }
    colonna(TestoCampo(campo).vista(), tipo, larghezza);
}

void RigaElenco::in(QString& riga) const
{
    riga.resize(t_.size());
    std::copy(t_.cbegin(), t_.cend(), reinterpret_cast<char16_t*>(riga.data()));
}

void AccodaCampo(QString& riga, QByteArrayView campo, int16_t tipo, int16_t larghezza)
{
    RigaElenco colonna;
    colonna.campo(campo, tipo, larghezza);
    const QStringView v = colonna.vista();
    riga.append(v.data(), v.size());
}

namespace {

// Whether the four bytes at d are decimal digits.
inline bool quattroCifre(const char* d)
{
    std::uint32_t v;
    std::memcpy(&v, d, 4);
    return (v & 0xF0F0F0F0u) == 0x30303030u && ((v + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
}

}  // namespace

void AccodaInizioMovimento(RigaByte& riga, std::int32_t numero, QByteArrayView data, QByteArrayView numeroDocumento)
{
    // Most lines: a number of up to six digits, a date and a document number of digits alone, which
    // trimmed are what they are; the columns are put together in one piece.
    std::uint64_t giorno;
    if (numero >= 0 && numero <= 999999 && data.size() == 8 && ottoCifre(data.data(), giorno) &&
        numeroDocumento.size() == 6 && quattroCifre(numeroDocumento.data()) &&
        quattroCifre(numeroDocumento.data() + 2)) {
        char t[24];
        std::memset(t, ' ', 8);
        char* p = t + 6;
        auto n = std::uint32_t(numero);
        do {
            *--p = char('0' + n % 10);
            n /= 10;
        } while (n != 0);
        const char* d = data.data();
        t[6] = '|';
        t[7] = d[6];
        t[8] = d[7];
        t[9] = '/';
        t[10] = d[4];
        t[11] = d[5];
        t[12] = '/';
        t[13] = d[2];
        t[14] = d[3];
        t[15] = '|';
        std::memcpy(t + 16, numeroDocumento.data(), 6);
        t[22] = '/';
        riga.append(QByteArrayView(t, 23));
        return;
    }
    char cifre[16];
    riga.testoADestra(QByteArrayView(cifre, std::to_chars(cifre, cifre + sizeof cifre, numero).ptr - cifre), 6);
    riga.append('|');
    AccodaCampo(riga, data, 3, 6);
    riga.append('|');
    AccodaCampo(riga, numeroDocumento, 1, 6);  // never wider than its column
    riga.append('/');
}

void AccodaCampo(RigaByte& riga, QByteArrayView campo, int16_t tipo, int16_t larghezza)
{
    switch (tipo) {
    case 0:
        // A one-character field in a one-character column (a document's kind): itself, or a blank.
        if (campo.size() == 1 && larghezza == 1) {
            riga.append(tabella().spazio[std::uint8_t(campo[0])] ? ' ' : campo[0]);
            return;
        }
        riga.testo(campo, larghezza);
        return;
    case 1:
        riga.testoADestra(campo, larghezza);
        return;
    case 3:
        if (const QByteArrayView v = senzaSpazi(campo); v.size() == 8) {
            riga.append(v.sliced(6, 2));
            riga.append('/');
            riga.append(v.sliced(4, 2));
            riga.append('/');
            riga.append(larghezza == 8 ? v.first(4) : v.sliced(2, 2));
            return;
        }
        break;
    default:
        break;
    }
    riga.colonna(TestoCampo(campo).vista(), tipo, larghezza);
}

QStringView testoIntero(std::int32_t n, std::array<char16_t, 16>& testo)
{
    char cifre[16];
    const char* fine = std::to_chars(cifre, cifre + sizeof cifre, n).ptr;
    std::copy(static_cast<const char*>(cifre), fine, testo.begin());
    return QStringView(testo.data(), fine - cifre);
}

TestoCampo::TestoCampo(QByteArrayView campo)
{
    const Tabella& t = tabella();
    testo_.resize(campo.size());
    for (qsizetype i = 0; i < campo.size(); ++i)
        testo_[i] = t.carattere[std::uint8_t(campo[i])];
}

}  // namespace cellarix::registri
