/*
 * Turns the history of empties movements into one opening movement per customer and empty. A run
 * reads the history twice: the first pass filters and sorts the movements, the second nets their
 * quantities into balances. A movement row is then built and checked for each balance, and the
 * rows are posted together in one store transaction. One row that cannot be built, or an opening
 * already on file, stops the whole posting. A note kept in the store during the posting lets a
 * later start report a run that was cut off.
 */
#include "VELMPEMP/saldo/CreaSaldo.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/CorsaNotata.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "shared/text/VbText.h"
#include "vuoti/MovimentoVuoto.h"

#include <QDate>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <exception>

namespace cellarix::velmpemp {

namespace {

namespace Sto = rec::RecStomag;

// The kind that the caller's tipoCausale returns to end the whole run; it is compared before the
// filters that look at the kind itself.
constexpr int16_t KindStop = 9999;
const QString kSub = QStringLiteral("Crea_Mov_Da_StoMag");
// The store's notes of runs on their way to the commit (CorsaNotata.h); a note holds the opening date.
const QString kCorseSaldo = QStringLiteral("corsa:VELMPEMP:saldo:");

QString campo(const QByteArray& r, int offset, int larghezza)
{
    return cp1252::decode(r.mid(offset, larghezza));
}

// The history record's key 1 fields, from offset 1 to 50, as stored: the reread finds the record
// by them whatever the sort line made of its date and number.
constexpr int InizioChiave = 1;
// The end is exclusive: 51 - 1 gives the 50 bytes that the selection copies out and the netting
// puts back at the same offset.
constexpr int FineChiave = 51;

// One movement kept by the selection: its sort line and the stored key it is read again by.
struct Selezionato {
    QString ordine;
    QByteArray chiave;
};

// The document date, the registration date when none is stored.
QString dataDocumento(const rec::Record& r)
{
    const QString doc = r.get(Sto::DataDocMov);
    // A blank date and one made of zeros both have the value 0, so both fall back to the
    // registration date.
    return vb::Val(doc) == 0 ? r.get(Sto::DataReg) : doc;
}

QString numeroSeiCifre(const QString& numero)
{
    // Pads with zeros on the left: 123 becomes 000123.
    return vb::Format(vb::Val(numero), u"000000");
}

// A customer and empty whose net quantity is to be posted.
struct Saldo {
    QString vuoto;
    int32_t quantita = 0;
    double valore = 0;
    int32_t cliente = 0;
};

// One object serves one run: the balances, rows and error count only grow and are not reset, so a
// second esegui on the same object would post the first run's rows again. The request is held by
// reference and must outlive the object.
class Generazione {
public:
    explicit Generazione(const RichiestaSaldo& r) : r_(r) {}

    int16_t esegui();

private:
    void messaggio(const QString& testo, ui::Icon icona = ui::Icon::Information) const
    {
        ui::messageBox(testo, r_.titolo, ui::Buttons::OK, icona);
    }
    bool selezione(QList<Selezionato>& scelti);
    void netta(const QList<Selezionato>& scelti);
    void chiudiVuoto();
    bool creaMovMag(const Saldo& s, int16_t numero);
    int16_t registra();

    const RichiestaSaldo& r_;
    // The opening date as yyyyMMdd, set by esegui once the typed date is split and read by
    // creaMovMag for each row.
    QString dataApertura_;
    // Filled by the netting in customer and empty order; balances of zero are never put here.
    QList<Saldo> saldi_;
    // Netting state.
    int32_t clienteCorrente_ = 0;
    // Empty means that no movement has been netted yet for the current customer, so there is
    // nothing to close.
    QString vuotoCorrente_;
    int32_t quantitaVuoto_ = 0;
    double valoreVuoto_ = 0;
    // The rows ready for the library, in posting order.
    QList<QByteArray> righe_;
    // Balances without a row. Any value above zero makes esegui give up before the posting.
    int16_t erroriMov_ = 0;
};

// First pass. Returns false only when the user stops the run, and then the lines gathered so far
// are left unsorted because the caller discards them.
bool Generazione::selezione(QList<Selezionato>& scelti)
{
    const double clienteDa = vb::Val(r_.clienteDa);
    const double clienteA = vb::Val(r_.clienteA);
    rec::Record r(Sto::type);
    host::LetturaFirstRec32(r_.hWnd, host::file::STOMAG, 2, r.image(), QString());
    while (host::SpGetErcode() == 0) {
        bool ferma = false;
        try {
            // One record; true when the user chose to stop at a missing causal.
            ferma = [&] {
                if (r.get(Sto::CodDep) != r_.codiceDeposito)
                    return false;
                const QString articolo = r.get(Sto::CodArt);
                const QString dataDoc = dataDocumento(r);
                const QString numero = r.get(Sto::NumDoc).trimmed();
                r_.pannello([&] {
                    return QStringLiteral("  Movimenti da STOMAG:") + vb::padCut(articolo, 13) + QStringLiteral("n.doc.") +
                           numeroSeiCifre(numero) + u'/' + r.get(Sto::TipoDocMov) + QStringLiteral(" del ") + dataDoc;
                });
                // The causal is looked up before the customer, article and date filters, so a stop
                // can come from a movement of this deposit that those filters would have dropped.
                const int16_t tipo = r_.tipoCausale(r.get(Sto::CodCausale));
                if (tipo == KindStop)
                    return true;
                if (r.get(Sto::IndClFo) != QLatin1String("C"))
                    return false;
                const QString codice = articolo.trimmed();
                if (codice == QLatin1String("-C") || codice == QLatin1String("-D") || codice == QLatin1String("-F") ||
                    codice == QLatin1String("-M"))
                    return false;
                if (tipo == 0)
                    return false;
                rec::Record a(rec::RecAngart::type);
                a.set(rec::RecAngart::CodArt, articolo);
                // An article that cannot be read is skipped without a message, since its groups
                // are needed to tell whether it is an empty.
                if (host::LetturaEqRec32(r_.hWnd, host::file::ANGART, 1, a.image(), 0) <= 0 ||
                    host::SpGetErcode() != 0)
                    return false;
                // Either group is enough: a movement is dropped only when the article is outside
                // both TV and VUO. The comparison ignores case.
                if (a.get(rec::RecAngart::GruppoMerc).toUpper() != QLatin1String("TV") &&
                    a.get(rec::RecAngart::SottogruppoMerc).toUpper() != QLatin1String("VUO"))
                    return false;
                const double dataReg = vb::Val(r.get(Sto::DataReg));
                const int32_t cliente = r.get(Sto::CodClFo);
                // Dates and customer codes are compared as numbers and both ends of each range are
                // included. The date tested is the registration date, even when a document date is
                // stored.
                if (dataReg < r_.dataInizio || dataReg > r_.dataFine || cliente < clienteDa || cliente > clienteA)
                    return false;
                // Fixed widths make text order follow customer, then empty, then dates. Customer
                // 42 becomes 000042 and so sorts before 000100, where plain text would put 100
                // first. The netting needs this grouping, and it cuts the article back out at
                // position 6 for 13 characters, so widths and order must change together.
                const QString ordine = QString::number(cliente).rightJustified(6, u'0') + vb::padCut(articolo, 13) +
                                       vb::padCut(r.get(Sto::DataReg), 8) + vb::padCut(dataDoc, 8) +
                                       vb::padCut(r.get(Sto::TipoDocMov), 1) + vb::padCut(numero, 6) +
                                       vb::padCut(r.get(Sto::ProgrMov), 6) + vb::padCut(r.get(Sto::RigaMov), 5) +
                                       vb::padCut(r.get(Sto::CodDep), 3);
                scelti.append({ordine, r.image().mid(InizioChiave, FineChiave - InizioChiave)});
                return false;
            }();
        } catch (const std::exception& e) {
            // A record that throws is reported and left out; ferma is still false, so the reading
            // goes on with the next one.
            MostraErroreSub(kSub, e);
        }
        if (ferma)
            return false;
        host::LetturaNextRec32(r_.hWnd, host::file::STOMAG, r.image(), 2, QString());
        const int16_t primo = host::SpGetErcode();
        const int16_t secondo = host::SpGetErcode();
        if (primo != 0 && secondo != host::ErcodeFineLettura)
            messaggio(QStringLiteral("Errore ") + vb::Str(primo) + QStringLiteral(" nel ciclo di lettura dei movimenti di magazzino"));
    }
    // As the hidden sorted list orders its lines: by text.
    std::stable_sort(scelti.begin(), scelti.end(),
                     [](const Selezionato& a, const Selezionato& b) { return a.ordine < b.ordine; });
    return true;
}

// Stores the running balance under the current customer and empty, so it must be called before
// either is replaced. A net of zero leaves no balance: 10 delivered and 10 returned need no
// opening movement. The caller resets the totals.
void Generazione::chiudiVuoto()
{
    if (!vuotoCorrente_.isEmpty() && quantitaVuoto_ != 0)
        saldi_.append({vuotoCorrente_, quantitaVuoto_, valoreVuoto_, clienteCorrente_});
}

// Second pass, a control break over the sorted lines: totals grow while customer and empty stay
// the same and are closed when one of them changes. It relies on the order set by selezione;
// unsorted lines would split one balance into several.
void Generazione::netta(const QList<Selezionato>& scelti)
{
    clienteCorrente_ = 0;
    vuotoCorrente_.clear();
    quantitaVuoto_ = 0;
    valoreVuoto_ = 0;
    for (const Selezionato& s : scelti) {
        rec::Record r(Sto::type);
        // Only the key bytes are put into the empty record; the equal read on key 1 then fills in
        // the rest.
        r.image().replace(InizioChiave, FineChiave - InizioChiave, s.chiave);
        host::LetturaEqRec32(r_.hWnd, host::file::STOMAG, 1, r.image(), 0);
        const int16_t codice = host::SpGetErcode();
        const QString articolo = s.ordine.mid(6, 13);
        // A movement that is no longer found is reported and skipped, and the totals go on without
        // it.
        if (codice == host::ErcodeChiaveInesistente) {
            messaggio(QStringLiteral("Errore nella lettura del movimento relativo all'art. ") + articolo +
                      QStringLiteral(" per chiave non trovata. L'esecuzione prosegue dal record successivo.") +
                      vb::Str(codice) + u')');
            continue;
        }
        if (codice != 0) {
            messaggio(QStringLiteral("Errore nella lettura dei Movimenti di magazzino da Storico (Errore") + vb::Str(codice) +
                      u')');
            break;
        }
        try {
            r_.pannello([&] {
                QString dataDoc = dataDocumento(r);
                int16_t tipoData = 3;
                return QStringLiteral("  Esame Movimento ") + vb::padCut(r.get(Sto::CodArt), 13) + QStringLiteral("n.doc.") +
                       vb::padCut(r.get(Sto::NumDoc), 6) + u'/' + r.get(Sto::TipoDocMov) + QStringLiteral(" del ") +
                       FormattaColonna(dataDoc, tipoData, 6, 0);
            });
            const int16_t tipo = r_.tipoCausale(r.get(Sto::CodCausale));
            const QString vuoto = r.get(Sto::CodArt);
            const int32_t cliente = r.get(Sto::CodClFo);
            if (cliente != clienteCorrente_) {
                // Closed while clienteCorrente_ still names the old customer. The same empty held
                // by two customers therefore gives two balances.
                chiudiVuoto();
                clienteCorrente_ = cliente;
                vuotoCorrente_.clear();
                quantitaVuoto_ = 0;
                valoreVuoto_ = 0;
            } else if (!vuotoCorrente_.isEmpty() && vuotoCorrente_ != vuoto) {
                chiudiVuoto();
                quantitaVuoto_ = 0;
                valoreVuoto_ = 0;
            }
            const double memorizzata = r.get(Sto::QtaMov);
            // A reversal, marked 1, turns the sign of both quantity and value.
            const double segno = vb::Val(r.get(Sto::StornoMov)) == 1 ? -1 : 1;
            double q = memorizzata * segno;
            double v = double(r.get(Sto::ValoreMov)) * segno;
            // Kind 2 with a positive stored quantity raises the balance: 10 adds 10, and its
            // reversal takes 10 off. Every other movement goes through the subtraction below, so 4
            // of another kind lowers the balance by 4.
            if (memorizzata > 0 && tipo == 2) {
                quantitaVuoto_ = vb::CLng(quantitaVuoto_ + q);
                valoreVuoto_ += v;
            } else {
                if (memorizzata < 0 && tipo == 2) {
                    // A return stored as a negative delivery: its size first, then the reversal's
                    // sign, so that a reversed return cancels the return.
                    q = std::abs(memorizzata) * segno;
                    v = std::abs(double(r.get(Sto::ValoreMov))) * segno;
                }
                quantitaVuoto_ = vb::CLng(quantitaVuoto_ - q);
                valoreVuoto_ += v;
            }
            vuotoCorrente_ = vuoto;
        } catch (const std::exception& e) {
            MostraErroreSub(kSub, e);
        }
    }
    // The last group has no following line to close it, so it is closed here. An empty selection
    // leaves the total at zero and adds nothing.
    if (quantitaVuoto_ != 0)
        saldi_.append({vuotoCorrente_, quantitaVuoto_, valoreVuoto_, clienteCorrente_});
}

// The movement of one balance, built and checked by the library; the row waits in righe_ for the
// posting of the whole run.
bool Generazione::creaMovMag(const Saldo& s, int16_t numero)
{
    if (host::ExOpenF_RMov(r_.hWnd, 1) == 0) {
        ui::messageBox(QStringLiteral("Errore di apertura dei files necessari per l'importazione."), QStringLiteral("ERRORE"));
        return false;
    }
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::CodArt, s.vuoto);
    // The article is read again because the row is built from its record as well as from the
    // balance.
    if (host::LetturaEqRec32(r_.hWnd, host::file::ANGART, 1, a.image(), 0) <= 0 || host::SpGetErcode() != 0) {
        ui::messageBox(QStringLiteral("Si è verificato un errore nella lettura dell'articolo ") + vb::padCut(s.vuoto, 13) +
                       QStringLiteral("Impossibile Generare il movimento di magazzino"));
        return false;
    }
    servizivuoti::DatiMovimentoVuoto d;
    d.deposito = r_.codiceDeposito;
    d.codice = s.vuoto;
    d.data = dataApertura_;
    d.causale = r_.causaleSaldoIniziale;
    // The document number is the balance's position in the run, starting from 1.
    d.numero = vb::Str(numero);
    d.tipo = QStringLiteral("A");
    d.quantita = s.quantita;
    d.valore = s.valore;
    d.cliente = QString::number(s.cliente);
    QByteArray riga = servizivuoti::RigaMovimentoVuoto(d, a.image());
    // The library's outcome area: 100 characters set to '0' and a closing null byte, built anew
    // for each call.
    QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
    // This step only validates; the row is written later by ExS_ToRMov, inside the transaction.
    if (host::ExS_ValidateRMov(r_.hWnd, riga, esiti, 0) != host::EsitoMovFatto) {
        ui::beep();
        ui::messageBox(QStringLiteral("Si sono riscontrati errori o incoerenze nella scrittura del movimento di magazzino "
                                      "relativa all'articolo ") +
                       vb::padCut(s.vuoto, 13));
        return false;
    }
    righe_.append(riga);
    return true;
}

// The opening movement of this customer and empty already in MOVMAG: the library files it under
// the empty, the deposit, the customer (as the row's progressive) and the registration date.
bool esisteApertura(qintptr h, const QByteArray& riga)
{
    // The row starts with the deposit and then the empty, while the key wants the empty first, so
    // the pieces are cut out and joined in key order: 13 + 3 + 6 + 8 = 30 characters.
    const QString prefisso = campo(riga, 3, 13) + campo(riga, 0, 3) + campo(riga, 145, 6) + campo(riga, 151, 8);
    rec::Record m(rec::RecMovmag::type);
    host::LetturaFirstRec32(h, host::file::MOVMAG, 1, m.image(), prefisso);
    while (host::SpGetErcode() == 0) {
        // The prefix alone also matches other movements of that customer and day. Only one with
        // the same causal and document type, for a customer, counts as an opening. MOVMAG marks a
        // customer with 1, where the history uses C.
        if (m.get(rec::RecMovmag::CodCausale) == campo(riga, 24, 3) &&
            m.get(rec::RecMovmag::TipoDocMov) == campo(riga, 33, 1) && m.get(rec::RecMovmag::IndClFo) == u"1")
            return true;
        host::LetturaNextRec32(h, host::file::MOVMAG, m.image(), 1, prefisso);
    }
    return false;
}

// Every row of the run in one store transaction: a run stopped or failed midway leaves no
// movement of it, and a second run for the same opening finds the first one's and posts nothing.
int16_t Generazione::registra()
{
    const QString nessuno = QStringLiteral(" Nessun movimento di apertura è stato registrato.");
    // Its printout is handed over before the commit: killed in between, the next start tells.
    // The store's wait ran out (or the store failed) and nothing was posted: a warning.
    const auto nonDisponibile = [&](host::GuastoArchivio motivo) {
        if (motivo.testo.isEmpty())
            motivo.testo = QStringLiteral("l'archivio non è disponibile");
        messaggio(QStringLiteral("Impossibile registrare i movimenti di magazzino: ") + motivo.testo + u'.' + nessuno +
                      (motivo.tipo == host::Guasto::InUso
                           ? QStringLiteral(" Il lavoro si può ripetere quando l'altro programma ha terminato.")
                           : QString()),
                  ui::Icon::Exclamation);
        return int16_t(0);
    };
    host::GuastoArchivio motivo;
    // Written before the transaction opens, so that undoing the transaction does not take the note
    // away and a killed run leaves a trace.
    const QString nota = NotaCorsa(r_.hWnd, kCorseSaldo, r_.dtApertura, motivo);
    if (nota.isEmpty())
        return nonDisponibile(motivo);
    bool registrato = false;
    // Covers every exit without a commit, exceptions included: a run that ended by itself has
    // already told the user and must not be reported as interrupted at the next start.
    const auto dimentica = qScopeGuard([&] {
        if (!registrato)
            DimenticaNotaCorsa(r_.hWnd, nota);
    });
    if (!host::IniziaTransazione(r_.hWnd))
        return nonDisponibile(host::SpGetGuasto());
    PuntoDiArresto("inizio");
    int esistenti = 0;
    // The check runs in the same transaction as the writes. All rows are counted, though one match
    // is enough to stop, because the message gives the figure, such as 2 out of 5.
    for (const QByteArray& riga : righe_)
        if (esisteApertura(r_.hWnd, riga))
            ++esistenti;
    if (esistenti > 0) {
        // Undone before the message, so the transaction is not held open while the box waits for
        // the user. The other failures below keep the same order.
        host::AnnullaTransazione(r_.hWnd);
        messaggio(QStringLiteral("I movimenti di apertura dei vuoti del ") + r_.dtApertura + QStringLiteral(" con causale ") +
                  r_.causaleSaldoIniziale + QStringLiteral(" esistono già (") + QString::number(esistenti) +
                  QStringLiteral(" su ") + QString::number(righe_.size()) + QStringLiteral(").") + nessuno,
                  ui::Icon::Exclamation);
        return 0;
    }
    for (QByteArray& riga : righe_) {
        QByteArray esiti = QByteArray(100, '0') + QByteArray(1, '\0');
        if (host::ExS_ToRMov(r_.hWnd, riga, esiti, 1, 0, 0) != host::EsitoMovFatto) {
            // Rows already written in this loop are undone too, so a refusal of the third row also
            // removes the first two.
            host::AnnullaTransazione(r_.hWnd);
            messaggio(QStringLiteral("Il movimento di magazzino relativo all'articolo ") + campo(riga, 3, 13) +
                      QStringLiteral(" non è stato registrato.") + nessuno);
            return 0;
        }
        PuntoDiArresto("registrazione");
    }
    // The printout is optional and is completed only after every row has been accepted. If it
    // throws, the rows are undone and the exception goes on to the caller.
    if (r_.completaStampa) {
        try {
            r_.completaStampa();
        } catch (...) {
            host::AnnullaTransazione(r_.hWnd);
            throw;
        }
        PuntoDiArresto("completata");
    }
    // Withdrawn inside the transaction, so the note disappears together with the arrival of the
    // rows: a kill before the commit leaves the note and no movements.
    if (!RitiraNotaCorsa(r_.hWnd, nota)) {
        // The reason is taken before the undo, which is itself a store call.
        const host::GuastoArchivio motivo = host::SpGetGuasto();
        host::AnnullaTransazione(r_.hWnd);
        return nonDisponibile(motivo);
    }
    if (!host::ConfermaTransazione(r_.hWnd))
        return nonDisponibile(host::SpGetGuasto());
    // From here the guard leaves the note alone, as the commit has already removed it.
    registrato = true;
    return int16_t(righe_.size());
}

// Returns the number of movements posted, or 0 when nothing was posted, whether through an error,
// a stop by the user or no balance to open.
int16_t Generazione::esegui()
{
    if (r_.causaleSaldoIniziale.trimmed().isEmpty()) {
        ui::beep();
        messaggio(QStringLiteral("Per Eseguire l'operazione è necessario indicate in Cantina.ini la causale da utilizzare "
                                 "per l'apertura sotto il parametro <Caus_x_Saldo_Iniziale>"));
        return 0;
    }
    const QString& t = r_.dtApertura;
    // Reorders dd/MM/yyyy: 31/12/2024 gives 20241231. Cutting comes before the checks because mid
    // on a short text just returns less.
    dataApertura_ = t.mid(6, 4) + t.mid(3, 2) + t.mid(0, 2);
    // The length is tested first, so the slashes are looked up only in a text of 10 characters.
    // The calendar check then refuses dates such as 31/02/2024.
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/' ||
        !QDate::fromString(dataApertura_, QStringLiteral("yyyyMMdd")).isValid()) {
        ui::beep();
        messaggio(QStringLiteral("La Data di Apertura del Saldo Vuoti non è corretta"));
        return 0;
    }

    QList<Selezionato> scelti;
    host::RicordaLetture(r_.hWnd, host::file::STOMAG, true);
    const bool avanti = selezione(scelti);
    if (avanti)
        netta(scelti);
    // Switched off before the return below, so a stopped run and an empty one leave the setting as
    // a complete one does.
    host::RicordaLetture(r_.hWnd, host::file::STOMAG, false);
    if (!avanti || saldi_.isEmpty())
        return 0;

    int16_t numero = 0;
    // All rows are prepared before any is posted. The number advances for failed balances too, and
    // an exception counts as a failure like a false result.
    for (const Saldo& s : saldi_) {
        ++numero;
        try {
            if (!creaMovMag(s, numero))
                ++erroriMov_;
        } catch (const std::exception& e) {
            MostraErroreSub(QStringLiteral("CreaMovMag"), e);
            ++erroriMov_;
        }
    }
    // An opening posted in part could not be completed later: a rerun finds it and stops.
    if (erroriMov_ > 0) {
        messaggio(QStringLiteral("Movimenti non generati: ") + QString::number(erroriMov_) + QStringLiteral(" su ") +
                  QString::number(saldi_.size()) + QStringLiteral(". Nessun movimento di apertura è stato registrato."));
        return 0;
    }
    return registra();
}

}  // namespace

int16_t Crea_Mov_Da_StoMag(const RichiestaSaldo& richiesta)
{
    return Generazione(richiesta).esegui();
}

// One sentence for the user per note left behind, with the opening date it holds and the time the
// run began; the list is empty when no run was cut off.
QStringList GenerazioniInterrotte(qintptr h)
{
    QStringList testi;
    for (const CorsaInterrotta& c : CorseInterrotte(h, kCorseSaldo))
        testi << QStringLiteral("La generazione del saldo vuoti al ") + c.cosa + QStringLiteral(" iniziata il ") +
                     c.inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ") +
                     c.inizio.toString(QStringLiteral("HH:mm")) +
                     QStringLiteral(" è stata interrotta e non è stata registrata: nessun movimento di apertura è stato "
                                    "registrato e l'eventuale stampa non vale. Ripetere la generazione.");
    return testi;
}

}  // namespace cellarix::velmpemp
