/*
 * Keeps the agents' assignments by year, agent and article, and passes them between the database
 * and eight parallel year slots. The path is checked first, then the tables are opened, the years
 * loaded, and the slots read for the selected agent and article. Each read also leaves a snapshot,
 * and a save compares the slot, that snapshot and the row as now stored to merge changes or refuse
 * them. Each save is one transaction, which a Lotto can wrap in a larger one for a whole run. The
 * rest compacts the file and words the advice given after a repair that lost rows.
 */
#include "VELMSTAT/Assegnazioni.h"

#include "VELMSTAT/Formati.h"
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/helpers/CorsaNotata.h"
#include "shared/helpers/SceltaRiparazione.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <set>

namespace cellarix::velmstat {

namespace {

// Ends with a space because the error number is appended directly to it.
const QString kErroreSalvataggio =
    QStringLiteral("La Situazione dell'agente NON è stata aggiornata in quanto si è verificato l'errore ");

// Throws instead of returning an invalid date, so that a date such as "31/02/2024" ends the whole
// save: SalvaAssegnazioni catches ErroreRuntime and rolls back. The empty mask kDataVuota would be
// refused too, which is why salvaSlot replaces it with today's date before calling this.
QDate dataDelTesto(const QString& testo)
{
    const QDate data = QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw ErroreRuntime{13, QStringLiteral("Tipo non corrispondente")};
    return data;
}

// Takes the digits at the start of the text, after blanks, as a number: "12/05/2024" gives 12 and
// so false, while "  /  /    " has no digits and "00/05/2024" gives 0, both true. A run of digits
// too long for a qlonglong converts to 0 and also gives true.
bool senzaCifraIniziale(const QString& testo)
{
    static const QRegularExpression cifre(QStringLiteral("^\\s*(\\d+)"));
    const auto m = cifre.match(testo);
    return !m.hasMatch() || m.captured(1).toLongLong() == 0;
}

}  // namespace

// Defined here and not in the header, where Database and Recordset are only declared: the
// unique_ptr members need the complete types to destroy them.
Assegnazioni::Assegnazioni() = default;
Assegnazioni::~Assegnazioni() = default;

Assegnazioni& assegnazioni()
{
    static Assegnazioni store;
    return store;
}

bool Assegnazioni::VerificaDbAssegnazioni()
{
    PercorsoDbAgenti = PercorsoDbVuoti();
    // PercorsoDbVuoti hands back either a path or an error in the same string, so the test must
    // come before the string is cut, and the string itself is the message shown.
    if (isConfigError(PercorsoDbAgenti)) {
        ui::messageBox(PercorsoDbAgenti, QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    }
    // The last seven characters, a three-letter name with its extension, give way to "AGE.MDB", so
    // the folder and anything before those seven characters are kept. A name of another length
    // would be cut in the wrong place.
    PercorsoDbAgenti = PercorsoDbAgenti.left(PercorsoDbAgenti.size() - 7) + QStringLiteral("AGE.MDB");
    const QFileInfo file(win::resolvePath(PercorsoDbAgenti));
    // Something else under the store's name is never taken for a missing store to be created.
    if (file.exists() && !file.isFile()) {
        ui::messageBox(QStringLiteral("L'archivio agenti ") + win::displayPath(PercorsoDbAgenti) +
                           (file.isDir() ? QStringLiteral(" è una cartella e non un file di dati.")
                                         : QStringLiteral(" non è un file di dati.")) +
                           QStringLiteral(" Impossibile eseguire il Programma."),
                       QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    if (!file.exists() || file.isHidden())
        CreaDbAssegnazioni(PercorsoDbAgenti);
    return true;
}

// One description serves both to create the database and to verify it on opening, so a field added
// here is at once demanded of databases that already exist. The order of the fields in Ind_Agente
// is also the order of the key values in each seek on ASSEGNAZIONI.
const QList<db::TableDef>& Assegnazioni::SchemaDbAssegnazioni()
{
    static const QList<db::TableDef> schema{
        {QStringLiteral("esercizi"),
         {{QStringLiteral("Anno"), db::FieldType::Text, 4}},
         {{QStringLiteral("Ind_anno"), {QStringLiteral("Anno")}}}},
        {QStringLiteral("ASSEGNAZIONI"),
         {{QStringLiteral("Anno"), db::FieldType::Text, 4},
          {QStringLiteral("CodAgente"), db::FieldType::Text, 6},
          {QStringLiteral("CodArticolo"), db::FieldType::Text, 13},
          {QStringLiteral("Assegnato"), db::FieldType::Double},
          {QStringLiteral("Variazioni"), db::FieldType::Double},
          {QStringLiteral("Impegnato"), db::FieldType::Double},
          {QStringLiteral("Venduto"), db::FieldType::Double},
          {QStringLiteral("Disponibile"), db::FieldType::Double},
          {QStringLiteral("Data Aggiornamento"), db::FieldType::Date}},
         {{QStringLiteral("Ind_Agente"),
           {QStringLiteral("Anno"), QStringLiteral("CodAgente"), QStringLiteral("CodArticolo")}}}},
    };
    return schema;
}

void Assegnazioni::CreaDbAssegnazioni(const QString& percorso)
{
    db::Database::create(win::resolvePath(percorso), SchemaDbAssegnazioni(), db::kGeneralLocale);
}

// Leaves either everything open or everything closed: on a DbError the parts already opened are
// closed before the error goes on to the caller. PercorsoDbAgenti must have been set by
// VerificaDbAssegnazioni.
void Assegnazioni::ApriDbAssegnazioni()
{
    try {
        db_ = db::Database::open(win::resolvePath(PercorsoDbAgenti));
        assegnazioni_ = db_->openTable(QStringLiteral("ASSEGNAZIONI"));
        esercizi_ = db_->openTable(QStringLiteral("ESERCIZI"));
        // seek and the forward reading both work on the current index, so leggiRiga, salvaSlot and
        // Esercizi depend on these two choices staying in force while the tables are open.
        assegnazioni_->setIndex(QStringLiteral("Ind_Agente"));
        esercizi_->setIndex(QStringLiteral("Ind_anno"));
        db_->verify(SchemaDbAssegnazioni());
    } catch (const db::DbError&) {
        ChiudiFilesDb();
        throw;
    }
}

// The tables are closed and released before the database they belong to. Each pointer is tested,
// so this also serves after an opening that failed halfway, and a second call does nothing.
void Assegnazioni::ChiudiFilesDb()
{
    if (esercizi_)
        esercizi_->close();
    if (assegnazioni_)
        assegnazioni_->close();
    if (db_)
        db_->close();
    esercizi_.reset();
    assegnazioni_.reset();
    db_.reset();
}

bool Assegnazioni::aperto() const
{
    return db_ && db_->isOpen();
}

// Moves the shared cursor of the table and leaves it past the last row, so a caller must not count
// on its position afterwards. A closed or empty table gives an empty list.
QStringList Assegnazioni::Esercizi() const
{
    QStringList anni;
    if (!esercizi_ || esercizi_->recordCount() == 0)
        return anni;
    esercizi_->moveFirst();
    while (!esercizi_->eof()) {
        anni << esercizi_->value(QStringLiteral("Anno")).toString();
        esercizi_->moveNext();
    }
    return anni;
}

int Assegnazioni::NumeroEsercizi() const
{
    // Inside a Lotto the count taken at its start is reused, which spares a query for each agent
    // and article. Any value below zero means that it must be counted again.
    if (anniLotto_ >= 0)
        return anniLotto_;
    // With 11 programmed years this gives 8, so that the result can be used as a bound on the slot
    // arrays; with the table closed it gives 0.
    return esercizi_ ? qMin(esercizi_->recordCount(), kSlotAnni) : 0;
}

Assegnazioni::Lotto::Lotto(Assegnazioni& a, const QString& cosa) : a_(a)
{
    if (!a_.aperto())
        return;
    try {
        // Only the outermost transaction is noted, and before it begins: a note written inside it
        // would be undone together with the run it has to report.
        if (!cosa.isEmpty() && a_.db_->transactionLevel() == 0)
            nota_ = NotaCorsa(*a_.db_, cosa);
        a_.db_->beginTrans();
    } catch (const db::DbError& e) {
        // Held by another workstation past the wait: the run does not start (each row would wait again);
        // on another failure each row is stored as printed, which needs no note.
        occupato_ = e.number() == db::err::Locked;
        DimenticaNotaCorsa(*a_.db_, nota_);
        nota_.clear();
        return;
    }
    aperto_ = true;
    // Cleared first because NumeroEsercizi would otherwise return the value kept by an outer Lotto
    // instead of counting again.
    a_.anniLotto_ = -1;
    a_.anniLotto_ = a_.NumeroEsercizi();
}

// After Conferma, or when no transaction was begun, aperto_ is false and only the kept year count
// is dropped. An inner Lotto drops the outer one's count too, which costs the outer run further
// queries but gives it the same number.
Assegnazioni::Lotto::~Lotto()
{
    a_.anniLotto_ = -1;
    if (!aperto_ || !a_.aperto())
        return;
    // A destructor must not let an exception out, so a failed rollback is absorbed here.
    aperto_ = false;
    try {
        a_.db_->rollback();
    } catch (const db::DbError&) {
        // The store undoes a transaction it could not roll back when the database closes.
    }
    // Annulled on a failure the run tells.
    DimenticaNotaCorsa(*a_.db_, nota_);
}

// Also true when no transaction was begun, since there is then nothing to commit: the rows were
// already stored one by one. Calling it a second time likewise does nothing and gives true.
bool Assegnazioni::Lotto::Conferma()
{
    a_.anniLotto_ = -1;
    if (!aperto_ || !a_.aperto())
        return true;
    // Cleared before the attempt, so that the destructor does not roll back again whatever the
    // outcome.
    aperto_ = false;
    try {
        // The note is withdrawn while the transaction is still open, ahead of the commit. If
        // either step fails, the rollback comes first and only then is the note dropped, because
        // the user is told of the failure here and need not hear of it again at the next start.
        RitiraNotaCorsa(*a_.db_, nota_);
        a_.db_->commitTrans();
        return true;
    } catch (const db::DbError& e) {
        try {
            a_.db_->rollback();
        } catch (const db::DbError&) {
        }
        DimenticaNotaCorsa(*a_.db_, nota_);
        ui::beep();
        ui::messageBox(kErroreSalvataggio + QString::number(e.number()) + QLatin1Char('.') +
                           a_.DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::None);
        return false;
    }
}

// Conferma and the destructor both clear the note of a run that reached them, so the runs listed
// here are those that ended without either. A closed store gives an empty list.
QStringList Assegnazioni::AggiornamentiInterrotti()
{
    QStringList testi;
    if (!aperto())
        return testi;
    for (const CorsaInterrotta& c : CorseInterrotte(*db_))
        testi << QStringLiteral("La stampa della statistica ") + c.cosa + QStringLiteral(" iniziata il ") +
                     c.inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ") +
                     c.inizio.toString(QStringLiteral("HH:mm")) +
                     QStringLiteral(" è stata interrotta prima di registrare l'aggiornamento delle assegnazioni degli "
                                    "agenti: le assegnazioni sono rimaste com'erano e non sono quelle dell'eventuale "
                                    "stampa. Ripetere la statistica.");
    return testi;
}

// Fills two copies of each year: VettAnno may be edited afterwards, while VettAnniDb stays as
// loaded and lets SalvaAssegnazioni recognise a year that was added. Slots past the last year are
// not cleared and keep what they held.
bool Assegnazioni::CaricaAnni()
{
    const QStringList anni = Esercizi();
    for (int k = 0; k < qMin<int>(anni.size(), kSlotAnni); ++k) {
        VettAnniDb[k] = anni[k];
        VettAnno[k] = anni[k];
    }
    return anni.size() > kSlotAnni;
}

// Needs CaricaAnni first, for the years that serve as keys, and CodAgenteSel and CodArticoloSel
// already set. Only the slots covered by NumeroEsercizi are read; the others keep their contents.
void Assegnazioni::LeggiAssegnazioni()
{
    const int n = NumeroEsercizi();
    for (int k = 0; k < n; ++k)
        leggiRiga(k);
}

namespace {

// The order is shared by the enum below, by RigaLetta's valori and testi, by the list of slot
// pointers in salvaSlot and by the parameters of its two statements: a change in one must be made
// in all.
const char* const kCampiQuantita[] = {"Assegnato", "Variazioni", "Impegnato", "Venduto", "Disponibile"};
enum { kAssegnato, kVariazioni, kImpegnato, kVenduto, kDisponibile };

}  // namespace

// Without a stored row the slot gets the defaults of RigaLetta, "0" for the quantities and an
// empty date mask, and the snapshot says that nothing was found. The snapshot keeps both the
// stored numbers and the texts shown: the numbers reveal what another workstation changed, the
// texts what was changed in the slot.
void Assegnazioni::leggiRiga(int k)
{
    RigaLetta r;
    assegnazioni_->seek({VettAnno[k], CodAgenteSel, CodArticoloSel});
    r.trovata = !assegnazioni_->noMatch();
    if (r.trovata) {
        // The year is taken back as stored before it is copied into the snapshot, because letta
        // compares the two and would treat the slot as unread if they differed.
        VettAnno[k] = assegnazioni_->value(QStringLiteral("Anno")).toString();
        for (int c = 0; c < 5; ++c) {
            r.valori[c] = assegnazioni_->value(QString::fromLatin1(kCampiQuantita[c])).toDouble();
            r.testi[c] = TestoRegionale(r.valori[c]);
        }
        r.data = assegnazioni_->value(QStringLiteral("Data Aggiornamento")).toDate();
        if (r.data.isValid())
            r.testoData = r.data.toString(QStringLiteral("dd/MM/yyyy"));
    }
    r.anno = VettAnno[k];
    r.agente = CodAgenteSel;
    r.articolo = CodArticoloSel;
    VettAssegnato[k] = r.testi[kAssegnato];
    VettVariazioni[k] = r.testi[kVariazioni];
    VettImpegnato[k] = r.testi[kImpegnato];
    VettVenduto[k] = r.testi[kVenduto];
    VettDisponibile[k] = r.testi[kDisponibile];
    VettDataAgg[k] = r.testoData;
    lette_[k] = r;
}

namespace {

// A slot not read for its agent, article and year: for the user, a row not yet there.
const RigaLetta& nessunaRiga()
{
    // A single static object, because letta returns a reference to it and salvaSlot recognises an
    // unread slot by its address.
    static const RigaLetta nessuna;
    return nessuna;
}

}  // namespace

// The snapshot counts only while its year, agent and article are still the selected ones. If a
// slot was read for agent 000012 and CodAgenteSel is then set to 000014, the old snapshot is
// passed over without having to be cleared.
const RigaLetta& Assegnazioni::letta(int k) const
{
    const RigaLetta& r = lette_[k];
    return r.anno == VettAnno[k] && r.agente == CodAgenteSel && r.articolo == CodArticoloSel ? r : nessunaRiga();
}

// A locked store gets its own wording, with the path and, for modo 1 alone, the assurance that the
// typed data is still in the form. Other errors carry the engine's description instead.
QString Assegnazioni::messaggioErrore(int numero, const QString& descrizione, int16_t modo) const
{
    if (numero != db::err::Locked)
        return kErroreSalvataggio + QString::number(numero) + QLatin1Char('.') + DettaglioErrore(descrizione);
    return kErroreSalvataggio + QString::number(numero) + QStringLiteral(": l'archivio agenti ") +
           win::resolvePath(PercorsoDbAgenti) + QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla") +
           (modo == 1 ? QStringLiteral(": i dati inseriti sono rimasti nella maschera, riprovare quando l'altro programma ha "
                                       "terminato.")
                      : QStringLiteral("."));
}

// Slot k onto its row, inside the save's transaction. What another workstation stored since the slot
// was read is kept: only what the slot changed is carried onto the row as stored; a figure the user
// typed over that was changed meanwhile is named in cambiate and nothing of the slot is written.
void Assegnazioni::salvaSlot(int k, int16_t modo, QStringList& cambiate, bool& scritta)
{
    const RigaLetta& prima = letta(k);
    // A slot not read for this agent, article and year: for the user, a row not yet there.
    const bool letta = &prima != &nessunaRiga();
    // Compared before a blank date becomes the day of the save.
    const bool dataCambiata = VettDataAgg[k] != prima.testoData;
    std::array<QString*, 5> testi{&VettAssegnato[k], &VettVariazioni[k], &VettImpegnato[k], &VettVenduto[k],
                                  &VettDisponibile[k]};
    // A year the agent had no row for, shown at zero and left as shown: no row of the user's to store.
    if (modo == 1 && letta && !prima.trovata && !dataCambiata) {
        bool battuta = false;
        // Compared as numbers and not as text, with a blank field counting as 0, so clearing a
        // field that showed "0" is not an entry. Disponibile is left out because it follows from
        // the other four.
        for (int c : {kAssegnato, kVariazioni, kImpegnato, kVenduto})
            battuta = battuta || NumeroRegionale(testi[c]->trimmed().isEmpty() ? QStringLiteral("0") : *testi[c]) !=
                                     NumeroRegionale(prima.testi[c]);
        if (!battuta)
            return;
    }
    for (QString* v : testi)
        if (v->trimmed().isEmpty())
            *v = QStringLiteral("0");
    // Only the untouched mask becomes today's date; a date filled in partly reaches dataDelTesto
    // and stops the save.
    if (VettDataAgg[k] == kDataVuota)
        VettDataAgg[k] = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    double valori[5];
    for (int c = 0; c < 5; ++c)
        valori[c] = NumeroRegionale(*testi[c]);
    QDate data = dataDelTesto(VettDataAgg[k]);

    // The row is read again inside the transaction, so the comparison and the write that follows
    // see the same stored state. If the row is missing, ora keeps zeros and an invalid date.
    RigaLetta ora;
    assegnazioni_->seek({VettAnno[k], CodAgenteSel, CodArticoloSel});
    ora.trovata = !assegnazioni_->noMatch();
    if (ora.trovata) {
        for (int c = 0; c < 5; ++c)
            ora.valori[c] = assegnazioni_->value(QString::fromLatin1(kCampiQuantita[c])).toDouble();
        ora.data = assegnazioni_->value(QStringLiteral("Data Aggiornamento")).toDate();
    }
    // A slot the statistic's caller filled without reading it (a load of given rows) is stored as given.
    const bool comeLetta = ora.trovata == prima.trovata && ora.data == prima.data &&
                           std::equal(std::begin(ora.valori), std::end(ora.valori), std::begin(prima.valori));
    if (!comeLetta && (modo == 1 || letta)) {
        // The statistic's committed and sold quantities and date come from the movements: they are its own.
        const bool proprie = modo == 0;
        QStringList campi;
        // Both sides have passed through the same text conversion, so digits that the text does
        // not carry are not mistaken for a change made in the slot.
        const auto cambiato = [&](int c) { return valori[c] != NumeroRegionale(prima.testi[c]); };
        // The variation is a figure shown and typed over like the others, not a change to add up.
        for (int c : {kAssegnato, kVariazioni, kImpegnato, kVenduto}) {
            // The statistic's computed figures stay in valori as they are and can never cause a
            // refusal, whatever another workstation stored.
            if (proprie && (c == kImpegnato || c == kVenduto))
                continue;
            // Say 100, 10, 20 and 30 were read, and Assegnato has since been stored as 120. A user
            // who changed only Variazioni to 15 gets 120 and 15. One who changed Assegnato to 110
            // has that field listed in campi, and the same happens if 120 was typed, since only
            // the fact that both sides changed it counts.
            if (!cambiato(c))
                valori[c] = ora.valori[c];
            else if (ora.valori[c] != prima.valori[c])
                campi << QString::fromLatin1(kCampiQuantita[c]);
        }
        // Worked out again because the four figures may now come from two sources: with 120, 15,
        // 20 and 30 it gives 85. When the stored row is still as it was read, this block is not
        // entered and the slot's own Disponibile is stored.
        valori[kDisponibile] = valori[kAssegnato] + valori[kVariazioni] - valori[kImpegnato] - valori[kVenduto];
        // An untouched date gives way to the stored one, if there is one. A date changed on both
        // sides is a conflict like any figure, while the statistic keeps its own date.
        if (!proprie && !dataCambiata && ora.data.isValid())
            data = ora.data;
        else if (!proprie && dataCambiata && ora.data != prima.data)
            campi << QStringLiteral("Data Ult.Agg.");
        if (!campi.isEmpty()) {
            // Nothing of this slot is written, but earlier slots may have been: SalvaAssegnazioni
            // must roll back the whole transaction once cambiate is not empty.
            cambiate << QStringLiteral("anno ") + VettAnno[k].trimmed() + QStringLiteral(": ") + campi.join(QStringLiteral(", "));
            return;
        }
        // The merged figures go back into the slot, so that the slot and the new snapshot agree
        // with what is stored.
        for (int c = 0; c < 5; ++c)
            *testi[c] = TestoRegionale(valori[c]);
        VettDataAgg[k] = data.toString(QStringLiteral("dd/MM/yyyy"));
    }

    if (!ora.trovata) {
        if (valori[kAssegnato] == 0 && valori[kVariazioni] == 0 && valori[kImpegnato] == 0 && valori[kVenduto] == 0 &&
            senzaCifraIniziale(VettDataAgg[k]))
            return;
        db_->execute(QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],"
                                    "[Variazioni],[Impegnato],[Venduto],[Disponibile],[Data Aggiornamento]) "
                                    "values (?,?,?,?,?,?,?,?,?)"),
                     {VettAnno[k], CodAgenteSel, CodArticoloSel, valori[0], valori[1], valori[2], valori[3], valori[4],
                      data});
    } else {
        // The parameters go by position: here the three keys come last, while in the insert above
        // they come first.
        db_->execute(QStringLiteral("Update ASSEGNAZIONI set [Assegnato]=?,[Variazioni]=?,[Impegnato]=?,"
                                    "[Venduto]=?,[Disponibile]=?,[Data Aggiornamento]=? "
                                    "WHERE [Anno]=? and [CodAgente]=? and [CodArticolo]=?"),
                     {valori[0], valori[1], valori[2], valori[3], valori[4], data, VettAnno[k], CodAgenteSel,
                      CodArticoloSel});
    }
    // What the slot holds now is what is stored: a second save of it changes nothing of another's.
    RigaLetta r;
    r.anno = VettAnno[k];
    r.agente = CodAgenteSel;
    r.articolo = CodArticoloSel;
    r.trovata = true;
    for (int c = 0; c < 5; ++c) {
        r.valori[c] = valori[c];
        r.testi[c] = *testi[c];
    }
    r.data = data;
    r.testoData = VettDataAgg[k];
    lette_[k] = r;
    scritta = true;
}

// Either all the slots are stored or none. The new years are inserted first, then the rows, in one
// transaction; inside a Lotto the commit only passes them to the outer transaction. modo 1 is the
// user's form, with its messages and conflict checks, and modo 0 is the statistic. UltimoEsito
// tells apart the cases in which the result is false.
bool Assegnazioni::SalvaAssegnazioni(int16_t modo)
{
    bool scritta = false;
    bool iniziata = false;
    // salvaSlot replaces a slot's snapshot as soon as its statement has run. If the transaction is
    // then undone, these copies must come back, or the next save would compare with rows that were
    // never stored.
    const auto lette = lette_;
    const auto rinuncia = [&](int numero, const QString& descrizione) {
        // Rolls back only a transaction begun here: when beginTrans itself fails inside a Lotto, a
        // rollback would undo the Lotto's own transaction.
        if (iniziata) {
            try {
                db_->rollback();
            } catch (const db::DbError&) {
                // The store undoes a transaction it could not roll back when the database closes.
            }
        }
        lette_ = lette;
        UltimoEsito = EsitoSalvataggio::Errore;
        ui::beep();
        ui::messageBox(messaggioErrore(numero, descrizione, modo), QString(), ui::Buttons::OK,
                       numero == db::err::Locked ? ui::Icon::Exclamation : ui::Icon::None);
        return false;
    };
    // A repair that lost assignments waits for the user's choice: until then nothing is stored over them.
    // The statistic is refused once, at its start.
    if (modo == 1 ? !RegistrazioneConsentita(win::resolvePath(PercorsoDbAgenti),
                                             QStringLiteral("La Situazione dell'agente NON è stata aggiornata"))
                  : !db::senzaSegno(win::resolvePath(PercorsoDbAgenti))) {
        UltimoEsito = EsitoSalvataggio::Errore;
        return false;
    }
    try {
        // Inside the handling: a store another program holds is told like any other failure.
        db_->beginTrans();
        iniziata = true;
        std::set<QString> aggiunti;
        for (int k = 0; k < kSlotAnni; ++k) {
            const QString anno = VettAnno[k];
            // Skips empty slots, years that are as loaded and years inserted a moment ago. If
            // VettAnniDb holds 2022 and 2023 and slots 2 and 3 both say 2024, the first inserts it
            // and the second is passed over. The seek that follows catches a year another
            // workstation has added meanwhile.
            if (anno.trimmed().isEmpty() || anno == VettAnniDb[k] || aggiunti.count(anno.trimmed()))
                continue;
            esercizi_->seek({anno});
            if (esercizi_->noMatch()) {
                db_->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {anno});
                aggiunti.insert(anno.trimmed());
                // The table has grown, so a count kept by a Lotto no longer holds and
                // NumeroEsercizi must ask again.
                anniLotto_ = -1;
            }
        }
        QStringList cambiate;
        for (int k = 0; k < kSlotAnni; ++k)
            if (!VettAnno[k].trimmed().isEmpty())
                salvaSlot(k, modo, cambiate, scritta);
        if (!cambiate.isEmpty()) {
            // Cleared before the rollback, so that if the rollback itself throws, rinuncia does
            // not attempt a second one.
            iniziata = false;
            db_->rollback();
            lette_ = lette;
            // The slots are read again after the rollback, never before it, or they would show
            // rows this save had written and then withdrawn. What the user typed is replaced.
            for (int k = 0; k < kSlotAnni; ++k)
                if (!VettAnno[k].trimmed().isEmpty())
                    leggiRiga(k);
            UltimoEsito = EsitoSalvataggio::Rifiutata;
            ui::beep();
            ui::messageBox(QStringLiteral("La Situazione dell'agente NON è stata aggiornata: dopo che è stata letta, "
                                          "un'altra postazione ha cambiato nell'archivio agenti ") +
                               win::resolvePath(PercorsoDbAgenti) +
                               QStringLiteral(" quello che è stato modificato (") + cambiate.join(QStringLiteral("; ")) +
                               QStringLiteral("). Non è stato registrato nulla: sono ora mostrati i valori registrati, "
                                              "su cui ripetere le modifiche."),
                           QString(), ui::Buttons::OK, ui::Icon::Exclamation);
            return false;
        }
        db_->commitTrans();
        // Cleared only after the commit has succeeded: a commit that fails leaves iniziata true,
        // and rinuncia then rolls back.
        iniziata = false;
    } catch (const db::DbError& e) {
        return rinuncia(e.number(), e.description());
    } catch (const ErroreRuntime& e) {
        return rinuncia(e.numero, e.descrizione);
    }
    UltimoEsito = scritta ? EsitoSalvataggio::Registrata : EsitoSalvataggio::NessunaRiga;
    if (modo == 1 && !scritta) {
        ui::beep();
        ui::messageBox(QStringLiteral("Occorre inserire almeno una riga "), QString(), ui::Buttons::OK, ui::Icon::None);
    }
    return scritta;
}

// The file is closed first because it is about to be replaced. It must not be called while a Lotto
// is open, since the Lotto's transaction belongs to the Database object released here. The result
// is true only if both the compaction and the reopening succeeded; after a failed reopening the
// store stays closed.
bool Assegnazioni::CompattaDbAssegnazioni(const std::function<void()>& primaDiRiaprire)
{
    ChiudiFilesDb();
    const QString percorso = win::resolvePath(PercorsoDbAgenti);
    bool riuscita = true;
    db::RepairReport riparazione;
    try {
        // The engine writes the new file beside the old one and replaces it only once it is whole; only
        // a repair that lost records keeps the damaged file, under a name it tells.
        riparazione = db::repairDatabase(percorso);
        db::compactDatabase(percorso);
    } catch (const db::DbError& e) {
        riuscita = false;
        ui::messageBox(QStringLiteral("Compattazione non eseguita: si è verificato l'errore ") +
                           QString::number(e.number()) + QStringLiteral(". L'archivio è rimasto com'era.") +
                           DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
    }
    // Runs while the file is closed, and only if both the repair and the compaction went through.
    if (riuscita && primaDiRiaprire)
        primaDiRiaprire();
    // Until the user chooses, no assignment is stored over the records the repair lost.
    if (!riparazione.complete())
        SceltaDopoRiparazione(percorso,
                              QStringLiteral("le assegnazioni non saranno registrate né stampate finché non si sceglie"),
                              TerminiArchivioAgenti());
    try {
        ApriDbAssegnazioni();
    } catch (const db::DbError& e) {
        ui::messageBox(QStringLiteral("Impossibile riaprire l'archivio agenti: si è verificato l'errore ") +
                           QString::number(e.number()) + QLatin1Char('.') + DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    return riuscita;
}

// Stops only a DbError; any other exception raised by the read goes on to the caller. What the
// read had already done before failing is not undone.
bool Assegnazioni::LetturaProtetta(const std::function<void()>& lettura) const
{
    try {
        lettura();
        return true;
    } catch (const db::DbError& e) {
        ui::beep();
        ui::messageBox(QStringLiteral("Impossibile leggere l'archivio agenti: si è verificato l'errore ") +
                           QString::number(e.number()) + QStringLiteral(". Le assegnazioni non possono essere mostrate.") +
                           DettaglioErrore(e.description()),
                       QString(), ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
}

QString Assegnazioni::DettaglioErrore(const QString& causa) const
{
    return QStringLiteral("\r\nArchivio: ") + win::resolvePath(PercorsoDbAgenti) + QStringLiteral("\r\nCausa: ") + causa;
}

// Moves the same cursor that leggiRiga and salvaSlot use. They are not disturbed, because each of
// them seeks its row before taking values from it.
QList<RigaAssegnazione> Assegnazioni::Righe() const
{
    QList<RigaAssegnazione> righe;
    if (!assegnazioni_ || assegnazioni_->recordCount() == 0)
        return righe;
    assegnazioni_->moveFirst();
    while (!assegnazioni_->eof()) {
        RigaAssegnazione r;
        const auto v = [this](const char* campo) { return assegnazioni_->value(QString::fromLatin1(campo)); };
        r.Anno = v("Anno").toString();
        r.CodAgente = v("CodAgente").toString();
        r.CodArticolo = v("CodArticolo").toString();
        r.Assegnato = v("Assegnato").toDouble();
        r.Variazioni = v("Variazioni").toDouble();
        r.Impegnato = v("Impegnato").toDouble();
        r.Venduto = v("Venduto").toDouble();
        r.Disponibile = v("Disponibile").toDouble();
        r.DataAggiornamento = v("Data Aggiornamento").toDate();
        righe << r;
        assegnazioni_->moveNext();
    }
    return righe;
}

namespace {

// The assignments a repair lost, as far as the index of a damaged copy kept still tells them: the rows
// (year TAB agent TAB article) it names that the repaired database lacks.
QSet<QString> AssegnazioniPerse(const db::SegnoRiparazione& segno)
{
    const QString sql = QStringLiteral("SELECT Anno, CodAgente, CodArticolo FROM ASSEGNAZIONI");
    // The three columns selected are exactly those of Ind_Agente, so the index can answer without
    // the damaged table's own rows. The query on the repaired database asks for the same columns
    // in the same order, without which the two sets could not be compared.
    const QSet<QString> dette =
        db::righeDelleCopie(segno, sql + QStringLiteral(" INDEXED BY [ASSEGNAZIONI:Ind_Agente]"));
    if (dette.isEmpty())
        return dette;
    const std::optional<QSet<QString>> rimaste = db::righeRimaste(
        win::resolvePath(segno.file), sql,
        {QStringLiteral("Anno"), QStringLiteral("CodAgente"), QStringLiteral("CodArticolo")});
    if (!rimaste)
        return {};  // nothing sure to compare with
    // If the index names rows A, B and C and the repaired table still has A and C, the result is
    // B. When the remaining rows cannot be read the result is empty, as otherwise each row would
    // pass for lost.
    return dette - *rimaste;
}

// The programmed years the repaired database holds.
QStringList AnniProgrammati(const db::SegnoRiparazione& segno)
{
    QStringList anni;
    try {
        auto db = db::Database::open(win::resolvePath(segno.file));
        for (auto rs = db->openSnapshot(QStringLiteral("SELECT Anno FROM esercizi")); !rs->eof(); rs->moveNext())
            anni << rs->value(QStringLiteral("Anno")).toString().trimmed();
        db->close();
    } catch (const db::DbError&) {
    }
    return anni;
}

// Codes joined for a sentence: "000012, 000014 e 000020".
QString Elenco(QStringList voci)
{
    static const QRegularExpression codice(QStringLiteral("^[0-9A-Za-z]+$"));
    // Codes read from a damaged copy may be garbled, so those with anything but letters and digits
    // are left out. As a result no code contains a space.
    voci.removeIf([](const QString& v) { return !codice.match(v).hasMatch(); });
    voci.removeDuplicates();
    voci.sort();
    if (voci.size() < 2)
        return voci.join(QString());
    return voci.mid(0, voci.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + voci.last();
}

}  // namespace

const db::TerminiSegno& TerminiArchivioAgenti()
{
    // Built once and kept for the life of the program, because callers receive a reference. The
    // functions capture nothing and work from the table name and the mark alone, so they do not
    // need the store to be open.
    static const db::TerminiSegno termini{
        [](const QString& tabella) {
            return tabella.compare(QLatin1String("ASSEGNAZIONI"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Assegnazioni")
                   : tabella.compare(QLatin1String("esercizi"), Qt::CaseInsensitive) == 0  ? QStringLiteral("Esercizi")
                                                                                            : tabella;
        },
        [](const QString& tabella, const db::SegnoRiparazione& segno) {
            if (tabella.compare(QLatin1String("ASSEGNAZIONI"), Qt::CaseInsensitive) == 0) {
                QStringList anni, agenti;
                for (const QString& r : AssegnazioniPerse(segno)) {
                    anni << r.section(u'\t', 0, 0).trimmed();
                    agenti << r.section(u'\t', 1, 1).trimmed();
                }
                // When the lost rows cannot be named, the advice covers all the programmed years
                // that can be read from the repaired database.
                if (anni.isEmpty())
                    anni = AnniProgrammati(segno);
                const QString chi = Elenco(agenti);
                QString testo = QStringLiteral("Dopo la conferma le assegnazioni perse valgono zero");
                // Elenco puts a space only between two or more codes, so a space in the result
                // calls for the plural.
                if (!chi.isEmpty())
                    testo += (chi.contains(u' ') ? QStringLiteral(" (agenti ") : QStringLiteral(" (agente ")) + chi + u')';
                testo += QStringLiteral(": la statistica \"Agente-Prodotto\" ricalcola dai movimenti le quantità "
                                        "impegnate e vendute dell'anno del suo \"Anno In Corso\" e di quello del suo "
                                        "\"Periodo Precedente\", sulle vendite di quei periodi: va eseguita per anni "
                                        "interi (con le date proposte riscrive le vendite di un anno con quelle di una sua "
                                        "parte)");
                // One run for a year and the one before it, the latest first.
                QList<int> daFare;
                for (const QString& a : anni)
                    if (const int n = a.toInt(); n > 0 && !daFare.contains(n))
                        daFare << n;
                std::sort(daFare.begin(), daFare.end(), std::greater<>());
                QStringList corse;
                while (!daFare.isEmpty()) {
                    // Each run recalculates a year and the one before it, so the latest year is
                    // taken and its predecessor struck off. From 2024, 2023 and 2021 come two
                    // runs: 2024 with 2023, then 2021 with 2020. Without the descending order,
                    // 2023 could be taken first and 2024 would need a run of its own.
                    const int anno = daFare.takeFirst();
                    daFare.removeAll(anno - 1);
                    corse << QStringLiteral("\"Anno In Corso\" dal 01/01/%1 al 31/12/%1 e \"Periodo Precedente\" dal "
                                            "01/01/%2 al 31/12/%2")
                                 .arg(anno)
                                 .arg(anno - 1);
                }
                if (!corse.isEmpty())
                    testo += QStringLiteral(", qui con ") + corse.join(QStringLiteral("; poi con "));
                return testo + QStringLiteral(". Le quantità assegnate e le variazioni vanno inserite di nuovo in "
                                              "\"Situazione Assegnazioni Agenti\".");
            }
            if (tabella.compare(QLatin1String("esercizi"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("Gli anni programmati persi vanno inseriti di nuovo in \"Situazione Assegnazioni "
                                      "Agenti\".");
            // For any other table there is no advice to give, and the text is empty.
            return QString();
        },
    };
    return termini;
}

}  // namespace cellarix::velmstat
