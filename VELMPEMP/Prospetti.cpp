/*
 * Produces the statements of the customers' empties and drives the two rewrites of their
 * positions. EsaminaMovMag starts a run: it resets the counters, loads the empties, builds the
 * headings and takes one of two scans. The movement scan collects qualifying movements in a list,
 * then walks it in order to print them and add up totals by slot, which the rebuild uses. The
 * customer scan walks the customer archive and has positions read or reset through archivio_.
 * Slots come from InitVuoti, which EsaminaMovMag does not call, so it has to run first. Both scans
 * share pagina, tabelle and the mode of the next customer read.
 */
#include "VELMPEMP/Prospetti.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/FormattaCampo.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include "registers/Campi.h"
#include "registers/Scansione.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace cellarix::velmpemp {

namespace {

namespace F = host::file;
using namespace Qt::StringLiterals;

// A line's bytes: customer (6), empty (13), then its tail: dates, document and key.
constexpr qsizetype kLungaRiga = 56;
// 56 less 6 and 13 leaves 37 bytes. chiaviCorte() copies them unchanged to the end of its shorter
// lines, so code that counts back from the end works on both forms.
constexpr qsizetype kCoda = kLungaRiga - 19;
// Records between two looks at the clock for the panel: a look costs a call into the kernel's page.
constexpr int kOgniQuanti = 64;

// Slots of the heading lines: 1 to 8 the page heading, 2 the title with the page number, 8 the column
// separator, 10 the line that closes a printed page.
registri::FormaPagina formaProspetti()
{
    registri::FormaPagina f;
    f.testata = {1, 2, 3, 4, 5, 6, 7, 8};
    f.rigaNumero = 2;
    f.rigaChiusura = 10;
    // Slots are numbered from 0, so eleven entries are needed for slot 10 to exist.
    f.righe = 11;
    return f;
}

// A count or quantity as the statements show it: its single-precision text, decimal comma.
QString quantita(double v, int16_t larghezza)
{
    // Single precision holds whole numbers exactly up to 16,777,216; 16,777,217 would already show
    // as its neighbour. Totals, which can grow past that, go through conteggio() instead.
    return Cella(vb::StrSingle(float(v)), 1, larghezza);
}

QString valore(double v, int16_t larghezza)
{
    return Cella(vb::Str(v), 2, larghezza, 2);
}

// Zero-filled to the six characters of a customer code, as the archive reads expect: 42 gives
// "000042". A number of more than six digits is not cut.
QString codice6(int32_t c)
{
    return QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0'));
}

double val(const QString& testo)
{
    // A typed text too large for a double counts as 0 rather than ending the run with an
    // exception.
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// Each sum rounded to the nearest whole number, halves to even, in 64 bits; past them it is held at
// their end, which no column or field holds.
int64_t somma(int64_t totale, double q)
{
    // Rounding happens at each addition, not on the final sum: 0 plus 2.5 gives 2, then plus 1.5
    // gives 3.5 and so 4. Two halves added to 0 one after the other leave 0, so rounding once at
    // the end would give other totals.
    const double s = std::nearbyint(double(totale) + q);
    // The upper test is strict because 2^63 itself does not fit in an int64_t, while -2^63 does.
    // Casting a value outside these bounds would be undefined behaviour. A NaN fails both tests
    // and comes out as the maximum.
    if (s >= -0x1p63 && s < 0x1p63)
        return int64_t(s);
    return s < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

void info(const QString& testo)
{
    ui::messageBox(testo, kCaption, ui::Buttons::OK, ui::Icon::Information);
}

// A date or number field of the movement: its digits as a number, 0 when blank or not digits.
int32_t numeroCampo(QByteArrayView campo)
{
    // A stored date: eight digits, read as a word.
    if (std::uint64_t otto = 0; campo.size() == 8 && registri::ottoCifre(campo.data(), otto))
        return int32_t(otto);
    // Leading blanks and NUL bytes are passed over, and a blank after the first digit ends the
    // number: " 12 4" gives 12.
    int32_t n = 0;
    bool cifre = false;
    for (char c : campo) {
        if (c >= '0' && c <= '9') {
            // No overflow check is made here. The callers pass date fields of eight bytes, at most
            // 99,999,999, which fits in 32 bits; a field of ten or more digits might not.
            n = n * 10 + (c - '0');
            cifre = true;
        } else if (c != ' ' && c != '\0') {
            // A foreign character ends the number too, keeping the digits already read: "12A"
            // gives 12 and "A12" gives 0.
            return cifre ? n : 0;
        } else if (cifre) {
            break;
        }
    }
    return n;
}

// Packs the three bytes of a causal's code into one integer, first byte lowest, for a cheap lookup
// in causali_: "ABC" becomes 0x434241. The field must have at least three bytes. The casts to
// uchar keep bytes from 0x80 up from spreading their sign over the other bytes.
quint32 chiaveCausale(QByteArrayView campo)
{
    return quint32(uchar(campo[0])) | quint32(uchar(campo[1])) << 8 | quint32(uchar(campo[2])) << 16;
}

// A text field right-aligned in its column, as FormattaCampo's type 1 puts a number text there.
void accodaADestra(RigaByte& riga, QByteArrayView campo, int16_t larghezza)
{
    // Short path for a trimmed text of digits that fits: it is padded on the left and copied with
    // no conversion, so "1234" in six columns gets two blanks before it. An empty field passes the
    // digit test as well and gives a blank column. Anything else goes through Cella, which keeps
    // the result the same as FormattaCampo's.
    const QByteArrayView t = registri::senzaSpazi(campo);
    bool semplice = t.size() <= larghezza;
    for (char c : t)
        semplice = semplice && c >= '0' && c <= '9';
    if (!semplice) {
        riga.append(QStringView(Cella(cp1252::decode(campo), 1, larghezza)));
        return;
    }
    riga.riempi(larghezza - t.size(), ' ');
    riga.append(t);
}

// A quantity as the statements show it (quantita()): a whole number as it stands, any other
// through its single-precision text.
void accodaQuantita(RigaByte& riga, double q, int16_t larghezza)
{
    const float f = float(q);
    // Below 1e7 a whole number has at most seven digits, which single-precision text shows without
    // an exponent, so writing the digits directly gives the same characters. The bound also keeps
    // the digits and the sign well inside the 16-byte buffer. Fractions, NaN and infinities fail
    // the test and take the long way.
    if (f == std::trunc(f) && std::fabs(f) < 1e7f) {
        const auto intero = static_cast<long long>(f);
        char testo[16];
        char* const fine = testo + sizeof testo;
        char* p = fine;
        // Digits are written backwards from the end of the buffer. The test p == fine makes the
        // loop run once for 0, which would otherwise print nothing. For -12 it writes "2", then
        // "1", and the sign goes in front afterwards.
        for (unsigned long long m = intero < 0 ? 0ULL - static_cast<unsigned long long>(intero) : intero;
             p == fine || m > 0; m /= 10)
            *--p = char('0' + m % 10);
        if (intero < 0)
            *--p = '-';
        // A number wider than its column falls through to quantita(), so Cella decides how the
        // overflow is shown.
        if (fine - p <= larghezza) {
            riga.riempi(larghezza - (fine - p), ' ');
            riga.append(QByteArrayView(p, fine - p));
            return;
        }
    }
    riga.append(QStringView(quantita(q, larghezza)));
}

// A whole count of the totals with every digit, or the cell filled with "*" when they do not fit: a
// single-precision text would lose some ("3E+09").
QString conteggio(int64_t n, int16_t larghezza)
{
    return Cella(QString::number(n), 1, larghezza);
}

}  // namespace

Prospetti::Prospetti(qintptr h, ArchivioVuoti& archivio, const Selezioni& sel)
    : pagina(formaProspetti()), h_(h), archivio_(archivio), sel_(sel)
{
    // A blank image of the record's length gives the customer reads a buffer of the right size
    // from the start.
    RecAnagra_ = rec::Record(rec::RecAnagra::type).image();
    // The clock must run before the first elapsed(). Messages in the first 100 ms are dropped
    // unless asked for with subito.
    orologio_.start();
}

void Prospetti::mostra(const QString& testo, bool subito)
{
    if (!pannello)
        return;
    // The panel follows the scan a few times a second; painting every record would cost the scan.
    if (subito || orologio_.elapsed() >= 100) {
        pannello(testo);
        // Restarted after the panel has painted, so a slow paint does not use up the interval
        // before the next one.
        orologio_.restart();
    }
}

// Walks the article archive by key 1 and gives the next slot to each article of group "TV" and
// subgroup "VUO". Slots follow the order of reading and index the total arrays as well, so calling
// it again while totals are in use would mix up empties.
void Prospetti::InitVuoti()
{
    using namespace rec::RecAngart;
    // Only the count is reset. Codes from an earlier load can remain beyond NumVuoti, so a reader
    // must stop at NumVuoti.
    tabelle.NumVuoti = 0;
    QByteArray img = rec::Record(type).image();
    host::LetturaFirstRec32(h_, F::ANGART, 1, img, QString(), 0, 0);
    while (host::SpGetErcode() == 0) {
        const rec::Record r(type, img);
        if (r.get(GruppoMerc) == u"TV"_s && r.get(SottogruppoMerc).toUpper() == u"VUO"_s) {
            // Tested before the increment: with 100 codes stored, the next empty found stops the
            // load with a message, and the first 100 stay usable. Slot 100 is the last index of
            // the arrays.
            if (tabelle.NumVuoti + 1 > kMaxVuoti) {
                ui::beep();
                info(u"Raggiunto il numero massimo dei Vuoti Gestibili"_s);
                return;
            }
            ++tabelle.NumVuoti;
            tabelle.CodiciVuoti[tabelle.NumVuoti] = r.get(CodArt);
        }
        host::LetturaNextRec32(h_, F::ANGART, img, 1, QString(), 0, 0);
    }
}

// Cuts or pads the code to three characters, "A" becoming "A" and two blanks, because the byte
// form reads three bytes for its lookup key.
int16_t Prospetti::TipoCausaleVuoti(const QString& causale)
{
    return TipoCausaleVuoti(QByteArrayView(cp1252::encode(causale.leftJustified(3, u' ', true))));
}

// Gives the causal's type, 0 when the movement is to be left out, or 9999 when the user chose to
// stop. With chiederebbe given, a missing causal raises that flag and shows no message. This lets
// a silent scan find out that a question is due and be repeated in a mode that asks it.
int16_t Prospetti::TipoCausaleVuoti(QByteArrayView codice, bool* chiederebbe)
{
    const Causale* c = causale(codice);
    if (c == nullptr && chiederebbe) {
        *chiederebbe = true;
        return 0;
    }
    if (c == nullptr) {
        ui::beep();
        const bool avanti = ui::messageBox(u"Attenzione, la Causale "_s + cp1252::decode(codice) +
                                               u" non esiste; il movimento verra' scartato\r\nVuoi Continuare ?"_s,
                                           u"Causale Mancante"_s, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
        DescrizioneCausale.clear();
        // 9999 is a signal outside the types and not a type: the movement scan must test for it
        // before using the value.
        return avanti ? 0 : 9999;
    }
    DescrizioneCausale = c->descrizione;
    return c->tipo;
}

const Prospetti::Causale* Prospetti::causale(QByteArrayView codice)
{
    // A found causal does not change during a run; a missing one is asked about each time.
    const auto noto = causali_.find(chiaveCausale(codice));
    if (noto != causali_.end())
        return &noto->second;
    using namespace rec::RecCaum;
    rec::Record r(type);
    r.set(CodTabella, u"CM ");
    r.set(CodCaum, cp1252::decode(codice));
    // The read fills r's own image, so the fields taken below are those of the record found, not
    // the blanks around the key set above.
    host::LetturaEqRec32(h_, F::TABCOM, 1, r.image(), 0);
    if (host::SpGetErcode() != 0)
        return nullptr;
    Causale c;
    c.descrizione = r.get(DescrCausale);
    // An indicator that is no digit marks no empties movement.
    c.tipo = int16_t(val(r.get(SegnoCausale)));
    // Code in 4 characters and description in 21 make the 25 of the heading's causal column.
    c.colonna = Cella(cp1252::decode(codice), 0, 4) + Cella(c.descrizione, 0, 21);
    // "Storno " takes 7 of the 21 characters, leaving 14 for the description.
    c.colonnaStorno = Cella(cp1252::decode(codice), 0, 4) + Cella(u"Storno "_s + c.descrizione, 0, 21);
    // The byte forms are made once for a causal, so a printed movement copies them instead of
    // encoding the text again.
    c.colonnaByte = cp1252::encode(c.colonna);
    c.colonnaStornoByte = cp1252::encode(c.colonnaStorno);
    // Collected movements keep this pointer until the second pass prints them. The container must
    // therefore leave its entries in place as it grows, and must not be cleared while the list is
    // in use.
    return &causali_.emplace(chiaveCausale(codice), c).first->second;
}

// Reads a customer by the way modo asks: 1 the first, 2 the next, 3 the first whose code is not
// below codice, any other value the exact code. The answer is one text of fixed fields, cut up by
// position in the callers: name from 0, address from 40, postal code from 75, town from 80,
// province from 105. Without a customer it is kNonPresente. rec is left holding the record, from
// which the caller takes the code.
QString LeggiCliFor(qintptr h, QByteArray& rec, int16_t& modo, const QString& codice)
{
    using namespace rec::RecAnagra;
    if (rec.size() != type.length)
        rec = rec::Record(type).image();
    int16_t esito = 0;
    switch (modo) {
    case 1:
        host::LetturaFirstRec32(h, F::ANAGRA, 1, rec, QString(), 0, 0);
        esito = host::SpGetErcode();
        break;
    case 2:
        host::LetturaNextRec32(h, F::ANAGRA, rec, 1, QString(), 0, 0);
        esito = host::SpGetErcode();
        break;
    case 3: {
        rec::Record r(type);
        r.set(CodClienteAna, codice);
        rec = r.image();
        host::LetturaGenRec32(h, F::ANAGRA, 1, rec);
        // Landing on a greater key is success for this search. SpGetErcode() itself is not
        // changed, so a caller that looks at it afterwards has to accept this code too, as
        // scansioneClienti does.
        esito = host::SpGetErcode() == host::ErcodeChiaveMaggiore ? 0 : host::SpGetErcode();
        break;
    }
    default: {
        rec::Record r(type);
        r.set(CodClienteAna, codice);
        rec = r.image();
        host::LetturaEqRec32(h, F::ANAGRA, 1, rec, 0);
        esito = host::SpGetErcode();
        break;
    }
    }
    // The mode serves for one read. A caller that wants the first, the next or the nearest
    // customer must set it again before the call, or it gets an exact search.
    modo = 0;
    if (esito != 0)
        return kNonPresente;
    const rec::Record r(type, rec);
    return r.get(RagioneSociale) + r.get(IndirizzoAna) + r.get(CapAna) + r.get(LocalitaAna) + r.get(ProvinciaAna);
}

// --- the run ---------------------------------------------------------------------------------------

void Prospetti::intestazioni()
{
    QStringList& T = pagina.RigheTestata;
    // Cleared first because the kinds of statement fill different slots: slot 4, for one, is set
    // by the movement statements alone and would otherwise keep an old text.
    for (QString& t : T)
        t.clear();
    T[10] = QString(132, u'*');
    T[1] = QString(132, u'=');
    QString titolo;
    switch (sel_.tstampa) {
    case Movimenti:
    case Ricostruzione:
        titolo = u"===  MOVIMENTO VUOTI                                   Societa': "_s;
        T[4] = u"     Da Data: "_s + sel_.TData + u"     A data: "_s + sel_.TDataF + u"   -  Deposito:"_s + sel_.Deposito +
               u" - "_s;
        T[5] = u"|-------------|--------|--------|-------------------------|-------|------|------|--------|---------|---------|---------|-----------|"_s;
        T[6] = u"|Codice Vuoto |Data    |Numero  |Cod. Causale di magazzino|Saldo  |Vuoti |Vuoti |Saldo   | Vuoti   | Vuoti   | Saldo   |Valore     |"_s;
        T[7] = u"|             |Documen.|Documen.|                         |Preced.|Conseg|Resi  |Attuale |Consegnat| Resi    |         |           |"_s;
        break;
    case Situazione:
        titolo = u"===  SITUAZIONE VUOTI                                  Societa': "_s;
        T[5] = u"|------|----------------------------------------|-------------|-------------------------------|-----------|-----------|-----------|"_s;
        T[6] = u"|Codice|Ragione Sociale del Clinte              |Codice Vuoto | Descrizione del Vuoto         |Saldo Att. |Totale Resi|Nuovo saldo|"_s;
        T[7] = u"|      |                                        |             |                               |           |           |           |"_s;
        break;
    case SaldoContabile:
        titolo = u"===  SALDO VUOTI                                       Societa': "_s;
        T[5] = u"|------|----------------------------------------|--------------------------------|------------------------|-----------|-----------|"_s;
        T[6] = u"|Codice|Ragione Sociale del Clinte              |Indirizzo                       |Citta'                  |S A L D O   V U O T I  |"_s;
        T[7] = u"|      |                                        |                                |                        |A Cauzione |Pr. Vendita|"_s;
        break;
    case SituazionePremi:
        titolo = u"===  SITUAZIONE PREMI CLIENTI                          Societa': "_s;
        T[5] = u"|------|----------------------------------------|--------------------------------|------------------------|-----|-----|-----------|"_s;
        T[6] = u"|Codice|Ragione Sociale del Clinte              |Indirizzo                       |Citta'                  |Gest.|Stam-|P R E M I  |"_s;
        T[7] = u"|      |                                        |                                |                        |Attiv|pa   |Maturati   |"_s;
        break;
    default:
        // The reset of the progressives comes here. It writes no lines, so it needs neither a
        // title nor column headings.
        return;
    }
    // A company without its record keeps the title's width, so the page number has its place.
    T[2] = titolo + LeggiAzienda(h_).leftJustified(40, u' ', true) + u"         Foglio n. 0000 ==="_s;
    T[3] = QString(132, u'=');
    T[8] = T[5];
    // Brings short column lines to 132 characters: filler up to 131, then a closing bar. The two
    // rules are filled with dashes and the two text lines with blanks. Lines already 131 or longer
    // stay as they are.
    for (int i = 5; i <= 8; ++i)
        if (!T[i].isEmpty() && T[i].size() < 131)
            T[i] = T[i] + QString(131 - T[i].size(), (i == 5 || i == 8) ? u'-' : u' ') + u'|';
}

// Writes the column separator, or starts a page when no line is left for it. Cr counts the lines
// still free, so it is lowered before the test.
void Prospetti::separatore()
{
    --pagina.Cr;
    if (pagina.Cr >= 0) {
        QString riga = pagina.RigheTestata[8];
        pagina.uscita.riga(riga);
    } else {
        // The page heading ends with slot 8, which is the separator itself, so nothing more is
        // written on the new page.
        pagina.NuovaPagina();
        --pagina.Cr;
    }
}

// The two rewriting runs come before Aggiorna_Lista, so missing rows are asked for in the printing
// runs alone, whatever that option says.
Operazione Prospetti::operazione() const
{
    switch (sel_.tstampa) {
    case Ricostruzione:
        return Operazione::Ricostruisci;
    case AzzeraProgressivi:
        return Operazione::Azzera;
    default:
        return sel_.Aggiorna_Lista ? Operazione::CreaMancanti : Operazione::Lettura;
    }
}

// Runs the statement chosen in sel_. The empties must be loaded before the scans, which go through
// tabelle.TabVuoti, and the headings must be ready before the first line, since writing it can
// open a page. Closing the last page is left to FineStampa.
void Prospetti::EsaminaMovMag()
{
    NumElaborati = 0;
    // 0 stands for no customer yet; the movement scan tests it before rebuilding the customer it
    // is leaving.
    ClienteCorrente = 0;
    MovimentiAnteriori = 0;
    VuotoCorrente.clear();
    // Starts true and is lowered where the user chooses to stop, so it tells a whole run from one
    // cut short.
    completa = true;
    pagina.inizia();
    archivio_.CaricaTabVuoti(tabelle);
    intestazioni();
    switch (sel_.tstampa) {
    case Movimenti:
    case Ricostruzione:
        scansioneMovimenti();
        break;
    case Situazione:
    case SaldoContabile:
    case SituazionePremi:
    case AzzeraProgressivi:
        scansioneClienti();
        break;
    default:
        break;
    }
}

void Prospetti::FineStampa()
{
    pagina.ChiusuraPagina(QString(132, u'*'));
}

// --- movements ---------------------------------------------------------------------------------------

Prospetti::MovimentoElencato Prospetti::MovimentoElencato::di(const rec::Record& r, const Articolo* a,
                                                                const Causale* c)
{
    using namespace rec::RecMovmag;
    // Keeps what the second pass needs, so the movement is not read again. The struct goes into
    // and out of the list by memcpy and must stay trivially copyable: text is held as raw bytes,
    // and the article and the causal as pointers to entries owned by the maps.
    MovimentoElencato m{};
    m.articolo = a;
    m.causale = c;
    m.storno = r.bytes(StornoMov)[0];
    std::memcpy(m.descrizione2, r.bytes(DescrMov2).data(), 30);
    m.cliente = r.get(CodClFo);
    m.quantita = r.get(QtaMov);
    m.valore = r.get(ValoreMov);
    return m;
}

// Looks a code up once and remembers the outcome, including that of a code the archive lacks, so
// the many movements of one article cost one read. The entry holds the answers the scan needs
// (found, an empty, excluded, chosen by the filter) along with its slot and its printed column.
Prospetti::Articolo& Prospetti::articolo(QByteArrayView codice)
{
    auto a = articoli_.find(registri::chiaveByte(codice));
    if (a != articoli_.end())
        return a->second;
    using namespace rec::RecAngart;
    Articolo letto;
    letto.byte = codice.toByteArray();
    letto.codice = cp1252::decode(codice);
    rec::Record art(type);
    art.set(CodArt, letto.codice);
    host::LetturaEqRec32(h_, F::ANGART, 1, art.image(), 0);
    letto.trovato = host::SpGetErcode() == 0;
    letto.vuoto = letto.trovato &&
                  (art.get(GruppoMerc).toUpper() == u"TV"_s || art.get(SottogruppoMerc).toUpper() == u"VUO"_s);
    const QString trimmed = letto.codice.trimmed();
    letto.escluso = trimmed == u"-C"_s || trimmed == u"-M"_s || trimmed == u"-F"_s || trimmed == u"-D"_s;
    const QString filtro = sel_.codice_vuoto.trimmed();
    // The filter is compared without the padding blanks; an empty filter chooses every article.
    letto.scelto = filtro.isEmpty() || trimmed == filtro;
    // 0 when the code has no slot. The total arrays have an entry 0, so the index stays valid, but
    // such amounts are kept apart from slots 1 to NumVuoti.
    letto.slot = tabelle.CercaVuoto(letto.codice);
    letto.colonna = Cella(letto.codice, 0, 13);
    letto.colonnaByte = cp1252::encode(letto.colonna);
    // The list's lines point at this entry, so it must not move or be removed until they have been
    // printed.
    return articoli_.emplace(std::string(codice.data(), std::size_t(codice.size())), letto).first->second;
}

// Shortens the collected lines by putting the rank of the article's code in place of its 13 bytes,
// and gives the line length now in force. With 120 distinct codes the ranks run from 0 to 119 and
// take three digits, so a line goes from 56 bytes to 6 + 3 + 37 = 46. It has to run after the
// whole scan, when every code is known, and before the lines are compared.
qsizetype Prospetti::chiaviCorte()
{
    // Codes of ASCII letters fold one to one: the code's place among the folded codes orders as the
    // code does, codes equal but for case sharing it. Another code keeps the lines as they are.
    std::vector<Articolo*> codici;
    codici.reserve(articoli_.size());
    for (auto& [byte, a] : articoli_) {
        // Leaves before any rank is assigned or any line touched, so the length given back still
        // matches the lines.
        if (!cp1252::isAscii(QByteArrayView(byte.data(), qsizetype(byte.size()))))
            return kLungaRiga;
        codici.push_back(&a);
    }
    const auto piegato = [](const Articolo* a) {
        QByteArray p = a->byte;
        for (char& c : p)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return p;
    };
    std::vector<std::pair<QByteArray, Articolo*>> ordine;
    ordine.reserve(codici.size());
    for (Articolo* a : codici)
        ordine.emplace_back(piegato(a), a);
    std::sort(ordine.begin(), ordine.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    int posto = 0;
    for (std::size_t k = 0; k < ordine.size(); ++k) {
        // The rank grows only when the folded code changes: "ab1", "AB1" and "b2" get 0, 0 and 1.
        if (k > 0 && ordine[k].first != ordine[k - 1].first)
            ++posto;
        ordine[k].second->posto = posto;
    }
    // The greatest rank decides the number of digits: 9 needs one, 10 needs two. One width for all
    // ranks makes the order of the bytes equal to the order of the numbers.
    int cifre = 1;
    for (int n = posto; n >= 10; n /= 10)
        ++cifre;
    // The place right after the customer's code: most lines then differ within the first bytes the
    // list compares without reading the line.
    const qsizetype lunghezza = 6 + cifre + kCoda;
    OrdMovMag.riscriviTutte(lunghezza, [cifre](QByteArrayView riga, QByteArrayView carico, char* nuova) {
        MovimentoElencato m;
        // Copied out rather than read through a cast pointer, since the list's bytes need not be
        // aligned for the struct.
        std::memcpy(&m, carico.data(), sizeof m);
        std::memcpy(nuova, riga.data(), 6);
        // Written from the last digit back, with zeros in front: rank 7 in three digits gives
        // "007".
        for (int k = cifre - 1, n = m.articolo->posto; k >= 0; --k, n /= 10)
            nuova[6 + k] = char('0' + n % 10);
        std::memcpy(nuova + 6 + cifre, riga.data() + riga.size() - kCoda, kCoda);
    });
    return lunghezza;
}

// Works in two passes. The first reads the movements, keeps those that qualify and builds a sort
// line for each; the second walks them by customer and empty, prints them unless the run is a
// rebuild, and closes a total at each change. A rebuild rewrites a customer's position once the
// last of his movements has been added.
void Prospetti::scansioneMovimenti()
{
    using namespace rec::RecMovmag;
    const bool ricostruzione = sel_.tstampa == Ricostruzione;
    const double daCliente = val(sel_.TClIn);
    const double aCliente = val(sel_.TClFi);
    // Padded to the three bytes of the field, so the deposit can be compared byte by byte without
    // decoding each record.
    const QByteArray deposito = cp1252::encode(sel_.CodiceDeposito.leftJustified(3, u' ', true));
    OrdMovMag.clear();
    // Emptied together with the list above, whose entries point into this map. A repeated scan
    // clears the list alone and uses the articles already read.
    articoli_.clear();

    // Silent by key 1 while no two lines tie, whose order the documents would decide (registers/Scansione.h);
    // a check of each customer's balance, which reads the empties' database, goes by key 2.
    const int32_t anteriori = MovimentiAnteriori;
    rec::Record mov(type);
    using registri::EsitoScansione;
    const auto scansione = [&](bool muta) {
        OrdMovMag.clear();
        // A repeated scan starts from the count held before the first attempt, otherwise earlier
        // movements would be counted twice.
        MovimentiAnteriori = anteriori;
        bool chiederebbe = false;
        bool fermato = false;
        int letti = 0;
        const auto movimento = [&] {
            if (const rec::Record& r = mov; r.bytes(CodDep) == deposito) {
                const QByteArrayView dataReg = r.bytes(DataReg);
                QByteArrayView dataDoc = r.bytes(DataDocMov);
                // A movement without a document date takes its registration date, both for sorting
                // and in the printed column.
                if (numeroCampo(dataDoc) == 0)
                    dataDoc = dataReg;
                if (pannello && ++letti % kOgniQuanti == 0 && orologio_.elapsed() >= 100)
                    mostra(u"  Esame Movimento "_s + r.get(CodArt) + u"n.doc."_s + r.get(NumDoc) + u'/' + r.get(TipoDocMov) +
                           u" del "_s + Cella(cp1252::decode(dataDoc), 3, 6));
                // The causal is looked up before the article, the period and the customer range
                // are tested, so a missing one raises the question even for a movement that would
                // later be left out.
                const int16_t tipo = TipoCausaleVuoti(r.bytes(CodCausale), muta ? &chiederebbe : nullptr);
                // This silent attempt will be thrown away and repeated, so nothing more is worked
                // out for the movement.
                if (chiederebbe)
                    return;
                if (tipo == 9999) {
                    completa = false;
                    fermato = true;
                    return;
                }
                const QByteArrayView kind = r.bytes(IndClFo);
                // The movement library posts a customer's movement with kind "1"; "C" is the older mark.
                bool buono = tipo != 0 && (kind[0] == 'C' || kind[0] == '1');
                const Articolo* a = nullptr;
                if (buono) {
                    // The article is looked up only for movements whose causal and customer mark
                    // pass, which spares reads of the article archive.
                    a = &articolo(r.bytes(CodArt));
                    buono = !a->escluso && a->trovato && a->vuoto;
                }
                const int32_t registrazione = numeroCampo(dataReg);
                const int32_t cliente = r.get(CodClFo);
                // Counted before the filter on the empty and the customer range are applied, so
                // the warning speaks of the deposit's earlier movements as a whole.
                if (buono && registrazione < sel_.DataInizio)
                    ++MovimentiAnteriori;
                if (buono)
                    buono = a->scelto;
                if (buono && sel_.SoloSaldoNoZero) {
                    PosizioneCliente p;
                    int16_t esito = 0;
                    archivio_.LeggiVuotiCliente(cliente, p, tabelle, operazione(), sel_.codice_vuoto, esito);
                    buono = p.stampa == 0;
                }
                // The registration date decides the period, not the document date, and both ends
                // are included. Dates are year, month and day in eight digits, so comparing them
                // as numbers follows the calendar.
                if (buono && registrazione >= sel_.DataInizio && registrazione <= sel_.DataFine && cliente >= daCliente &&
                    cliente <= aCliente) {
                    // The line sorts by customer, empty, dates, document and key; the movement read here,
                    // kept beside it, is the one the second pass prints.
                    const MovimentoElencato elencato = MovimentoElencato::di(r, a, causale(r.bytes(CodCausale)));
                    char linea[kLungaRiga];
                    // Six digits with zeros in front, 42 giving "000042", so the order of the
                    // bytes is that of the numbers. A negative code is written as zeros, because
                    // its remainders would give characters that are not digits.
                    for (int k = 5, valore = cliente < 0 ? 0 : cliente; k >= 0; --k, valore /= 10)
                        linea[k] = char('0' + valore % 10);
                    // Each field at its width known when compiling: copied in place as one line.
                    char* p = linea + 6;
                    // Copies a field and moves p on by its width, so the order of the calls below
                    // is the layout of the line.
                    const auto metti = [&p](auto campo, QByteArrayView byte) {
                        constexpr int larghezza = decltype(campo)::width;
                        std::memcpy(p, byte.data(), larghezza);
                        p += larghezza;
                    };
                    // A change in a field's width stops the build here, instead of overrunning the
                    // line or shifting the fixed positions the second pass reads.
                    static_assert(6 + decltype(CodArt)::width + decltype(DataReg)::width + decltype(DataDocMov)::width +
                                      decltype(TipoDocMov)::width + decltype(NumDoc)::width + decltype(ProgrMov)::width +
                                      decltype(RigaMov)::width + decltype(CodDep)::width ==
                                  kLungaRiga);
                    // This order is also the sort order. The second pass finds the document date
                    // at 8, the document type at 16 and the number at 17 of the tail, so moving a
                    // field means changing those positions too.
                    metti(CodArt, r.bytes(CodArt));
                    metti(DataReg, dataReg);
                    metti(DataDocMov, dataDoc);
                    metti(TipoDocMov, r.bytes(TipoDocMov));
                    metti(NumDoc, r.bytes(NumDoc));
                    metti(ProgrMov, r.bytes(ProgrMov));
                    metti(RigaMov, r.bytes(RigaMov));
                    metti(CodDep, r.bytes(CodDep));
                    OrdMovMag.aggiungi({QByteArrayView(linea, kLungaRiga)},
                                       QByteArrayView(reinterpret_cast<const char*>(&elencato), sizeof elencato));
                }
            }
        };
        // One step of the scan: examines the record in mov and turns the two flags into what the
        // scan must do next.
        const auto esamina = [&] {
            movimento();
            return registri::DopoMovimento(chiederebbe, fermato);
        };
        // A read that fails is told below, as at the end of the file. The lines are sorted, and
        // checked for ties, once their keys are short (below): the scan is given none.
        const registri::ListaOrdinata nessuna;
        const EsitoScansione e = registri::ScorriMovimenti(h_, mov, muta, nessuna, kLungaRiga, esamina,
                                                           [](int16_t) { return EsitoScansione::Finita; });
        if (e != EsitoScansione::Finita)
            return e;
        const qsizetype distinte = chiaviCorte();
        // A tie matters only to the silent attempt, which is then repeated. The asking scan
        // accepts the order it has, so there is no third attempt.
        return muta && !OrdMovMag.distinteFino(distinte) ? EsitoScansione::DaRifare : EsitoScansione::Finita;
    };
    // With SoloSaldoNoZero the first attempt is already the asking one, as movements are then
    // checked against the customer's balance.
    EsitoScansione esito = scansione(!sel_.SoloSaldoNoZero);
    if (esito == EsitoScansione::DaRifare)
        esito = scansione(false);
    // The user stopped at a missing causal: nothing collected so far is printed or rebuilt.
    if (esito == EsitoScansione::Uscita)
        return;
    // Another code than the end of the file means the reading broke off. After the message the run
    // goes on with the movements collected until then.
    if (host::SpGetErcode() != host::ErcodeFineLettura)
        info(u"Errore "_s + vb::Str(host::SpGetErcode()) + u" nel ciclo di lettura dei movimenti di magazzino"_s);

    // Sums of the empty in progress. StampaTotPerVuoto takes them by reference and sets them back
    // to 0, which is how the next empty starts clean.
    int64_t consegnati = 0, resi = 0;
    double totaleValore = 0;
    int16_t slot = 0;
    QByteArray vuotoCorrente;  // VuotoCorrente's bytes, compared with each movement's
    for (qsizetype i = 0; i < OrdMovMag.size(); ++i) {
        // In sorted order the lines are scattered over memory: the next ones are asked for ahead.
        if (i + 8 < OrdMovMag.size()) {
            const char* avanti = OrdMovMag.carico(i + 8).data();
            __builtin_prefetch(avanti);
            // An entry's payload and line lie one after the other and can reach into another cache
            // line, so the last byte is asked for as well.
            __builtin_prefetch(avanti + sizeof(MovimentoElencato) + kLungaRiga - 1);
        }
        const QByteArrayView linea = OrdMovMag.byteAt(i);
        MovimentoElencato r;
        std::memcpy(&r, OrdMovMag.carico(i).data(), sizeof r);
        // Asked before the first page, and so only when there is at least one movement to show. A
        // "No" ends the run with nothing printed.
        if (pagina.npag == 0 && MovimentiAnteriori > 0) {
            ui::beep();
            const bool avanti =
                ui::messageBox(u"Ci sono n."_s + QStringLiteral("%1").arg(MovimentiAnteriori, 4, 10, QLatin1Char('0')) +
                                   u" movimenti con data registrazione \r\nminore del "_s + sel_.TData + u" Prosegui ?"_s,
                               u"Attenzione!"_s, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
            // Set to 0 so that the question is not put again at the next movement.
            MovimentiAnteriori = 0;
            if (!avanti) {
                completa = false;
                return;
            }
        }
        const QByteArrayView codArt(r.articolo->byte);
        // Taken from the end of the line because the part before it may have been shortened. The
        // article's code may no longer be in the line, which is why it comes from the article's
        // entry.
        const QByteArrayView coda = linea.sliced(linea.size() - kCoda);
        const QByteArrayView dataDoc = coda.sliced(8, 8);
        const QByteArrayView numDoc = coda.sliced(17, 6);
        const QByteArrayView tipoDoc = coda.sliced(16, 1);
        if (pannello && (i + 1) % kOgniQuanti == 0 && orologio_.elapsed() >= 100)
            mostra((ricostruzione ? u"  Esame Movimento "_s : u"  Stampa Movimento "_s) + cp1252::decode(codArt) +
                   u"n.doc."_s + cp1252::decode(numDoc) + u'/' + cp1252::decode(tipoDoc) + u" del "_s +
                   Cella(cp1252::decode(dataDoc), 3, 6));
        const Articolo& a = *r.articolo;
        if (a.trovato)
            slot = a.slot;
        // The first pass kept only movements of a causal it found.
        const Causale& c = *r.causale;
        const int16_t tipo = c.tipo;
        const bool storno = r.storno == '1';
        // Counts movements in this scan; scansioneClienti counts customers in the same field.
        ++NumElaborati;
        const int32_t cliente = r.cliente;
        // The order here matters: first the total of the last empty, then the rebuild, while
        // tabelle has none of the new customer's movements, then the page break, and the new
        // customer's line last.
        if (cliente != ClienteCorrente) {
            if (!VuotoCorrente.isEmpty())
                StampaTotPerVuoto(consegnati, resi, totaleValore, VuotoCorrente);
            if (ricostruzione && ClienteCorrente != 0) {
                PosizioneCliente p;
                int16_t esito = 0;
                archivio_.LeggiVuotiCliente(ClienteCorrente, p, tabelle, Operazione::Ricostruisci, sel_.codice_vuoto, esito);
            }
            if (sel_.SaltoXCliente) {
                pagina.NuovaPagina();
                --pagina.Cr;
            }
            ClienteCorrente = cliente;
            // Both forms are cleared, so the first movement of the new customer prints its code
            // and closes no total, even when the empty is the one just ended.
            VuotoCorrente.clear();
            vuotoCorrente.clear();
            rigaCliente(cliente);
        } else if (!VuotoCorrente.isEmpty() && vuotoCorrente != codArt) {
            // Same customer, other empty: closes the total of the one before.
            StampaTotPerVuoto(consegnati, resi, totaleValore, VuotoCorrente);
        }

        // Made as the Windows-1252 bytes of its text: each byte of a field is one character of it.
        RigaByte& riga = riga_;
        // A rebuild prints the customer lines and the totals without the single movements.
        if (!ricostruzione) {
            riga.clear();
            riga.append('|');
            // The code appears on the first line of its group and the column is blank on the
            // others. vuotoCorrente still holds the previous movement's code here.
            if (vuotoCorrente != codArt)
                riga.append(QByteArrayView(a.colonnaByte));
            else
                riga.riempi(13, ' ');
            riga.append('|');
            // From year, month and day to day/month/year in two digits: "20240305" prints as
            // "05/03/24".
            const char data[] = {dataDoc[6], dataDoc[7], '/', dataDoc[4], dataDoc[5], '/', dataDoc[2], dataDoc[3]};
            riga.append(QByteArrayView(data, 8));
            riga.append('|');
            accodaADestra(riga, numDoc, 6);
            riga.append('/');
            riga.testo(tipoDoc, 1);
            riga.append('|');
            riga.append(QByteArrayView(storno ? c.colonnaStornoByte : c.colonnaByte));
            riga.append('|');
            // These 30 characters cover four columns of the heading, 7, 6, 6 and 8 wide, with the
            // bars at 7, 14 and 21. A blank at those places becomes a bar; a character of the text
            // is left, so a description running across stays readable.
            char descrizione[30];
            std::memcpy(descrizione, r.descrizione2, 30);
            for (int k : {7, 14, 21})
                if (descrizione[k] == ' ')
                    descrizione[k] = '|';
            riga.append(QByteArrayView(descrizione, 30));
            riga.append('|');
        }
        // A reversal undoes what its movement did: a return stored as a negative delivery counts by
        // its size, and its reversal takes that size off the returns again.
        const double quantitaMov = r.quantita;
        // For type 2, -5 becomes 5 and is added to the returns, while its reversal adds -5 there.
        // A quantity of 5 goes to the deliveries and its reversal adds -5 to them. Other types
        // keep their sign and go to the returns.
        double q = tipo == 2 && quantitaMov < 0 ? std::fabs(quantitaMov) : quantitaMov;
        double v = r.valore;
        if (storno) {
            q = -q;
            v = -v;
        }
        // Decided on the stored quantity, not on q, whose sign a reversal has turned: the reversal
        // must reach the same side as the movement it undoes.
        const bool consegna = tipo == 2 && quantitaMov > 0;
        if (consegna) {
            consegnati = somma(consegnati, q);
            tabelle.TotaleConsegnatiVuoto[slot] = somma(tabelle.TotaleConsegnatiVuoto[slot], q);
        } else {
            resi = somma(resi, q);
            tabelle.TotaleResiVuoto[slot] = somma(tabelle.TotaleResiVuoto[slot], q);
        }
        totaleValore += v;
        if (!ricostruzione) {
            // The quantity goes in one of the two columns and the other stays blank. The balance
            // column is blank too, as the total line fills it.
            if (consegna) {
                accodaQuantita(riga, q, 9);
                riga.append('|');
                riga.riempi(9, ' ');
            } else {
                riga.riempi(9, ' ');
                riga.append('|');
                accodaQuantita(riga, q, 9);
            }
            riga.append('|');
            riga.riempi(9, ' ');
            riga.append('|');
            riga.numero(v, 11, 2);
            riga.append('|');
            pagina.scrivi(riga.vista());
        }
        // Updated after the line is written, since the tests above need the previous movement's
        // code.
        if (vuotoCorrente != codArt) {
            vuotoCorrente = codArt.toByteArray();
            VuotoCorrente = a.codice;
        }
    }
    // No change of code follows the last movement, so its total is closed here; the test avoids an
    // empty total when nothing was listed.
    if (NumElaborati > 0)
        StampaTotPerVuoto(consegnati, resi, totaleValore, VuotoCorrente);
    // For the same reason the last customer is rebuilt here. ClienteCorrente is still 0 when no
    // movement was found, and then nothing is rewritten.
    if (ricostruzione && ClienteCorrente != 0) {
        PosizioneCliente p;
        int16_t esito = 0;
        archivio_.LeggiVuotiCliente(ClienteCorrente, p, tabelle, Operazione::Ricostruisci, sel_.codice_vuoto, esito);
    }
}

// Prints the line that opens a customer, cutting the fixed-width answer at 40, 75, 80 and 105. The
// mode is set to 0 first to ask for exactly this code. A customer missing from the archive still
// gets his line, with the text of kNonPresente in place of his data.
void Prospetti::rigaCliente(int32_t cliente)
{
    const QString codice = codice6(cliente);
    ModoLetturaAnagrafe = 0;
    const QString a = LeggiCliFor(codice);
    scrivi(u"|Cliente  "_s + codice + u" - "_s + a.left(40) + u' ' + a.mid(40, 35) + u' ' + a.mid(75, 5) + u' ' +
           a.mid(80, 25) + u' ' + a.mid(105, 2));
}

// Prints the total line of an empty and sets the caller's three sums to 0. It is called when the
// empty or the customer changes and once at the end. It shares riga_ with the movement lines, so
// the caller must not have a line half built in it.
void Prospetti::StampaTotPerVuoto(int64_t& consegnati, int64_t& resi, double& valoreTot, const QString& codice)
{
    const bool ricostruzione = sel_.tstampa == Ricostruzione;
    int64_t saldo = 0;
    // A difference past 64 bits is held at the nearer end. Subtraction overflows only when the two
    // signs differ, so the sign of consegnati tells which end it is.
    if (__builtin_sub_overflow(consegnati, resi, &saldo))
        saldo = consegnati < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (!ricostruzione)
        separatore();
    RigaByte& riga = riga_;
    riga.clear();
    riga.append('|');
    // Both layouts put the deliveries after 90 characters: 1 + 65 + 10 + 13 + 1 without the
    // rebuild, and 1 + 57 + 9 + 13 + 1 + 8 + 1 with it, where the balance also fills the 8-wide
    // column. Changing one width means making up for it here to stay under the headings.
    riga.riempi(ricostruzione ? 57 : 65, ' ');
    riga.append(ricostruzione ? QByteArrayView("|Totale  ") : QByteArrayView("|Totale   "));
    riga.append(QStringView(Cella(codice, 0, 13)));
    riga.append('|');
    if (ricostruzione) {
        riga.append(QStringView(conteggio(saldo, 8)));
        riga.append('|');
    }
    riga.append(QStringView(conteggio(consegnati, 9)));
    riga.append('|');
    riga.append(QStringView(conteggio(resi, 9)));
    riga.append('|');
    riga.append(QStringView(conteggio(saldo, 9)));
    riga.append('|');
    // The column of the number's general text, as valore() makes it.
    riga.numero(valoreTot, 11, 2);
    riga.append('|');
    pagina.scrivi(riga.vista());
    consegnati = 0;
    resi = 0;
    valoreTot = 0;
    if (!ricostruzione)
        separatore();
}

// --- customers -----------------------------------------------------------------------------------------

bool Prospetti::primoCliente()
{
    // The range starts at the first customer from the code typed, whether that code exists or not.
    ModoLetturaAnagrafe = val(sel_.TClIn) == 1 ? 1 : 3;
    return true;
}

// Goes through the customers from the first code to the last and has archivio_ read, complete or
// reset each position, then prints the one or more lines the statement needs. Customers come in
// key order, so the first code past the range ends the scan.
void Prospetti::scansioneClienti()
{
    using namespace rec::RecAnagra;
    const Elaborazione elaborazione = Elaborazione(sel_.tstampa);
    const QString filtroVuoto = sel_.codice_vuoto.trimmed();
    const double aCliente = val(sel_.TClFi);
    // Sums of 32-bit counts, one a customer: 64 bits hold any number of customers.
    std::array<int64_t, 4> TotaliSituazione{};

    // Must come right before the read below, which uses the mode it sets.
    primoCliente();
    QString risposta = LeggiCliFor(codice6(int32_t(val(sel_.TClIn))));
    int16_t esito = host::SpGetErcode();
    // Starting at a greater code is normal when the typed one does not exist; without this the
    // loop would not be entered.
    if (esito == host::ErcodeChiaveMaggiore)
        esito = 0;
    while (esito == 0) {
        // Taken from the record read and not from the code typed, since the search may have landed
        // on a later customer.
        const QString codice = rec::Record(type, RecAnagra_).get(CodClienteAna);
        mostra(u"  Esame Cliente "_s + codice + u" - "_s + risposta);
        if (aCliente < val(codice))
            break;
        if (!risposta.startsWith(kNonPresente)) {
            PosizioneCliente p;
            int16_t stop = 0;
            archivio_.LeggiVuotiCliente(int32_t(val(codice)), p, tabelle, operazione(), sel_.codice_vuoto, stop);
            if (elaborazione == Situazione && stop == 1) {
                completa = false;
                break;
            }
            // For the reset the call above has done the work, and nothing is printed or counted.
            if (elaborazione != AzzeraProgressivi && p.stampa == 0) {
                ++NumElaborati;
                if (elaborazione == Situazione) {
                    for (int j = 1; j <= tabelle.TabVuoti.size(); ++j) {
                        const RigaTabVuoti& r = tabelle.TabVuoti[j - 1];
                        // The first row stays even at a zero balance because it carries the
                        // customer's code and name.
                        if (sel_.SoloSaldoNoZero && j > 1 && r.NuovoSaldo == 0)
                            continue;
                        QString sinistra;
                        const QString primo = u'|' + codice + u'|' + risposta.left(40).leftJustified(40) + u'|';
                        if (!filtroVuoto.isEmpty()) {
                            // With a filter one empty is shown for a customer, so its row carries
                            // the code and name whatever its place in the table.
                            if (r.codice() != filtroVuoto)
                                continue;
                            sinistra = primo;
                        } else {
                            // The customer's data runs down the left side, one piece beside each
                            // empty, and each case fills the same 40 characters: the third row is
                            // 5 + 1 + 25 + 1 + 2 + 6. From the eighth row on the side is blank.
                            switch (j) {
                            case 1:
                                // Separates this customer from the one before, if the page has
                                // room.
                                if (pagina.Cr > 0)
                                    scrivi(pagina.RigheTestata[8]);
                                sinistra = primo;
                                break;
                            case 2:
                                sinistra = u"|      |"_s + risposta.mid(40, 35).leftJustified(35) + u"     |"_s;
                                break;
                            case 3:
                                sinistra = u"|      |"_s + risposta.mid(75, 5).leftJustified(5) + u' ' +
                                           risposta.mid(80, 25).leftJustified(25) + u' ' +
                                           risposta.mid(105, 2).leftJustified(2) + u"      |"_s;
                                break;
                            case 4:
                                sinistra = u"|      |Addebito Cauzioni "_s + (val(p.Addebito) != 0 ? u"SI"_s : u"NO"_s) +
                                           u"                    |"_s;
                                break;
                            case 5:
                                sinistra = u"|      |Data ultimo reso: "_s + p.DataUltimo.leftJustified(10) +
                                           u"            |"_s;
                                break;
                            case 6:
                                sinistra = u"|      |"_s + p.Rif1.leftJustified(40, u' ', true) + u'|';
                                break;
                            case 7:
                                sinistra = u"|      |"_s + p.Rif2.leftJustified(40, u' ', true) + u'|';
                                break;
                            default:
                                sinistra = u"|      |"_s + QString(40, u' ') + u'|';
                                break;
                            }
                        }
                        // The layout has 13 and 30 characters for the empty's code and description.
                        const QString codiceDescrizione = r.codice().leftJustified(13, u' ', true) + u'|' +
                                                          r.CodiceDescrizione.section(u'|', 1).leftJustified(30, u' ', true);
                        scrivi(sinistra + codiceDescrizione + u" |"_s + quantita(r.VuotiInCarico, 11) + u'|' +
                               quantita(r.VuotiResi, 11) + u'|' + quantita(r.NuovoSaldo, 11) + u'|');
                        // Added up only under a filter, when the rows concern a single empty; the
                        // total line at the end has the same condition.
                        if (!filtroVuoto.isEmpty()) {
                            TotaliSituazione[1] += r.VuotiInCarico;
                            TotaliSituazione[2] += r.VuotiResi;
                            TotaliSituazione[3] += r.NuovoSaldo;
                        }
                    }
                } else {
                    QString riga = u'|' + codice + u'|' + risposta.left(40).leftJustified(40) + u'|' +
                                   risposta.mid(40, 32).leftJustified(32) + u'|' + risposta.mid(80, 24).leftJustified(24) +
                                   u'|';
                    if (elaborazione == SaldoContabile) {
                        double cauzione = 0, vendita = 0;
                        // Values the balance at both prices: 10 held at a deposit of 0.25 and -4
                        // at 0.50 give 2.50 - 2.00 = 0.50. Negative balances therefore lower the
                        // sum.
                        for (const RigaTabVuoti& r : tabelle.TabVuoti) {
                            if (r.NuovoSaldo == 0)
                                continue;
                            cauzione += r.NuovoSaldo * r.PrezzoCauzione;
                            vendita += r.NuovoSaldo * r.PrezzoVendita;
                        }
                        riga += Cella(vb::Str(cauzione), 1, 11, 2) + u'|' + Cella(vb::Str(vendita), 1, 11, 2) + u'|';
                    } else {
                        // Anything but 1, a blank included, shows as "No".
                        riga += Cella(val(p.Ge_Premi) == 1 ? u"Si"_s : u"No"_s, 0, 5) + u'|' +
                                Cella(val(p.St_Premi) == 1 ? u"Si"_s : u"No"_s, 0, 5) + u'|' + valore(p.Vl_Premi, 11) +
                                u'|';
                    }
                    scrivi(riga);
                }
            }
        }
        // Set again at each turn because the read puts the mode back to 0, and an exact search for
        // an empty code would follow.
        ModoLetturaAnagrafe = 2;
        risposta = LeggiCliFor(QString());
        esito = host::SpGetErcode();
        // The end of the archive closes the loop quietly through its condition; another code is
        // told to the user first.
        if (esito != 0 && esito != host::ErcodeFineLettura) {
            info(u"Errore "_s + vb::Str(esito) + u" nel ciclo di lettura dei clienti"_s);
            break;
        }
    }
    if (elaborazione == Situazione && !filtroVuoto.isEmpty() && NumElaborati > 0) {
        scrivi(pagina.RigheTestata[8]);
        // The 25 blanks and "TOTALE" fill the 31 characters of the description column, so the sums
        // fall under their headings. conteggio() keeps every digit of them, where quantita() could
        // lose some.
        scrivi(u"|      |"_s + QString(40, u' ') + u'|' + QString(13, u' ') + u'|' + QString(25, u' ') + u"TOTALE|"_s +
               conteggio(TotaliSituazione[1], 11) + u'|' + conteggio(TotaliSituazione[2], 11) + u'|' +
               conteggio(TotaliSituazione[3], 11) + u'|');
    }
}

}  // namespace cellarix::velmpemp
