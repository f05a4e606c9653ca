/*
 * Reads, creates, rebuilds and resets the empties held by customers, over a table of the empties,
 * one of the customers and one of the balances by customer and empty. CaricaTabVuoti has to fill
 * the list in TabelleVuoti first, since LeggiVuotiCliente walks that list and leaves its results
 * in the rows. A rebuild takes the balances from the totals kept in the same TabelleVuoti.
 * UnitaVuoti wraps a run in an outer transaction in which the archive's own transactions nest, and
 * livelloBase_ marks how far a failed step may roll back. When the user answers No after a
 * failure, EsitoStampante comes back as 1.
 */
#include "VELMPEMP/Archivio.h"
#include "shared/helpers/CorsaNotata.h"
#include "shared/host/UnitaEsclusiva.h"

#include "platform/ui/Ui.h"

#include <QDate>
#include <QDateTime>

#include <limits>

namespace cellarix::velmpemp {

namespace {

const QString kTabVuoti = QStringLiteral("tabvuoti");
const QString kPosCli = QStringLiteral("posvuoticli");
const QString kPosVuo = QStringLiteral("posvuotivuo");

// Closes the failure messages with a question, so a box that uses it needs Yes and No buttons.
const QString kConsiglio = QStringLiteral(
    "\r\nSi Consiglia di eseguire la elaborazione senza altre stazioni attive.\r\n\r\nProsegui nella elaborazione ?");

QString testo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Just the exact text "S" gives "1"; null, "N" and a small "s" give "0".
QString si(const QVariant& v)
{
    return testo(v) == QLatin1String("S") ? QStringLiteral("1") : QStringLiteral("0");
}

int32_t intero(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Opens no transaction of its own: both callers have one open around it.
void insertPosizione(db::Database& db, const QString& cliente, const QString& vuoto)
{
    db.execute(QStringLiteral("Insert into posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                              "[progressivo resi]) values (?,?,0,0,0)"),
               {cliente, vuoto});
}

}  // namespace

// Slots count from 1, so 0 is free to mean not found. The comparison is exact, blanks included, so
// the caller must pad the code as CodiciVuoti holds it.
int16_t TabelleVuoti::CercaVuoto(const QString& codice) const
{
    for (int16_t i = 1; i <= NumVuoti; ++i)
        if (CodiciVuoti[i] == codice)
            return i;
    return 0;
}

// Clears the amounts but keeps CodiciVuoti and NumVuoti, so the slots stay valid for the next
// customer.
void TabelleVuoti::azzeraTotali()
{
    TotaleConsegnatiVuoto.fill(0);
    TotaleResiVuoto.fill(0);
    TotaleValoreVuoto.fill(0);
}

// The later seeks rely on the indexes set here: their keys are the customer's code in posvuoticli,
// and the customer's code followed by the empty's in posvuotivuo.
ArchivioVuoti::ArchivioVuoti(db::Database& db) : db_(db)
{
    tabvuoti_ = db_.openTable(kTabVuoti);
    tabvuoti_->setIndex(QStringLiteral("ind_vuoti"));
    posvuoticli_ = db_.openTable(kPosCli);
    posvuoticli_->setIndex(QStringLiteral("ind_posvuo_clienti"));
    posvuotivuo_ = db_.openTable(kPosVuo);
    posvuotivuo_->setIndex(QStringLiteral("ind_posvuo_vuoti"));
}

// The database is held by reference and must outlive the archive. A recordset is closed only if it
// was opened and the database still is.
ArchivioVuoti::~ArchivioVuoti()
{
    for (auto* rs : {&tabvuoti_, &posvuoticli_, &posvuotivuo_})
        if (*rs && db_.isOpen())
            (*rs)->close();
}

int16_t ArchivioVuoti::NumeroVuoti() const
{
    return int16_t(tabvuoti_->recordCount());
}

void ArchivioVuoti::CaricaTabVuoti(TabelleVuoti& t)
{
    t.TabVuoti.clear();
    const int n = tabvuoti_->recordCount();
    if (n == 0)
        return;
    tabvuoti_->moveFirst();
    for (int i = 0; i < n && !tabvuoti_->eof(); ++i) {
        RigaTabVuoti r;
        // The code goes in front of the "|" and has no field of its own here; the seeks get it
        // back through codice().
        r.CodiceDescrizione = testo(tabvuoti_->value(QStringLiteral("codart"))) + u'|' +
                              testo(tabvuoti_->value(QStringLiteral("descrizione")));
        r.PrezzoCauzione = tabvuoti_->value(QStringLiteral("prezzo a cauzione")).toDouble();
        r.PrezzoVendita = tabvuoti_->value(QStringLiteral("prezzo di vendita")).toDouble();
        t.TabVuoti << r;
        tabvuoti_->moveNext();
    }
}

// Besides answering, this leaves posvuoticli_ on the row it found, and LeggiVuotiCliente reads the
// customer's fields from there without another seek.
bool ArchivioVuoti::esiste_cliente(const QString& cod)
{
    posvuoticli_->seek({cod.trimmed()});
    return !posvuoticli_->noMatch();
}

// Undoes the failed step but not the run around it. Outside a run the base is 0, so a transaction
// at level 1 is rolled back. In a run whose own transaction is level 1 the base is 1: a step at
// level 2 is undone, while a failure at level 1 leaves the run's transaction open.
void ArchivioVuoti::rinuncia()
{
    if (db_.transactionLevel() > livelloBase_)
        db_.rollback();
    ui::beep();
}

// Lettura writes nothing, CreaMancanti adds the rows that are missing, Ricostruisci writes the
// balances from the totals and Azzera sets the stored counters to zero. codiceVuoto limits the
// last two to one empty; blank means all of them. A missing column ends the work with
// CampiMancanti instead of a question.
void ArchivioVuoti::LeggiVuotiCliente(int32_t codcli, PosizioneCliente& p, TabelleVuoti& t, Operazione operazione,
                                      const QString& codiceVuoto, int16_t& EsitoStampante)
{
    EsitoStampante = 0;
    // Pads the number to the six digits of the stored key: 42 becomes "000042".
    const QString codice = QStringLiteral("%1").arg(codcli, 6, 10, QLatin1Char('0'));
    const bool crea = operazione != Operazione::Lettura;
    const QString filtro = codiceVuoto.trimmed();
    QString vuotoCorrente;
    try {
        if (!esiste_cliente(codice)) {
            if (operazione == Operazione::CreaMancanti || operazione == Operazione::Ricostruisci)
                aggiorna_db_vuoti(codice, t, EsitoStampante);
            // A rebuild writes the totals of a customer it had to create, so that they reach
            // nobody else; a reset of a customer without position has nothing to reset.
            if (operazione != Operazione::Ricostruisci || EsitoStampante == 1 || !esiste_cliente(codice)) {
                // After CreaMancanti the rows are new and hold zeros, so there is nothing to walk.
                // The return skips the end of the method, which is why a rebuild clears its totals
                // here too.
                p.stampa = 1;
                if (operazione == Operazione::Ricostruisci)
                    t.azzeraTotali();
                return;
            }
        }
        p.Addebito = si(posvuoticli_->value(QStringLiteral("addebito cauzioni")));
        const QVariant data = posvuoticli_->value(QStringLiteral("data ultimo reso"));
        p.DataUltimo = data.isNull() ? QString() : data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        p.Rif1 = testo(posvuoticli_->value(QStringLiteral("rifbollereso1")));
        p.Rif2 = testo(posvuoticli_->value(QStringLiteral("rifbollereso2")));
        p.Ge_Premi = si(posvuoticli_->value(QStringLiteral("Gestione Premi")));
        p.St_Premi = si(posvuoticli_->value(QStringLiteral("Stampa Premi")));
        p.Vl_Premi = posvuoticli_->value(QStringLiteral("Importo Premi")).toDouble();
    } catch (const db::DbError& e) {
        if (e.number() == db::err::ItemNotFound) {
            ui::messageBox(QStringLiteral("Alcuni campi da valorizzare non esistono nel data base. Si consiglia di "
                                          "lanciare Gestione Vuoti per la generazione dei campi mancanti. - errore ") +
                               QString::number(e.number()) + QStringLiteral(" - ") + db::failureCause(e, db_.path()) + u'.',
                           QString(), ui::Buttons::OK, ui::Icon::Critical);
            throw CampiMancanti{};
        }
        rinuncia();
        if (ui::messageBox(QStringLiteral("La Riga del Vuoto ") + vuotoCorrente + QStringLiteral(" del Cliente ") + codice +
                               QStringLiteral(" NON è stata creata in quanto si è verificato l'errore ") +
                               QString::number(e.number()) + u'.' + kConsiglio,
                           QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No) {
            EsitoStampante = 1;
            return;
        }
    }

    // Stays 1 unless a plain reading meets a row with a quantity other than zero; a rebuild or a
    // reset therefore ends with 1.
    int16_t flag = 1;
    for (int i = 0; i < t.TabVuoti.size(); ++i) {
        RigaTabVuoti& riga = t.TabVuoti[i];
        vuotoCorrente = riga.codice();
        // Consulted by the rebuild and the reset alone: missing rows are created, and quantities
        // read, for the other empties too.
        const bool scelto = filtro.isEmpty() || filtro == vuotoCorrente;
        try {
            posvuotivuo_->seek({codice, vuotoCorrente});
            bool trovato = !posvuotivuo_->noMatch();
            if (!trovato) {
                riga.VuotiInCarico = riga.VuotiResi = riga.NuovoSaldo = 0;
                if (!crea)
                    continue;
                // A transaction for each row, so that a failure on one empty does not undo the
                // ones before it.
                db_.beginTrans();
                insertPosizione(db_, codice, vuotoCorrente);
                db_.commitTrans();
                // A new row holds zeros, as riga already does. Only a rebuild still has a balance
                // to write, and its update finds the row by key, not through the recordset.
                if (operazione != Operazione::Ricostruisci)
                    continue;
            }
            switch (operazione) {
            case Operazione::Ricostruisci: {
                if (!scelto)
                    break;
                // The totals are kept by the empty's code, whatever order "tabvuoti" has.
                const int16_t slot = t.CercaVuoto(vuotoCorrente.leftJustified(13, u' '));
                // An empty with no slot has no totals, so its stored balance stays as it is. The
                // break leaves the switch, and the loop goes on.
                if (slot == 0)
                    break;
                // The held empties go into a 32-bit field: a balance past it is told and not written.
                int64_t inCarico = 0;
                // The subtraction itself is checked before the range. With 120 delivered and 45
                // returned, 75 is written; 3000000000 less 500000000 is 2500000000, above
                // 2147483647, and is reported instead.
                if (__builtin_sub_overflow(t.TotaleConsegnatiVuoto[slot], t.TotaleResiVuoto[slot], &inCarico) ||
                    inCarico < std::numeric_limits<int32_t>::min() || inCarico > std::numeric_limits<int32_t>::max()) {
                    // Worked out again in double, for the message alone, because inCarico is not
                    // the true difference when the subtraction overflowed.
                    const double valore = double(t.TotaleConsegnatiVuoto[slot]) - double(t.TotaleResiVuoto[slot]);
                    ui::beep();
                    ui::messageBox(QStringLiteral("I Vuoti in carico del Cliente ") + codice + QStringLiteral(" per il Vuoto ") +
                                       vuotoCorrente + QStringLiteral(" non sono stati ricostruiti: il valore ") +
                                       QString::number(valore, 'f', 0) +
                                       QStringLiteral(" non entra nel campo \"vuoti in carico\", che va da -2147483648 a "
                                                      "2147483647. Il valore memorizzato è rimasto invariato."),
                                   QStringLiteral("Attenzione!"), ui::Buttons::OK, ui::Icon::Exclamation);
                    break;
                }
                db_.beginTrans();
                riga.VuotiInCarico = int32_t(inCarico);
                db_.execute(QStringLiteral("Update posvuotivuo set [vuoti in carico] = ? where [codcli]=? and [codvuoto]=?"),
                            {riga.VuotiInCarico, codice, vuotoCorrente});
                db_.commitTrans();
                break;
            }
            case Operazione::Azzera:
                if (!scelto)
                    break;
                db_.beginTrans();
                riga.VuotiInCarico = riga.NuovoSaldo = riga.VuotiResi = 0;
                db_.execute(QStringLiteral("Update posvuotivuo set [vuoti in carico] = 0,[vuoti resi] = 0,"
                                           "[progressivo resi] = 0 where [codcli]=? and [codvuoto]=?"),
                            {codice, vuotoCorrente});
                db_.commitTrans();
                break;
            default:
                riga.VuotiInCarico = intero(posvuotivuo_->value(QStringLiteral("vuoti in carico")));
                riga.VuotiResi = intero(posvuotivuo_->value(QStringLiteral("vuoti resi")));
                // Widened before subtracting, since two 32-bit quantities can differ by more than
                // 32 bits hold.
                riga.NuovoSaldo = int64_t(riga.VuotiInCarico) - riga.VuotiResi;
                if (riga.VuotiInCarico != 0 || riga.VuotiResi != 0)
                    flag = 0;
                break;
            }
        } catch (const db::DbError& e) {
            if (e.number() == db::err::ItemNotFound) {
                ui::messageBox(QStringLiteral("Alcuni campi da valorizzare non esistono nel data base. Si consiglia di "
                                              "lanciare Gestione Vuoti per la generazione dei campi mancanti. - errore ") +
                                   QString::number(e.number()) + QStringLiteral(" - ") + db::failureCause(e, db_.path()) + u'.',
                               QString(), ui::Buttons::OK, ui::Icon::Critical);
                throw CampiMancanti{};
            }
            rinuncia();
            if (ui::messageBox(QStringLiteral("La Riga del Vuoto ") + vuotoCorrente + QStringLiteral(" del Cliente ") +
                                   codice + QStringLiteral(" NON è stata creata in quanto si è verificato l'errore ") +
                                   QString::number(e.number()) + u'.' + kConsiglio,
                               QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No) {
                EsitoStampante = 1;
                // Inside the catch this leaves the loop, not a switch, so the totals are still
                // cleared below. A Yes goes on with the next empty.
                break;
            }
        }
    }
    // The totals of one customer never reach the next.
    if (operazione == Operazione::Ricostruisci)
        t.azzeraTotali();
    p.stampa = flag;
}

// The customer's row and the rows of the empties share one transaction, so a failure leaves no
// half-made position. Rows that exist are kept, as each insert follows a seek that found nothing.
// After a Yes EsitoStampante stays 0, and LeggiVuotiCliente sees the failure by looking for the
// customer again.
void ArchivioVuoti::aggiorna_db_vuoti(const QString& Codice_cliente, TabelleVuoti& t, int16_t& EsitoStampante)
{
    EsitoStampante = 0;
    try {
        db_.beginTrans();
        posvuoticli_->seek({Codice_cliente});
        if (posvuoticli_->noMatch())
            db_.execute(QStringLiteral("Insert into posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                                       "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],"
                                       "[Importo Premi]) values (?,'','',?,'S','','N','N',0)"),
                        {Codice_cliente, QDate::currentDate()});
        for (RigaTabVuoti& r : t.TabVuoti)
            r.VuotiInCarico = r.VuotiResi = r.NuovoSaldo = 0;
        for (const RigaTabVuoti& r : t.TabVuoti) {
            posvuotivuo_->seek({Codice_cliente, r.codice()});
            if (posvuotivuo_->noMatch())
                insertPosizione(db_, Codice_cliente, r.codice());
        }
        db_.commitTrans();
    } catch (const db::DbError& e) {
        rinuncia();
        if (ui::messageBox(QStringLiteral("La Situazione Vuoti del Cliente ") + Codice_cliente +
                               QStringLiteral(" NON è stata creata in quanto si è verificato l'errore ") +
                               QString::number(e.number()) + u'.' + kConsiglio,
                           QStringLiteral("Attenzione!"), ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No)
            EsitoStampante = 1;
    }
}

// The note is taken before the transaction begins and so lies outside it. The base level is read
// after beginTrans, so that it counts the run's own transaction.
UnitaVuoti::UnitaVuoti(ArchivioVuoti& archivio, const QString& cosa) : archivio_(archivio)
{
    nota_ = NotaCorsa(archivio_.db_, cosa);
    archivio_.db_.beginTrans();
    aperta_ = true;
    archivio_.livelloBase_ = archivio_.db_.transactionLevel();
}

// A run left without Conferma or Annulla, as when an exception passes through, is rolled back
// here. An exception leaving a destructor would end the program, so none gets out.
UnitaVuoti::~UnitaVuoti()
{
    try {
        Annulla();
    } catch (const std::exception&) {
        // The store undoes a transaction it could not roll back when the database closes.
    }
}

// Returns true only once the commit has succeeded, and false at once for a run already closed.
// errore may be null; it is filled when the commit fails.
bool UnitaVuoti::Conferma(QString* errore)
{
    if (!aperta_)
        return false;
    // Marked closed before the commit is tried, so that the destructor does not annul the run a
    // second time after a failure.
    aperta_ = false;
    archivio_.livelloBase_ = 0;
    try {
        // A failure the store itself rolled back leaves no transaction of the run to commit.
        if (archivio_.db_.transactionLevel() == 0)
            throw db::DbError(db::err::NoTransaction, QStringLiteral("la transazione è stata annullata"));
        // Done before the commit, so that what it writes to the database becomes final together
        // with the run's data.
        RitiraNotaCorsa(archivio_.db_, nota_);
        archivio_.db_.commitTrans();
        return true;
    } catch (const db::DbError& e) {
        if (errore)
            *errore = e.number() == db::err::Locked ? ConMaiuscola(CausaRifiuto(e, archivio_.db_.path()))
                                                    : QString::number(e.number()) + QStringLiteral(" - ") + e.description();
        if (archivio_.db_.transactionLevel() > 0)
            archivio_.db_.rollback();
        // The caller says that nothing was stored.
        DimenticaNotaCorsa(archivio_.db_, nota_);
        return false;
    }
}

void UnitaVuoti::Annulla()
{
    if (!aperta_)
        return;
    aperta_ = false;
    archivio_.livelloBase_ = 0;
    // The store may already have rolled back by itself, and then there is no level left to undo.
    if (archivio_.db_.transactionLevel() > 0)
        archivio_.db_.rollback();
    // Annulled on a failure the run tells.
    DimenticaNotaCorsa(archivio_.db_, nota_);
}

}  // namespace cellarix::velmpemp
