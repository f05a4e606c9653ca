#include "shared/output/RigaByte.h"

#include "shared/codec/Cp1252.h"
#include "shared/helpers/ColonnaTesto.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/text/VbText.h"

#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cellarix {

namespace {

// 10^k, each exact in a double.
constexpr double kDieci[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exponent of a scientific text from its "e": sign and digits.
int esponenteDi(const char* e, const char* fine)
{
    const bool negativo = e[1] == '-';
    int v = 0;
    for (const char* c = e + 2; c < fine; ++c)
        v = v * 10 + (*c - '0');
    return negativo ? -v : v;
}

// a × b as p + e exactly, for products far from overflow and underflow.
void prodottoEsatto(double a, double b, double& p, double& e)
{
    p = a * b;
#if defined(__FMA__)
    e = std::fma(a, b, -p);
#else
    // Veltkamp's split into halves of 26 bits, whose products are exact, and Dekker's sum of them.
    constexpr double kDivisore = 134217729.0;  // 2^27 + 1
    const double ca = kDivisore * a, ah = ca - (ca - a), al = a - ah;
    const double cb = kDivisore * b, bh = cb - (cb - b), bl = b - bh;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// The significant digits of a positive value correctly rounded to quante of them (1 to 15), as an
// integer of that many digits, and the decimal exponent of the first, by scaling the value with a power of ten: the scaled value is kept
// exactly as the sum of two doubles, whose rounding to an integer is certain unless it lies within
// a hair of a half. False there, and outside the powers kept exact, for the exact conversion: a
// faster way to the very same digits.
bool scalata(double modulo, int quante, unsigned long long& cifre, int& esponente)
{
    if (quante < 1 || quante > 15 || !(modulo > 0) || !std::isfinite(modulo))
        return false;
    // log10(2) as 1233/4096 puts the exponent within one of its value; the scaled value tells.
    int e = ((int((std::bit_cast<std::uint64_t>(modulo) >> 52) & 0x7ff) - 1023) * 1233) >> 12;
    const double minimo = kDieci[quante - 1], massimo = kDieci[quante];
    double alto = 0, basso = 0;
    for (int prova = 0;; ++prova) {
        const int k = quante - 1 - e;
        if (k < 0 || k > 22 || prova == 3)
            return false;
        prodottoEsatto(modulo, kDieci[k], alto, basso);
        if (alto < minimo)
            --e;
        else if (alto >= massimo)
            ++e;
        else
            break;
    }
    // Below 10^15 the integer part of alto is exact, and so is what is left of it.
    auto intero = static_cast<long long>(alto);
    double frazione = (alto - double(intero)) + basso;
    if (frazione < 0) {
        --intero;
        frazione += 1;
    }
    if (std::fabs(frazione - 0.5) < 1e-3)
        return false;
    auto n = static_cast<unsigned long long>(intero) + (frazione > 0.5 ? 1 : 0);
    if (n == static_cast<unsigned long long>(massimo)) {
        n = static_cast<unsigned long long>(minimo);
        ++e;
    }
    cifre = n;
    esponente = e;
    return true;
}

// The same digits as text.
bool cifreScalate(double modulo, int quante, char* cifre, int& esponente)
{
    unsigned long long n = 0;
    return scalata(modulo, quante, n, esponente) && std::to_chars(cifre, cifre + quante, n).ptr == cifre + quante;
}

// A value's digits (without the trailing zeros) and the exponent of the first, in the general
// conversion's fixed form into p: its end.
char* scriviFisso(bool negativo, const char* cifre, int n, int esponente, char* p)
{
    if (negativo)
        *p++ = '-';
    if (esponente < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int k = esponente + 1; k < 0; ++k)
            *p++ = '0';
        for (int k = 0; k < n; ++k)
            *p++ = cifre[k];
        return p;
    }
    for (int k = 0; k <= esponente; ++k)
        *p++ = k < n ? cifre[k] : '0';
    if (n > esponente + 1) {
        *p++ = '.';
        for (int k = esponente + 1; k < n; ++k)
            *p++ = cifre[k];
    }
    return p;
}

// The general conversion of a value that it writes without exponent, into p; its end. Null for any
// other. The digits are the value's rounded to significative; when scaling cannot give them for
// sure, those of its shortest text when it has no more (no two texts of 15 digits read as the same
// double), else null too.
// The digits of a value that has a few decimals (as amounts and quantities have), without the
// trailing zeros, and the exponent of the first: the very digits its rounding to significative of
// them gives. The value times 10^d is rounded to an integer r of L digits, not a power of ten (so
// that the value has the exponent of r's first digit); r is those digits when the product's error
// and its distance from r together stay well below half a unit of r's digit of rank significative,
// 0.5 * 10^(L - significative). False for any other value.
bool decimaliBrevi(double modulo, int significative, char* cifre, int& n, int& esponente)
{
    if (!(modulo >= 1e-4 && modulo < 1e14) || significative < 1 || significative > 15)
        return false;
    for (int d = 1; d <= 4; ++d) {
        const double q = modulo * kDieci[d];
        const double r = std::nearbyint(q);
        if (r < 1)
            continue;
        if (!(r < kDieci[significative]))
            return false;
        char t[24];
        const int lunghezza = int(std::to_chars(t, t + sizeof t, static_cast<unsigned long long>(r)).ptr - t);
        int tenute = lunghezza;
        while (tenute > 1 && t[tenute - 1] == '0')
            --tenute;
        if (tenute == 1 && t[0] == '1')
            return false;  // a power of ten: the value may lie just below it
        if (std::fabs(q - r) + q * 0x1p-52 >= 0.49 / kDieci[significative - lunghezza])
            continue;
        std::memcpy(cifre, t, size_t(tenute));
        n = tenute;
        esponente = lunghezza - 1 - d;
        return true;
    }
    return false;
}

char* fissoBreve(double valore, int significative, char* p)
{
    char cifre[20];
    int n = 0;
    int esponente = 0;
    if (decimaliBrevi(std::fabs(valore), significative, cifre, n, esponente)) {
    } else if (cifreScalate(std::fabs(valore), significative, cifre, esponente)) {
        n = significative;
        while (n > 1 && cifre[n - 1] == '0')
            --n;
    } else {
        char buf[40];
        const char* fine = std::to_chars(buf, buf + sizeof buf, std::fabs(valore), std::chars_format::scientific).ptr;
        const char* e = std::find(static_cast<const char*>(buf), fine, 'e');
        for (const char* c = buf; c != e; ++c) {
            if (*c == '.')
                continue;
            if (n == significative)
                return nullptr;
            cifre[n++] = *c;
        }
        esponente = esponenteDi(e, fine);
    }
    if (esponente < -4 || esponente >= significative)
        return nullptr;
    return scriviFisso(valore < 0, cifre, n, esponente, p);
}

// vb's general number text (significant digits, a leading blank when not negative, no zero before
// the point, "E+20" for the exponent) into out; its length. Only for finite values.
int testoGenerale(double valore, int significative, char* out)
{
    if (valore == 0) {
        out[0] = ' ';
        out[1] = '0';
        return 2;
    }
    char buf[64];
    char* p = buf + 1;
    const bool intero = significative >= 0 && significative <= 16 && std::fabs(valore) < kDieci[significative] &&
                        valore == std::trunc(valore);
    const char* fine = intero ? std::to_chars(p, buf + sizeof buf, static_cast<long long>(valore)).ptr : nullptr;
    if (!fine)
        fine = fissoBreve(valore, significative, p);
    if (!fine)
        fine = std::to_chars(p, buf + sizeof buf, valore, std::chars_format::general, significative).ptr;
    for (char* c = p; c != fine; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    if (p[0] == '0' && p[1] == '.') {
        ++p;
    } else if (p[0] == '-' && p[1] == '0' && p[2] == '.') {
        p[1] = '-';
        ++p;
    }
    if (*p != '-')
        *--p = ' ';
    const int n = int(fine - p);
    std::memcpy(out, p, size_t(n));
    return n;
}

// The 15 significant digits of a positive finite value, correctly rounded, and its decimal exponent.
// Where scaling cannot give them for sure, the shortest text that reads back as the value has them
// when it has 15 digits or fewer: two different texts of 15 digits never read as the same double.
int quindiciCifre(double modulo, char cifre[15])
{
    int esponente = 0;
    if (cifreScalate(modulo, 15, cifre, esponente))
        return esponente;
    char buf[64];
    const char* fine = std::to_chars(buf, buf + sizeof buf, modulo, std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(buf), fine, 'e');
    int n = 0;
    for (const char* c = buf; c != e; ++c)
        if (*c != '.')
            ++n;
    if (n > 15) {
        fine = std::to_chars(buf, buf + sizeof buf, modulo, std::chars_format::scientific, 14).ptr;
        e = std::find(static_cast<const char*>(buf), fine, 'e');
    }
    int k = 0;
    for (const char* c = buf; c != e && k < 15; ++c)
        if (*c != '.')
            cifre[k++] = *c;
    while (k < 15)
        cifre[k++] = '0';
    esponente = esponenteDi(e, fine);
    return esponente;
}

bool bianco(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == 0x20 || (b >= 0x09 && b <= 0x0d) || b == 0xa0;
}

constexpr quint64 kSpazi = 0x2020202020202020u;

// SenzaBianchi, here where the columns are made: the spaces that fill the end of a field are passed
// over eight at a time, and the last byte that is none found in its word at once.
QByteArrayView senzaBianchi(QByteArrayView byte)
{
    const char* d = byte.data();
    qsizetype da = 0, a = byte.size();
    while (a >= 8) {
        quint64 otto;
        std::memcpy(&otto, d + a - 8, 8);
        if (const quint64 diversi = otto ^ kSpazi) {
            // The spaces that end the word are its bytes of highest address.
            a -= (std::endian::native == std::endian::little ? std::countl_zero(diversi) : std::countr_zero(diversi)) / 8;
            break;
        }
        a -= 8;
    }
    while (a > 0 && bianco(d[a - 1]))
        --a;
    while (da < a && bianco(d[da]))
        ++da;
    return QByteArrayView(d + da, a - da);
}

// True when no byte of b is a blank other than the space (nor any other control byte): trimmed,
// such a field loses only the spaces that end it.
bool soloSpazi(QByteArrayView b)
{
    constexpr quint64 uno = 0x0101010101010101u, alto = 0x8080808080808080u, a0 = 0xa0a0a0a0a0a0a0a0u;
    // A byte below 0x20, or one of 0xa0, sets the high bit of its own byte or of one after it.
    const auto strani = [](quint64 x) {
        const quint64 y = x ^ a0;
        return ((x - 0x20 * uno) & ~x & alto) | ((y - uno) & ~y & alto);
    };
    const char* d = b.data();
    const qsizetype n = b.size();
    quint64 trovati = 0;
    if (n >= 8) {
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 otto;
            std::memcpy(&otto, d + i, 8);
            trovati |= strani(otto);
        }
        if (i < n) {
            quint64 otto;
            std::memcpy(&otto, d + n - 8, 8);
            trovati |= strani(otto);
        }
    } else if (n >= 4) {
        // Two words of four that overlap, as one of eight.
        quint32 primi, ultimi;
        std::memcpy(&primi, d, 4);
        std::memcpy(&ultimi, d + n - 4, 4);
        trovati = strani(quint64(primi) | quint64(ultimi) << 32);
    } else if (n > 0) {
        // Its first, middle and last bytes (one, two or three of them), the rest letters.
        const auto byte = [d](qsizetype k) { return quint64(static_cast<unsigned char>(d[k])); };
        trovati = strani(0x4141414141000000u | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    return trovati == 0;
}

}  // namespace

bool ConByteDiControllo(QByteArrayView b)
{
    constexpr quint64 uno = 0x0101010101010101u, alto = 0x8080808080808080u;
    // A byte below 0x20 sets the high bit of its own byte or of one after it; so does one of 0x80 to
    // 0x9f once its high bit is turned, and DEL once it is turned to zero. Any of them is then
    // looked at byte by byte.
    const auto sotto20 = [](quint64 x) { return (x - 0x20 * uno) & ~x & alto; };
    const auto zero = [](quint64 x) { return (x - uno) & ~x & alto; };
    const char* d = b.data();
    const qsizetype n = b.size();
    qsizetype i = 0;
    quint64 trovati = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 otto;
        std::memcpy(&otto, d + i, 8);
        trovati |= sotto20(otto) | sotto20(otto ^ alto) | zero(otto ^ (0x7f * uno));
    }
    bool resto = false;
    for (; i < n; ++i)
        resto |= ByteDiControllo(static_cast<unsigned char>(d[i]));
    if (resto)
        return true;
    if (trovati == 0)
        return false;
    for (qsizetype k = 0; k < n; ++k)
        if (ByteDiControllo(static_cast<unsigned char>(d[k])))
            return true;
    return false;
}

void ControlliInBianchi(char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (ByteDiControllo(static_cast<unsigned char>(p[i])))
            p[i] = ' ';
}

void ControlliInBianchi(QString& testo)
{
    const auto controllo = [](char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xfffd; };
    const QStringView t(testo);
    if (std::none_of(t.begin(), t.end(), [&](QChar c) { return controllo(c.unicode()); }))
        return;
    for (QChar& c : testo)
        if (controllo(c.unicode()))
            c = u' ';
}

void RigaByte::cresci(qsizetype almeno)
{
    const qsizetype nuova = std::max<qsizetype>({almeno, capienza_ * 2, 256});
    std::unique_ptr<char[]> dati(new char[size_t(nuova)]);
    if (usati_ > 0)
        std::memcpy(dati.get(), dati_.get(), size_t(usati_));
    dati_ = std::move(dati);
    capienza_ = nuova;
}

void RigaByte::testo(QByteArrayView byte, int16_t larghezza)
{
    if (larghezza <= 0)
        return;
    const qsizetype larga = larghezza;
    // Most fields begin with what they hold and end with spaces alone: trimmed and padded again to
    // the width, such a field is its own bytes, cut or padded.
    if (!byte.isEmpty() && soloSpazi(byte) &&
        (byte.front() != ' ' || senzaBianchi(byte).isEmpty())) {
        const qsizetype n = qMin(byte.size(), larga);
        char* p = spazio(larga);
        // The blanks first: the copy may write over the margin, never the blanks over the copy.
        if (n < larga)
            riempiIn(p + n, larga - n, ' ');
        copia(p, byte.data(), n);
        return;
    }
    const QByteArrayView testo = senzaBianchi(byte);
    const qsizetype n = qMin(testo.size(), larga);
    // An empty field's view and a line not yet grown may both be null.
    char* p = spazio(larga);
    riempiIn(p + n, larga - n, ' ');
    if (n > 0)
        copia(p, testo.data(), n);
}

void RigaByte::testoCorto(const char* campo, const CampoCorto& c)
{
    // As soloSpazi, a bit for each byte of the 64: those below 0x20 or of 0xa0, and those that are
    // no space; the field's bits alone are kept.
    quint64 strani = 0, diversi = 0;
#if defined(__SSE2__)
    const __m128i limite = _mm_set1_epi8(0x1f), spazi = _mm_set1_epi8(0x20), a0 = _mm_set1_epi8(char(0xa0));
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(campo + 16 * k));
        const __m128i sotto = _mm_cmpeq_epi8(_mm_min_epu8(v, limite), v);
        strani |= quint64(unsigned(_mm_movemask_epi8(_mm_or_si128(sotto, _mm_cmpeq_epi8(v, a0))))) << (16 * k);
        diversi |= quint64(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, spazi))) & 0xffffu) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        const auto b = static_cast<unsigned char>(campo[k]);
        strani |= quint64(b < 0x20 || b == 0xa0) << k;
        diversi |= quint64(b != 0x20) << k;
    }
#endif
    strani &= c.bit;
    diversi &= c.bit;
    if (strani != 0 || (campo[0] == ' ' && diversi != 0) || c.larghezza <= 0) {
        testo(QByteArrayView(campo, c.campo), c.larghezza);
        return;
    }
    // All 64 bytes copied: those past the column lie in the margin, the next column's to write.
    char* p = spazio(c.larghezza);
    std::memcpy(p, campo, 64);
    if (c.larghezza > c.campo)
        riempiIn(p + c.campo, c.larghezza - c.campo, ' ');
}

void RigaByte::testoADestra(QByteArrayView byte, int16_t larghezza)
{
    const QByteArrayView testo = senzaBianchi(byte);
    if (larghezza <= 0)
        return;
    if (testo.size() > larghezza) {
        // Too wide: a number fills the column with "*", a text keeps its end.
        colonna(cp1252::decode(byte), 1, larghezza);
        return;
    }
    char* p = spazio(larghezza);
    std::memset(p, ' ', size_t(larghezza - testo.size()));
    if (!testo.isEmpty())
        std::memcpy(p + (larghezza - testo.size()), testo.data(), size_t(testo.size()));
}

void RigaByte::singleADestra(float valore, int16_t larghezza)
{
    if (!std::isfinite(valore) || larghezza <= 0) {
        colonna(vb::StrSingle(valore).trimmed().right(larghezza), 1, larghezza);
        return;
    }
    char t[40];
    const int n = testoGenerale(valore, 7, t);
    const int da = std::max(t[0] == ' ' ? 1 : 0, n - int(larghezza));
    riempi(larghezza - (n - da), ' ');
    append(QByteArrayView(t + da, n - da));
}

bool RigaByte::arrotondato(bool negativo, unsigned long long forma, int esponente, int16_t larghezza,
                           int16_t decimali)
{
    static constexpr unsigned long long kDieciInteri[] = {1ULL,
                                                          10ULL,
                                                          100ULL,
                                                          1000ULL,
                                                          10000ULL,
                                                          100000ULL,
                                                          1000000ULL,
                                                          10000000ULL,
                                                          100000000ULL,
                                                          1000000000ULL,
                                                          10000000000ULL,
                                                          100000000000ULL,
                                                          1000000000000ULL,
                                                          10000000000000ULL,
                                                          100000000000000ULL,
                                                          1000000000000000ULL,
                                                          10000000000000000ULL,
                                                          100000000000000000ULL,
                                                          1000000000000000000ULL};
    // The value times 10^decimali rounded, from the digits the decimals keep, in integers.
    const int tenute = esponente + 1 + decimali;
    if (decimali < 1 || decimali > 18 || tenute > 18)
        return false;
    unsigned long long q = 0;
    if (tenute >= 15) {
        q = forma * kDieciInteri[tenute - 15];
    } else if (tenute >= 0) {
        const unsigned long long via = kDieciInteri[15 - tenute];
        q = forma / via + (forma % via >= via / 2 ? 1 : 0);
    }
    char t[1 + 20 + 1 + 18];
    char* p = t;
    if (negativo && q != 0)
        *p++ = '-';
    const unsigned long long scala = kDieciInteri[decimali];
    p = std::to_chars(p, t + 21, q / scala).ptr;
    *p++ = ',';
    char* const fine = p + decimali;
    unsigned long long frazione = q % scala;
    for (char* c = fine; c != p; frazione /= 10)
        *--c = char('0' + frazione % 10);
    destra(t, fine - t, larghezza);
    return true;
}

bool RigaByte::vicino(double valore, double modulo, int16_t larghezza, int16_t decimali)
{
    // The value times 10^decimali, exactly, as the sum of two doubles.
    double alto = 0, basso = 0;
    prodottoEsatto(modulo, kDieci[decimali], alto, basso);
    if (!(alto < 1e15))
        return false;
    // Below 10^15 all its digits are among the 15 the runtime rounds to, which moves it by at most
    // half a unit of the 15th digit (below alto × 10^-14 here): further than that from a half, the
    // rounding half up of the 15-digit form is the rounding of the value itself.
    const double intero = std::floor(alto);
    const double parte = (alto - intero) + basso;
    if (!(std::fabs(parte - 0.5) > alto * 1e-14 + 1e-15))
        return false;
    const auto q = static_cast<unsigned long long>(intero) + (parte > 0.5 ? 1 : 0);
    char cifre[24];
    const int n = int(std::to_chars(cifre, cifre + sizeof cifre, q).ptr - cifre);
    char t[1 + 24 + 1 + 15];
    char* p = t;
    if (valore < 0 && q != 0)
        *p++ = '-';
    if (n <= decimali) {
        *p++ = '0';
        *p++ = ',';
        std::memset(p, '0', size_t(decimali - n));
        p += decimali - n;
        std::memcpy(p, cifre, size_t(n));
        p += n;
    } else {
        std::memcpy(p, cifre, size_t(n - decimali));
        p += n - decimali;
        *p++ = ',';
        std::memcpy(p, cifre + n - decimali, size_t(decimali));
        p += decimali;
    }
    destra(t, p - t, larghezza);
    return true;
}

void RigaByte::numeroDiverso(double valore, int16_t larghezza, int16_t decimali)
{
    if (valore == 0) {
        // A zero keeps the text "0", whatever its decimals.
        destra("0", 1, larghezza);
        return;
    }
    const double modulo = std::fabs(valore);
    if (decimali <= 32 && modulo < 1e15 && valore == std::trunc(valore)) {
        // A whole number is its digits, and zeros for the decimals.
        char t[24 + 1 + 32];
        char* fine = std::to_chars(t, t + 24, static_cast<long long>(valore)).ptr;
        if (decimali >= 1) {
            *fine++ = ',';
            std::memset(fine, '0', size_t(decimali));
            fine += decimali;
        }
        destra(t, fine - t, larghezza);
        return;
    }
    if (decimali < 1 || decimali > 32 || !std::isnormal(valore) || modulo >= 1e15 || modulo < 1e-30) {
        QString s;
        AccodaNumero(s, valore, larghezza, decimali);
        append(cp1252::encode(s));
        return;
    }
    if (decimali <= 15 && vicino(valore, modulo, larghezza, decimali))
        return;
    // Rounded half up to the decimals on its 15-digit form, as the runtime's Format does.
    unsigned long long forma = 0;
    int esponente = 0;
    if (decimali <= 18 && scalata(modulo, 15, forma, esponente) &&
        arrotondato(valore < 0, forma, esponente, larghezza, decimali))
        return;
    char cifre[15];
    const int punto = quindiciCifre(modulo, cifre) + 1;  // integer digits among cifre
    char tutte[15 + 32 + 40];
    int n = 0;
    int interi;
    if (punto <= 0) {
        for (int k = punto; k < 0; ++k)
            tutte[n++] = '0';
        std::memcpy(tutte + n, cifre, 15);
        n += 15;
        interi = 0;
    } else {
        std::memcpy(tutte, cifre, 15);
        n = 15;
        interi = punto;  // at most 15 below 1e15
    }
    const int tieni = interi + decimali;
    char risultato[1 + 16 + 1 + 32 + 1];
    int r = 0;
    char arrotondate[1 + 15 + 32];
    int m = 0;
    if (n > tieni) {
        const bool su = tutte[tieni] >= '5';
        std::memcpy(arrotondate + 1, tutte, size_t(tieni));
        m = tieni;
        if (su) {
            int k = m;
            for (; k >= 1 && arrotondate[k] == '9'; --k)
                arrotondate[k] = '0';
            if (k >= 1) {
                ++arrotondate[k];
            } else {
                arrotondate[0] = '1';
                ++interi;
            }
        }
    } else {
        std::memcpy(arrotondate + 1, tutte, size_t(n));
        m = n;
        while (m < tieni)
            arrotondate[1 + m++] = '0';
    }
    // A carry past the first digit put a "1" before them.
    const char* primo = interi > tieni - decimali ? arrotondate : arrotondate + 1;
    const char* intere = primo;
    const char* finoIntere = primo + interi;
    while (intere < finoIntere && *intere == '0')
        ++intere;
    const char* frazione = finoIntere;
    const bool zero = intere == finoIntere && std::all_of(frazione, frazione + decimali, [](char c) { return c == '0'; });
    if (valore < 0 && !zero)
        risultato[r++] = '-';
    if (intere == finoIntere)
        risultato[r++] = '0';
    for (const char* c = intere; c != finoIntere; ++c)
        risultato[r++] = *c;
    risultato[r++] = ',';
    std::memcpy(risultato + r, frazione, size_t(decimali));
    r += decimali;
    destra(risultato, r, larghezza);
}

void RigaByte::numeroGenerale(double valore, int16_t larghezza)
{
    // A whole number is its digits (a zero of either sign "0").
    if (std::fabs(valore) < 1e15 && valore == std::trunc(valore)) {
        char t[24];
        destra(t, std::to_chars(t, t + sizeof t, static_cast<long long>(valore)).ptr - t, larghezza);
        return;
    }
    if (!std::isfinite(valore)) {
        colonna(vb::Str(valore), 1, larghezza);
        return;
    }
    char t[40];
    const int n = testoGenerale(valore, 15, t);
    const int da = t[0] == ' ' ? 1 : 0;
    destra(t + da, n - da, larghezza);
}

void RigaByte::numeroSingle(float valore, int16_t larghezza, int16_t decimali)
{
    // A whole value below 10^7 is all in its 7-digit text: its digits, and zeros for the decimals
    // (a discount, a count), as numero writes it.
    if (decimali >= 1 && valore != 0 && std::fabs(valore) < 1e7f && valore == std::trunc(valore)) {
        numero(double(valore), larghezza, decimali);
        return;
    }
    // The text of 7 digits reads as the double nearest to them, whose 15-digit form is those digits:
    // they are rounded to the decimals as they are, without the text.
    unsigned long long sette = 0;
    int esponente = 0;
    if (valore != 0 && std::isfinite(valore) && scalata(std::fabs(double(valore)), 7, sette, esponente) &&
        esponente >= -4 && esponente < 7 && arrotondato(valore < 0, sette * 100000000ULL, esponente, larghezza, decimali))
        return;
    char t[40];
    const int n = std::isfinite(valore) ? testoGenerale(valore, 7, t) : 0;
    const int da = n > 0 && t[0] == ' ' ? 1 : 0;
    double v = 0;
    const bool letto = n > 0 && std::from_chars(t + da, t + n, v).ec == std::errc();
    if (letto && decimali >= 1 && v == 0) {
        destra(t + da, n - da, larghezza);
        return;
    }
    if (letto && decimali >= 1 && std::isnormal(v) && std::fabs(v) < 1e15) {
        numero(v, larghezza, decimali);
        return;
    }
    colonna(vb::StrSingle(valore), 2, larghezza, decimali);
}

void RigaByte::colonna(QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali)
{
    QString s;
    AccodaColonna(s, valore, tipo, larghezza, decimali);
    append(bytesDi(s));
}

QByteArray RigaByte::bytesDi(QStringView testo)
{
    QByteArray b = cp1252::encode(testo);
    if (cp1252::decode(b) == testo)
        return b;
    b.clear();
    for (const QChar c : testo) {
        char scelto = '?';
        if (c.unicode() < 0x80) {
            scelto = char(c.unicode());
        } else {
            for (int k = 0x80; k <= 0xff; ++k) {
                const char prova = char(k);
                if (cp1252::decode(QByteArrayView(&prova, 1)) == QStringView(&c, 1)) {
                    scelto = prova;
                    break;
                }
            }
        }
        b.append(scelto);
    }
    return b;
}

}  // namespace cellarix
