// The writers of the export layouts 00 to 06: each row of a document, and its totals, as the
// dealer's layout lays them out in the export files.
#include "VELMEXPO/Esporta.h"

#include "VELMEXPO/Formati.h"
#include "VELMEXPO/Record.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace cellarix::velmexpo {

namespace {

// The characters of a text between the blanks around it, as trimmed() leaves them.
QByteArrayView senzaSpazi(QByteArrayView campo)
{
    // QByteArrayView only moves its ends here, so the result points into the caller's bytes and
    // lasts as long as they do. A field of blanks alone comes back empty.
    const auto spazio = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!campo.isEmpty() && spazio(campo.front()))
        campo = campo.sliced(1);
    while (!campo.isEmpty() && spazio(campo.back()))
        campo.chop(1);
    return campo;
}

// A text field's characters without the blanks around them, right-aligned in larghezza as
// AccodaDestra aligns them.
void accodaDestraSenzaSpazi(QString& riga, QByteArrayView campo, int larghezza)
{
    // Bytes beyond ASCII take the decoded path because trimmed() also removes Unicode blanks: 0xA0
    // decodes to a no-break space, which the byte scan would leave in place.
    if (!cp1252::isAscii(campo)) {
        AccodaDestra(riga, cp1252::decode(campo).trimmed(), larghezza);
        return;
    }
    campo = senzaSpazi(campo);
    // One byte is one character from here on, so byte counts serve as widths. A short text gets
    // its blanks first; a long one keeps its end: "1234567" in 6 becomes "234567".
    if (campo.size() < larghezza)
        riga.resize(riga.size() + larghezza - campo.size(), QLatin1Char(' '));
    else
        campo = campo.last(larghezza);
    riga.append(QLatin1StringView(campo.data(), campo.size()));
}

// TestoDecimale(valore) up to its n-th decimal (1 to 5), for a value from 1 to 10^13 whose 15
// digits its double's own error cannot change: the digits from the value times a power of ten,
// without the general conversion (a price divided by its quantity, on every line). 0 for another.
qsizetype decimaliVicini(double valore, int n, char* t)
{
    // These powers of ten are all exact in a double, so the multiplication by one of them below
    // brings in a single rounding.
    static constexpr double kPotenze[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static constexpr long long kInteri[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                            100000000, 1000000000, 10000000000, 100000000000,
                                            1000000000000, 10000000000000, 100000000000000};
    const double modulo = std::fabs(valore);
    // Below 10^13 its digits cut to n decimals stay within 10^18.
    if (n < 1 || n > 5 || !(modulo >= 1 && modulo < 1e13))
        return 0;
    // Finds e with 10^e <= modulo < 10^(e+1). For 12.345 e is 1, so d is 13 and the product is
    // about 123450000000000, a whole number of 15 digits.
    int e = 0;
    while (modulo >= kPotenze[e + 1])
        ++e;
    // Its 15 digits: the value with 14 - e decimals, rounded. The product is within 1/16 of the
    // exact one (below 2^50): a fraction that far from a half rounds as the exact one would.
    const int d = 14 - e;
    const double prodotto = modulo * kPotenze[d];
    const double intero = std::floor(prodotto);
    const double frazione = prodotto - intero;
    // Too near a half to tell which way the exact product would round, so the caller falls back on
    // the general conversion.
    if (std::fabs(frazione - 0.5) < 0.125)
        return 0;
    // Rounding at the 15th digit comes before the cut to n decimals. It makes 2.3, held in binary
    // as slightly less than 2.3, count as 230000000000000, so that two decimals give 2,30 and not
    // 2,29.
    const long long cifre = static_cast<long long>(intero) + (frazione > 0.5 ? 1 : 0);
    // Cut, not rounded, to n decimals.
    const long long taglio = d >= n ? cifre / kInteri[d - n] : cifre * kInteri[n - d];
    qsizetype k = 0;
    if (valore < 0)
        t[k++] = '-';
    // The buffer at t must hold at least 40 bytes. With -12.345 and n = 2, taglio is 1234: the
    // sign is already written, 12 goes here, and the remainder 34 follows the comma.
    k = std::to_chars(t + k, t + 40, taglio / kInteri[n]).ptr - t;
    t[k++] = ',';
    long long resto = taglio % kInteri[n];
    // The decimals are filled from the last to the first, so a small remainder keeps its leading
    // zeros: 5 with n = 2 is written as 05.
    for (int i = n - 1; i >= 0; --i, resto /= 10)
        t[k + i] = char('0' + resto % 10);
    return k + n;
}

// TagliaDecimali(TestoDecimale(valore), n) right-aligned in the larghezza bytes at p, which hold
// blanks.
void decimali(char* p, double valore, int n, int larghezza)
{
    // TestoDecimale: a whole number's digits, else the general conversion trimmed, with the
    // decimal comma and a zero before it.
    char t[48];
    qsizetype k = 0;
    // A whole number below 10^15 fits a long long exactly and has no comma in its text; the zeros
    // for its decimals are added further down.
    if (valore == std::trunc(valore) && std::fabs(valore) < 1e15) {
        k = std::to_chars(t, t + sizeof t, static_cast<long long>(valore)).ptr - t;
    } else if (const qsizetype f = decimaliVicini(valore, n, t)) {
        k = f;
    } else {
        char g[32];
        // Str puts a blank before a positive number and no zero before a bare decimal point, so
        // the blank is stripped and .5 becomes 0,5, -.5 becomes -0,5.
        for (const char b : senzaSpazi(QByteArrayView(g, vb::StrBytes(valore, g)))) {
            const char c = b == '.' ? ',' : b;
            if (c == ',' && (k == 0 || (k == 1 && t[0] == '-')))
                t[k++] = '0';
            t[k++] = c;
        }
    }
    // TagliaDecimali: the digits before the comma and n after it, zeros for those missing.
    char d[64];
    // Without a comma virgola stops at k, the whole text counts as the integer part, and the loop
    // that copies decimals has nothing to do.
    qsizetype virgola = 0;
    while (virgola < k && t[virgola] != ',')
        ++virgola;
    std::memcpy(d, t, size_t(virgola));
    qsizetype m = virgola;
    // The comma itself is left out, so the decimals are implied by position: 12,5 with n = 2 gives
    // 1250, and 12,349 gives 1234. Digits past the n-th are dropped without rounding.
    for (qsizetype x = virgola + 1; x < k && m < virgola + n; ++x)
        d[m++] = t[x];
    while (m < virgola + n)
        d[m++] = '0';
    // A number wider than its field keeps its last larghezza characters; a narrower one is written
    // against the right edge, and the blanks already at p stay before it.
    if (m >= larghezza)
        std::memcpy(p, d + m - larghezza, size_t(larghezza));
    else
        std::memcpy(p + larghezza - m, d, size_t(m));
}

// A text right-aligned in the larghezza bytes at p (blanks) as AccodaDestra aligns it; false when
// it is not all plain ASCII, and what it wrote does not count.
bool destraAscii(char* p, QStringView testo, int larghezza)
{
    // The bits of the whole text are gathered before it is shortened, so a character outside ASCII
    // gives false even when it lies in the part that is cut off.
    char16_t tutti = 0;
    for (QChar c : testo)
        tutti |= c.unicode();
    if (testo.size() > larghezza)
        testo = testo.last(larghezza);
    char* q = p + (larghezza - testo.size());
    for (QChar c : testo)
        *q++ = char(c.unicode());
    return tutti < 0x80;
}

// Whether the bytes of a field are all plain ASCII.
// Plain ASCII text, no control byte among it: written as it is.
bool asciiByte(const char* p, qsizetype n)
{
    // One pass without an early exit: the OR of the bytes shows any above 0x7f, the minimum any
    // control below 0x20. DEL, 0x7f, passes both tests and needs its own flag. An empty range
    // gives true.
    unsigned char tutti = 0, minimo = 0xff;
    bool canc = false;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        tutti |= b;
        minimo = std::min(minimo, b);
        canc |= b == 0x7f;
    }
    return tutti < 0x80 && minimo >= 0x20 && !canc;
}

}  // namespace

// ---- layouts 00 and 03 ----

bool Esportazione::Riga00Byte(int32_t PosCli)
{
    // Fast form of Riga00: it copies the fields from the raw record image into the same columns,
    // and also stores the line and counts it. On false it has added no line, count or cut code, so
    // the row can still be built through Riga00.
    const QByteArray& im = RecMovmag.image();
    if (im.size() < M::ValoreMov.offset + M::ValoreMov.width)
        return false;
    const char* m = im.constData();
    const char* articolo = m + M::CodArt.offset;
    // The date is taken from its third byte, as in Riga00: 20240315 goes out as 240315. All the
    // raw fields copied below are checked first, because memcpy would carry a non-ASCII or control
    // byte straight into the line.
    if (!asciiByte(m + M::DataDocMov.offset + 2, 6) || !asciiByte(m + M::NumDoc.offset, 6) || !asciiByte(articolo, 13) ||
        !asciiByte(m + M::DescrMov.offset, 30))
        return false;
    // The line goes straight into the document's lines; it counts once it is whole.
    QByteArray& r = righeF_;
    // Where the line starts, kept so that a failure further down can shrink the buffer back to
    // exactly what it held.
    const qsizetype inizio = r.size();
    // Doubling the capacity keeps a long document from reallocating at each line.
    if (r.capacity() < inizio + 130)
        r.reserve(std::max<qsizetype>(r.capacity() * 2, inizio + 1024));
    // 128 characters of line plus carriage return and line feed. The pointer must be taken after
    // this resize, which may move the buffer.
    r.resize(inizio + 130);
    char* l = r.data() + inizio;
    // destraAscii and decimali write only their own characters and count on blanks to their left;
    // the columns from 96 to 127 are not written again and stay blank.
    std::memset(l, ' ', 128);
    // These four texts come from the parameters and the current reference, not from the record
    // image, so they are checked while being written. The buffer is restored before false is
    // returned.
    if (!destraAscii(l, p_.CodConcessionario, 6) || !destraAscii(l + 18, RifData, 6) || !destraAscii(l + 24, RifNum, 5) ||
        !destraAscii(l + 29, p_.brem(PosCli), 8)) {
        r.resize(inizio);
        return false;
    }
    std::memcpy(l + 6, m + M::DataDocMov.offset + 2, 6);
    std::memcpy(l + 12, m + M::NumDoc.offset, 6);
    std::memcpy(l + 37, RecTFattu.bytes(F::TipoDocFat) == "2" ? "36" : "01", 2);
    // The code ends at column 44 whatever its length. Above six characters only the last six go
    // out: AB12345678 becomes 345678, and the full and shortened codes are noted together in
    // tagliatiDoc_.
    const QByteArrayView codice = senzaSpazi(QByteArrayView(articolo, 13));
    const qsizetype n = std::min<qsizetype>(codice.size(), 6);
    std::memcpy(l + 45 - n, codice.data() + codice.size() - n, size_t(n));
    if (codice.size() > 6)
        tagliatiDoc_.push_back({PMovMag, RecMovmag.get(M::CodArt).trimmed(), QString::fromLatin1(l + 45 - n, n).trimmed()});
    // Two implied decimals in seven columns: a quantity of 12.5 is written as 1250 after three
    // blanks.
    const double q = numero(RecMovmag, M::QtaMov);
    decimali(l + 45, q, 2, 7);
    std::memcpy(l + 52, "   0", 4);
    // A zero quantity would divide by zero, so the unit price becomes a blank and eight zeros, the
    // same nine columns. Otherwise a value of 10 over a quantity of 4 gives 2.5, written as 250000
    // with five implied decimals.
    if (q == 0)
        std::memcpy(l + 56, " 00000000", 9);
    else
        decimali(l + 56, numero(RecMovmag, M::ValoreMov) / q, 5, 9);
    std::memcpy(l + 65, m + M::DescrMov.offset, 30);
    l[95] = '1';
    l[128] = '\r';
    l[129] = '\n';
    ++nRigheF_;
    // The printed list takes the 128 characters without the line end. It reads them through l, so
    // nothing may resize righeF_ before this point.
    if (!s_.NoStampa)
        elencoDoc_ << QString::fromLatin1(l, 128);
    return true;
}

// Builds the same columns as Riga00Byte through decoded text, so it also handles accented
// characters. It returns the line without its line end and leaves storing and counting to the
// caller; only the note of a shortened code is a side effect.
QString Esportazione::Riga00(int32_t PosCli)
{
    const double q = numero(RecMovmag, M::QtaMov);
    QString r;
    r.reserve(128);
    AccodaDestra(r, p_.CodConcessionario, 6);
    cp1252::appendDecoded(r, RecMovmag.bytes(M::DataDocMov).sliced(2));
    cp1252::appendDecoded(r, RecMovmag.bytes(M::NumDoc));
    AccodaDestra(r, RifData, 6);
    AccodaDestra(r, RifNum, 5);
    AccodaDestra(r, p_.brem(PosCli), 8);
    r += RecTFattu.bytes(F::TipoDocFat) == "2" ? QLatin1String("36") : QLatin1String("01");
    // Remembers where the code starts, so that the note on a shortened code can quote exactly the
    // characters that went into the line.
    const qsizetype inizioCodice = r.size();
    accodaDestraSenzaSpazi(r, RecMovmag.bytes(M::CodArt), 6);
    if (senzaSpazi(RecMovmag.bytes(M::CodArt)).size() > 6)
        tagliatiDoc_.push_back({PMovMag, RecMovmag.get(M::CodArt).trimmed(), r.mid(inizioCodice).trimmed()});
    AccodaDestra(r, TagliaDecimali(TestoDecimale(q), 2), 7);
    r += QLatin1String("   0");
    if (q == 0)
        r += QLatin1String(" 00000000");
    else
        AccodaDestra(r, TagliaDecimali(TestoDecimale(numero(RecMovmag, M::ValoreMov) / q), 5), 9);
    cp1252::appendDecoded(r, RecMovmag.bytes(M::DescrMov));
    r += QLatin1Char('1');
    // The fields end well before column 128; the resize fills the rest with blanks to reach the
    // fixed length.
    r.resize(128, QLatin1Char(' '));
    return r;
}

// Queues a header row, marked 0, when the customer or the reference differs from the last one,
// then leaves the detail row, marked 1, in RigaExport. The header goes first because the details
// after it belong to it.
void Esportazione::Riga03(int32_t PosCli)
{
    if (PosCli != UltPosCli || RifNum != UltRifNum) {
        const QString t = QStringLiteral("0") + Destra(p_.CodConcessionario, 6) + Sinistra(RifNum.trimmed(), 11) +
                          Destra(RecTFattu.get(F::NumFat).trimmed(), 7) + QStringLiteral("0") + QStringLiteral("00000000") +
                          Sinistra(QStringLiteral("20") + RifData, 8) + QStringLiteral("00000000") +
                          Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8) + Sinistra(QString::number(PosCli), 11);
        aggiungi(Sinistra(t, 119));
        UltPosCli = PosCli;
        UltRifNum = RifNum;
    }
    const QString art = RecMovmag.get(M::CodArt);
    ControllaArticolo(art);
    // CodVuoto is used as a number of pieces per unit, and an empty or zero one counts as 1. With
    // 6 pieces, a quantity of 2 and a value of 30, pezzi is 12 and the price 2,5 goes out as
    // 0000025000, with four implied decimals.
    double fattore = vb::CInt(vb::ValOZero(RecAngart.get(A::CodVuoto)));
    if (fattore == 0)
        fattore = 1;
    const double pezzi = fattore * numero(RecMovmag, M::QtaMov);
    const QString prezzo = pezzi == 0 ? QStringLiteral("0000000000")
                                      : Destra(TagliaDecimali(TestoDecimale(numero(RecMovmag, M::ValoreMov) / pezzi), 4), 10,
                                               QLatin1Char('0'));
    RigaExport = QStringLiteral("1") + Sinistra(art.trimmed(), 10) + RecMovmag.get(M::DescrMov) +
                 Destra(TagliaDecimali(TestoDecimale(pezzi), 2), 7, QLatin1Char('0')) + QStringLiteral("0000000") + prezzo +
                 QStringLiteral("00000000") + QStringLiteral("00000000") + RecMovmag.get(M::CodIva) + QStringLiteral("0") +
                 QStringLiteral("000000") +
                 (RecTFattu.get(F::TipoDocFat) == QLatin1String("2") ? QStringLiteral("-") : QStringLiteral("+")) +
                 QStringLiteral("   ");
}

// ---- layouts 01, 02, 04 ----

void Esportazione::Righe0104(int32_t& PosCli)
{
    const QString data6 = QString::number(RecTBolle.get(B::DataBol)).right(6);
    // Date, padded number and series of the delivery note open both the header and the detail
    // rows, so each detail can be tied to its document.
    const QString estremi = data6 + Destra(RecTBolle.get(B::NumBol).trimmed(), 6, QLatin1Char('0')) + QStringLiteral("/") +
                            RecTBolle.get(B::SerieBol);
    if (RigheDoc == 1) {
        QString pv;
        // The destination's own code replaces PosCli when it is a number other than zero. PosCli
        // is a reference, so the caller sees the new value too.
        if (p_.CodCliDaTelefon == QLatin1String("SI") && PosCli > 0) {
            const QString sito = LeggiSediClFo(RecTBolle.get(B::ClienteBol), QStringLiteral("D"), sei(PosCli));
            if (vb::ValOZero(sito) != 0)
                PosCli = int32_t(vb::ValOZero(sito));
            pv = QString::number(PosCli);
        } else if (p_.Tutti_Doc_Serie.isEmpty()) {
            pv = p_.brem(PosCli).trimmed();
        } else {
            pv = QString::number(PosCli);
        }
        const QString conc = p_.ConcessionarioU.trimmed().isEmpty() ? p_.CodConcessionario : p_.ConcessionarioU.trimmed();
        const QString t = QStringLiteral("1") + estremi + Destra(pv, 8, QLatin1Char('0')) + Destra(conc, 6, QLatin1Char('0'));
        aggiungi(Sinistra(t, TipoExp == 1 ? 40 : 76));
    }
    const QString art = RecMovmag.get(M::CodArt);
    // The quantity is multiplied by CodVuoto only if the article is found and the factor is not
    // zero: 3 units of 12 become 36, written as 000003600.
    double q = numero(RecMovmag, M::QtaMov);
    if (LeggiArticolo(art) && vb::ValOZero(RecAngart.get(A::CodVuoto)) != 0)
        q *= ValoreVirgola(RecAngart.get(A::CodVuoto));
    // A VAT code that starts with 0 leaves the two characters after the quantity blank; for other
    // codes layout 01 takes Om and the rest OM.
    const bool esente = RecMovmag.get(M::CodIva).startsWith(QLatin1Char('0'));
    QString r = QStringLiteral("2") + estremi + Destra(art.trimmed(), 8, QLatin1Char('0')) +
                Destra(TagliaDecimali(TestoDecimale(q), 2), 9, QLatin1Char('0')) +
                (esente ? QStringLiteral("  ") : TipoExp == 1 ? QStringLiteral("Om") : QStringLiteral("OM"));
    if (TipoExp == 1)
        RigaExport = Sinistra(r, 40);
    else
        RigaExport = r + QString(6, QLatin1Char(' ')) + data6 + Sinistra(RecMovmag.get(M::Lotto), 30);
}

// Leaves the row in RigaExport and returns true. If the user refuses to go on without a supplier
// code it returns false, with RigaExport untouched, the row counter restored and PosCli set to
// -9999 as a mark for the caller.
bool Esportazione::Riga02(int32_t& PosCli)
{
    // Counted up front because the number is part of the row itself; the refusal below takes it
    // back so that the numbering has no gap.
    ++ProgressivoRiga;
    const QString serie = RecTBolle.get(B::SerieBol);
    const QString data = QString::number(RecTBolle.get(B::DataBol));
    QString r = Destra(p_.brem(PosCli).trimmed(), 6, QLatin1Char('0')) +
                Sinistra(RecTBolle.get(B::NumBol).trimmed() + (serie.trimmed().isEmpty() ? QString() : QStringLiteral("/") + serie), 15) +
                Sinistra(data.left(4) + QLatin1Char('-') + data.mid(4, 2) + QLatin1Char('-') + data.mid(6, 2), 10) +
                QString(12, QLatin1Char(' '));
    const QString sito = LeggiSediClFo(RecTBolle.get(B::ClienteBol), QStringLiteral("D"), p_.vastro(PosCli).mid(6, 6));
    const QString art = RecMovmag.get(M::CodArt);
    QString codice = art;
    // An article that is not found keeps its own code without a question. The user is asked only
    // when the article exists but its column for this coding is blank.
    if (LeggiArticolo(art)) {
        const QString suo = RecAngart.get(A::CodArtFornitore, ColonnaCodifica);
        if (!suo.trimmed().isEmpty()) {
            codice = suo;
        } else if (ui::messageBox(QStringLiteral("L'articolo ") + art.trimmed() +
                                      QStringLiteral(" non ha il codice della codifica PELMARA. Prosegui la esportazione con il codice di Vastro ?"),
                                  QStringLiteral("Articolo non Trovato"), ui::Buttons::YesNo) == ui::Answer::No) {
            PosCli = -9999;
            --ProgressivoRiga;
            return false;
        }
    }
    // The quantity is split at the comma into ten digits and three decimals: 12,5 gives 0000000012
    // and 500. Zeros are added to the right of the decimals, since on the left they would change
    // the value.
    const QString q = TestoDecimale(numero(RecMovmag, M::QtaMov));
    const qsizetype virgola = q.indexOf(QLatin1Char(','));
    const QString intera = virgola < 0 ? q : q.left(virgola);
    const QString decimali = virgola < 0 ? QString() : q.mid(virgola + 1);
    r += (sito.trimmed().isEmpty() ? QString(12, QLatin1Char(' ')) : Sinistra(sito.left(11), 12)) + Sinistra(codice, 50) +
         Sinistra(sito.mid(12), 50) + Sinistra(RecMovmag.get(M::UnMisMov), 2) + Destra(intera, 10, QLatin1Char('0')) +
         decimali.left(3).leftJustified(3, QLatin1Char('0')) + Destra(QString::number(ProgressivoRiga), 6, QLatin1Char('0')) +
         QString(200, QLatin1Char(' '));
    RigaExport = r;
    return true;
}

// ---- layout 05 ----

namespace {

// Sign, then 15 digits of the absolute value with three implied decimals.
QString campoFirmato(double x)
{
    // The sign is written apart and the digits come from the absolute value, so the zeros fall
    // between the two: -12.5 becomes a minus and 000000000012500, 16 characters in all.
    const QString t = TestoDecimale(std::fabs(x));
    return (x < 0 ? QStringLiteral("-") : QStringLiteral("+")) + Destra(TagliaDecimali(t, 3), 15, QLatin1Char('0'));
}

// Zero becomes 16 blanks, the width of campoFirmato, so the fields after it keep their place.
QString campoPrezzo(double x)
{
    return TestoDecimale(std::fabs(x)) == QLatin1String("0") ? QString(16, QLatin1Char(' ')) : campoFirmato(x);
}

// Seven digits with four implied decimals: a rate of 22 is written as 0220000.
QString campoAliquota(double aliquota)
{
    return Destra(TagliaDecimali(TestoDecimale(aliquota), 4), 7, QLatin1Char('0'));
}

// The result is three characters long in all cases, as the fixed rows need; the two-letter codes
// are filled with a blank, and a unit that is not in the table counts as PCE.
QString codiceUnita(const QString& um)
{
    static const QHash<QString, QString> unita = {
        {QStringLiteral("PZ"), QStringLiteral("PCE")}, {QStringLiteral("KG"), QStringLiteral("KGM")},
        {QStringLiteral("MT"), QStringLiteral("MTR")}, {QStringLiteral("LT"), QStringLiteral("LTR")},
        {QStringLiteral("CM"), QStringLiteral("CMT")}, {QStringLiteral("GR"), QStringLiteral("GRM")},
        {QStringLiteral("ML"), QStringLiteral("MLT")}, {QStringLiteral("P1"), QStringLiteral("P1 ")},
        {QStringLiteral("CT"), QStringLiteral("CT ")}, {QStringLiteral("CU"), QStringLiteral("CU ")},
        {QStringLiteral("TU"), QStringLiteral("TU ")},
    };
    return unita.value(um.trimmed().toUpper(), QStringLiteral("PCE"));
}

}  // namespace

// Queues its rows directly instead of using RigaExport: the document records on the first row,
// then DET, DES and TAX for the article, and a NAD row when the customer or the reference changes.
void Esportazione::Righe05(int32_t PosCli)
{
    const QString sezione = kPrefissoSezione + p_.CodConcessionario;
    const auto chiave = [&](const char* k) { return LeggiStringaIni(QLatin1String(k), QString(), sezione, FileParametri_); };
    const QString tipo = RecTFattu.get(F::TipoDocFat);
    if (RigheDoc == 1) {
        // The document name keeps its 6 characters for any kind, so the fields after it stay in place.
        const QString nome = tipo == QLatin1String("2") ? QStringLiteral("NOTACC")
                             : (tipo == QLatin1String("0") || tipo == QLatin1String("1") || tipo == QLatin1String("5"))
                                 ? QStringLiteral("INVOIC")
                                 : QString(6, QLatin1Char(' '));
        aggiungi(Sinistra(chiave("Record_BGM"), 109) + nome +
                 Sinistra(QString::number(qint64(vb::ValOZero(RecTFattu.get(F::NumFat)))), 35) +
                 Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8));
        // Stored values come back without their trailing blanks: pad them to their record length.
        aggiungi(Sinistra(chiave("Record_NAS"), 394));
        aggiungi(Sinistra(chiave("Record_NAI"), 254));
    }
    const QString iva = RecMovmag.get(M::CodIva).trimmed();
    // The code is brought to three digits before its first one is tested: 822 is exempt and looks
    // up rate 22, while a plain 8 becomes 008, is not exempt and looks up 08.
    const bool esente = (QStringLiteral("00") + iva).right(3).startsWith(QLatin1Char('8'));
    const QString iva2 = (QStringLiteral("00") + iva).right(2);
    const QString unita = codiceUnita(RecMovmag.get(M::UnMisMov));
    const double q = numero(RecMovmag, M::QtaMov);
    aggiungi(QStringLiteral("DET") + QStringLiteral("%1").arg(RigheDoc, 6, 10, QLatin1Char('0')) + QString(82, QLatin1Char(' ')) +
             Sinistra(RecMovmag.get(M::CodArt), 35) + QString(35, QLatin1Char(' ')) +
             (esente ? QStringLiteral("L03") : QStringLiteral("L01")) + campoFirmato(q) + unita + campoFirmato(q) + unita +
             QString(19, QLatin1Char(' ')) + campoPrezzo(numero(RecMovmag, M::Prezzo)) + QStringLiteral("AAA") + unita +
             QString(22, QLatin1Char(' ')) + campoFirmato(numero(RecMovmag, M::ValoreMov)));
    aggiungi(QStringLiteral("DES") + RecMovmag.get(M::DescrMov));
    // Loads RecCodIva, from which the rate and description below are read. An exempt row gets E
    // and no rate; otherwise the rate follows X when it is zero and S when it is not.
    LeggiRecTIva(iva2);
    const double aliquota = numero(RecCodIva, I::Aliquota);
    QString tax = QStringLiteral("TAXVAT") + Sinistra(RecCodIva.get(I::DescrIva), 35);
    if (esente)
        tax += QStringLiteral("E  ");
    else
        tax += (vb::ValOZero(TestoDecimale(aliquota)) == 0 ? QStringLiteral("X  ") : QStringLiteral("S  ")) + campoAliquota(aliquota);
    aggiungi(tax);

    // The NAD row is left out while customer and reference stay the same as in the last one
    // written.
    if (PosCli == UltPosCli && RifNum == UltRifNum)
        return;
    QString id, qualificatore = QStringLiteral("91 ");
    QString ragSoc, indirizzo, localita, provincia, cap;
    if (PosCli > 0) {
        const bool fax = vb::ValOZero(chiave("Cod_Neg_Fax")) != 0;
        // An invoice without a delivery note names its own customer's destination.
        const QString cliente = bollaLetta_ ? RecTBolle.get(B::ClienteBol) : RecTFattu.get(F::ClienteFat);
        // The lookup runs whichever code is chosen for id, because the name and address below are
        // read from RecSede after it.
        const QString sito = LeggiSediClFo(cliente, QStringLiteral("D"), sei(PosCli));
        id = fax ? sito.trimmed() : QString::number(PosCli);
        if (fax)
            qualificatore = QStringLiteral("92 ");
        ragSoc = RecSede.get(S::RagioneSocialeSede);
        indirizzo = RecSede.get(S::IndirizzoSede);
        localita = RecSede.get(S::LocalitaSede);
        provincia = RecSede.get(S::ProvinciaSede);
        cap = RecSede.get(S::CapSede);
    } else {
        // Without a positive customer position the dealer's own name and address fill the row,
        // with the qualifier still at 91.
        LeggiAnagrafica(sei(vb::ValOZero(p_.CodConcessionario)));
        id = p_.CodConcessionario;
        ragSoc = RecAnagra.get(N::RagioneSociale);
        indirizzo = RecAnagra.get(N::IndirizzoAna);
        localita = RecAnagra.get(N::LocalitaAna);
        provincia = RecAnagra.get(N::ProvinciaAna);
        cap = RecAnagra.get(N::CapAna);
    }
    aggiungi(QStringLiteral("NAD") + Sinistra(id, 17) + qualificatore + Sinistra(ragSoc, 70) + Sinistra(indirizzo, 70) +
             Sinistra(localita, 35) + Sinistra(provincia, 9) + Sinistra(cap, 9) + QStringLiteral("IT ") +
             Sinistra(RifNum.trimmed(), 35) + Sinistra(QStringLiteral("20") + RifData, 8));
    // Updated only once the NAD row is queued, so that the next row is compared with the last
    // destination actually written.
    UltPosCli = PosCli;
    UltRifNum = RifNum;
}

// Closes the document with one IVA row for each VAT slot in use and a single TMA row of totals. It
// works from the invoice header in RecTFattu, not from the article rows.
void Esportazione::Da_Totali_Fattura()
{
    for (int i = 1; i <= 5; ++i) {
        const int16_t codice = RecTFattu.get(F::CodIvaFat, i);
        // An empty slot is skipped rather than ending the loop, so a code in a later slot still
        // gets its row.
        if (codice == 0)
            continue;
        // The last two digits are the lookup key, as in Righe05: 5 becomes 05 and 822 becomes 22.
        LeggiRecTIva((QStringLiteral("00") + QString::number(codice)).right(2));
        const double aliquota = numero(RecCodIva, I::Aliquota);
        aggiungi(QStringLiteral("IVAVAT") + Sinistra(RecCodIva.get(I::DescrIva), 35) +
                 (vb::ValOZero(TestoDecimale(aliquota)) == 0 ? QStringLiteral("X  ") : QStringLiteral("S  ")) +
                 campoAliquota(aliquota) + campoPrezzo(numero(RecTFattu, F::ImponibileFat, i)) +
                 campoPrezzo(numero(RecTFattu, F::ImpostaFat, i)));
    }
    aggiungi(QStringLiteral("TMA") + campoPrezzo(numero(RecTFattu, F::TotaleC)) + campoPrezzo(numero(RecTFattu, F::TotaleB)) +
             campoPrezzo(numero(RecTFattu, F::TotaleA)) + campoPrezzo(numero(RecTFattu, F::TotaleA)));
}

// ---- layout 06 ----

namespace {

QString importo(double v)
{
    QString t = TestoDecimale(v);
    Formatta_Campo(t, 15);
    return t;
}

}  // namespace

// Queues one header row with payment and totals on the document's first article, then a
// merchandise row for each call. Fields are joined by the configured separator.
void Esportazione::Riga_Tirvalle_Fatture()
{
    const QString sep = p_.Sep_Campo;
    const QString cliente = Sinistra(RecTFattu.get(F::ClienteFat).trimmed(), 6);
    const QString serie = RecTFattu.get(F::SerieFat);
    // A blank series is replaced by a single blank, so the number field does not shrink when the
    // document has none.
    const QString numSerie = Sinistra(RecTFattu.get(F::NumFat).trimmed(), 6) + (serie.trimmed().isEmpty() ? QStringLiteral(" ") : serie);
    const QString data = Sinistra(QString::number(RecTFattu.get(F::DataFat)), 8);
    if (RigheDoc == 1) {
        QString scadenza(8, QLatin1Char(' '));
        // Searching from the twentieth slot down finds the last due date filled in, even with
        // empty slots before it. With none, scadenza stays at eight blanks.
        for (int i = 20; i >= 1; --i) {
            if (RecTFattu.get(F::ScadenzeFat, i) != 0) {
                scadenza = Sinistra(QString::number(RecTFattu.get(F::ScadenzeFat, i)), 8);
                break;
            }
        }
        const QString pag = RecTFattu.get(F::PagamentoFat);
        // Must come before campi is built, which takes the payment's description from RecTPagame.
        LeggiPagamento(pag);
        const QStringList campi = {cliente,  numSerie, data, Sinistra(pag.trimmed(), 6), RecTPagame.get(P::DescrPagamento),
                                   scadenza, importo(numero(RecTFattu, F::TotaleC)), importo(numero(RecTFattu, F::TotaleA)),
                                   importo(numero(RecTFattu, F::TotaleB)), importo(numero(RecTFattu, F::TotaleD)),
                                   importo(numero(RecTFattu, F::TotaleE))};
        // The header row also begins with a separator, while the merchandise rows start directly
        // with the customer: this tells the two kinds apart.
        aggiungi(sep + campi.join(sep) + sep);
    }
    // The sign goes before the zeros, so a negative quantity stays a readable number.
    const double q = numero(RecMovmag, M::QtaMov);
    // Both forms are ten characters wide and keep the comma: -12.5 becomes -0000012,5 and 12.5
    // becomes 00000012,5.
    const QString qta = q < 0 ? QStringLiteral("-") + Destra(TestoDecimale(-q), 9, QLatin1Char('0'))
                              : Destra(TestoDecimale(q), 10, QLatin1Char('0'));
    // For document type 5 the reference and its date come from RifNum, RifAlfa and RifData; for
    // the others they come from the movement itself.
    const bool differita = RecTFattu.get(F::TipoDocFat) == QLatin1String("5");
    const QString rif = differita ? RifNum + (RifAlfa.trimmed().isEmpty() ? QStringLiteral(" ") : RifAlfa)
                                  : RecMovmag.get(M::NumDoc) + RecMovmag.get(M::TipoDocMov);
    const QString dataRif = differita ? QStringLiteral("20") + RifData : Sinistra(RecMovmag.get(M::DataDocMov).trimmed(), 8);
    const QStringList campi = {cliente,
                               numSerie,
                               data,
                               QString(7, QLatin1Char(' ')),
                               QString(8, QLatin1Char(' ')),
                               QStringLiteral("merce   "),
                               RecMovmag.get(M::CodArt) + QStringLiteral("  "),
                               qta,
                               importo(numero(RecMovmag, M::Prezzo)),
                               importo(numero(RecMovmag, M::Sconto1)),
                               importo(numero(RecMovmag, M::Sconto2)),
                               importo(numero(RecMovmag, M::ValoreMov)),
                               rif,
                               dataRif};
    aggiungiR(campi.join(sep) + sep);
}

// Returns the row without queuing it. It joins the document in RecProvvT with the commission in
// RecProvvG, so both records must already be on the matching entries when it is called.
QString Esportazione::Riga_Tirvalle_Provvi()
{
    const QString sep = p_.Sep_Campo;
    const QString serie = RecProvvT.get(T::SerieDocProvv);
    const QStringList campi = {Sinistra(RecProvvT.get(T::ClienteProvv).trimmed(), 6),
                               Sinistra(RecProvvT.get(T::NumDocProvv).trimmed(), 6) + (serie.trimmed().isEmpty() ? QStringLiteral(" ") : serie),
                               Sinistra(RecProvvT.get(T::DataDocProvv).trimmed(), 8),
                               importo(numero(RecProvvT, T::ImportoDoc)),
                               importo(numero(RecProvvG, G::Provvigione)),
                               RecProvvG.get(G::DataMaturazione)};
    return campi.join(sep) + sep;
}

}  // namespace cellarix::velmexpo
