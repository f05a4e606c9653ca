#include "shared/barcode/VerificaBarcode.h"

#include <QStringView>

namespace cellarix {

namespace {

// A character's value is its index in these sets.
constexpr QStringView kCode39 = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr QStringView kCodabar = u"0123456789-$:/.+abcdtm*e";
constexpr QChar kDaCalcolare = u'?';

bool eCifra(QChar c) { return c >= u'0' && c <= u'9'; }

int cifra(QChar c) { return eCifra(c) ? c.unicode() - u'0' : 0; }

// Codabar is read without regard to case; only ASCII letters matter, and a per-character mapping
// keeps every position where it was.
QChar minuscola(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c; }

int valoreCodabar(QChar c) { return int(kCodabar.indexOf(minuscola(c))); }

// The stop characters t, m, * and e weigh as a, b, c and d.
int pesoCodabar(int valore) { return valore > 19 ? valore - 4 : valore; }

bool chiedeCalcolo(const QString& codice, int16_t& generato)
{
    if (!codice.endsWith(kDaCalcolare))
        return false;
    generato = 1;
    return true;
}

// Closing of the digit kinds. The check character must be the digit itself: a letter would otherwise
// pass for a 0.
int16_t chiudiCifra(QString& codice, bool calcola, int controllo)
{
    if (calcola) {
        codice.back() = QChar(u'0' + controllo);
        return 1;
    }
    const QChar ultimo = codice.back();
    return eCifra(ultimo) && cifra(ultimo) == controllo ? 1 : 0;
}

int16_t verificaEan(QString& codice, int16_t& generato, qsizetype lunghezza)
{
    if (codice.size() == lunghezza - 1)
        codice += kDaCalcolare;
    const bool calcola = chiedeCalcolo(codice, generato);
    if (codice.size() != lunghezza)
        return 0;
    // Positions counted from 1 at the left; the check position is in neither sum.
    int dispari = 0;
    int pari = 0;
    for (qsizetype pos = lunghezza - 1; pos >= 1; pos -= 2)
        dispari += cifra(codice[pos - 1]);
    for (qsizetype pos = lunghezza - 2; pos >= 1; pos -= 2)
        pari += cifra(codice[pos - 1]);
    return chiudiCifra(codice, calcola, (10 - (3 * dispari + pari) % 10) % 10);
}

int16_t verificaIsbn(QString& codice, int16_t& generato)
{
    if (codice.size() == 9)
        codice += kDaCalcolare;
    const bool calcola = chiedeCalcolo(codice, generato);
    if (codice.size() != 10)
        return 0;
    int somma = 0;
    for (int pos = 1; pos <= 9; ++pos)
        somma += (11 - pos) * cifra(codice[pos - 1]);
    QChar& ultimo = codice.back();
    const bool dieci = ultimo == u'X' || ultimo == u'x';
    if (calcola) {
        const int controllo = (11 - somma % 11) % 11;
        ultimo = controllo == 10 ? QChar(u'X') : QChar(u'0' + controllo);
        return 1;
    }
    if (!dieci && !eCifra(ultimo))
        return 0;
    somma += dieci ? 10 : cifra(ultimo);
    return somma % 11 == 0 ? 1 : 0;
}

// Sums are kept reduced by their modulus, so that no length of code can overflow them.
int16_t verificaCode39(QString& codice, int16_t& generato)
{
    const bool calcola = chiedeCalcolo(codice, generato);
    if (codice.isEmpty())
        return 0;
    int somma = 0;
    for (qsizetype i = 0; i + 1 < codice.size(); ++i) {
        const qsizetype valore = kCode39.indexOf(codice[i]);
        if (valore < 0)
            return 0;
        somma = (somma + int(valore)) % 43;
    }
    if (calcola) {
        codice.back() = kCode39[somma];
        return 1;
    }
    return kCode39.indexOf(codice.back()) == somma ? 1 : 0;
}

// The check character of a Codabar code stands before its last character (the stop character):
// with s the sum of the weights of every other character, its value is 16 - s mod 16, from 1 to 16.
int16_t verificaCodabar(QString& codice, int16_t& generato)
{
    if (chiedeCalcolo(codice, generato)) {
        // The "?" is the last character, so the one before it becomes the check character of the
        // completed code; what replaces the "?" is the character that makes the sum give it, and the
        // completed code passes the check below. A check character no sum can give (0, or a start or
        // stop letter) leaves the code refused.
        const qsizetype n = codice.size() - 1;
        if (n < 1)
            return 0;
        int somma = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int valore = valoreCodabar(codice[i]);
            if (valore < 0)
                return 0;
            if (i + 1 < n)
                somma = (somma + pesoCodabar(valore)) % 16;
        }
        const int controllo = valoreCodabar(codice[n - 1]);
        if (controllo < 1 || controllo > 16)
            return 0;
        codice.back() = kCodabar[((16 - controllo - somma) % 16 + 16) % 16];
        return 1;
    }
    const qsizetype n = codice.size();
    if (n < 2)
        return 0;
    int somma = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (i == n - 2)
            continue;
        const int valore = valoreCodabar(codice[i]);
        if (valore < 0)
            return 0;
        somma = (somma + pesoCodabar(valore)) % 16;
    }
    return valoreCodabar(codice[n - 2]) == 16 - somma ? 1 : 0;
}

int16_t verifica25Interleaved(QString& codice, int16_t& generato)
{
    const bool calcola = chiedeCalcolo(codice, generato);
    if (codice.isEmpty())
        return 0;
    // From the character before the check one leftwards: weight 3, 1, 3, 1, ...
    int totale = 0;
    int peso = 3;
    for (qsizetype pos = codice.size() - 1; pos >= 1; --pos) {
        totale = (totale + peso * cifra(codice[pos - 1])) % 10;
        peso = 4 - peso;
    }
    return chiudiCifra(codice, calcola, (10 - totale) % 10);
}

}  // namespace

int16_t VerificaBarcode(int16_t& tipo, QString& codice, int16_t& generato)
{
    generato = 0;
    switch (tipo) {
    case tipo_barcode::Ean8:
        return verificaEan(codice, generato, 8);
    case tipo_barcode::Ean13:
        return verificaEan(codice, generato, 13);
    case tipo_barcode::Isbn:
        return verificaIsbn(codice, generato);
    case tipo_barcode::Code39:
        return verificaCode39(codice, generato);
    case tipo_barcode::Codabar:
        return verificaCodabar(codice, generato);
    case tipo_barcode::Interleaved25:
        return verifica25Interleaved(codice, generato);
    default:
        return 1;
    }
}

}  // namespace cellarix
