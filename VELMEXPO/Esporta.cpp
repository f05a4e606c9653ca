// The export runs: the reads of the records a document names, the scan of a document's rows, and
// the close of a run that makes the files whole and marks what was exported. The layouts' writers
// are in Tracciati.cpp and Consorzio.cpp.
#include "VELMEXPO/Esporta.h"

#include "VELMEXPO/Formati.h"
#include "VELMEXPO/LettoreRighe.h"
#include "VELMEXPO/Record.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/ErroreSub.h"
#include "shared/text/VbText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace cellarix::velmexpo {

namespace {

const QString kTitolo = QStringLiteral("Trasferimento documenti ");

// The invoices of a run kept for their marks at most: about 1.4 KB each.
constexpr size_t kFattureRicordate = 40000;

// A run that stored nothing, or only part of what it should: a warning.
void avverte(const QString& testo)
{
    ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace

// Returns the system path of a Windows name that could be a file, without opening it or asking
// that it exist. A name that cannot be one throws error 76 with the name and the cause, which fine
// shows to the user.
QString ControllaNomeFile(const QString& nomeWindows)
{
    const QString nome = nomeWindows.trimmed();
    const auto errato = [&](const QString& causa) {
        return ErroreEsecuzione(76, erroreFile(76).descrizione(), win::displayPath(nome), causa);
    };
    for (QChar c : nome)
        if (c.unicode() < 0x20)
            throw errato(QStringLiteral("il nome contiene caratteri che non possono stare nel nome di un file"));
    // A name left empty by the trimming, or ending in a separator such as "C:\DATI\", has no file
    // part.
    if (nome.isEmpty() || nome.endsWith(QLatin1Char('\\')) || nome.endsWith(QLatin1Char('/')))
        throw errato(QStringLiteral("il nome indica una cartella e non un file"));
    const QString percorso = win::resolvePath(nome);
    const QFileInfo info(percorso);
    if (info.isDir())
        throw errato(win::causaErrore(EISDIR));
    if (!info.dir().exists()) {
        // What stands in the folder's way, as the system tells it.
        struct stat st {};
        // The folder was not found as a folder. If stat succeeds, something else has its name and
        // the cause is ENOTDIR; if it fails, errno holds the system's own reason, such as a
        // missing part of the path.
        const int e = ::stat(QFile::encodeName(info.absolutePath()).constData(), &st) == 0 ? ENOTDIR : errno;
        throw errato(win::causaErrore(e, percorso));
    }
    return percorso;
}

// The record members are made once with their types and used again for each read. They hold what
// was read last, so the writers depend on the reads made before them.
Esportazione::Esportazione(qintptr h, const Concessionario& p, const Selezioni& s, QString FileParametri,
                           std::function<void(QString&)> elenco)
    : h_(h), p_(p), s_(s), FileParametri_(std::move(FileParametri)), elenco_(std::move(elenco)),
      RecTFattu(F::type), RecTBolle(B::type), RecMovmag(M::type), RecAngart(A::type), RecClifor(C::type),
      RecAnagra(N::type), RecSede(S::type), RecCodIva(I::type), RecTPagame(P::type), RecProvvT(T::type),
      RecProvvG(G::type), rigaLetta_(M::type)
{
}

Esportazione::~Esportazione() = default;

void Esportazione::informa(const QString& testo)
{
    ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Information);
}

// ---- readers ----

QString Esportazione::Zona_Cli(const QString& codclfoc)
{
    // A customer that is not found gives a lone quotation mark, not an empty text:
    // Ricerca_Provvigioni lets a blank zone through, while this one is compared with Cod_Zona and
    // so normally keeps the commission out.
    RecClifor.set(C::TipoClFo, u"C");
    RecClifor.set(C::CodClienteAna, codclfoc);
    if (host::LetturaEqRec32(h_, host::file::CLIFOR, 1, RecClifor.image(), 0) > 0 && host::SpGetErcode() == 0)
        return RecClifor.get(C::ZonaCli);
    return QStringLiteral("\"");
}

// The code goes through its numeric value before it becomes the key, where Zona_Cli uses the text
// as it comes. On success the customer stays in RecClifor for the caller.
bool Esportazione::Leggi_Cliente(const QString& codclfoc)
{
    RecClifor.set(C::TipoClFo, u"C");
    RecClifor.set(C::CodClienteAna, sei(vb::ValOZero(codclfoc)));
    return host::LetturaEqRec32(h_, host::file::CLIFOR, 1, RecClifor.image(), 0) > 0 && host::SpGetErcode() == 0;
}

// Returns the name, or a fixed text to write in its place. The address fields are read by the
// caller from RecAnagra, so that record has to match the answer in both cases.
QString Esportazione::LeggiAnagrafica(const QString& codclfoc)
{
    RecAnagra.set(N::CodClienteAna, codclfoc);
    if (host::LetturaEqRec32(h_, host::file::ANAGRA, 1, RecAnagra.image(), 0) > 0 && host::SpGetErcode() == 0)
        return RecAnagra.get(N::RagioneSociale);
    // The name and address of a party that is missing are written blank.
    RecAnagra = rec::Record(N::type);
    return QStringLiteral("Anagrafica non presente in archivio");
}

// When the code is not found the description alone is blanked; CodPagamento keeps the code asked
// for.
void Esportazione::LeggiPagamento(const QString& CodPag)
{
    RecTPagame.set(P::CodPagamento, CodPag);
    if (host::LetturaEqRec32(h_, host::file::TPAGAME, 1, RecTPagame.image(), 0) <= 0 || host::SpGetErcode() != 0)
        RecTPagame.set(P::DescrPagamento, u"");
}

// Unlike LeggiArticolo, a missing article is told to the user here and the run goes on, with the
// description and CodVuoto blanked so that no other article's are written.
void Esportazione::ControllaArticolo(const QString& codice)
{
    RecAngart.set(A::InizioRec, u" ");
    RecAngart.set(A::CodArt, codice);
    if (host::LetturaEqRec32(h_, host::file::ANGART, 1, RecAngart.image(), 0) > 0 && host::SpGetErcode() == 0)
        return;
    ui::beep();
    ui::messageBox(QStringLiteral("Attenzione, L'articolo ") + codice + QStringLiteral(" non esiste."));
    RecAngart.set(A::DescrArt, u"");
    RecAngart.set(A::CodVuoto, u"");
}

// Says nothing when the article is missing, so the caller chooses what to do. On success RecAngart
// holds the article, and Leggi_Listino and Riga_Di_Corpo read it from there.
bool Esportazione::LeggiArticolo(const QString& codice)
{
    RecAngart.set(A::InizioRec, u" ");
    RecAngart.set(A::CodArt, codice);
    return host::LetturaEqRec32(h_, host::file::ANGART, 1, RecAngart.image(), 0) > 0 && host::SpGetErcode() == 0;
}

// TABCOM is read with the table code "CI " as part of the key. A code that is not found leaves a
// blank description and a rate of 0.
void Esportazione::LeggiRecTIva(const QString& codice)
{
    RecCodIva.set(I::InizioRec, u" ");
    RecCodIva.set(I::CodTabella, u"CI ");
    RecCodIva.set(I::CodIvaTab, codice);
    if (host::LetturaEqRec32(h_, host::file::TABCOM, 1, RecCodIva.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        RecCodIva.set(I::DescrIva, u"");
        RecCodIva.set(I::Aliquota, 0);
    }
}

// Returns one field of the site, FaxSede for layouts 2 and 5 and TelefonoSede for the others, and
// leaves the whole site in RecSede. A site that is not found gives "000000" and a blank record, so
// the previous site's address cannot stay behind.
QString Esportazione::LeggiSediClFo(const QString& codclfoc, const QString& IndSede, const QString& codsede)
{
    RecSede.set(S::CodClienteAna, codclfoc);
    RecSede.set(S::IndSede, IndSede);
    RecSede.set(S::CodSede, codsede);
    if (host::LetturaEqRec32(h_, host::file::SEDI_DIVERSE, 1, RecSede.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        const rec::Record vuoto(S::type);
        RecSede = vuoto;
        return QStringLiteral("000000");
    }
    // Compared as a number, so the layout codes "02" and "2" choose the same field.
    const int tracciato = int(vb::ValOZero(p_.CodiceTracciato));
    return tracciato == 2 || tracciato == 5 ? RecSede.get(S::FaxSede) : RecSede.get(S::TelefonoSede);
}

// ---- one document ----

void Esportazione::aggiungi(const QString& riga, bool elencata)
{
    // The lines of a document are gathered here, already in the file's bytes, and reach the export
    // file when the whole document has succeeded. A refused document so leaves nothing in it.
    // elencata false keeps a line out of the listing alone.
    AccodaRiga(righeF_, riga);
    ++nRigheF_;
    if (elencata && !s_.NoStampa)
        elencoDoc_ << riga;
}

void Esportazione::aggiungiR(const QString& riga)
{
    // Lines for the second file wait as text; Ricerca_Fatture writes them after the document's
    // first-file lines.
    righeR_ << riga;
}

int32_t Esportazione::puntoVendita(const QString& codice)
{
    // The index is built at the first call, from MaxCli down to 0, so when two entries have the
    // same code the later insert leaves the lower position. The code is what follows the entry's
    // first 6 characters; one not in the list gives -1.
    if (!indicePunti_) {
        indicePunti_.emplace();
        for (int i = p_.MaxCli; i >= 0; --i)
            indicePunti_->insert(p_.PuntoVenditaVastro[size_t(i)].mid(6), i);
    }
    return indicePunti_->value(codice, -1);
}

QString Esportazione::numeroDoc() const
{
    return fattura_ ? RecTFattu.get(F::NumFat) : RecTBolle.get(B::NumBol);
}

// Does not return: it finds the named field that covers the offset and the document being read,
// and throws them as NumeroNonValido, from which fine makes its message. The record type is told
// by its address, so tipo must be the type object itself and not a copy.
void Esportazione::nonNumero(const rec::RecordType& tipo, int offset) const
{
    QString campo;
    for (const rec::FieldDesc& f : tipo.fields)
        if (f.isNamed() && offset >= f.offset && offset < f.offset + f.width)
            campo = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
    QString documento;
    // A commission is named from RecProvvT, its header, also when the bad number is in a "G"
    // record.
    if (&tipo == &T::type || &tipo == &G::type)
        documento = QStringLiteral("la provvigione del documento n. ") + RecProvvT.get(T::NumDocProvv).trimmed();
    else if (fattura_)
        documento = QStringLiteral("la fattura ") + nomeFattura(RecTFattu.image());
    else
        documento = QStringLiteral("la bolla n. ") + RecTBolle.get(B::NumBol).trimmed();
    throw NumeroNonValido{documento, campo};
}

namespace {

// A row's number as the text conversion reads its three characters.
int numeroRiga(const rec::Record& m)
{
    // "042" gives 0 * 100 + 4 * 10 + 2 = 42 without making a text. Anything that is not three
    // digits goes through toInt, which gives 0 for what is no number.
    const QByteArrayView b = m.bytes(M::RigaDocOrig);
    if (std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return (b[0] - '0') * 100 + (b[1] - '0') * 10 + (b[2] - '0');
    return m.get(M::RigaDocOrig).toInt();
}

// Whether a row's number is n written with three digits.
bool rigaNumero(const rec::Record& m, int n)
{
    // The characters themselves are compared: "007" is row 7, while a 7 written with blanks is
    // not, even if numeroRiga reads it as 7. n must lie between 0 and 999, as the loop in
    // EsaminaMovMag keeps it.
    const QByteArrayView b = m.bytes(M::RigaDocOrig);
    return b[0] == '0' + n / 100 && b[1] == '0' + n / 10 % 10 && b[2] == '0' + n % 10;
}

// Whether the row's article is the code "-" followed by that letter: a comment ("-C") or a
// description ("-D") row.
bool articoloSpeciale(const rec::Record& m, char lettera)
{
    // The rest of the code must be blank: "-C" is a comment row, an article "-C1" is not.
    const QByteArrayView b = m.bytes(M::CodArt);
    return b[0] == '-' && b[1] == lettera && std::all_of(b.begin() + 2, b.end(), [](char c) { return c == ' '; });
}

// Text put into a field of the rows' key start as setting the field would put it: cut at its
// width, padded with blanks.
template <const rec::RecordType* T, int O, int W>
void metti(QByteArray& chiave, rec::Field<T, rec::FieldKind::Text, O, W, 1>, QByteArrayView testo)
{
    // The key piece starts at byte 51 of the row and ends before 82, so a field's place in it is O
    // - 51. A field outside that range does not compile.
    static_assert(O >= 51 && O + W <= 82);
    char* p = chiave.data() + (O - 51);
    const qsizetype n = std::min<qsizetype>(testo.size(), W);
    if (n > 0)
        std::memcpy(p, testo.data(), size_t(n));
    std::memset(p + n, ' ', size_t(W - n));
}

// A header field's bytes as reading and setting its text gives them back.
template <class Campo>
void mettiCampo(QByteArray& chiave, Campo campo, QByteArrayView byte)
{
    if (cp1252::isAscii(byte))
        metti(chiave, campo, byte);
    else
        metti(chiave, campo, cp1252::encode(cp1252::decode(byte)));
}

}  // namespace

// Builds the 31 bytes that all rows of the current document share in key 2. Ricerca_Fatture calls
// it while gathering the prefixes and EsaminaMovMag when looking the rows up: both must get the
// same bytes, or the rows read ahead are not found under them.
QByteArray Esportazione::prefissoRighe() const
{
    QByteArray k(82 - 51, ' ');  // key 2 up to the row number
    char cifre[16];
    const QByteArrayView data(cifre, std::to_chars(cifre, cifre + sizeof cifre,
                                                   fattura_ ? RecTFattu.get(F::DataFat) : RecTBolle.get(B::DataBol))
                                             .ptr -
                                         cifre);
    // Rows of an invoice have depositoFatture_ in the warehouse field and a fixed "F" as series;
    // those of a DDT have the header's own warehouse and document type. depositoFatture_ must be
    // set before this is called for an invoice.
    if (fattura_) {
        metti(k, M::DepDocOrig, depositoFatture_);
        mettiCampo(k, M::TipoDocOrig, RecTFattu.bytes(F::SerieFat));
        mettiCampo(k, M::NumDocOrig, RecTFattu.bytes(F::NumFat));
        metti(k, M::SerieDocOrig, "F");
        mettiCampo(k, M::CodCausale, RecTFattu.bytes(F::CausaleFat));
    } else {
        mettiCampo(k, M::DepDocOrig, RecTBolle.bytes(B::DepBol));
        mettiCampo(k, M::TipoDocOrig, RecTBolle.bytes(B::SerieBol));
        mettiCampo(k, M::NumDocOrig, RecTBolle.bytes(B::NumBol));
        mettiCampo(k, M::SerieDocOrig, RecTBolle.bytes(B::TipoDocBol));
        mettiCampo(k, M::CodCausale, RecTBolle.bytes(B::CausaleBol));
    }
    // The date goes in twice, since the key has two date fields. to_chars writes the plain digits,
    // 20240305 as "20240305".
    metti(k, M::DataDocOrig, data);
    metti(k, M::DataDocOrig2, data);
    // The last byte of the piece: rows with another value in StornoMov do not match the prefix and
    // are left out.
    metti(k, M::StornoMov, "0");
    return k;
}

Esportazione::Esame Esportazione::EsaminaMovMag(int32_t& PosCli)
{
    // Everything kept for one document is cleared here, the lines gathered for the files included,
    // so a refused document leaves nothing for the next one to write.
    PMovMag = 0;
    RigheDoc = 0;
    UltPosCli = 0;
    UltRifNum.clear();
    RifNum.clear();
    RifAlfa.clear();
    RifData.clear();
    bollaLetta_ = false;
    righeF_.resize(0);
    nRigheF_ = 0;
    righeR_.clear();
    elencoDoc_.clear();
    tagliatiDoc_.clear();
    bool secondoDeposito = false;
    // The references of a deferred invoice are counted as they are met; fallito puts the total
    // back, so an invoice refused here adds nothing to the summary.
    const int32_t bollePrima = TotaleBolle;
    const bool differita = fattura_ && RecTFattu.bytes(F::TipoDocFat) == "5";

    const auto fallito = [&] {
        TotaleBolle = bollePrima;
        return Esame::Fallito;
    };

    // The rows are read in row-number order from "000" up to the first number without a row: those
    // read ahead for the run, or one positioned read of the document's first row, then each next
    // row of the document's key.
    const QByteArray chiaveDoc = prefissoRighe();
    // The reader exists during Ricerca_Fatture alone. Without it, or when it has no answer for
    // this key, the rows are read from the store one at a time.
    const QByteArray* lette = lettore_ ? lettore_->righe(chiaveDoc) : nullptr;
    const QString prefisso = lette ? QString() : cp1252::decode(chiaveDoc);
    // Rows read ahead pass through the run's buffer; a read by key starts from a blank record.
    std::optional<rec::Record> propria;
    // m is the reading buffer in both cases. propria must live as long as m, since m refers to the
    // record inside it.
    rec::Record& m = lette ? rigaLetta_ : propria.emplace(M::type);
    const qsizetype lunghezza = m.image().size();
    qsizetype prossima = 0;
    // Gives the next row, true while there is one. Rows read ahead lie one after the other, and
    // prossima moves on by a record's length each time.
    const auto leggi = [&](bool prima) {
        if (lette) {
            if (prossima >= lette->size())
                return false;
            // Into the buffer of the row before, which RecMovmag gave back.
            QByteArray& b = m.image();
            // A row is copied into the buffer when it fits exactly; otherwise mid takes what is
            // left, which may be less than a whole record.
            if (b.size() == lunghezza && prossima + lunghezza <= lette->size())
                std::memcpy(b.data(), lette->constData() + prossima, size_t(lunghezza));
            else
                b = lette->mid(prossima, lunghezza);
            prossima += lunghezza;
            return true;
        }
        if (prima) {
            // The prefix is put at byte 51 of the record, where key 2 begins, and the first read
            // then looks for a row that starts with it.
            m.image().replace(51, chiaveDoc.size(), chiaveDoc);
            return host::LetturaFirstRec32(h_, host::file::MOVMAG, 2, m.image(), prefisso, int16_t(chiaveDoc.size()), 0) > 0 &&
                   host::SpGetErcode() == 0;
        }
        return host::LetturaNextRec32(h_, host::file::MOVMAG, m.image(), 2, prefisso, int16_t(chiaveDoc.size()), 0) > 0 &&
               host::SpGetErcode() == 0;
    };
    bool letto = leggi(true);
    // PMovMag is the number expected next. With rows 000, 001, 001 and 003, the second 001 is
    // passed over and the loop ends at 003, because 002 is missing. Comment and description rows
    // use up a number like the others.
    while (PMovMag <= 999) {
        // A second row under a number already read is passed over, as a read by the number finds the first.
        while (letto && numeroRiga(m) < PMovMag)
            letto = leggi(false);
        if (!letto || !rigaNumero(m, PMovMag))
            break;
        // A row read ahead swaps buffers with the last one; a row read from the store keeps its
        // key in m for the next read.
        if (lette)
            std::swap(RecMovmag.image(), m.image());
        else
            RecMovmag = m;
        // The next row is read before this one is handled, so from here on m is already one row
        // ahead and the writers must use RecMovmag.
        letto = leggi(false);
        const bool descrittiva = articoloSpeciale(RecMovmag, 'D');
        // Comment rows are passed over in every document, description rows in a DDT. An invoice's
        // description rows go on, as they may name the DDT that the rows after them come from.
        if (articoloSpeciale(RecMovmag, 'C') || (descrittiva && !fattura_)) {
            ++PMovMag;
            continue;
        }
        if (descrittiva) {
            const QString descr = RecMovmag.get(M::DescrMov);
            if (differita && descr.startsWith(p_.Rif_BollaVastro)) {
                // p and q count from 1, with 0 for not found. If Rif_BollaVastro is "DDT n. ", in
                // "DDT n. 00123/A del 05/03/24" "del" gives p = 16 and the slash q = 6: the number
                // is the 5 characters from 7, "00123", and the series the one at 13, "A".
                const qsizetype p = descr.indexOf(QLatin1String("del")) + 1;
                const qsizetype inizio = p_.Rif_BollaVastro.size();
                const qsizetype q = p > 0 ? descr.mid(inizio, std::max<qsizetype>(0, p - 1 - inizio)).indexOf(QLatin1Char('/')) + 1 : 0;
                if (p > 0) {
                    // Without a slash the number ends nearer to "del": in "DDT n. 00123 del
                    // 05/03/24" p is 14 and 14 - 6 - 1 = 7 is again where "00123" starts.
                    RifNum = descr.mid(std::max<qsizetype>(0, (q ? p - 8 : p - 6) - 1), 5);
                    if (q)
                        RifAlfa = descr.mid(inizio + q, 1);
                    // The 8 characters after "del " are turned round: "05/03/24" becomes "240305".
                    const QString d = descr.mid(p + 3, 8);
                    RifData = d.mid(6, 2) + d.mid(3, 2) + d.mid(0, 2);
                }
                // With a single customer for all invoices, the sales point is not known from the
                // invoice: it comes from the destination of the DDT just named, which therefore
                // has to be found.
                if (vb::ValOZero(p_.UnicoCli_Vastro) != 0) {
                    bool trovata = false;
                    // The DDT is looked for first under a blank warehouse, then under the chosen
                    // one. Once the blank one has failed, secondoDeposito makes the other
                    // references of this invoice start from the second try.
                    for (int prova = secondoDeposito ? 1 : 0; prova < 2 && !trovata; ++prova) {
                        rec::Record b(B::type);
                        b.set(B::InizioRec, u" ");
                        b.set(B::DepBol, prova == 0 ? QStringLiteral("   ") : s_.CodDepSel);
                        b.set(B::SerieBol, RifAlfa);
                        b.set(B::NumBol, Destra(RifNum, 6));
                        trovata = host::LetturaEqRec32(h_, host::file::TBOLLE, 1, b.image(), 0) > 0 && host::SpGetErcode() == 0;
                        if (trovata)
                            RecTBolle = b;
                        else if (prova == 0)
                            secondoDeposito = true;
                    }
                    if (!trovata) {
                        // Without the DDT the destination of the rows is unknown, so the whole
                        // invoice is refused and none of its lines reach the files.
                        informa(QStringLiteral("La bolla n. ") + RifNum + QStringLiteral(" non è presente in archivio, impossibile proseguire"));
                        return fallito();
                    }
                    // From here RecTBolle is the DDT named by this row, not one being exported,
                    // and it stays so for the rows that follow until the next reference.
                    bollaLetta_ = true;
                    const QString dest = RecTBolle.get(B::DestDiversaBol);
                    // PosCli is either the destination's own number or its position in the list of
                    // sales points. It is changed for the rows that follow, so one invoice can
                    // cover several destinations.
                    if (TipoExp == 3 || TipoExp == 5 || !p_.Tutti_Doc_Serie.isEmpty()) {
                        PosCli = int32_t(vb::ValOZero(dest));
                    } else {
                        PosCli = puntoVendita(dest);
                        if (PosCli == -1) {
                            ui::beep();
                            informa(QStringLiteral("La DESTINAZ.DIVERSA indicata sulla bolla n. ") + RifNum +
                                    QStringLiteral(" non è compresa nella lista delle sedi Servite"));
                            return fallito();
                        }
                    }
                }
                ++TotaleBolle;
            }
            ++PMovMag;
            continue;
        }
        // Counts the rows handed to a writer, so without comments and descriptions; the callers
        // add it to the total once the document is accepted.
        ++RigheDoc;
        // False comes from layout 2 alone. Ricerca_Bolle then ends its scan, while Ricerca_Fatture
        // counts the invoice among those not exported and goes on.
        if (!scriviRiga(PosCli))
            return Esame::Fermato;
        ++PMovMag;
    }
    // Having no rows to write is told to the user but is not a failure: the result is still
    // Scritto.
    if (RigheDoc == 0) {
        ui::beep();
        informa(QStringLiteral("Non ci sono righe bolle da esportare sul doc. n. ") + numeroDoc());
    }
    return Esame::Scritto;
}

bool Esportazione::scriviRiga(int32_t& PosCli)
{
    // Types 1 to 4 leave their line in RigaExport and share the call to aggiungi at the end. Types
    // 5 and 6 return before it, and so does the default, which adds its own line; sharing the call
    // would add one twice.
    switch (TipoExp) {
    case 1:
    case 4:
        Righe0104(PosCli);
        break;
    case 2:
        if (!Riga02(PosCli))
            return false;
        break;
    case 3:
        Riga03(PosCli);
        break;
    case 5:
        Righe05(PosCli);
        return true;
    case 6:
        Riga_Tirvalle_Fatture();
        return true;
    default:
        // True means that the row has been dealt with from its bytes. On false the row goes
        // through Riga00, which builds it as text.
        if (!Riga00Byte(PosCli)) {
            RigaExport = Riga00(PosCli);
            aggiungi(RigaExport);
        }
        // A code cut to its last 6 characters may be another wine's: the listing names it.
        if (!tagliatiDoc_.empty() && tagliatiDoc_.back().riga == PMovMag && !s_.NoStampa)
            elencoDoc_ << QStringLiteral("Attenzione, il codice articolo ") + tagliatiDoc_.back().codice +
                              QStringLiteral(" è esportato come ") + tagliatiDoc_.back().esportato;
        return true;
    }
    aggiungi(RigaExport);
    return true;
}

// ---- the runs ----

QString Esportazione::riepilogo(int32_t esportati, int32_t riesportati, bool provvigioni) const
{
    QString testo;
    // With nothing exported the counts are left out, but the documents refused or not marked are
    // still listed below.
    if (esportati > 0) {
        if (provvigioni) {
            testo = QStringLiteral("Elaborazione terminata. Sono stati Esportate n. ") + conta(esportati) + QStringLiteral(" Provvigioni\r\n");
            // Those exported again are part of the count above and not an addition to it: 10
            // exported, of which 3 again, means 7 new ones.
            if (riesportati > 0)
                testo += QStringLiteral("(di cui n. ") + conta(riesportati) + QStringLiteral(" già esportate con precedente elaborazione)\r\n");
        } else {
            testo = QStringLiteral("Elaborazione terminata. Sono stati Esportati n. ") + conta(esportati) + QStringLiteral("  Documenti\r\n");
            if (riesportati > 0)
                testo += QStringLiteral("(di cui n. ") + conta(riesportati) + QStringLiteral(" già esportati con precedente elaborazione)\r\n");
            if (TotaleBolle > 0)
                testo += QStringLiteral("- Totale bolle esportate:") + conta(TotaleBolle) + QStringLiteral("\r\n");
            if (TotaleRigheBolle > 0)
                testo += QStringLiteral("- Totale righe bolle esportate:") + conta(TotaleRigheBolle) + QStringLiteral("\r\n");
            if (!tagliati_.isEmpty()) {
                QStringList codici;
                for (auto it = tagliati_.cbegin(); it != tagliati_.cend(); ++it)
                    codici << it.key() + QStringLiteral(" come ") + it.value();
                testo += QStringLiteral("- Codici articolo esportati con gli ultimi 6 caratteri: ") +
                         codici.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
            }
        }
    } else {
        testo = QStringLiteral("Non ci sono documenti che soddisfano le selezioni programmate");
        // The sentence above has no line break of its own, unlike those of the other branch, so
        // the list that follows needs one.
        if (!falliti_.isEmpty())
            testo += QStringLiteral("\r\n");
    }
    if (!falliti_.isEmpty())
        testo += QStringLiteral("- Documenti non esportati:") + QLatin1Char(' ') + falliti_.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    if (!nonMarcati_.isEmpty())
        testo += QStringLiteral("- Documenti non contrassegnati:") + QLatin1Char(' ') + nonMarcati_.join(QStringLiteral(", ")) +
                 QStringLiteral("\r\n");
    return testo;
}

namespace {

// The user gave up a run after a write error he was told of.
struct Annullato {};

// Makes a file whole beside its place, asking again after a protected or full disk until it is
// written or the user gives up.
void prepara(FileExport& f)
{
    // Can go round as often as the user answers OK, since f.prepara may be called again after a
    // failure. Errors other than 70 and 61 are passed on at once.
    for (;;) {
        try {
            f.prepara();
            return;
        } catch (const ErroreEsecuzione& e) {
            QString testo;
            if (e.numero() == 70)
                testo = QStringLiteral("Il disco è protetto da scrittura. Rimuovere la protezione");
            else if (e.numero() == 61)
                testo = QStringLiteral("Disco Pieno, inserire un nuovo disco nell' unità A\r\n") + f.spazioNecessario();
            else
                throw;
            // Giving up throws Annullato, which fine catches without a further message: the user
            // has just seen this one.
            if (ui::messageBox(testo, kTitolo, ui::Buttons::OKCancel, ui::Icon::Information) != ui::Answer::OK)
                throw Annullato{};
        }
    }
}

}  // namespace

// Marks what the run exported, each record read again so that only its mark changes. Returns the
// names of those another program marked since the scan: exported by it meanwhile.
QString Esportazione::nomeFattura(QByteArrayView immagine)
{
    // Its number and series lie in its key's bytes, which a mark keeps.
    const auto testo = [&](const auto campo) {
        // The image may be a whole record or just the key bytes kept in a Marca, so the slice
        // stops at the end of what is there. The field must at least begin inside it.
        return cp1252::decode(immagine.sliced(campo.offset, std::min<qsizetype>(campo.width, immagine.size() - campo.offset)));
    };
    return QStringLiteral("n. ") + testo(F::NumFat) + testo(F::SerieFat).trimmed();
}

QString Esportazione::nomeMarca(const Marca& m)
{
    // Invoices are queued without a name, and it is worked out from the key when a message needs
    // it. DDTs and commissions bring theirs along.
    return m.nome.isEmpty() && m.file == host::file::TFATTU ? nomeFattura(m.chiave) : m.nome;
}

// Must run inside the store transaction opened by fine, which annuls all these marks together if
// any name comes back. marcati gets the records changed, nonMarcati_ the names of those that could
// not be read or written.
QStringList Esportazione::marca(std::vector<DocumentoMarcato>& marcati)
{
    QStringList contesi;
    // One buffer for every read: the record manager fills it to the image's length.
    QByteArray immagine;
    for (const Marca& m : marche_) {
        // Beyond the key the buffer is made blank again, so nothing of the record before is left
        // in it. A new buffer is made when the length changes, as it does between files.
        if (immagine.size() != m.lunghezza)
            immagine = QByteArray(m.lunghezza, ' ');
        else
            std::memset(immagine.data() + m.chiave.size(), ' ', size_t(m.lunghezza - m.chiave.size()));
        std::memcpy(immagine.data(), m.chiave.constData(), size_t(m.chiave.size()));
        bool fatto = host::LetturaEqRec32(h_, m.file, 1, immagine, 0) > 0 && host::SpGetErcode() == 0;
        if (fatto) {
            // The byte found now is kept, as an undone run has to put back what the record held
            // and not just a blank.
            const qsizetype pos = PosizioneMarca(m.file);
            const char prima = pos < immagine.size() ? immagine.at(pos) : ' ';
            bool marcato = false;
            if (m.file == host::file::TFATTU || m.file == host::file::TBOLLE) {
                // A mark of one character: it reads as 1 only as "1".
                if (immagine.size() != (m.file == host::file::TFATTU ? F::type.length : B::type.length))
                    throw std::length_error("marked record of unexpected length");
                marcato = prima == '1';
                immagine[pos] = '1';
            } else {
                // Marcature is wider than one character and only its first is the export mark:
                // "0AB" becomes "1AB", the rest stays.
                rec::Record r(G::type, immagine);
                marcato = r.get(G::Marcature).startsWith(QLatin1Char('1'));
                r.set(G::Marcature, QStringLiteral("1") + r.get(G::Marcature).mid(1));
                immagine = r.image();
            }
            // The scans queue unmarked records alone, so a mark found here was made since. The
            // record is released without being rewritten, and the loop goes on so that the message
            // can name all such documents.
            if (marcato) {
                host::UnlockRec(h_, m.file, immagine, 1);
                contesi << nomeMarca(m);
                continue;
            }
            fatto = host::RiscritturaRec32(h_, m.file, immagine) > 0 && host::SpGetErcode() == 0;
            host::UnlockRec(h_, m.file, immagine, 1);
            // The key is taken from the rewritten image, together with the former mark: the pair
            // that Giornale::registra notes for a run to be undone.
            if (fatto)
                marcati.push_back({m.file, ChiaveMarcata(m.file, immagine), prima});
            PuntoDiArresto("marca");
        }
        // A record that could not be marked does not stop the run: it goes into the summary as
        // exported but not marked.
        if (!fatto)
            nonMarcati_ << nomeMarca(m);
    }
    return contesi;
}

// The close of a run: the files made whole beside their place, then the marks and the run's journal
// in one store transaction, then the files put in place. Stopped before the commit, nothing is
// marked and the files stay as they were; after it, what is left is completed by the next start.
// The scan itself runs outside the transaction, which would hold every other program's writes for
// the whole run.
EsitoRun Esportazione::fine(const QString&, std::exception_ptr errore)
{
    // The files go before the journal, because each FileExport holds a reference to it and may use
    // it while being destroyed.
    const auto chiudi = [this] {
        f_.reset();
        r_.reset();
        giornale_.reset();
    };
    if (!errore) {
        try {
            // Done before the transaction begins, since prepara may wait for the user's answer to
            // a full or protected disk and the store would be held meanwhile.
            for (FileExport* f : {f_.get(), r_.get()})
                if (f)
                    prepara(*f);
            QString motivo;
            bool registrato = host::IniziaTransazione(h_);
            if (registrato) {
                std::vector<DocumentoMarcato> marcati;
                const QStringList contesi = marca(marcati);
                if (!contesi.isEmpty())
                    motivo = QStringLiteral("i documenti ") + contesi.join(QStringLiteral(", ")) +
                             QStringLiteral(" sono stati esportati e contrassegnati da un altro programma durante questo export");
                // registra is called when no document is contested, inside the same transaction as
                // the marks: marks and note of the run are then committed together or not at all.
                registrato = contesi.isEmpty() && giornale_->registra(&motivo, marcati);
                if (registrato) {
                    PuntoDiArresto("giornale");
                    registrato = host::ConfermaTransazione(h_);
                } else {
                    host::AnnullaTransazione(h_);
                }
            }
            if (!registrato) {
                // The most precise reason comes first: the one given by marca or registra, then
                // the store's own text, then a general one. It is read before chiudi, while the
                // failure is still the last one.
                if (motivo.isEmpty())
                    motivo = host::SpGetGuasto().testo;
                if (motivo.isEmpty())
                    motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
                chiudi();
                ui::beep();
                avverte(QStringLiteral("L'export non è stato registrato: ") + motivo +
                        QStringLiteral(". Nessun documento è stato contrassegnato e i file di export sono rimasti invariati."));
                return EsitoRun::Interrotto;
            }
            PuntoDiArresto("conferma");
            // The commit has been made, so a failure from here on no longer undoes anything: it is
            // a warning, the outcome stays Fatto and the journal is left for the next start to
            // complete.
            if (!giornale_->completa(&motivo))
                avverte(QStringLiteral("L'export è stato registrato ma i file di export non sono stati aggiornati (") + motivo +
                        QStringLiteral("). Il prossimo avvio del programma li completerà."));
            chiudi();
            return EsitoRun::Fatto;
        } catch (...) {
            // Errors met while closing take the same way out as those the scan handed over in
            // errore.
            errore = std::current_exception();
        }
    }
    // Also reached when no transaction was begun, as when a file could not be opened or the scan
    // failed.
    host::AnnullaTransazione(h_);
    chiudi();
    try {
        // Thrown again just to be sorted by type: each handler picks its message, and all but
        // error 76 end in Interrotto.
        std::rethrow_exception(errore);
    } catch (const Annullato&) {
    } catch (const NumeroNonValido& n) {
        ui::beep();
        avverte(QStringLiteral("L'export non è stato eseguito: per ") + n.documento + QStringLiteral(" il campo \"") + n.campo +
                QStringLiteral("\" non contiene un numero. Nessun documento è stato contrassegnato e i file di export sono "
                               "rimasti invariati."));
    } catch (const ErroreEsecuzione& e) {
        // Error 76 has an outcome of its own, so the caller can tell a wrong path from the other
        // failures. The file and the cause are there when ControllaNomeFile refused the name.
        if (e.numero() == 76) {
            informa((e.file().isEmpty() ? QString()
                                        : QStringLiteral("Impossibile scrivere il file ") + e.file() + QStringLiteral(": ") + e.causa() +
                                              QStringLiteral(". ")) +
                    QStringLiteral("Il percorso indicato non è corretto. Impossibile proseguire."));
            return EsitoRun::PercorsoErrato;
        }
        ui::beep();
        // With a file name the message gives the cause as well; without one, as for error 53, the
        // number alone.
        if (!e.file().isEmpty()) {
            informa(QStringLiteral("Si è verificato l'errore ") + conta(e.numero()) + QStringLiteral(" sul file ") + e.file() +
                    QStringLiteral(": ") + e.causa() + QStringLiteral(". Impossibile proseguire con l'export"));
            return EsitoRun::Interrotto;
        }
        informa(QStringLiteral("Si è verificato l'errore ") + conta(e.numero()) + QStringLiteral(". Impossibile proseguire con l'export"));
    } catch (const std::exception& e) {
        const auto [n, testo] = descriviErrore(e);
        ui::beep();
        informa(QStringLiteral("Si è verificato l'errore ") + conta(n) + QStringLiteral(". Impossibile proseguire con l'export"));
    }
    return EsitoRun::Interrotto;
}

namespace {

// A text field holds the text t (whose bytes are tb, tAscii when all plain ASCII): by its bytes
// when they are plain ASCII, which decode one for one, else by its decoded text.
bool campoUguale(QByteArrayView campo, const QString& t, const QByteArray& tb, bool tAscii)
{
    // A plain field can equal t only if t is plain too, so the bytes decide. Blanks count as well:
    // the two must have the same length.
    if (cp1252::isAscii(campo))
        return tAscii && campo == QByteArrayView(tb);
    return cp1252::decode(campo) == t;
}

// A number field's value as the text conversion reads it: its digits alone read directly.
double valoreCampo(QByteArrayView campo)
{
    // "000123" adds up to 123. The first character that is not a digit, a blank included, sends
    // the whole field to the text conversion instead.
    double v = 0;
    for (const char c : campo) {
        if (c < '0' || c > '9')
            return vb::ValOZero(cp1252::decode(campo));
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// Returns the sales point of the invoice in RecTFattu, or -1 to leave it out; marcato is set when
// the checks get as far as the mark. Ricerca_Fatture calls it twice for an invoice, once to gather
// the rows' keys and once to export, so it must show no messages and give the same answer both
// times.
int32_t Esportazione::sceltaFattura(bool& marcato)
{
    if (!campoUguale(RecTFattu.bytes(F::DepDocFat), s_.CodDepSel, depositoScelto_, depositoAscii_))
        return -1;
    // An initial date of 0 means no date limits, but the date is read all the same, so one that is
    // no number is noticed in either case.
    const int32_t data = RecTFattu.get(F::DataFat);
    if (s_.DataIniziale != 0 && (data < s_.DataIniziale || data > s_.DataFinale))
        return -1;
    const double num = valoreCampo(RecTFattu.bytes(F::NumFat));
    if (num < daNum_ || num > aNum_)
        return -1;
    if (serieScelta_ && s_.Alfa_Doc != RecTFattu.get(F::SerieFat))
        return -1;
    // The zone counts for type 6 alone, and an invoice with no zone passes.
    if (!p_.Cod_Zona.isEmpty() && TipoExp == 6) {
        const QString zona = RecTFattu.get(F::ZonaFat).trimmed();
        if (!zona.isEmpty() && zona != p_.Cod_Zona)
            return -1;
    }
    // Of one character, the type is "0", "1", "2" or "5" only as that ASCII byte.
    const char tipo = RecTFattu.bytes(F::TipoDocFat)[0];
    // The switches are not in the order of the types: "0", "1" and "2" use Tipo_Fatt[1], [2] and
    // [3], while "5" uses Tipo_Fatt[0]. A type not listed here is let through.
    if ((tipo == '0' && !s_.Tipo_Fatt[1]) || (tipo == '1' && !s_.Tipo_Fatt[2]) || (tipo == '2' && !s_.Tipo_Fatt[3]) ||
        (tipo == '5' && !s_.Tipo_Fatt[0]))
        return -1;
    int32_t PosCli = -1;
    // With no single customer the position comes from the list of sales points. With one, other
    // customers stay at -1 and are left out; types 1 and 5 get 1, the rest 0, and for a deferred
    // invoice EsaminaMovMag may replace it with the destination of each DDT.
    if (TipoExp == 6) {
        PosCli = 1;
    } else if (unicoCli_ == 0) {
        PosCli = puntoVendita(RecTFattu.get(F::ClienteFat));
    } else if (unicoCli_ == valoreCampo(RecTFattu.bytes(F::ClienteFat))) {
        const double t = ValoreVirgola(RecTFattu.get(F::TipoDocFat));
        PosCli = t == 1 || t == 5 ? 1 : 0;
    }
    if (PosCli == -1)
        return -1;
    // Of one character, the mark reads as 1 only as "1".
    marcato = RecTFattu.bytes(F::EsportataFat)[0] == '1';
    // An invoice already marked is taken again when RiEsporta asks for it; marcato tells the
    // caller to count it as such and not to mark it twice.
    return marcato && !s_.RiEsporta ? -1 : PosCli;
}

EsitoRun Esportazione::Ricerca_Fatture(const QString& N_file_t, const QString& N_file_r)
{
    // prefissoRighe, numeroDoc and EsaminaMovMag choose between invoice and DDT by this flag, so
    // it is set before the first of them is called.
    fattura_ = true;
    // These values do not change during the run and are worked out once for sceltaFattura and
    // prefissoRighe. With a Reg_Iva of "01" the rows' warehouse is "101".
    depositoFatture_ = cp1252::encode(QStringLiteral("1") + s_.Reg_Iva);
    depositoScelto_ = cp1252::encode(s_.CodDepSel);
    // A character that Windows-1252 cannot hold comes back different from the round trip. The text
    // then does not count as plain, and campoUguale will not take its bytes for a match.
    depositoAscii_ = cp1252::decode(depositoScelto_) == s_.CodDepSel && cp1252::isAscii(depositoScelto_);
    daNum_ = vb::ValOZero(s_.Da_Num_Doc);
    aNum_ = vb::ValOZero(s_.A_Num_Doc);
    serieScelta_ = !s_.Alfa_Doc.trimmed().isEmpty();
    unicoCli_ = vb::ValOZero(p_.UnicoCli_Vastro);
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    // Layout "06" writes two files, with Nome_File as the start of both names. The others write
    // one, named Nome_File itself, and r_ stays null.
    const bool l06 = p_.CodiceTracciato == QLatin1String("06");
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, l06 ? s_.Nome_File + N_file_t : s_.Nome_File, s_.accodaPrimo);
        if (l06)
            r_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + N_file_r, s_.accodaSecondo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Fatture"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    bool interrotto = false;
    try {
        // The rows of the documents to export, read first in one scan of their order.
        std::vector<QByteArray> prefissi;
        RecTFattu = rec::Record(F::type);
        // A first pass over all the invoices gathers the row keys of those chosen and writes
        // nothing. It stops at the first code other than 0 without a word; the second pass is the
        // one that asks the user about errors.
        for (host::LetturaFirstRec32(h_, host::file::TFATTU, 1, RecTFattu.image(), QString(), 0, 0); host::SpGetErcode() == 0;
             host::LetturaNextRec32(h_, host::file::TFATTU, RecTFattu.image(), 1, QString(), 0, 0)) {
            bool marcato = false;
            try {
                if (sceltaFattura(marcato) == -1)
                    continue;
            } catch (const std::exception&) {
                // Refused in its turn below.
            }
            prefissi.push_back(prefissoRighe());
        }
        // Counted here because the vector is moved into the reader two lines below.
        const size_t scelte = prefissi.size();
        marche_.reserve(scelte);
        lettore_ = std::make_unique<LettoreRighe>(h_, std::move(prefissi));
        // The invoices this scan reads are kept while the store stays as it was: marking one then
        // needs no read of the store, unless another program wrote meanwhile. Only as many as the
        // store's room for them holds (64 MB): past it, it starts over, and copying every invoice
        // would cost what the few reads it spares save.
        if (scelte <= kFattureRicordate)
            host::RicordaLetture(h_, host::file::TFATTU, true);
        // The second pass starts again from a new record, as the first has left RecTFattu at the
        // end of the file.
        RecTFattu = rec::Record(F::type);
        host::LetturaFirstRec32(h_, host::file::TFATTU, 1, RecTFattu.image(), QString(), 0, 0);
        while (host::SpGetErcode() == 0) {
            // A function of its own lets the checks return early and still reach the read of the
            // next invoice below; a continue here would meet the same invoice for ever.
            [&] {
                bool marcato = false;
                // Outside the inner try on purpose of control flow: what is thrown here, such as a
                // date that is no number, reaches the outer catch, ends the scan and makes fine
                // annul the run.
                int32_t PosCli = sceltaFattura(marcato);
                if (PosCli == -1)
                    return;
                Esame esito = Esame::Fallito;
                // What goes wrong inside one document is shown and costs that document alone: it
                // is listed as not exported and the scan goes on.
                try {
                    esito = EsaminaMovMag(PosCli);
                    if (esito == Esame::Scritto && TipoExp == 5)
                        Da_Totali_Fattura();
                } catch (const std::exception& e) {
                    MostraErroreSub(QStringLiteral("EsaminaMovMag"), e);
                    esito = Esame::Fallito;
                }
                // Layout 2's Fermato ends up here too. Returning before the writes below keeps the
                // refused invoice out of both files and unmarked.
                if (esito != Esame::Scritto) {
                    falliti_ << nomeFattura(RecTFattu.image());
                    return;
                }
                // The document is accepted, so the lines gathered by EsaminaMovMag go out in one
                // piece, with their count.
                f_->scriviRighe(righeF_, nRigheF_);
                // righeR_ must stay empty for layouts with one file, where r_ is null.
                for (const QString& r : std::as_const(righeR_))
                    r_->scrivi(r);
                // A code met in several documents is listed once in the summary, with the form it
                // was first exported in.
                for (const Tagliato& t : std::as_const(tagliatiDoc_))
                    if (!tagliati_.contains(t.codice))
                        tagliati_.insert(t.codice, t.esportato);
                for (QString r : std::as_const(elencoDoc_))
                    if (elenco_)
                        elenco_(r);
                TotaleRigheBolle += RigheDoc;
                ++esportati;
                if (marcato)
                    ++riesportati;
                // The invoice is queued and not marked yet: fine writes the marks once the files
                // are whole, in the same transaction as the journal's note.
                if (s_.Contrassegna && !marcato)
                    marche_.emplace_back(host::file::TFATTU, RecTFattu.image(), QString());
            }();
            // The next read starts from the key in RecTFattu, which must therefore still be the
            // invoice just handled.
            host::LetturaNextRec32(h_, host::file::TFATTU, RecTFattu.image(), 1, QString(), 0, 0);
            const int16_t codice = host::SpGetErcode();
            // The end of the file and the end of the prefix are normal ends of the scan; any other
            // code is put to the user.
            if (codice != 0 && codice != host::ErcodeFineLettura && codice != host::ErcodeFuoriPrefisso) {
                if (ui::messageBox(QStringLiteral("Errore ") + conta(codice) + QStringLiteral(" nel ciclo di lettura delle fatture. Vuoi Continuare?"),
                                   QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::No) {
                    interrotto = true;
                    break;
                }
            }
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Fatture"), errore);
    // Switched off after fine and not before, because the marking done there is what the
    // remembered reads are for.
    host::RicordaLetture(h_, host::file::TFATTU, false);
    f_.reset();
    r_.reset();
    // Without the reader, a later run through EsaminaMovMag reads its rows from the store by key.
    lettore_.reset();
    // After an interrupted scan just the summary is missing: fine has already handled the
    // documents read until then.
    if (esito != EsitoRun::Fatto || interrotto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, false));
    return esito;
}

EsitoRun Esportazione::Ricerca_Bolle()
{
    // From here the keys and messages are built from RecTBolle. There is no pass to gather the
    // rows first: EsaminaMovMag reads each DDT's rows by key.
    fattura_ = false;
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File, s_.accodaPrimo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Bolle"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    bool interrotto = false;
    try {
        RecTBolle = rec::Record(B::type);
        host::LetturaFirstRec32(h_, host::file::TBOLLE, 1, RecTBolle.image(), QString(), 0, 0);
        bool fermo = false;
        while (host::SpGetErcode() == 0 && !fermo) {
            [&] {
                if (!p_.Tutti_Doc_Causa.trimmed().isEmpty() && RecTBolle.get(B::CausaleBol) != p_.Tutti_Doc_Causa)
                    return;
                if (RecTBolle.get(B::DepDocBol) != s_.CodDepSel)
                    return;
                const int32_t data = RecTBolle.get(B::DataBol);
                if (s_.DataIniziale != 0 && (data < s_.DataIniziale || data > s_.DataFinale))
                    return;
                const double num = vb::ValOZero(RecTBolle.get(B::NumBol));
                if (num < vb::ValOZero(s_.Da_Num_Doc) || num > vb::ValOZero(s_.A_Num_Doc))
                    return;
                if (!s_.Alfa_Doc.trimmed().isEmpty() && s_.Alfa_Doc != RecTBolle.get(B::SerieBol))
                    return;
                // -1 means no sales point, and the DDT is left out; -2 stands for a DDT without a
                // destination until it is replaced by 1 below.
                int32_t PosCli = -1;
                const QString cliente = RecTBolle.get(B::ClienteBol);
                const QString dest = RecTBolle.get(B::DestDiversaBol);
                if (vb::ValOZero(p_.UnicoCli_Vastro) == 0) {
                    PosCli = puntoVendita(cliente);
                } else if (vb::ValOZero(cliente) == vb::ValOZero(p_.UnicoCli_Vastro) || vb::ValOZero(cliente) == vb::ValOZero(p_.SeconCli_Vastro)) {
                    if (p_.Tutti_Doc_Serie.isEmpty()) {
                        for (int i = 0; i <= p_.MaxCli; ++i) {
                            const QString& v = p_.PuntoVenditaVastro[size_t(i)];
                            // An entry holds the customer in its first 6 characters and the
                            // destination after them: "000012000003" is customer 12, destination
                            // 3. Both are compared as numbers, and the first entry that fits wins.
                            if (vb::ValOZero(v.mid(6)) == vb::ValOZero(dest) && vb::ValOZero(v.left(6)) == vb::ValOZero(cliente)) {
                                PosCli = i;
                                break;
                            }
                        }
                    } else {
                        // When Tutti_Doc_Serie is set the list is not consulted: the destination's
                        // number is itself the position, with 0 for none.
                        PosCli = int32_t(vb::ValOZero(dest));
                        if (PosCli == 0)
                            PosCli = -2;
                    }
                    const QString nota = RecTBolle.get(B::NumBol) + RecTBolle.get(B::SerieBol);
                    // The user is told just for DDTs of the customers served; those of other
                    // customers also stay at -1 but are passed over in silence.
                    if (PosCli == -1) {
                        ui::beep();
                        informa(QStringLiteral("La DESTINAZ.DIVERSA indicata sulla bolla n. ") + nota +
                                QStringLiteral(" non è compresa nella lista delle sedi Servite"));
                    } else if (PosCli == -2) {
                        ui::beep();
                        informa(QStringLiteral("La bolla n. ") + nota +
                                QStringLiteral(" non ha la destinazione diversa, verrà associata per default alla destinazione 000001"));
                        PosCli = 1;
                    }
                }
                if (PosCli == -1)
                    return;
                const bool marcato = vb::ValOZero(RecTBolle.get(B::EsportataBol)) == 1;
                if (marcato && !s_.RiEsporta)
                    return;
                const QString nome = QStringLiteral("n. ") + RecTBolle.get(B::NumBol).trimmed() + RecTBolle.get(B::SerieBol).trimmed();
                // The header is kept aside because RecTBolle is also where EsaminaMovMag puts a
                // DDT it looks up. Put back after the call, it gives the next read and the mark
                // the right key.
                const rec::Record testata = RecTBolle;
                Esame esito = Esame::Fallito;
                try {
                    esito = EsaminaMovMag(PosCli);
                } catch (const std::exception& e) {
                    MostraErroreSub(QStringLiteral("EsaminaMovMag"), e);
                }
                RecTBolle = testata;
                // Here a stopped document ends the scan, and it is not listed among those refused.
                // The DDTs accepted before it are still delivered by fine.
                if (esito == Esame::Fermato) {
                    fermo = true;
                    return;
                }
                if (esito != Esame::Scritto) {
                    falliti_ << nome;
                    return;
                }
                f_->scriviRighe(righeF_, nRigheF_);
                for (QString r : std::as_const(elencoDoc_))
                    if (elenco_)
                        elenco_(r);
                TotaleRigheBolle += RigheDoc;
                ++esportati;
                if (marcato)
                    ++riesportati;
                if (s_.Contrassegna && !marcato)
                    marche_.emplace_back(host::file::TBOLLE, RecTBolle.image(), nome);
            }();
            // Leaves before the next read, so that its code cannot raise a question about a scan
            // that is already over.
            if (fermo)
                break;
            host::LetturaNextRec32(h_, host::file::TBOLLE, RecTBolle.image(), 1, QString(), 0, 0);
            const int16_t codice = host::SpGetErcode();
            if (codice != 0 && codice != host::ErcodeFineLettura) {
                if (ui::messageBox(QStringLiteral("Errore ") + conta(codice) +
                                       QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino Vuoi Continuare?"),
                                   QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::No) {
                    interrotto = true;
                    break;
                }
            }
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Bolle"), errore);
    f_.reset();
    if (esito != EsitoRun::Fatto || interrotto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, false));
    return esito;
}

EsitoRun Esportazione::Ricerca_Provvigioni(const QString& Nm_fl)
{
    int32_t esportati = 0, riesportati = 0;
    falliti_.clear();
    nonMarcati_.clear();
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_fl, s_.accodaPrimo);
    } catch (...) {
        return fine(QStringLiteral("Ricerca_Provvigioni"), std::current_exception());
    }
    marche_.clear();
    std::exception_ptr errore;
    try {
        RecProvvT = rec::Record(T::type);
        // The prefix "T" of one character limits the scan to the commissions' header records;
        // their "G" rows are read by key inside the loop.
        host::LetturaFirstRec32(h_, host::file::PROVVIGIONI, 1, RecProvvT.image(), QStringLiteral("T"), 1, 0);
        while (host::SpGetErcode() == 0) {
            // The zone is read from the customer once for each header. A customer with a blank
            // zone passes, one that is missing gives Zona_Cli's quotation mark.
            const QString zona = p_.Cod_Zona.isEmpty() ? QString() : Zona_Cli(RecProvvT.get(T::ClienteProvv)).trimmed();
            if (p_.Cod_Zona.isEmpty() || zona.isEmpty() || zona == p_.Cod_Zona) {
                // Rows are numbered from 01 with no gaps: the first number not found ends the
                // header's rows, so with 01, 02 and 04 the last is not reached.
                for (int n = 1; n <= 99; ++n) {
                    RecProvvG = rec::Record(G::type);
                    QByteArray& g = RecProvvG.image();
                    // The row's key begins with the same 27 bytes as its header's. The first
                    // character, the record type and the row number are then set over them, with 7
                    // written as "07".
                    g.replace(0, 27, RecProvvT.image().left(27));
                    RecProvvG.set(G::InizioRec, u" ");
                    RecProvvG.set(G::TipoRecProvv, u"G");
                    RecProvvG.set(G::RigaProvv, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
                    if (host::LetturaEqRec32(h_, host::file::PROVVIGIONI, 1, g, 0) <= 0)
                        break;
                    if (RecProvvG.get(G::FlagMaturazione) != QLatin1String("1"))
                        continue;
                    // A blank due date passes whatever limits are set; otherwise it is compared as
                    // a number, both limits included.
                    const QString scad = RecProvvG.get(G::DataMaturazione);
                    if (s_.DataIniziale != 0 && !scad.trimmed().isEmpty() &&
                        (vb::ValOZero(scad) < s_.DataIniziale || vb::ValOZero(scad) > s_.DataFinale))
                        continue;
                    const bool marcato = RecProvvG.get(G::Marcature).startsWith(QLatin1Char('1'));
                    if (marcato && !s_.RiEsporta)
                        continue;
                    if (marcato)
                        ++riesportati;
                    // The line is built from RecProvvT and RecProvvG together and goes straight to
                    // the file, with no gathering by document. An error here ends the whole run,
                    // and fine then leaves the export file as it was.
                    QString riga = Riga_Tirvalle_Provvi();
                    f_->scrivi(riga);
                    if (!s_.NoStampa && elenco_)
                        elenco_(riga);
                    ++esportati;
                    // The name shown in messages is the document number and the row, such as
                    // "123/07".
                    if (s_.Contrassegna && !marcato)
                        marche_.emplace_back(host::file::PROVVIGIONI, g,
                                             RecProvvT.get(T::NumDocProvv).trimmed() + QLatin1Char('/') + RecProvvG.get(G::RigaProvv));
                }
            }
            // The reads of the rows used RecProvvG alone, so RecProvvT still has the key from
            // which the scan goes on.
            host::LetturaNextRec32(h_, host::file::PROVVIGIONI, RecProvvT.image(), 1, QStringLiteral("T"), 1, 0);
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Ricerca_Provvigioni"), errore);
    f_.reset();
    if (esito != EsitoRun::Fatto)
        return esito;
    ui::beep();
    informa(riepilogo(esportati, riesportati, true));
    return esito;
}

}  // namespace cellarix::velmexpo
