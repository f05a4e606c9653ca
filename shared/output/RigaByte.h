#pragma once
// A listing line made as Windows-1252 bytes in one buffer, column by column: the very text that
// AccodaTesto, AccodaNumero and AccodaColonna append to a QString, without a string per column.
// A record's text goes in as its stored bytes; DispositivoUscita::output_byte writes the line.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <memory>

namespace cellarix {

class RigaByte {
public:
    QByteArrayView vista() const { return QByteArrayView(dati_.get(), usati_); }
    qsizetype size() const { return usati_; }
    void clear() { usati_ = 0; }

    void append(QByteArrayView b)
    {
        // Most often a separator, one byte.
        if (b.size() == 1)
            *spazio(1) = b.front();
        else if (!b.isEmpty())
            std::memcpy(spazio(b.size()), b.data(), size_t(b.size()));
    }
    void append(char c) { *spazio(1) = c; }
    // n times c (nothing for n below 1).
    void riempi(qsizetype n, char c)
    {
        if (n > 0)
            std::memset(spazio(n), c, size_t(n));
    }

    // AccodaTesto: the stored text trimmed, cut or padded to larghezza.
    void testo(QByteArrayView byte, int16_t larghezza);
    // AccodaColonna tipo 1 of the stored text.
    void testoADestra(QByteArrayView byte, int16_t larghezza);
    // AccodaNumero: a number with decimali decimals (decimal comma), right-aligned, "*" when too wide.
    void numero(double valore, int16_t larghezza, int16_t decimali);
    // AccodaColonna of vb::Str(valore) (tipo 1): the number's general text right-aligned.
    void numeroGenerale(double valore, int16_t larghezza);
    // AccodaColonna of vb::StrSingle(valore) as tipo 2 with decimali decimals.
    void numeroSingle(float valore, int16_t larghezza, int16_t decimali);
    // The last larghezza characters of vb::StrSingle(valore) trimmed, right-aligned in larghezza.
    void singleADestra(float valore, int16_t larghezza);
    // AccodaColonna of any text, for the columns the above do not cover.
    void colonna(QStringView valore, int16_t tipo, int16_t larghezza, int16_t decimali = 0);

    // The byte a text of one character is written as: one that reads back as that character.
    static QByteArray bytesDi(QStringView testo);

private:
    void destra(const char* testo, qsizetype n, int16_t larghezza);
    // A number given as its 15 significant digits (an integer) and the exponent of the first, rounded
    // half up to decimali decimals, right-aligned; false, with nothing written, for more than 18
    // digits in all or decimals outside 1 to 18.
    // numero() for a value whose rounding its 15-digit form cannot change (most of them), with 1 to
    // 15 decimals; false, with nothing written, for any other.
    bool vicino(double valore, double modulo, int16_t larghezza, int16_t decimali);
    bool arrotondato(bool negativo, unsigned long long forma, int esponente, int16_t larghezza, int16_t decimali);
    // Room for n more bytes at the end of the line, which they then belong to.
    char* spazio(qsizetype n)
    {
        if (usati_ + n > capienza_)
            cresci(usati_ + n);
        char* p = dati_.get() + usati_;
        usati_ += n;
        return p;
    }
    void cresci(qsizetype almeno);

    // A line keeps its buffer from one record to the next: it is made again in place.
    std::unique_ptr<char[]> dati_;
    qsizetype usati_ = 0;
    qsizetype capienza_ = 0;
};

}  // namespace cellarix
