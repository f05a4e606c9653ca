/*
 * Checks a movement row of fixed text offsets against the host files and posts it in one
 * transaction. controlla completes the caller's row, runs the numbered checks and keeps the causal
 * and the amounts for the posting. The posting repeats that check, takes the next line number from
 * the "PAZ" record, writes the movement and adds its amounts to the CONART progressives named by
 * the causal's flags. A step that fails stops the ones after it, and ExS_ToRMov rolls the whole
 * back. Files are opened for one call at a time, so the functions keep no state between calls.
 */
#include "platform/host/movimenti/Movimenti.h"

#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/Records.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <optional>

namespace cellarix::host {

namespace {

using rec::Record;
namespace RMov = rec::RecRMov;
namespace Movmag = rec::RecMovmag;
namespace Conart = rec::RecConart;

constexpr int16_t FileAngart = 1;
constexpr int16_t FileClifor = 3;
constexpr int16_t FileConart = 4;
constexpr int16_t FileMovmag = 8;
constexpr int16_t FileTabazi = 14;
constexpr int16_t FileTabcom = 15;
// A file read or written below has to be in this list, since FileAperti opens what it names and
// nothing else.
constexpr std::array<int16_t, 6> fileLibreria = {FileAngart, FileClifor, FileConart,
                                                 FileMovmag, FileTabazi, FileTabcom};

// Shorter rows are filled up to this length with NULs. The fixed offsets used below reach to 386,
// so after that they all lie inside the row.
constexpr int LunghezzaRiga = 400;
constexpr int NumeroControlli = 100;

// The registers read this number of "PAZ" right after posting and take it as the movement's RigaMov.
// The fiscal-year start the year change reads lies at offset 168 and is never touched here.
constexpr int OffsetContatoreRighe = 120;
// The highest number that fits the five digits of RigaMov; after it the count starts again at 1.
constexpr int32_t UltimaRigaMov = 99999;

namespace Caum = rec::RecCaum;
// The causal's counterpart digit lies in a field without a name.
constexpr int OffsetControparte = 42;

// Opens the library's files under the handle for one call and closes them when it ends, so that
// the caller's own opens and locks are never disturbed.
class FileAperti {
public:
    explicit FileAperti(qintptr h) : h_(h)
    {
        // Stops at the first file that does not open. n_ counts those that did, so the destructor
        // closes exactly these, in reverse order, also when ok() is false.
        for (int16_t f : fileLibreria) {
            if (AperturaFile(h_, f, 2) < 0) {
                ok_ = false;
                break;
            }
            aperti_[n_++] = f;
        }
    }
    ~FileAperti()
    {
        while (n_ > 0)
            ChiusuraFile(h_, aperti_[--n_]);
    }
    // A copy would close the same files a second time.
    FileAperti(const FileAperti&) = delete;
    FileAperti& operator=(const FileAperti&) = delete;

    bool ok() const { return ok_; }

private:
    qintptr h_;
    bool ok_ = true;
    std::array<int16_t, fileLibreria.size()> aperti_{};
    size_t n_ = 0;
};

// --- reading the row ---

QByteArray grezzo(const QByteArray& riga, int offset, int larghezza)
{
    // The result is a value of its own: later changes to riga do not show in it, so fields have to
    // be taken after the defaults are applied.
    return riga.mid(offset, larghezza);
}

bool mancante(QByteArrayView campo)
{
    // Both forms of an unset field count: NULs as left in a row a program builds, and blanks. An
    // empty field is missing too.
    for (char c : campo)
        if (c != '\0' && c != ' ')
            return false;
    return true;
}

// The field as stored: NULs become blanks.
QByteArray perArchivio(QByteArrayView campo)
{
    QByteArray b(campo.data(), campo.size());
    b.replace('\0', ' ');
    return b;
}

QByteArray ripulito(QByteArrayView campo)
{
    return perArchivio(campo).trimmed();
}

// The VAT table is keyed by the code in two digits: a row's "022" is the table's "22".
QByteArray chiaveIva(QByteArrayView campo)
{
    const QByteArray codice = ripulito(campo);
    const bool cifre = !codice.isEmpty() &&
                       std::all_of(codice.begin(), codice.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "5  " becomes "05", while "100" and codes with letters keep their three places.
    if (cifre && codice.toInt() <= 99)
        return QByteArray::number(codice.toInt()).rightJustified(2, '0');
    return perArchivio(campo);
}

void scriviCampo(QByteArray& riga, int offset, int larghezza, QByteArrayView testo)
{
    // Longer text is cut and shorter text padded, so exactly larghezza bytes are replaced and the
    // offsets behind the field stay right. The buffer must already reach to the end of the field.
    QByteArray b(testo.data(), std::min<qsizetype>(testo.size(), larghezza));
    b.append(larghezza - b.size(), ' ');
    riga.replace(offset, larghezza, b);
}

bool soloCifre(QByteArrayView testo)
{
    // Empty text is not a number, so callers with an optional field test for empty first.
    if (testo.isEmpty())
        return false;
    for (char c : testo)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A number as the writers put it: "12.5", " 12.5" or "12,5"; sign and exponent allowed.
std::optional<double> numero(QByteArrayView campo)
{
    // No value means missing or unreadable, which callers can tell from a real 0. "12,5" gives
    // 12.5 and "1,5E3" gives 1500. "1.234,5" is refused for its second separator, "12 kg" for what
    // follows the digits and "5E" for its empty exponent.
    QByteArray t = ripulito(campo);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    int cifre = 0;
    int separatori = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            ++cifre;
        } else if (c == '.' || c == ',') {
            if (++separatori > 1)
                return std::nullopt;
            t[i] = '.';
        } else {
            break;
        }
    }
    if (cifre == 0)
        return std::nullopt;
    if (i < t.size()) {
        if (t[i] != 'E' && t[i] != 'e')
            return std::nullopt;
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!soloCifre(QByteArrayView(t).sliced(i)))
            return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An exponent too large for a double, as in "1E999", is refused here rather than stored as
    // infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double numeroOZero(QByteArrayView campo)
{
    // Used for fields that controlla does not check: text that is no number is stored as 0 and no
    // check fails.
    return numero(campo).value_or(0.0);
}

bool dataValida(QByteArrayView campo)
{
    // The field is taken as it stands, year, month and day without blanks. "20240230" passes this
    // line and is refused by QDate.
    if (campo.size() != 8 || !soloCifre(campo))
        return false;
    const QByteArray t(campo.data(), campo.size());
    return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt()).isValid();
}

// A code of up to n digits, blanks around it allowed.
bool codiceNumerico(QByteArrayView campo, int n)
{
    const QByteArray t = ripulito(campo);
    return t.size() <= n && soloCifre(t);
}

bool tuttiZeri(QByteArrayView testo)
{
    for (char c : testo)
        if (c != '0')
            return false;
    return true;
}

bool articoloSpeciale(QByteArrayView codice)
{
    // These codes mark comment rows: they are not looked up among the articles and change no
    // progressives.
    const QByteArray t = ripulito(codice);
    return t == "-C" || t == "-D" || t == "-M" || t == "-F";
}

// --- host records ---

enum class Ricerca { Trovato, Mancante, Errore };

Ricerca leggi(qintptr h, int16_t file, QByteArray& immagine)
{
    // immagine goes in holding the key and comes back holding the record. Error codes from
    // ErcodeChiaveInesistente up count as "no such record", lower ones as a failure of the read;
    // the code has to be fetched before another call to the record manager.
    if (LetturaEqRec32(h, file, 1, immagine, 0) > 0)
        return Ricerca::Trovato;
    return SpGetErcode() >= ErcodeChiaveInesistente ? Ricerca::Mancante : Ricerca::Errore;
}

// A table record of TABAZI or TABCOM: kind and the 10-character code, blank-padded.
QByteArray chiaveTabella(int lunghezza, QByteArrayView tipo, QByteArrayView codice)
{
    // lunghezza is the full length of the record type, not of the key. Byte 0 stays blank, the
    // kind fills 1 to 3 and the code 4 to 13.
    QByteArray b(lunghezza, ' ');
    scriviCampo(b, 1, 3, tipo);
    scriviCampo(b, 4, 10, codice);
    return b;
}

QByteArray chiaveConart(QByteArrayView deposito, QByteArrayView articolo)
{
    QByteArray b(Conart::type.length, ' ');
    scriviCampo(b, 1, 3, deposito);
    scriviCampo(b, 4, 13, articolo);
    // The same "000000" that aggiornaProgressivi puts into ChiaveAgg of a new record; with another
    // value the new record would not be found under this key.
    scriviCampo(b, 17, 6, "000000");
    return b;
}

template <class T>
T numeroA(const QByteArray& immagine, int offset)
{
    return qFromLittleEndian<T>(immagine.constData() + offset);
}

template <class T>
void numeroIn(QByteArray& immagine, int offset, T valore)
{
    // data() detaches a shared array, so other copies of the image keep their old number.
    qToLittleEndian<T>(valore, immagine.data() + offset);
}

// --- the check ---

struct Controllo {
    // The numbers fall into ranges: 0 to 19 are badly formed fields, 20 to 31 codes missing from
    // the host files, and those from 33 up record values that were filled in or changed and do not
    // refuse the row.
    std::bitset<NumeroControlli> segnati;
    bool erroreArchivio = false;

    // Filled for the posting.
    QByteArray causale;  // the causal's image, when found
    double quantita = 0;
    double valore = 0;
    int32_t codClFo = 0;

    void segna(int n) { segnati.set(size_t(n)); }
    bool fallito(int da, int a) const
    {
        for (int n = da; n <= a; ++n)
            if (segnati.test(size_t(n)))
                return true;
        return false;
    }
    // An unreadable file outranks the checks, since a code could not be looked up. After that a
    // wrong field outranks a missing code: with 2 and 22 both marked the result is
    // EsitoMovCampoErrato. With only 38 marked the row is good.
    int16_t risultato() const
    {
        if (erroreArchivio)
            return EsitoMovArchiviNonLeggibili;
        if (fallito(0, 19))
            return EsitoMovCampoErrato;
        if (fallito(20, 31))
            return EsitoMovCodiceMancante;
        return EsitoMovFatto;
    }
};

// A code looked up in a host file; check n fails when it is missing.
void esiste(qintptr h, Controllo& k, int n, int16_t file, QByteArray immagine,
            QByteArray* letto = nullptr)
{
    // immagine is taken by value because the read overwrites the key. letto is filled only when
    // the record is found, so callers recognise a missing one by its being empty. A read error
    // does not end the check; risultato reports it at the end.
    switch (leggi(h, file, immagine)) {
    case Ricerca::Trovato:
        if (letto)
            *letto = immagine;
        break;
    case Ricerca::Mancante:
        k.segna(n);
        break;
    case Ricerca::Errore:
        k.erroreArchivio = true;
        break;
    }
}

// Each value filled in is marked with its own number. A second run over the same row finds nothing
// more to do, so validating before posting does not change what is posted.
void applicaDefault(QByteArray& riga, Controllo& k)
{
    const auto datReg = grezzo(riga, 151, 8);
    const auto datDoc = grezzo(riga, 16, 8);
    // Only a valid document date is taken over; otherwise the registration date stays missing and
    // check 11 fails.
    if (mancante(datReg) && dataValida(datDoc)) {
        riga.replace(151, 8, datDoc);
        k.segna(34);
    }
    if (mancante(grezzo(riga, 165, 2))) {
        scriviCampo(riga, 165, 2, "N");
        k.segna(35);
    }
    if (!numero(grezzo(riga, 167, 8))) {
        scriviCampo(riga, 167, 8, "1");
        k.segna(36);
    }
    // The registers read their movement back by the document type they gave: only what is not a
    // letter is cleared.
    const char tipo = riga.at(33);
    const bool lettera = (tipo >= 'A' && tipo <= 'Z') || (tipo >= 'a' && tipo <= 'z');
    if (!lettera && tipo != ' ') {
        riga[33] = ' ';
        k.segna(37);
    }
    const char storno = riga.at(159);
    // '2' is the reversal, which movimento and variazioni test for; anything other than '1' or '2'
    // becomes the normal '1'.
    if (storno != '1' && storno != '2') {
        riga[159] = '1';
        k.segna(38);
    }
    if (mancante(grezzo(riga, 84, 30))) {
        scriviCampo(riga, 84, 30, "Articolo Importato");
        k.segna(40);
    }
}

Controllo controlla(qintptr h, QByteArray& riga)
{
    Controllo k;
    // Must come first, as the single characters below are read by position.
    if (riga.size() < LunghezzaRiga)
        riga.append(LunghezzaRiga - riga.size(), '\0');

    applicaDefault(riga, k);

    const QByteArray deposito = grezzo(riga, 0, 3);
    const QByteArray articolo = grezzo(riga, 3, 13);
    const QByteArray causale = grezzo(riga, 24, 3);
    const QByteArray depContr = grezzo(riga, 81, 3);

    const bool depositoOk = codiceNumerico(deposito, 3);
    if (!depositoOk)
        k.segna(0);
    if (mancante(articolo))
        k.segna(1);
    // "000" is well formed but counts as no causal.
    const bool causaleOk = codiceNumerico(causale, 3) && !tuttiZeri(ripulito(causale));
    if (!causaleOk)
        k.segna(2);
    if (!dataValida(grezzo(riga, 16, 8)))
        k.segna(3);
    if (!soloCifre(ripulito(grezzo(riga, 27, 6))))
        k.segna(4);
    // The quantity is required. The value further down may be missing and then counts as 0; only
    // text that is no number fails check 6.
    if (auto q = numero(grezzo(riga, 34, 15)))
        k.quantita = *q;
    else
        k.segna(5);
    const QByteArray valore = grezzo(riga, 49, 15);
    if (auto v = numero(valore))
        k.valore = *v;
    else if (!mancante(valore))
        k.segna(6);
    if (!dataValida(grezzo(riga, 151, 8)))
        k.segna(11);
    const bool conControparte = !mancante(depContr);
    const bool depContrOk = !conControparte || codiceNumerico(depContr, 3);
    if (!depContrOk)
        k.segna(12);
    const char indClFo = riga.at(64);
    if (indClFo != '1' && indClFo != '2' && indClFo != '3')
        k.segna(13);
    if (conControparte && depositoOk && depContrOk && ripulito(depContr) == ripulito(deposito))
        k.segna(19);

    const QByteArray codClFo = ripulito(grezzo(riga, 65, 6));
    // An empty code is accepted and gives 0, which stands for no party; whether one is needed
    // depends on the causal, checked below.
    const bool codClFoOk = codClFo.isEmpty() || soloCifre(codClFo);
    if (codClFoOk)
        k.codClFo = codClFo.toInt();

    // Codes in the host files, each only when its field is well formed.
    if (depositoOk)
        esiste(h, k, 20, FileTabazi, chiaveTabella(rec::RecDeposito::type.length, "DP ", deposito));
    if (!mancante(articolo) && !articoloSpeciale(articolo)) {
        QByteArray a(rec::RecAngart::type.length, ' ');
        scriviCampo(a, 1, 13, articolo);
        esiste(h, k, 22, FileAngart, a);
    }
    if (causaleOk) {
        esiste(h, k, 23, FileTabcom, chiaveTabella(rec::RecCaum::type.length, "CM ", causale),
               &k.causale);
        // Empty when the causal was not found, in which case its further fields cannot be
        // followed. A causal may name a second one, which has to exist as well.
        if (!k.causale.isEmpty()) {
            const QByteArray richiamata =
                k.causale.mid(Caum::CausaleRichiamata.offset, Caum::CausaleRichiamata.width);
            if (!mancante(richiamata) && !tuttiZeri(ripulito(richiamata)))
                esiste(h, k, 24, FileTabcom, chiaveTabella(Caum::type.length, "CM ", richiamata));
        }
    }
    if (conControparte && depContrOk) {
        QByteArray trovato;
        esiste(h, k, 25, FileTabazi,
               chiaveTabella(rec::RecDeposito::type.length, "DP ", depContr), &trovato);
        // A movement between two deposits concerns no customer or supplier.
        if (!trovato.isEmpty() && (riga.at(64) != '3' || k.codClFo != 0 || !codClFoOk)) {
            scriviCampo(riga, 65, 6, "000000");
            riga[64] = '3';
            k.codClFo = 0;
            k.segna(33);
        }
    } else if (!conControparte && !k.causale.isEmpty()) {
        const char controparte = k.causale.at(OffsetControparte);
        // The causal's digit decides which party the row must name. With digit '1', a row of party
        // type '2' or without a code above 0 fails check 17; digit '2' leads to 18 in the same
        // way, and other digits ask for nothing.
        const int n = controparte == '1' ? 17 : controparte == '2' ? 18 : -1;
        if (n > 0 && (riga.at(64) != controparte || !codClFoOk || k.codClFo <= 0))
            k.segna(n);
    }
    // Read again here, because the counterpart deposit may just have changed the type to '3',
    // which skips the lookup.
    const char tipoParte = riga.at(64);
    if (!codClFoOk && (tipoParte == '1' || tipoParte == '2')) {
        k.segna(26);
    } else if (k.codClFo > 0 && (tipoParte == '1' || tipoParte == '2')) {
        QByteArray c(rec::RecClifor::type.length, ' ');
        c[1] = tipoParte == '1' ? 'C' : 'F';
        // Party type '1' with code 123 is looked up as "C000123", whatever zeros or blanks the row
        // had.
        scriviCampo(c, 2, 6, QByteArray::number(k.codClFo).rightJustified(6, '0'));
        esiste(h, k, 26, FileClifor, c);
    }
    const QByteArray agente = ripulito(grezzo(riga, 71, 6));
    if (!agente.isEmpty() && !tuttiZeri(agente))
        esiste(h, k, 27, FileTabazi,
               chiaveTabella(rec::RecAgente::type.length, "AG ", grezzo(riga, 71, 6)));
    const QByteArray zona = perArchivio(grezzo(riga, 160, 2));
    const QByteArray sottozona = perArchivio(grezzo(riga, 162, 3));
    if (!mancante(zona) && !tuttiZeri(zona))
        esiste(h, k, 28, FileTabcom, chiaveTabella(rec::RecZona::type.length, "ZN ", zona));
    if (!mancante(sottozona) && !tuttiZeri(sottozona))
        esiste(h, k, 29, FileTabcom,
               chiaveTabella(rec::RecZona::type.length, "ZN ", zona + sottozona));
    const QByteArray iva = grezzo(riga, 211, 3);
    if (!mancante(iva))
        esiste(h, k, 30, FileTabcom, chiaveTabella(rec::RecCodIva::type.length, "CI ", chiaveIva(iva)));
    return k;
}

void riportaEsiti(const Controllo& k, QByteArray& esiti)
{
    if (esiti.size() < NumeroControlli) {
        esiti.append(NumeroControlli - esiti.size(), '0');
        esiti.append('\0');
    }
    // Characters are only ever set to '1': marks already in the caller's string stay, and
    // characters beyond the 100 checks are not touched.
    for (int n = 0; n < NumeroControlli; ++n)
        if (k.segnati.test(size_t(n)))
            esiti[n] = '1';
}

// --- the posting ---

QString testo(QByteArrayView campo)
{
    return cp1252::decode(perArchivio(campo));
}

QByteArray movimento(const QByteArray& riga, const Controllo& k, int32_t rigaMov)
{
    // Named fields go through the Record, which places them; fields without a name are then
    // written straight into the finished image by offset.
    Record m(Movmag::type);
    auto copia = [&](auto campo, int offset, int larghezza) {
        m.set(campo, testo(grezzo(riga, offset, larghezza)));
    };
    copia(Movmag::CodDep, 0, 3);
    const QByteArray progr = grezzo(riga, 145, 6);
    m.set(Movmag::ProgrMov, mancante(progr) ? u"000000"_qs : testo(progr));
    copia(Movmag::CodArt, 3, 13);
    copia(Movmag::DataReg, 151, 8);
    copia(Movmag::DataDocMov, 16, 8);
    copia(Movmag::TipoDocMov, 33, 1);
    copia(Movmag::NumDoc, 27, 6);
    m.set(Movmag::RigaMov, QString::number(rigaMov).rightJustified(5, u'0').right(5));
    // The row's '2' becomes "1" in the record and its '1' becomes "0".
    m.set(Movmag::StornoMov, riga.at(159) == '2' ? u"1"_qs : u"0"_qs);
    copia(Movmag::CodCausale, 24, 3);
    copia(Movmag::Lotto, 350, 20);
    copia(Movmag::DepContr, 81, 3);
    copia(Movmag::IndClFo, 64, 1);
    m.set(Movmag::CodClFo, k.codClFo);
    copia(Movmag::AgenteMov, 71, 6);
    copia(Movmag::ZonaMov, 160, 2);
    copia(Movmag::SottozonaMov, 162, 3);
    copia(Movmag::DescrMov, 84, 30);
    copia(Movmag::DescrMov2, 114, 30);
    m.set(Movmag::QtaMov, k.quantita);
    m.set(Movmag::Prezzo, numeroOZero(grezzo(riga, 189, 15)));
    m.set(Movmag::Sconto1, float(numeroOZero(grezzo(riga, 175, 7))));
    m.set(Movmag::Sconto2, float(numeroOZero(grezzo(riga, 182, 6))));
    m.set(Movmag::ValoreMov, k.valore);
    copia(Movmag::CodIva, 211, 3);
    m.set(Movmag::FlagRegistri, u"        "_qs);
    copia(Movmag::ContropRicavi, 217, 7);
    const auto valuta = numero(grezzo(riga, 312, 15));
    // Without an amount in currency the movement's own value is stored, and without a rate, 1.
    m.set(Movmag::ValoreValuta, valuta.value_or(k.valore));
    m.set(Movmag::CambioValuta, numero(grezzo(riga, 327, 12)).value_or(1.0));
    copia(Movmag::CodValuta, 339, 2);

    // The unnamed fields the excise register's returns copy back into a row of their own.
    QByteArray immagine = m.image();
    // Each replacement is as wide as the field it covers, so the image keeps its length and the
    // offsets that follow hold.
    immagine.replace(207, 2, perArchivio(grezzo(riga, 165, 2)));
    numeroIn<float>(immagine, 248, float(numeroOZero(grezzo(riga, 204, 7))));
    const double intero = std::nearbyint(numeroOZero(grezzo(riga, 214, 3)));
    // Limited first, because converting a double outside the range of int16_t is undefined: a
    // field holding "9E9" is stored as 32767.
    numeroIn<int16_t>(immagine, 256, int16_t(std::clamp(intero, -32768.0, 32767.0)));
    immagine.replace(273, 3, perArchivio(grezzo(riga, 224, 3)));
    immagine.replace(342, 1, perArchivio(grezzo(riga, 370, 1)));
    immagine.replace(343, 1, perArchivio(grezzo(riga, 371, 1)));
    numeroIn<double>(immagine, 344, numeroOZero(grezzo(riga, 372, 15)));
    return immagine;
}

// Position of FlagProgressivi (from 1) -> CONART progressive; the load and unload progressives
// answer each other, so that a reversal moves the amount to the other side, where the movement
// clean-up takes it back from.
struct Progressivo {
    int posizione;
    int offset;
    bool valore;    // the movement's value, else its quantity
    int opposto;    // position on the other side; 0 for none
};
// The pairs are 3 with 7, 4 with 8, 5 with 9 and 6 with 10. An opposto other than 0 must name a
// position in this table, since the reversal uses the entry found without testing it. Flags at
// positions not listed, such as 11 to 13, have no effect.
constexpr Progressivo progressivi[] = {
    {1, Conart::GiacenzaIniziale.offset, false, 0},
    {2, Conart::ValGiacenzaIniziale.offset, true, 0},
    {3, Conart::CarichiFornitore.offset, false, 7},
    {4, Conart::CarichiInterni.offset, false, 8},
    {5, Conart::AltriCarichi.offset, false, 9},
    {6, Conart::ValCarichi.offset, true, 10},
    {7, Conart::ScarichiVendita.offset, false, 3},
    {8, Conart::ScarichiInterni.offset, false, 4},
    {9, Conart::AltriScarichi.offset, false, 5},
    {10, Conart::ValVenduto.offset, true, 6},
    {14, Conart::QtaImpegnata.offset, false, 0},
    {15, Conart::ValImpegnato.offset, true, 0},
    {16, Conart::QtaOrdinata.offset, false, 0},
    {17, Conart::ValOrdinato.offset, true, 0},
};

const Progressivo* progressivo(int posizione)
{
    for (const Progressivo& p : progressivi)
        if (p.posizione == posizione)
            return &p;
    return nullptr;
}

// The changes a movement makes to the progressives; none for a comment row.
QList<VariazioneProgressivo> variazioni(const QByteArray& riga, const Controllo& k)
{
    if (articoloSpeciale(grezzo(riga, 3, 13)))
        return {};
    return VariazioniProgressivi(k.causale, riga.at(159) == '2', k.quantita, k.valore);
}

// Each step of the posting; false at the first that fails, with the transaction still open.
bool scriviEsblocca(qintptr h, int16_t file, const QByteArray& immagine, bool nuovo)
{
    const int16_t r = nuovo ? ScritturaRec32(h, file, immagine) : RiscritturaRec32(h, file, immagine);
    if (r < 0)
        return false;
    // Reached only after a successful write; on failure the caller rolls back.
    UnlockRec(h, file, immagine, 1);
    return true;
}

std::optional<int32_t> prossimaRiga(qintptr h)
{
    QByteArray paz = chiaveTabella(rec::RecParAzienda::type.length, "PAZ", "");
    const Ricerca r = leggi(h, FileTabazi, paz);
    if (r == Ricerca::Errore)
        return std::nullopt;
    const bool nuovo = r == Ricerca::Mancante;
    if (nuovo) {
        Record p(rec::RecParAzienda::type);
        p.set(rec::RecParAzienda::CodTabella, u"PAZ");
        paz = p.image();
    }
    const int32_t ultima = numeroA<int32_t>(paz, OffsetContatoreRighe);
    // A count of 41 gives 42; 0, a negative number or 99999 gives 1. The new count is written in
    // the same transaction as the movement, so a rollback takes it back too.
    const int32_t prossima = (ultima < 1 || ultima >= UltimaRigaMov) ? 1 : ultima + 1;
    numeroIn<int32_t>(paz, OffsetContatoreRighe, prossima);
    if (!scriviEsblocca(h, FileTabazi, paz, nuovo))
        return std::nullopt;
    return prossima;
}

bool aggiornaProgressivi(qintptr h, const QByteArray& riga, const Controllo& k)
{
    const auto v = variazioni(riga, k);
    // Nothing to change is a success: CONART is then neither read nor given a new record.
    if (v.isEmpty())
        return true;
    QByteArray conart = chiaveConart(grezzo(riga, 0, 3), grezzo(riga, 3, 13));
    const Ricerca r = leggi(h, FileConart, conart);
    if (r == Ricerca::Errore)
        return false;
    const bool nuovo = r == Ricerca::Mancante;
    // The first movement of an article in a deposit creates the record; the amounts are then added
    // in the same way as to an existing one.
    if (nuovo) {
        Record c(Conart::type);
        c.set(Conart::CodDep, testo(grezzo(riga, 0, 3)));
        c.set(Conart::CodArt, testo(grezzo(riga, 3, 13)));
        c.set(Conart::ChiaveAgg, u"000000");
        conart = c.image();
    }
    // The amount is added to what the image holds, so 100 with a change of 12 becomes 112, and the
    // record is written once after all changes.
    for (const auto& [offset, importo] : v)
        numeroIn<double>(conart, offset, numeroA<double>(conart, offset) + importo);
    return scriviEsblocca(h, FileConart, conart, nuovo);
}

}  // namespace

QList<VariazioneProgressivo> VariazioniProgressivi(QByteArrayView causale, bool storno, double quantita,
                                                   double valore)
{
    QList<VariazioneProgressivo> v;
    // Also covers the empty image left by a causal that was not found.
    if (causale.size() < Caum::type.length)
        return v;
    const char segno = causale.at(Caum::SegnoCausale.offset);
    if (segno != '1' && segno != '2')
        return v;
    const QByteArrayView flag = causale.sliced(Caum::FlagProgressivi.offset, Caum::FlagProgressivi.width);
    for (qsizetype i = 0; i < flag.size(); ++i) {
        if (flag.at(i) != '1')
            continue;
        // Flags count from 0 here and positions from 1.
        const Progressivo* p = progressivo(int(i) + 1);
        if (!p)
            continue;
        const double importo = p->valore ? valore : quantita;
        // With flags 3 and 6, quantity 12 and value 60, a normal movement adds 12 to
        // CarichiFornitore and 60 to ValCarichi. Its reversal adds 12 to ScarichiVendita and 60 to
        // ValVenduto. Position 14 has no other side, so there the reversal subtracts 12 from
        // QtaImpegnata.
        if (!storno)
            v.append({p->offset, importo});
        else if (p->opposto)
            v.append({progressivo(p->opposto)->offset, importo});
        else
            v.append({p->offset, -importo});
    }
    return v;
}

int16_t ExOpenF_RMov(qintptr h, int16_t)
{
    // The files are opened and closed again within this line; it only tells whether they can be
    // opened. Each later call opens them for itself, so ExCloseF_RMov has nothing to close.
    return FileAperti(h).ok() ? 1 : 0;
}

int16_t ExS_ValidateRMov(qintptr h, QByteArray& riga, QByteArray& esiti, int16_t)
{
    FileAperti file(h);
    if (!file.ok())
        return EsitoMovArchiviNonLeggibili;
    // riga comes back completed with the defaults, while nothing is written to the files.
    const Controllo k = controlla(h, riga);
    riportaEsiti(k, esiti);
    return k.risultato();
}

int16_t ExS_ToRMov(qintptr h, QByteArray& riga, QByteArray& esiti, int16_t, int16_t, int16_t)
{
    // Declared before the transaction starts, so the files are closed only after it has been
    // confirmed or rolled back.
    FileAperti file(h);
    if (!file.ok())
        return EsitoMovArchiviNonLeggibili;
    if (!IniziaTransazione(h))
        return EsitoMovNonScritto;
    // Checked again inside the transaction: what was checked is what is posted.
    const Controllo k = controlla(h, riga);
    riportaEsiti(k, esiti);
    if (k.risultato() != EsitoMovFatto) {
        AnnullaTransazione(h);
        return k.risultato();
    }
    const auto rigaMov = prossimaRiga(h);
    // The chain stops at the first failure, so rigaMov is read only when it holds a number and the
    // progressives change only once the movement is written.
    const bool scritto = rigaMov && scriviEsblocca(h, FileMovmag, movimento(riga, k, *rigaMov), true) &&
                         aggiornaProgressivi(h, riga, k);
    if (!scritto) {
        AnnullaTransazione(h);
        return EsitoMovNonScritto;
    }
    // A transaction that cannot be confirmed is reported as not written, like a step that failed.
    return ConfermaTransazione(h) ? EsitoMovFatto : EsitoMovNonScritto;
}

int16_t ExCloseF_RMov(qintptr)
{
    return 1;
}

}  // namespace cellarix::host
