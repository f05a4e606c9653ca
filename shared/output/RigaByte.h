#pragma once
// A listing line made as Windows-1252 bytes in one buffer, column by column: the very text that
// AccodaTesto, AccodaNumero and AccodaColonna append to a QString, without a string per column.
// A record's text goes in as its stored bytes; DispositivoUscita::output_byte writes the line.
#include "shared/codec/Cp1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <memory>

// The few instructions every column passes through: inlined even where the compiler would rather
// call them, a call costing as much as their work.
#if defined(__GNUC__)
#define CELLARIX_RIGA_INLINE [[gnu::always_inline]] inline
#else
#define CELLARIX_RIGA_INLINE inline
#endif

namespace cellarix {

// A byte no printout or export shows as text: a control byte (NUL, TAB ...), DEL, or one the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
constexpr bool ByteDiControllo(unsigned char b)
{
    return b < 0x20 || b == 0x7f || b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d;
}
// Whether b holds any such byte, looked for eight bytes at a time: asked of whole lines.
bool ConByteDiControllo(QByteArrayView b);
// Each such byte of p[0, n) as a blank.
void ControlliInBianchi(char* p, qsizetype n);
// The same of text: the characters such bytes are read as (C0 and C1 controls, DEL, the replacement
// character) as blanks.
void ControlliInBianchi(QString& testo);

// A text column of a field of 1 to 64 bytes, whose record has 64 bytes from the field's start:
// the field is tested and copied 64 bytes at a time, the same work for every record.
struct CampoCorto {
    int16_t campo = 0;
    int16_t larghezza = 0;
    quint64 bit = 0;  // bit i for the field's byte i
    static CampoCorto di(int16_t campo, int16_t larghezza)
    {
        return {campo, larghezza, campo >= 64 ? ~quint64(0) : (quint64(1) << campo) - 1};
    }
};

class RigaByte {
public:
    QByteArrayView vista() const { return QByteArrayView(dati_.get(), usati_); }
    qsizetype size() const { return usati_; }
    void clear() { usati_ = 0; }

    CELLARIX_RIGA_INLINE void append(QByteArrayView b)
    {
        // Most often a separator, one byte, or a column made once and kept.
        if (b.size() == 1)
            *spazio(1) = b.front();
        else if (!b.isEmpty())
            copia(spazio(b.size()), b.data(), b.size());
    }
    CELLARIX_RIGA_INLINE void append(char c) { *spazio(1) = c; }
    // A text made elsewhere (a column kept as text), as the bytes the output device writes for it.
    void append(QStringView t)
    {
        char* p = spazio(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c >= 0x80) {
                usati_ -= t.size();
                append(QByteArrayView(cp1252::encode(t)));
                return;
            }
            p[i] = char(c);
        }
    }
    // n times c (nothing for n below 1).
    CELLARIX_RIGA_INLINE void riempi(qsizetype n, char c)
    {
        if (n > 0)
            riempiIn(spazio(n), n, c);
    }

    // b written over the line's bytes from da on, all within the line.
    void sovrascrivi(qsizetype da, QByteArrayView b)
    {
        if (!b.isEmpty())
            std::memcpy(dati_.get() + da, b.data(), size_t(b.size()));
    }

    // AccodaTesto: the stored text trimmed, cut or padded to larghezza.
    void testo(QByteArrayView byte, int16_t larghezza);
    // testo of the field at campo, whose record goes on for 64 bytes from it.
    void testoCorto(const char* campo, const CampoCorto& c);
    // AccodaColonna tipo 1 of the stored text.
    void testoADestra(QByteArrayView byte, int16_t larghezza);
    // AccodaNumero: a number with decimali decimals (decimal comma), right-aligned, "*" when too wide.
    void numero(double valore, int16_t larghezza, int16_t decimali)
    {
        // Most figures of a listing are zero, whose text is "0" whatever its decimals.
        if (valore == 0 && larghezza >= 1) {
            char* p = spazio(larghezza);
            riempiIn(p, larghezza - 1, ' ');
            p[larghezza - 1] = '0';
            return;
        }
        if (!numeroBreve(valore, larghezza, decimali))
            numeroDiverso(valore, larghezza, decimali);
    }
    // AccodaColonna of vb::Str(valore) (tipo 1): the number's general text right-aligned.
    void numeroGenerale(double valore, int16_t larghezza);
    // AccodaColonna of vb::StrSingle(valore) as tipo 2 with decimali decimals.
    void numeroSingle(float valore, int16_t larghezza, int16_t decimali);
    // Whether numeroSingle writes what numero of the same value does: for a zero, a value below 10^6 whose
    // 7-digit text is not in the exponent form, and clearly away from a half at its last decimal
    // (the text lies within half a unit of its 7th digit, which the margin exceeds), 1 to 6 decimals.
    static bool singleComeDouble(float valore, int16_t decimali)
    {
        static constexpr double kScala[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        if (decimali < 1 || decimali > 6)
            return false;
        if (valore == 0)
            return true;  // "0" either way
        const double modulo = valore < 0 ? -double(valore) : double(valore);
        if (!(modulo >= 1e-4 && modulo < 1e6))
            return false;
        const double x = modulo * kScala[decimali];
        const double resto = x - double(static_cast<unsigned long long>(x));
        const double margine = x * 1e-6 + 1e-6;
        return resto - 0.5 > margine || 0.5 - resto > margine;
    }
    // The last larghezza characters of vb::StrSingle(valore) trimmed, right-aligned in larghezza.
    void singleADestra(float valore, int16_t larghezza);
    // AccodaColonna of any text, for the columns the above do not cover.
    void colonna(QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);

    // The byte a text of one character is written as: one that reads back as that character.
    static QByteArray bytesDi(QStringView testo);

    // The few bytes of a column copied in place, without a call: words, the last one overlapping
    // the one before, so that nothing past the source is read.
    CELLARIX_RIGA_INLINE static void copia(char* p, const char* s, qsizetype n)
    {
        if (n >= 8) {
            qsizetype i = 0;
            for (; i + 8 < n; i += 8)
                std::memcpy(p + i, s + i, 8);
            std::memcpy(p + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(p, s, 4);
            std::memcpy(p + n - 4, s + n - 4, 4);
        } else if (n > 0) {
            p[0] = s[0];
            p[n / 2] = s[n / 2];
            p[n - 1] = s[n - 1];
        }
    }

private:
    // The text right-aligned in larghezza, "*" over all of it when it is wider.
    void destra(const char* testo, qsizetype n, int16_t larghezza)
    {
        if (larghezza <= 0)
            return;
        if (n > larghezza) {
            riempi(larghezza, '*');
            return;
        }
        char* p = spazio(larghezza);
        riempiIn(p, larghezza - n, ' ');
        copia(p + (larghezza - n), testo, n);
    }
    void numeroDiverso(double valore, int16_t larghezza, int16_t decimali);
    // numero() of most figures, in integers and inline: a whole value below 10^15 with up to 6
    // decimals, or one with 1 to 6 decimals that is clearly away from a half at its last one (its
    // rounding then cannot depend on how the value is read). False, with nothing written, for the rest.
    bool numeroBreve(double valore, int16_t larghezza, int16_t decimali)
    {
        if (decimali > 6 || !(valore > -1e15 && valore < 1e15))
            return false;
        const double modulo = valore < 0 ? -valore : valore;
        // Room past the end for the zeros' word.
        char t[48];
        char* const fine = t + 40;
        char* p = fine;
        const auto intero = static_cast<unsigned long long>(modulo);
        if (double(intero) == modulo) {
            if (decimali >= 1) {
                p -= decimali;
                std::memset(p, '0', 8);
                *--p = ',';
            }
            p = cifre(p, intero);
            if (valore < 0)
                *--p = '-';
            destra(p, fine - p, larghezza);
            return true;
        }
        static constexpr double kScala[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        if (decimali < 1 || !(modulo >= 1e-30))
            return false;
        // The product's error is below x * 2^-53: a margin well above it, and above the 15-digit
        // form's, leaves the side of the half certain.
        const double x = modulo * kScala[decimali];
        if (!(x < 1e12))
            return false;
        const auto giu = static_cast<unsigned long long>(x);
        const double resto = x - double(giu);
        const double margine = x * 1e-13 + 1e-13;
        if (!(resto - 0.5 > margine || 0.5 - resto > margine))
            return false;
        const unsigned long long q = giu + (resto > 0.5 ? 1 : 0);
        unsigned long long n = q;
        for (int k = 0; k < decimali; ++k) {
            *--p = char('0' + n % 10);
            n /= 10;
        }
        *--p = ',';
        p = cifre(p, n);
        if (valore < 0 && q != 0)
            *--p = '-';
        destra(p, fine - p, larghezza);
        return true;
    }
    // The decimal digits of n written backwards before p ("0" for 0), two at a time; their start.
    static char* cifre(char* p, unsigned long long n)
    {
        static constexpr char kCoppie[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        while (n >= 100) {
            const auto k = size_t(n % 100) * 2;
            n /= 100;
            p -= 2;
            p[0] = kCoppie[k];
            p[1] = kCoppie[k + 1];
        }
        if (n >= 10) {
            p -= 2;
            p[0] = kCoppie[n * 2];
            p[1] = kCoppie[n * 2 + 1];
        } else {
            *--p = char('0' + n);
        }
        return p;
    }
    // numero() for a value whose rounding its 15-digit form cannot change (most of them), with 1 to
    // 15 decimals; false, with nothing written, for any other.
    bool vicino(double valore, double modulo, int16_t larghezza, int16_t decimali);
    // A number given as its 15 significant digits (an integer) and the exponent of the first, rounded
    // half up to decimali decimals, right-aligned; false, with nothing written, for more than 18
    // digits in all or decimals outside 1 to 18.
    bool arrotondato(bool negativo, unsigned long long forma, int esponente, int16_t larghezza, int16_t decimali);
    // Room for n more bytes at the end of the line, which they then belong to, and kMargine more
    // that the copies below may write over before the next column takes them.
    static constexpr qsizetype kMargine = 64;
    CELLARIX_RIGA_INLINE char* spazio(qsizetype n)
    {
        if (usati_ + n + kMargine > capienza_) [[unlikely]]
            cresci(usati_ + n + kMargine);
        char* p = dati_.get() + usati_;
        usati_ += n;
        return p;
    }
    // n bytes c from p, eight at a time: up to sixteen more are written in the margin.
    CELLARIX_RIGA_INLINE static void riempiIn(char* p, qsizetype n, char c)
    {
        const quint64 otto = 0x0101010101010101u * static_cast<unsigned char>(c);
        // The blanks before a number or after a short text: two words, no call.
        if (n <= 16) {
            std::memcpy(p, &otto, 8);
            std::memcpy(p + 8, &otto, 8);
            return;
        }
        for (qsizetype i = 0; i < n; i += 8)
            std::memcpy(p + i, &otto, 8);
    }
    void cresci(qsizetype almeno);

    // A line keeps its buffer from one record to the next: it is made again in place.
    std::unique_ptr<char[]> dati_;
    qsizetype usati_ = 0;
    qsizetype capienza_ = 0;
};

}  // namespace cellarix
