// The empties side of the main form: the empties database, the table of the document's rows, the
// empties calculation with its dialog, the rows it writes into the host document, the premiums,
// and the customer's position stored when the host saves the document.
#include "VELMADOC/VuotiRighe.h"
#include "VELMADOC/forms/VasVb.h"
#include "VELMADOC/forms/vuotidoc.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/forms/ErroreSub.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/records/Records.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace cellarix::velmadoc {

using servizivuoti::OpzioniCantina;
namespace file = host::file;

namespace {

// Options count as on for the exact text "SI"; lower case, an empty text or anything else counts
// as off.
bool si(const QString& opzione)
{
    return opzione == QLatin1String("SI");
}

// The box of a save the empties database refused: the engine's number as always, and, when another
// program held the database past the wait, that, what the document's empties were, and how to bring them
// in once it has finished (the document itself is saved: the save cannot be done again).
QString SituazioneNonAggiornata(const db::DbError& e, const QString& percorso, const CalcoloVuoti& calcolo)
{
    QString testo = QStringLiteral("La Situazione Vuoti NON è stata aggiornata in quanto si è verificato l'errore") +
                    QStringLiteral(" %1").arg(e.number());
    // The file itself refused (read-only, a disk error): which file and why.
    if (e.number() != db::err::Locked)
        return servizivuoti::FileRifiutato(e) ? testo + QStringLiteral(": ") + db::failureCause(e, percorso) + u'.'
                                              : testo + u'.';
    // Lines with nothing taken and nothing returned are left out, and with no line left the whole
    // bracket is dropped from the message.
    QStringList vuoti;
    for (const RigaVuoti& r : calcolo.RigheVuoti)
        if (r.Presi != 0 || r.Resi != 0)
            vuoti << QStringLiteral("%1 presi %2, resi %3").arg(r.codice()).arg(r.Presi).arg(r.Resi);
    return testo + QStringLiteral(": l'archivio dei vuoti ") + win::displayPath(percorso) +
           QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla nella situazione vuoti del "
                          "cliente ") +
           calcolo.CodiceCliente +
           (vuoti.isEmpty() ? QString() : QStringLiteral(" (vuoti del documento: ") + vuoti.join(QStringLiteral("; ")) + u')') +
           QStringLiteral(".\r\nQuando l'altro programma ha terminato, registrarli con \"Caricamento Situazione Vuoti e "
                          "Reso Vuoti\" oppure con la Ricostruzione Saldo Vuoti di \"Stampa/Manutenzione Vuoti\".");
}

// Codes of rows that carry text instead of an article. The whole code is compared, so callers trim
// the 13-column field first; the loops that count empties and premiums skip these rows.
bool rigaDelProgramma(const QString& codice)
{
    static const QStringList codici = {QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("-F"),
                                       QStringLiteral("-M")};
    return codici.contains(codice);
}

// A quantity of the row table: a decimal comma or point; the whole part of a value that is not whole.
double quantitaIntera(const QString& testo)
{
    // "12,50" gives 12 and "-3,7" gives -3, since the cut is towards zero. Text that does not
    // parse, an empty one included, gives 0.
    const QString t = testo.trimmed();
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok ? std::trunc(v) : 0;
}

}  // namespace

// The database passes three gates in turn: the opening, the user's choice after a repair, the
// check of its tables. Failing at one of them sets GestioneVuotiAttiva to 0 and leaves no open
// database, so the rest of the form has just those two things to test.
void VasVb::ApriFilesVuoti()
{
    const QString percorso = PercorsoDbVuoti();
    db::RepairReport riparazione;
    try {
        // The namespace is spelled out because the member of the same name hides the free
        // function. If it throws, nothing is assigned to dbVuoti_, so that branch has nothing to
        // close.
        dbVuoti_ = velmadoc::ApriFilesVuoti(percorso, &riparazione);
    } catch (const db::DbError& e) {
        GestioneVuotiAttiva = 0;
        // The cause is also compared with the generic text for a damaged file: when the two are
        // equal the box leaves it out, so as not to say "damaged" twice.
        QString causa = db::failureCause(e, percorso);
        if (e.number() == db::err::FileNotFound)
            ui::messageBox(QStringLiteral("La Tabella Vuoti non esiste. La Gestione Vuoti non verrà pertanto attivata. "),
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        else if (e.number() == db::err::Damaged)
            ui::messageBox(QStringLiteral("La Tabella Vuoti ") + win::displayPath(percorso) +
                               QStringLiteral(" è danneggiata e non è stato possibile ripararla") +
                               (causa == db::failureCause(db::DbError(db::err::Damaged, {}), percorso)
                                    ? QString()
                                    : QStringLiteral(": ") + causa) +
                               QStringLiteral(". La Gestione Vuoti non verrà pertanto attivata. "),
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        else if (e.number() == db::err::Locked)
            // Held by another program past the wait: no fault of the program's, and what the document loses.
            ui::messageBox(QStringLiteral("La Tabella Vuoti ") + win::displayPath(percorso) +
                               QStringLiteral(" è in uso da un altro programma. La Gestione Vuoti non verrà pertanto attivata: la situazione vuoti del "
                                              "cliente non sarà aggiornata da questo documento."),
                           QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        else
            MostraErroreSub(QStringLiteral("Form_Load_VasVb"), e.number(), causa.left(1).toUpper() + causa.mid(1) + u'.');
        return;
    }
    // Positions rebuilt from zero over the records a repair lost, now or at an earlier start, would be
    // stored as the customer's.
    if (!SceltaDopoRiparazione(
            percorso, QStringLiteral("la Gestione Vuoti non verrà attivata e la situazione vuoti dei clienti non sarà "
                                     "aggiornata"),
            servizivuoti::TerminiVuoti(percorso, h_))) {
        GestioneVuotiAttiva = 0;
        ChiudiFilesVuoti();
        return;
    }
    // What the add-on reads later is checked once here: a damaged table turns the management off now,
    // told by what it lacks, instead of failing at a row of the document.
    try {
        // The check throws on the first thing it cannot accept, and its description goes into the
        // box. The database is closed before the box opens, so it is not kept open while the user
        // reads.
        dbVuoti_->verify(servizivuoti::SchemaDbVuoti());
    } catch (const db::DbError& e) {
        GestioneVuotiAttiva = 0;
        ChiudiFilesVuoti();
        ui::messageBox(QStringLiteral("L'archivio dei vuoti ") + win::displayPath(percorso) +
                           QStringLiteral(" è danneggiato o incompleto: ") + e.description() +
                           QStringLiteral(" (errore ") + QString::number(e.number()) +
                           QStringLiteral(").\r\nLa Gestione Vuoti non verrà pertanto attivata."),
                       QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

void VasVb::ArchivioVuotiIllegibile(const db::DbError& e)
{
    // The path is copied before ChiudiFilesVuoti destroys the database object, because the box
    // below still needs it. After this method dbVuoti_ is null, so a caller must stop using it at
    // once, as Crea_Righe_Sit_Premi does by returning.
    const QString percorso = dbVuoti_ ? dbVuoti_->path() : QString();
    GestioneVuotiAttiva = 0;
    ChiudiFilesVuoti();
    ui::messageBox(QStringLiteral("L'archivio dei vuoti ") + win::displayPath(percorso) +
                       QStringLiteral(" non può essere letto: ") + e.description() + QStringLiteral(" (errore ") +
                       QString::number(e.number()) +
                       QStringLiteral(").\r\nLa Gestione Vuoti viene pertanto disattivata: la situazione vuoti del "
                                      "cliente non sarà aggiornata."),
                   QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
}

// Can be called again with nothing open: the second call finds a null pointer and does nothing.
void VasVb::ChiudiFilesVuoti()
{
    if (dbVuoti_)
        dbVuoti_->close();
    dbVuoti_.reset();
}

// The gate before each calculation. No database, an empty table and a failed read all give false
// without a box, and true also guarantees that dbVuoti_ is set, which CalcolaVuoti relies on. The
// saving does its own count instead, because there a failed read has to be told.
bool VasVb::tabVuotiPiena()
{
    try {
        return dbVuoti_ && ContaTabVuoti(*dbVuoti_) > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

// Forgets the calculation and the lists of rows it wrote; the rows in the host's body are not
// touched. The counters righeComposte_ and ultimaScritta_ are left out because CreaRigheMovVuoti
// sets them again before it writes.
void VasVb::AzzeraVuoti()
{
    vettoreVuoti_.azzera();
    calcolo_ = {};
    calcoloConfermato_ = false;
    calcoloAnnullato_ = false;
    premiCalcolo_ = 0;
    righeVuotiScritte_.clear();
    datiVuotiScritti_.clear();
    baseVuoti_ = fineVuoti_ = -1;
}

void VasVb::aggiorna_db_vuoti()
{
    // A calculation that was never confirmed is not stored, and neither is one whose database was
    // closed after an error.
    if (GestioneVuotiAttiva == 0 || !calcoloConfermato_ || !dbVuoti_)
        return;
    // A repair another program made since the management was started: its lost records would be taken
    // for zero.
    if (!RegistrazioneConsentita(dbVuoti_->path(),
                                               QStringLiteral("La situazione vuoti del cliente ") +
                                                   CodiceClienteSeiCifre(calcolo_.CodiceCliente) +
                                                   QStringLiteral(" NON è stata aggiornata con i vuoti del documento")))
        return;
    // Filled by the update with the positions that no longer held what the calculation had read.
    // The list serves the message alone: by then the new values are written.
    QList<PosizioneCambiata> cambiate;
    try {
        // A table that cannot be read (held by another program past the wait) is no empty table: it is told.
        if (ContaTabVuoti(*dbVuoti_) == 0)
            return;
        velmadoc::aggiorna_db_vuoti(*dbVuoti_, calcolo_, StatoDocumento, ImportoPremi, &cambiate);
    } catch (const db::DbError& e) {
        ui::beep();
        ui::messageBox(SituazioneNonAggiornata(e, dbVuoti_->path(), calcolo_), windowTitle(), ui::Buttons::OK,
                       ui::Icon::Exclamation);
        return;
    }
    if (!cambiate.isEmpty()) {
        QString testo = QStringLiteral("La situazione vuoti del cliente ") + CodiceClienteSeiCifre(calcolo_.CodiceCliente) +
                        QStringLiteral(" è stata modificata da un altro programma dopo il calcolo dei vuoti del "
                                       "documento: i vuoti presi e resi del documento sono stati applicati alla "
                                       "situazione memorizzata.");
        for (const PosizioneCambiata& p : std::as_const(cambiate)) {
            testo += QStringLiteral("\r\n") + p.codice +
                     QStringLiteral(": vuoti in carico %1 nel calcolo, %2 memorizzati, ora %3")
                         .arg(p.lettoCarico)
                         .arg(p.trovatoCarico)
                         .arg(p.scrittoCarico);
            // Other returns are mentioned just where the stored figure differs from the one read,
            // while the empties in charge are given for each changed position.
            if (p.lettiResi != p.trovatiResi)
                testo += QStringLiteral("; altri resi %1 nel calcolo, %2 memorizzati, ora %3")
                             .arg(p.lettiResi)
                             .arg(p.trovatiResi)
                             .arg(p.scrittiResi);
            testo += u'.';
        }
        ui::messageBox(testo, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    }
    // Reached after a successful update, since the refusals and the empty table return earlier;
    // the user is told which of the calculations was stored.
    if (calcoloAnnullato_)
        ui::messageBox(QStringLiteral("Il calcolo dei vuoti ripetuto sul documento è stato annullato: la situazione "
                                      "vuoti del cliente è stata aggiornata con l'ultimo calcolo confermato."),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
}

void VasVb::DecidiNuovoOVariato()
{
    if (documentoDeciso_)
        return;
    // Set before the look-up, so the decision is made once per document. A second look-up, after
    // the host has stored the header, would take a new document for a changed one.
    documentoDeciso_ = true;
    // Event 12 opens new and saved documents alike: a document whose header the host has already
    // stored is being changed; any other, and one made from commitments, is new.
    if (StatoDocumento == 2 && (FunzioneDocumento == 23 || !TestataEsistente()))
        StatoDocumento = 0;
}

// Builds the key of the header in the host file that belongs to the document kind, reads it by
// equality and judges by the host's result code. The columns count from 1: column 5 here is the
// mid(4, 3) of LeggiRigheDocumento.
bool VasVb::TestataEsistente()
{
    // The document's key text: kind at column 1, deposit at 5, series at 9, number at 11.
    const QString tipo = colonne(ChiaveDocumento, 1, 1);
    const QString deposito = colonne(ChiaveDocumento, 5, 3);
    const QString serie = colonne(ChiaveDocumento, 9, 1);
    const QString numero = colonne(ChiaveDocumento, 11, 6);
    // Without a number there is no key to look for, so the document counts as not stored.
    if (numero.trimmed().isEmpty())
        return false;
    switch (TipoDocumento) {
    case 0: case 3: case 4: {
        using namespace rec::RecTBolle;
        rec::Record r(type);
        r.set(DepBol, deposito);
        r.set(SerieBol, serie);
        r.set(NumBol, numero);
        host::LetturaEqRec32(h_, file::TBOLLE, 1, r.image(), 0);
        break;
    }
    // This header is keyed by the kind character, the series and the number; the deposit is not
    // part of it, unlike in the other two files.
    case 1: case 2: case 5: {
        using namespace rec::RecTFattu;
        rec::Record r(type);
        r.set(RegIvaFat, tipo);
        r.set(SerieFat, serie);
        r.set(NumFat, numero);
        host::LetturaEqRec32(h_, file::TFATTU, 1, r.image(), 0);
        break;
    }
    // Headers and rows share the orders file: "T" selects the header, while LeggiRigheDocumento
    // asks for "R" and a row number.
    case 6: {
        using namespace rec::RecOrdineT;
        rec::Record r(type);
        r.set(TipoRecOrd, u"T");
        r.set(TipoOrd, tipo);
        r.set(DepOrd, deposito);
        r.set(SerieOrd, serie);
        r.set(NumOrd, numero);
        host::LetturaEqRec32(h_, file::ORDINI, 1, r.image(), 0);
        break;
    }
    // Must return here: no read was made, so the code tested below would belong to some earlier
    // call of the host.
    default: return false;
    }
    return host::SpGetErcode() == host::ErcodeFatto;
}

void VasVb::DopoSmistamento()
{
    if (TipoInput != 0 && TipoInput != 1 && TipoInput != 7)
        return;
    // The row enters the table before the calculation, which would otherwise miss it.
    InsertRiga();
    // A request is still pending here when the button was pressed while the table of empties was
    // empty or unreadable; it is served at the first row that finds the table filled.
    if (RichiestaVuoti == 1 && tabVuotiPiena())
        CalcolaVuoti();
}

// Puts the current row into RigheDati, the table from which empties and premiums are later
// counted. A new row that lands on a filled entry pushes the following ones down; a row being
// changed overwrites its own entry.
void VasVb::InsertRiga()
{
    ProteggiSub(QStringLiteral("InsertRiga"), [this] {
        // On a changed document of kinds 0 to 3 a row counts if it carries the word VUOTI 60
        // columns after the pieces' position: with position 1, in columns 61 to 65. The case does
        // not matter.
        if (StatoDocumento == 2 && TipoDocumento < 4 &&
            colonne(RigaDoc, PosizionePezziRiga2 + 60, 5).toUpper() != QLatin1String("VUOTI"))
            return;
        // For kinds 4 to 6 each row puts the status back to 0, so the calculation treats the
        // document as new.
        if (TipoDocumento > 3)
            StatoDocumento = 0;
        if (RigaCorrente < 0 || RigaCorrente > 100)
            throw errore::di(errore::IndiceFuoriIntervallo);
        if (RigaInVariazione == 0) {
            UltimaRiga = std::max(UltimaRiga, RigaCorrente);
            if (!RigheDati[RigaCorrente][1].isEmpty()) {
                // Tested before anything moves, so a full table is left as it was.
                if (UltimaRiga + 1 > 100)
                    throw errore::di(errore::IndiceFuoriIntervallo);
                // Goes from the bottom up, or one entry would be copied over all the others. With
                // UltimaRiga 5 and a new row at 3, entries 5, 4 and 3 move to 6, 5 and 4, entry 3
                // is then filled and UltimaRiga becomes 6. The test on k keeps k - 1 from going
                // below 0.
                for (int k = UltimaRiga + 1; k >= RigaCorrente && k > 0; --k)
                    RigheDati[k] = RigheDati[k - 1];
                ++UltimaRiga;
            }
        }
        auto& voce = RigheDati[RigaCorrente];
        voce[1] = voce[0] = colonne(RigaDoc, colonne_.PuntArt, 13);
        // For type 7 outside commitments the quantity is cut straight from the row's text;
        // otherwise QtaRiga was prepared beforehand. Type 1 stores no quantity, because its
        // calculations count the pieces in [3].
        if (TipoInput == 0 || (TipoInput == 7 && (TipoDocumento == 4 || TipoDocumento == 5)))
            voce[2] = QtaRiga;
        else if (TipoInput == 7)
            voce[2] = si(OpzioniCantina.VuotiUgualeAiColli) ? colonne(RigaDoc, colonne_.PuntCol, 3)
                                                            : colonne(RigaDoc, colonne_.PuntQta, colonne_.NcarQta);
        voce[3] = PezziRiga;
    });
}

// Turns the row table into totals per empty. Each article row adds the empty and the container
// named in its article record; text rows and blank entries add nothing.
void VasVb::CreaVettoreVuoti()
{
    ProteggiSub(QStringLiteral("CreaVettoreVuoti"), [this] {
        vettoreVuoti_ = {};
        // A changed document is scanned over the whole table whatever UltimaRiga says; the blank
        // entries in between are skipped.
        const int ultima = StatoDocumento == 2 ? 100 : UltimaRiga;
        // An entry the vector refuses is told to the user, and the loop goes on with the other
        // rows.
        const auto aggiungi = [this](const QString& codice, double quantita) {
            if (!vettoreVuoti_.aggiungi(codice, quantita))
                MostraErroreSub(QStringLiteral("CreaVettoreVuoti"), errore::IndiceFuoriIntervallo,
                                errore::descrizione(errore::IndiceFuoriIntervallo));
        };
        for (int i = 0; i <= ultima && i <= 100; ++i) {
            const QString codice = RigheDati[i][1].trimmed();
            if (codice.isEmpty() || rigaDelProgramma(codice))
                continue;
            const double qta = quantitaIntera(RigheDati[i][2].trimmed().isEmpty() ? QStringLiteral("0") : RigheDati[i][2]);
            const double pezzi = quantitaIntera(RigheDati[i][3]);
            // CercaInListaVuoti answers 0 when the code is found, so 0 means that the row is
            // itself an empty.
            const bool vuoto = CercaInListaVuoti(codice) == 0;
            // ExistArticolo leaves the record in articolo_, which the next call overwrites, so the
            // fields are taken out at once.
            if (!vuoto && ExistArticolo(codice)) {
                rec::Record a(rec::RecAngart::type, articolo_);
                const QString primo = a.get(rec::RecAngart::CodVuoto).trimmed();
                const QString secondo = a.get(rec::RecAngart::CodContenitore).trimmed();
                // With input type 0, a quantity of 5 and 12 pieces give 60 of the first empty and
                // 5 of the container. With type 1 the container gets the 12 pieces and the first
                // empty is not counted.
                if (!si(OpzioniCantina.DisattivaCodiceVuoto) && TipoInput == 0 && !primo.isEmpty())
                    aggiungi(primo, pezzi * qta);
                if (!secondo.isEmpty())
                    aggiungi(secondo, TipoInput == 1 ? pezzi : qta);
            } else if (vuoto && StatoDocumento == 2 && TipoDocumento < 4) {
                // Empties typed as rows count just on a changed document of kinds 0 to 3.
                // Elsewhere they are passed over, and with them the rows an earlier calculation
                // wrote, which are still in the table at this point.
                aggiungi(codice, TipoInput == 1 ? pezzi : pezzi * qta);
            }
        }
        if (StatoDocumento == 2)
            UltimaRiga = RigaCorrente;
    });
}

void VasVb::ok_vuo_Click()
{
    ProteggiSub(QStringLiteral("ok_vuo_Click_su_VasVb"), [this] {
        // Set before the test, so that the request survives an empty table and DopoSmistamento can
        // take it up.
        RichiestaVuoti = 1;
        if (!tabVuotiPiena())
            return;
        CalcolaVuoti();
    });
}

void VasVb::CalcolaVuoti()
{
    // Cleared whatever the dialog's outcome, or the next row would open the dialog again.
    RichiestaVuoti = 0;
    if (StatoDocumento == 1) {
        StatoDocumento = 0;
        vettoreVuoti_.azzera();
    } else if (StatoDocumento == 2 && TipoDocumento < 4) {
        vettoreVuoti_.azzera();
    }
    CreaVettoreVuoti();
    // The values follow the order of the fields in DocumentoVuoti. The vector and the database are
    // passed as plain pointers and stay owned by the form.
    DocumentoVuoti documento{h_,
                             FinestraDocumento,
                             TipoDocumento,
                             TipoInput,
                             StatoDocumento,
                             &vettoreVuoti_,
                             dbVuoti_.get(),
                             QCoreApplication::applicationName(),
                             [this](const QString& codice) { return LeggiRagioneSociale(h_, codice); }};
    vuotidoc dialogo(documento, this);
    VuotiCalcolati = 1;
    if (!dialogo.esegui()) {
        // Leaving the dialog drops this calculation only: one confirmed earlier on the document
        // stands, and the saving says so.
        vettoreVuoti_.azzera();
        EsitoDialogoVuoti = 0;
        if (calcoloConfermato_) {
            calcoloAnnullato_ = true;
            // aggiorna_db_vuoti stores ImportoPremi together with the confirmed calculation, so
            // the two must belong to each other again.
            ImportoPremi = premiCalcolo_;
        } else {
            VuotiCalcolati = 0;
        }
        return;
    }
    calcolo_ = dialogo.risultato;
    calcoloConfermato_ = true;
    calcoloAnnullato_ = false;
    EsitoDialogoVuoti = 0;
    // Needs calcolo_ already replaced, and must come before the premiums: Elabora_Premi also reads
    // the empties rows written here, and its own rows go below them.
    CreaRigheMovVuoti();
    // -1 is True in Visual Basic.
    if (calcolo_.CalcoloPremi == -1)
        Elabora_Premi();
    else
        ImportoPremi = 0;
    premiCalcolo_ = ImportoPremi;
}

void VasVb::TogliRigheVuotiPrecedenti()
{
    // A calculation repeated on the document replaces the rows of the earlier one.
    if (righeVuotiScritte_.isEmpty())
        return;
    // The list also holds the premium rows, since they are written through the same
    // ScriviRigaVuoti.
    for (int16_t indice : std::as_const(righeVuotiScritte_))
        Vasocx321->ScriviRiga(QString(), indice);
    for (int16_t indice : std::as_const(datiVuotiScritti_))
        if (indice >= 0 && indice <= 100)
            RigheDati[indice] = {};
    // The end moves back just when nothing was added after the calculation's rows. With 5 before
    // and 9 after, 9 returns to 5, but 10 stays, or the later row would fall outside the document.
    if (UltimaRiga == fineVuoti_)
        UltimaRiga = baseVuoti_;
    righeVuotiScritte_.clear();
    datiVuotiScritti_.clear();
}

// Composes one row, writes it into the host's body and records it in RigheDati. False means that a
// limit of 100 was reached and the caller must stop; a document kind without a row format gives
// true with nothing written.
bool VasVb::ScriviRigaVuoti(int indice, const QString& codice, const ArticoloRigaVuoti& articolo, double prezzo,
                            double quantita, const QString& testo30, const RigaVuoti* linea, bool intestazione)
{
    ContestoRigheVuoti c;
    c.TipoInput = TipoInput;
    c.NcarQta = colonne_.NcarQta;
    c.NDecValori = servizivuoti::NDecValori;
    c.AddebitoCauzioni = calcolo_.AddebitoCauzioni;
    c.PrezzoUnitarioSuRiga1 = si(OpzioniCantina.PrezzoUnitarioSuRiga1);
    c.TuttiIVuotiSuCorpoDoc = si(OpzioniCantina.TuttiIVuotiSuCorpoDoc);
    c.CodIvaXNoAddCauz = OpzioniCantina.CodIvaXNoAddCauz;
    c.RigaDoc = RigaDoc;
    QString testo;
    if (TipoDocumento >= 0 && TipoDocumento < 4)
        testo = Riga_Vuo_DaBolleFatture(c, articolo, prezzo, codice, quantita, testo30);
    else if (TipoDocumento == 4 || TipoDocumento == 5)
        testo = Riga_Vuo_DaBolleDaImpegni(c, articolo, prezzo, codice, quantita, testo30, TipoDocumento == 5 ? 1 : 0);
    else
        return true;  // a commitment's body has no row format for empties
    ++righeComposte_;
    // A row never goes onto one this calculation has just written (the heading after the last
    // separator, the returns after the taken of the same empty, the premiums after the empties).
    indice = std::max(indice, ultimaScritta_ + 1);
    // The host's row and the table's entry are numbered apart: the body may keep gaps, the table
    // has none. UltimaRiga must stay still while rows are written, because the entry is counted
    // from it; the callers move it at the end.
    const int dati = UltimaRiga + righeComposte_;
    if (indice > 100 || dati > 100) {
        MostraErroreSub(QStringLiteral("CreaRigheMovVuoti"), errore::IndiceFuoriIntervallo,
                        errore::descrizione(errore::IndiceFuoriIntervallo));
        return false;
    }
    Vasocx321->ScriviRiga(testo, int16_t(indice));
    ultimaScritta_ = int16_t(indice);
    righeVuotiScritte_.append(int16_t(indice));
    datiVuotiScritti_.append(int16_t(dati));
    RigaCorrente = int16_t(dati);
    auto& voce = RigheDati[dati];
    voce = {};
    voce[1] = codice.leftJustified(13, u' ', true);
    voce[2] = numero(quantita);
    // [3] is what Elabora_Premi counts for an empty: the number taken, or 0 on a row of returns,
    // so returns earn no premium.
    if (intestazione) {
        voce[3] = QStringLiteral("1");
    } else if (linea && linea->Presi != 0) {
        voce[0] = linea->codice();
        voce[3] = QString::number(linea->Presi);
    } else {
        voce[3] = QStringLiteral("0");
    }
    return true;
}

void VasVb::CreaRigheMovVuoti()
{
    // Changes the shared setting itself, which ScriviRigaVuoti hands to the row formats.
    if (servizivuoti::NDecValori == 0)
        servizivuoti::NDecValori = 2;
    // Here the calculation serves the customer's position alone: the body of the document stays as
    // it is.
    if (StatoDocumento == 2 && TipoDocumento < 4 && TipoInput != 7) {
        EsitoDialogoVuoti = 1;
        return;
    }
    TogliRigheVuotiPrecedenti();
    ultimaScritta_ = -1;
    const QList<RigaVuoti>& righe = calcolo_.RigheVuoti;
    const auto muove = [](const RigaVuoti& r) { return r.Resi + r.VuotiResi != 0 || r.Presi != 0; };
    const bool tutti = si(OpzioniCantina.TuttiIVuotiSuCorpoDoc);
    const bool riepilogo = si(OpzioniCantina.RiepilogoSuRigaDue);
    // The earlier rows are already gone at this point, so a repeated calculation without movements
    // leaves none behind.
    if (std::none_of(righe.cbegin(), righe.cend(), muove) && !tutti) {
        if (TipoInput != 7) {
            StatoDocumento = 1;
            EsitoDialogoVuoti = 1;
        }
        return;
    }
    righeComposte_ = 0;
    // Taken after the removal, which may have lowered UltimaRiga.
    baseVuoti_ = UltimaRiga;
    const bool ok = ProteggiSub(QStringLiteral("CreaRigheMovVuoti"), [&] {
        const auto descrizione = [](const QString& testo) {
            ArticoloRigaVuoti a;
            a.DescrArt = testo;
            return a;
        };
        // Each row has its place from the last row of the body: a line's place stays empty when
        // the line writes nothing.
        const int p = TipoInput == 7 && StatoDocumento == 2 ? 1 : 2;
        int s = 0;
        // With UltimaRiga 5 and no separators the heading goes to 6 and the first line to 7. If
        // the second line writes nothing, 8 stays empty and the third goes to 9. A changed
        // document of type 7 has no heading, so its first line starts at 6.
        const auto posto = [&](int i) { return UltimaRiga + i + p + s; };
        if (!RigheStacco.isEmpty() && StatoDocumento != 2) {
            // The setting is read by position: the letter of the row code, two digits for the
            // number of rows, the fill character, two digits for the length. "D02*40" gives two
            // rows with code -D, each with 30 asterisks in the description and 10 in the second
            // text. A setting that is not empty needs at least four characters.
            const int quante = RigheStacco.mid(1, 2).toInt();
            const int lunghezza = RigheStacco.mid(4, 2).toInt();
            const QString testo(lunghezza, RigheStacco.at(3));
            for (int i = 1; i <= quante; ++i)
                if (!ScriviRigaVuoti(posto(i), u'-' + RigheStacco.left(1), descrizione(testo.left(30)), 0, 0,
                                     lunghezza <= 30 ? QString(30, u' ') : testo.mid(30), nullptr, false))
                    return;
            // With UltimaRiga 5 two separators take rows 8 and 9. The heading's place then works
            // out as 9, already written, so ScriviRigaVuoti moves it to 10 and the first line to
            // 11.
            s = quante + 1;
        }
        if (StatoDocumento != 2 &&
            !ScriviRigaVuoti(posto(-1), QStringLiteral("-D"), descrizione(IntestazioneVuoti1), 0, 0,
                             TipoInput == 7 && !riepilogo ? QString() : IntestazioneVuoti2, nullptr, true))
            return;
        for (int i = 0; i < righe.size(); ++i) {
            const RigaVuoti& linea = righe[i];
            // With all empties asked for, a line without movement is still written if the customer
            // holds some of that empty.
            if (!muove(linea) && (!tutti || linea.VuotiInCarico == 0))
                continue;
            const int32_t resi = linea.Resi + linea.VuotiResi;
            const bool conRiepilogo = riepilogo || TipoInput != 7;
            const QString testo30 = conRiepilogo ? RiepilogoVuoto(linea.VuotiInCarico, linea.Presi, resi) : QString();
            double quantita = 0;
            std::optional<double> seconda;
            // With 10 taken and 4 returned, kind 2 writes 4, a row with summary writes the net 6,
            // and without summary there are two rows, 10 and -4.
            if (TipoDocumento == 2) {
                quantita = resi;
            } else if (conRiepilogo) {
                quantita = linea.Presi - resi;
            } else {
                quantita = linea.Presi;
                if (linea.Presi == 0)
                    quantita = -resi;
                else if (resi != 0)
                    seconda = -resi;
            }
            if (quantita != 0) {
                // An empty without an article record gets no row, and the loop goes on with the
                // next line.
                if (!ExistArticolo(linea.codice()))
                    continue;
                rec::Record a(rec::RecAngart::type, articolo_);
                const ArticoloRigaVuoti articolo{a.get(rec::RecAngart::DescrArt), a.get(rec::RecAngart::UnMisPrinc),
                                                 a.get(rec::RecAngart::CodIvaArt), a.get(rec::RecAngart::ContropRicavi)};
                if (!ScriviRigaVuoti(posto(i), linea.codice(), articolo, linea.PrezzoCauzione, quantita, testo30, &linea,
                                     false))
                    return;
                if (seconda) {
                    RigaVuoti resa = linea;
                    // With nothing taken, the row of returns is recorded with 0 pieces; otherwise
                    // the taken would count twice in the premium.
                    resa.Presi = 0;
                    if (!ScriviRigaVuoti(posto(i), linea.codice(), articolo, linea.PrezzoCauzione, *seconda, testo30,
                                         &resa, false))
                        return;
                }
            } else {
                // The quantity is zero when taken and returned balance, when nothing moved, or
                // when kind 2 has no returns: the line becomes a text row with the description and
                // the summary.
                const bool consegnatiEResi = linea.Presi != 0 && resi != 0;
                const bool codiceC = tutti && (TipoDocumento == 0 || TipoDocumento == 3 || TipoDocumento == 4) &&
                                     !consegnatiEResi;
                // Keeps what follows the first dash; without a dash indexOf gives -1 and the whole
                // text is kept.
                const QString dopo = linea.CodiceDescrizione.mid(linea.CodiceDescrizione.indexOf(u'-') + 1).trimmed();
                if (!ScriviRigaVuoti(posto(i), codiceC ? QStringLiteral("-C") : QStringLiteral("-D"), descrizione(dopo),
                                     linea.PrezzoCauzione, 0, testo30, &linea, false))
                    return;
            }
        }
    });
    // Done even when the writing stopped early, so the rows already written lie inside the
    // document and the next calculation can take them away.
    UltimaRiga = int16_t(UltimaRiga + righeComposte_);
    fineVuoti_ = UltimaRiga;
    if (!ok)
        return;
    EsitoDialogoVuoti = 1;
    if (!(TipoInput == 7 && StatoDocumento == 2))
        StatoDocumento = 1;
}

// Looks up the price under deposit "000" by the full key. A missing price and a price of zero both
// come back as 0, which the premium loop skips.
double VasVb::LeggiListino(const QString& codice, const QString& listino)
{
    using namespace rec::RecListino;
    rec::Record r(type);
    r.set(InizioRec, u" ");
    r.set(DepListino, u"000");
    r.set(CodArt, codice);
    r.set(CodListino, listino);
    host::LetturaEqRec32(h_, file::LISTINI, 1, r.image(), 0);
    return host::SpGetErcode() == host::ErcodeFatto ? double(r.get(PrezzoListino)) : 0.0;
}

void VasVb::Elabora_Premi()
{
    ProteggiSub(QStringLiteral("Elabora_Premi"), [this] {
        ImportoPremi = 0;
        const QString listino = OpzioniCantina.CodiceListinoPremi;
        for (int i = 0; i <= UltimaRiga && i <= 100; ++i) {
            const QString codice = RigheDati[i][1].trimmed();
            if (codice.isEmpty() || rigaDelProgramma(codice))
                continue;
            const double prezzo = LeggiListino(codice, listino);
            if (prezzo == 0)
                continue;
            double quantita = 0;
            // An article counts by its quantity, or by its pieces with type 1; an empty counts by
            // the number in [3].
            if (CercaInListaVuoti(codice) != 0) {
                const double qta = quantitaIntera(RigheDati[i][2].trimmed().isEmpty() ? QStringLiteral("0") : RigheDati[i][2]);
                quantita = TipoInput == 1 ? quantitaIntera(RigheDati[i][3]) : qta;
            } else {
                quantita = quantitaIntera(RigheDati[i][3]);
            }
            // Rounded after each row, so the total builds on amounts already rounded.
            ImportoPremi = servizivuoti::Arrotonda(quantita * prezzo + ImportoPremi);
        }
        // Kind 2 turns the premium negative, so it lowers the total: 100 stored and 12.50 on the
        // document give 87.50.
        if (TipoDocumento == 2)
            ImportoPremi = -ImportoPremi;
        if (calcolo_.StampaPremi)
            Crea_Righe_Sit_Premi(ImportoPremi);
    });
}

void VasVb::Crea_Righe_Sit_Premi(double importo)
{
    if (StatoDocumento == 2 && TipoDocumento < 4)
        return;
    // Stays 0 when no database is open, and the total then equals the document's own amount.
    double memorizzato = 0;
    if (dbVuoti_) {
        try {
            const DatiClienteVuoti d = LeggiClienteVuoti(*dbVuoti_, calcolo_.CodiceCliente, QString());
            memorizzato = servizivuoti::Arrotonda(d.ImportoPremi);
        } catch (const db::DbError& e) {
            ArchivioVuotiIllegibile(e);
            return;
        }
    }
    const QString testi[] = {QStringLiteral("*******Riepilogo  Premi*******"),
                             RigaImportoPremi(QStringLiteral("Importo Accantonato:"), memorizzato),
                             RigaImportoPremi(QStringLiteral("Importo Documento..:"), importo),
                             RigaImportoPremi(QStringLiteral("Importo Totale.....:"),
                                              servizivuoti::Arrotonda(memorizzato + importo))};
    const QString codice =
        TipoDocumento == 0 || TipoDocumento == 3 || TipoDocumento == 4 ? QStringLiteral("-C") : QStringLiteral("-D");
    // Starts again from 0 because UltimaRiga already includes the empties rows. ultimaScritta_ is
    // kept, so the premium rows cannot land on those.
    righeComposte_ = 0;
    for (int k = 1; k <= 4; ++k) {
        ArticoloRigaVuoti a;
        a.DescrArt = testi[k - 1];
        if (!ScriviRigaVuoti(UltimaRiga + k + 2, codice, a, 0, 0, QString(), nullptr, true))
            break;
    }
    UltimaRiga = int16_t(UltimaRiga + righeComposte_);
    // baseVuoti_ stays where it was, so a repeated calculation takes away empties and premium rows
    // together.
    fineVuoti_ = UltimaRiga;
    StatoDocumento = 1;
}

}  // namespace cellarix::velmadoc
