/*
 * Creates, opens, upgrades, examines and repairs the empties database, and words what the user is
 * told when it fails. The longest path is the program start: the opening repairs a damaged file at
 * most once, the question about lost records follows, and only then does the caller prepare its
 * tables. The texts of that question name the lost customers from the copies kept by the repair
 * or, when these tell nothing, from the warehouse movements. One schema serves creation,
 * examination and the remaking of indexes, so table and index names must stay the same throughout.
 */
#include "vuoti/DbVuoti.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/helpers/SceltaRiparazione.h"
#include "shared/records/Records.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>

#include <optional>

namespace cellarix::servizivuoti {

namespace {

db::FieldDef testo(const char* nome, int dimensione, bool lunghezzaZero)
{
    return {QString::fromLatin1(nome), db::FieldType::Text, dimensione, lunghezzaZero, false};
}

// The size stays 0 because the type alone fixes the width of a number or a date.
db::FieldDef campo(const char* nome, db::FieldType tipo)
{
    return {QString::fromLatin1(nome), tipo, 0, false, false};
}

// RiparaDbVuoti makes a dropped index again from this definition, as unique and primary, so the
// flags here and the statement there must keep agreeing.
db::IndexDef primario(const char* nome, QStringList campi)
{
    return {QString::fromLatin1(nome), std::move(campi), true, true, true};
}

}  // namespace

const QList<db::TableDef>& SchemaDbVuoti()
{
    using db::FieldType;
    // Built at the first call and then shared by reference. The columns from "Codice Contratto" to
    // "Importo Premi" must keep the types and sizes that ApriDbVuoti gives them when it adds them
    // to an older file.
    static const QList<db::TableDef> schema{
        {QStringLiteral("tabvuoti"),
         {testo("codart", 13, false), testo("descrizione", 30, true), campo("prezzo a cauzione", FieldType::Double),
          campo("prezzo di vendita", FieldType::Double)},
         {primario("ind_vuoti", {QStringLiteral("codart")})}},
        {QStringLiteral("posvuoticli"),
         {testo("codcli", 6, false), testo("rifbollereso1", 60, true), testo("rifbollereso2", 60, true),
          campo("data ultimo reso", FieldType::Date), campo("data scarico progresi", FieldType::Date),
          testo("addebito cauzioni", 1, true), testo("Codice Contratto", 15, true), testo("Gestione Premi", 1, true),
          testo("Stampa Premi", 1, true), campo("Importo Premi", FieldType::Double)},
         {primario("ind_posvuo_clienti", {QStringLiteral("codcli")})}},
        {QStringLiteral("posvuotivuo"),
         {testo("codcli", 6, false), testo("codvuoto", 13, false), campo("vuoti in carico", FieldType::Long),
          campo("vuoti resi", FieldType::Long), campo("progressivo resi", FieldType::Long)},
         {primario("ind_posvuo_vuoti", {QStringLiteral("codcli"), QStringLiteral("codvuoto")})}},
    };
    return schema;
}

void CreaDbVuoti(const QString& percorso)
{
    db::Database::create(percorso, SchemaDbVuoti(), db::kGeneralLocale);
}

std::unique_ptr<db::Database> ApriDbVuoti(const QString& percorso)
{
    auto db = db::Database::open(percorso);
    // Probes a column by selecting it. The engine takes an unknown name for a parameter without a
    // value, so a missing column shows up as too few parameters or as an item not found. Any other
    // error is passed on: read as a missing column, a damage would lead to an ALTER TABLE on a bad
    // file.
    const auto manca = [&](const char* colonna) {
        try {
            db->openSnapshot(QStringLiteral("SELECT [%1] FROM posvuoticli").arg(QLatin1String(colonna)))->close();
            return false;
        } catch (const db::DbError& e) {
            if (e.number() != db::err::TooFewParameters && e.number() != db::err::ItemNotFound)
                throw;
            return true;
        }
    };
    if (manca("Codice Contratto")) {
        db->execute(QStringLiteral("ALTER TABLE posvuoticli ADD COLUMN [Codice Contratto] text(15)"));
        // A column just added is null in the rows already there; the update gives them an empty
        // value instead.
        db->execute(QStringLiteral("UPDATE posvuoticli SET [Codice Contratto] = ''"));
    }
    // The first premium column answers for all three: a file that has it is taken to have the
    // other two.
    if (manca("Gestione Premi")) {
        db->execute(QStringLiteral("ALTER TABLE posvuoticli ADD COLUMN [Gestione Premi] text(1)"));
        db->execute(QStringLiteral("UPDATE posvuoticli SET [Gestione Premi] = ''"));
        db->execute(QStringLiteral("ALTER TABLE posvuoticli ADD COLUMN [Stampa Premi] text(1)"));
        db->execute(QStringLiteral("UPDATE posvuoticli SET [Stampa Premi] = ''"));
        db->execute(QStringLiteral("ALTER TABLE posvuoticli ADD COLUMN [Importo Premi] double"));
        db->execute(QStringLiteral("UPDATE posvuoticli SET [Importo Premi] = 0"));
    }
    return db;
}

// Makes at most two openings around a single repair. Only the Damaged error leads to the repair;
// any other failure, a missing file included, goes straight to the caller.
std::unique_ptr<db::Database> ApriDbVuotiRiparando(const QString& percorso,
                                                   const std::function<void()>& primaDellaRiparazione,
                                                   db::RepairReport* riparazione)
{
    try {
        return ApriDbVuoti(percorso);
    } catch (const db::DbError& e) {
        if (e.number() != db::err::Damaged)
            throw;
    }
    // Runs while the file is still damaged, because the startup warning lists the damaged tables
    // and a repaired file could no longer name them.
    if (primaDellaRiparazione)
        primaDellaRiparazione();
    // A failed repair is not yet final: its error is held while the file is opened again, and is
    // dropped if that opening works or fails for a reason other than damage.
    std::optional<db::DbError> fallita;
    try {
        const db::RepairReport esito = db::repairDatabase(percorso);
        if (riparazione)
            *riparazione = esito;
    } catch (const db::DbError& e) {
        fallita = e;
    }
    try {
        return ApriDbVuoti(percorso);
    } catch (const db::DbError& e) {
        // Still damaged: why the repair could not mend it says more than the damage.
        if (e.number() == db::err::Damaged && fallita)
            throw *fallita;
        throw;
    }
}


const QString kFineSenzaScelta = QStringLiteral("il programma termina senza registrare nulla");

namespace {

// The tables as the clerk knows them.
QString NomeTabella(const QString& tabella)
{
    if (tabella.compare(QLatin1String("tabvuoti"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Vuoti");
    if (tabella.compare(QLatin1String("posvuoticli"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Clienti Vuoti");
    if (tabella.compare(QLatin1String("posvuotivuo"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Posizioni Vuoti");
    // This table is named here although SchemaDbVuoti does not create it.
    if (tabella.compare(QLatin1String("sospesiapplicati"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Salvataggi Vuoti Completati");
    // An unknown table keeps its own name, so a message can still point to it.
    return tabella;
}

// Groups the errors that lie in the state of the file: damage, or a table, index, column or value
// that is not what the queries expect. TooFewParameters belongs here because an unknown column
// name is reported that way.
bool Danno(int errore)
{
    return errore == db::err::Damaged || errore == db::err::TableNotFound || errore == db::err::NotAnIndex ||
           errore == db::err::ItemNotFound || errore == db::err::TooFewParameters ||
           errore == db::err::ConversionError;
}

bool E(const QString& tabella, const char* nome)
{
    return tabella.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

// What the company's movements tell of the empties: the dates of the first and last movement of an
// empty to a customer, and the customers and (customer, empty) pairs they move.
struct MovimentiVuoti {
    int32_t primo = 0, ultimo = 0;  // yyyymmdd; 0 when there is none
    QSet<QString> clienti;
    QSet<QString> posizioni;        // customer TAB empty
};

// Read under the session h; nothing when it cannot tell. Opens are counted, so a program that holds the
// articles or the movements open already keeps them so.
MovimentiVuoti LeggiMovimentiVuoti(qintptr h)
{
    // Makes one pass over the movements. Each row that moves an empty to a customer on a valid
    // date widens the date range and adds the customer and the pair; the sets absorb repeated
    // rows.
    MovimentiVuoti m;
    if (h == 0)
        return m;
    QList<int16_t> aperti;
    // Closes on every way out just the files opened so far, so a failure on the second still
    // releases the first.
    const auto chiudi = qScopeGuard([&] {
        for (const int16_t f : std::as_const(aperti))
            host::ChiusuraFile(h, f);
    });
    for (const int16_t f : {host::file::ANGART, host::file::MOVMAG}) {
        if (host::AperturaFile(h, f, 0) < 0)
            return m;
        aperti << f;
    }
    QHash<QByteArray, std::pair<bool, QString>> articoli;  // an empty, and its code as stored
    rec::Record mov(rec::RecMovmag::type);
    // An article is an empty when its group is TV or its subgroup VUO, in any letter case; a read
    // that fails counts as not an empty. The answer is cached under the raw bytes of the code,
    // negative ones too, because the same article returns in many movements and each miss costs a
    // keyed read.
    const auto vuoto = [&](QByteArrayView codice) -> std::pair<bool, QString> {
        const QByteArray chiave = codice.toByteArray();
        if (const auto a = articoli.constFind(chiave); a != articoli.constEnd())
            return *a;
        using namespace rec::RecAngart;
        rec::Record art(type);
        art.set(CodArt, cp1252::decode(codice));
        host::LetturaEqRec32(h, host::file::ANGART, 1, art.image(), 0);
        const bool e = host::SpGetErcode() == 0 && (art.get(GruppoMerc).toUpper() == QLatin1String("TV") ||
                                                    art.get(SottogruppoMerc).toUpper() == QLatin1String("VUO"));
        return *articoli.insert(chiave, {e, cp1252::decode(codice).trimmed()});
    };
    host::LetturaTuttiRec32(h, host::file::MOVMAG, mov.image(), [&] {
        using namespace rec::RecMovmag;
        const char tipo = mov.bytes(IndClFo)[0];
        // Returning true goes on with the next movement, so a row that does not count is skipped
        // without ending the scan.
        if (tipo != 'C' && tipo != '1')
            return true;
        const std::pair<bool, QString> a = vuoto(mov.bytes(CodArt));
        const QString testo = QString::fromLatin1(mov.bytes(DataReg));
        // An impossible date drops the whole row. A date of 00000000 would become the number 0,
        // which in primo means that no movement was found.
        if (!a.first || !QDate::fromString(testo, QStringLiteral("yyyyMMdd")).isValid())
            return true;
        const int32_t data = testo.toInt();
        // Numbers written yyyymmdd sort like dates. The 0 that means "none" would win every
        // minimum, so the first date replaces it, while the maximum needs no such test. After
        // 20230115 and then 20221231, primo is 20221231 and ultimo stays 20230115.
        m.primo = m.primo == 0 ? data : std::min(m.primo, data);
        m.ultimo = std::max(m.ultimo, data);
        // Padded to six digits, 42 becoming 000042, so that it can be compared with codcli and
        // passes the pattern in ClientiPersi.
        const QString cliente = QStringLiteral("%1").arg(mov.get(CodClFo), 6, 10, QLatin1Char('0'));
        m.clienti << cliente;
        m.posizioni << cliente + u'\t' + a.second;
        return true;
    });
    // A read that failed tells nothing sure.
    if (host::SpGetErcode() != host::ErcodeFineLettura)
        return {};
    return m;
}

// Turns 20240305 into 05/03/2024. A 0 is no date and would give an empty text, so callers test for
// it first.
QString DataScritta(int32_t aaaammgg)
{
    return QDate::fromString(QString::number(aaaammgg), QStringLiteral("yyyyMMdd")).toString(QStringLiteral("dd/MM/yyyy"));
}

// The customers whose rows the repair lost, as far as the damaged copies kept or the movements tell:
// those they name that the repaired database lacks, sorted.
QStringList ClientiPersi(const QString& percorso, const db::SegnoRiparazione& segno, const MovimentiVuoti& movimenti,
                         bool posizioni)
{
    // Takes the rows named by the copies or the movements, removes those still in the database and
    // keeps each customer once. For positions the comparison is on customer TAB empty, so a
    // customer who lost one empty out of two is still named.
    if (percorso.isEmpty())
        return {};
    const QStringList colonne = posizioni ? QStringList{QStringLiteral("codcli"), QStringLiteral("codvuoto")}
                                          : QStringList{QStringLiteral("codcli")};
    const QString sql = QStringLiteral("SELECT %1 FROM %2")
                            .arg(colonne.join(QStringLiteral(", ")), posizioni ? QStringLiteral("posvuotivuo")
                                                                               : QStringLiteral("posvuoticli"));
    // If the remaining rows cannot be read the set is empty, and every row named below then counts
    // as lost.
    const QSet<QString> rimaste = db::righeRimaste(percorso, sql, colonne).value_or(QSet<QString>());
    // The index of a copy may still tell the keys of rows whose own pages are lost; the movements tell
    // only who was moved, which a customer without a row may have been too, and are asked only then.
    const QString indice = posizioni ? QStringLiteral(" INDEXED BY [posvuotivuo:ind_posvuo_vuoti]")
                                     : QStringLiteral(" INDEXED BY [posvuoticli:ind_posvuo_clienti]");
    // The columns selected are exactly those of the index, so its pages can answer without the
    // table's own. The index names repeat those of SchemaDbVuoti and must change together with
    // them.
    QSet<QString> dette = db::righeDelleCopie(segno, sql + indice);
    if (dette.isEmpty())
        dette = posizioni ? movimenti.posizioni : movimenti.clienti;
    // Keeps out of the message anything that is not a six-digit code, such as unreadable text from
    // a damaged copy.
    static const QRegularExpression codice(QStringLiteral("^\\d{6}$"));
    QStringList clienti;
    for (const QString& r : std::as_const(dette)) {
        const QString cliente = r.section(u'\t', 0, 0);
        if (!rimaste.contains(r) && codice.match(cliente).hasMatch() && !clienti.contains(cliente))
            clienti << cliente;
    }
    // A QSet has no fixed order; with codes of equal length the text order is also the numeric
    // one.
    clienti.sort();
    return clienti;
}

QString PerIClienti(const QStringList& clienti)
{
    // An empty list adds nothing, so the caller's sentence goes straight to its full stop.
    if (clienti.isEmpty())
        return QString();
    return (clienti.size() == 1 ? QStringLiteral(" per il cliente ") : QStringLiteral(" per i clienti ")) +
           clienti.join(QStringLiteral(", "));
}

}  // namespace

db::TerminiSegno TerminiVuoti(const QString& percorso, qintptr h)
{
    // The movements are read once, and only for a question that asks about the customers.
    auto movimenti = std::make_shared<std::optional<MovimentiVuoti>>();
    // The functions returned outlive this call, so they hold percorso and h by value and share the
    // cache through the pointer; copies of the terms still read the movements once. An empty
    // result is kept too and is not read again.
    const auto letti = [movimenti, h]() -> const MovimentiVuoti& {
        if (!*movimenti)
            *movimenti = LeggiMovimentiVuoti(h);
        return **movimenti;
    };
    return db::TerminiSegno{
        NomeTabella,
        [percorso, letti](const QString& tabella, const db::SegnoRiparazione& segno) {
            // ClientiPersi names nobody for an empty path, so the file recorded in the mark takes
            // its place.
            const QString archivio = percorso.isEmpty() ? win::resolvePath(segno.file) : percorso;
            if (E(tabella, "posvuotivuo")) {
                const MovimentiVuoti& m = letti();
                // primo and ultimo are set together, so testing one covers both. With movements
                // from 20190107 to 20240305 the text gives 07/01/2019 as the start and asks for an
                // end no earlier than 05/03/2024.
                const QString date =
                    m.primo != 0 ? QStringLiteral(", con Data Iniziale ") + DataScritta(m.primo) +
                                       QStringLiteral(" (il primo movimento dei vuoti della ditta) e Data Finale non "
                                                      "anteriore al ") +
                                       DataScritta(m.ultimo) + QStringLiteral(" (l'ultimo)")
                                 : QStringLiteral(", con Data Iniziale la data del primo movimento dei vuoti della ditta");
                return QStringLiteral("Dopo la conferma le Posizioni Vuoti perse valgono zero. La \"Ricostruzione Saldo "
                                      "Vuoti\" di \"Stampa/Manutenzione  Vuoti\" ricostruisce i vuoti in carico dei "
                                      "clienti dalla lettura dei movimenti di magazzino: eseguirla su tutti i clienti") +
                       date +
                       QStringLiteral(" (con le date proposte non legge i movimenti degli anni precedenti). Nessun "
                                      "menu riporta i vuoti resi e il progressivo resi: vanno inseriti di nuovo in "
                                      "\"Gestione Vuoti\"") +
                       PerIClienti(ClientiPersi(archivio, segno, m, true)) + u'.';
            }
            if (E(tabella, "posvuoticli"))
                return QStringLiteral("Nessun menu riporta i dati dei Clienti Vuoti persi (note sul reso, date "
                                      "dell'ultimo reso e dello scarico dei progressivi, addebito cauzioni, codice "
                                      "contratto, gestione, stampa e importo dei premi): la \"Ricostruzione Saldo "
                                      "Vuoti\" ne crea le righe vuote, e vanno inseriti di nuovo in \"Gestione Vuoti\"") +
                       PerIClienti(ClientiPersi(archivio, segno, letti(), false)) + u'.';
            if (E(tabella, "tabvuoti"))
                return QStringLiteral("La tabella Vuoti si ricarica dall'archivio articoli con il pulsante "
                                      "\"Agg.Tab.Vuoti\" dell'anagrafica articoli, prima di ogni ricostruzione.");
            if (E(tabella, "sospesiapplicati"))
                return QStringLiteral("I Salvataggi Vuoti Completati dicono quali salvataggi della Situazione Vuoti, "
                                      "interrotti dopo la generazione dei movimenti di magazzino, erano già stati "
                                      "registrati: senza di essi un tale salvataggio non viene mai applicato una seconda "
                                      "volta, ma all'avvio della \"Gestione Vuoti\" può essere segnalato come non "
                                      "applicato; verificare allora la Situazione Vuoti di quel cliente.");
            return QString();
        },
    };
}

QString AvvisoRiparazione(const QString& percorso)
{
    QStringList tabelle;
    for (const QString& t : db::damagedTables(percorso))
        tabelle << NomeTabella(t);
    const QString file = win::displayPath(percorso);
    // An archive can be refused as damaged without a table to blame; the warning then speaks of
    // the whole file.
    if (tabelle.isEmpty())
        return QStringLiteral("Archivio dei vuoti %1 Danneggiato (Errore 3049). Segue la riparazione del Data Base")
            .arg(file);
    return (tabelle.size() == 1 ? QStringLiteral("Tabella %1 Danneggiata") : QStringLiteral("Tabelle %1 Danneggiate"))
               .arg(tabelle.join(QStringLiteral(", "))) +
           QStringLiteral(" (Errore 3049) nell'archivio %1. Segue la riparazione del Data Base").arg(file);
}

// Singles out the fault that RiparaDbVuoti mends by making the index again. The repair loop, the
// advice and the startup box all rely on this one test.
bool MancaIndice(const db::DbError& e)
{
    return e.number() == db::err::NotAnIndex;
}

db::RepairReport RiparaDbVuoti(const QString& percorso)
{
    db::RepairReport esito = db::repairDatabase(percorso);
    // Records lost come first: the program ends over them, with the kept copy named.
    if (!esito.complete())
        return esito;
    // An index another hand dropped is made again over the records as they are: a code held twice
    // refuses it (3022), and nothing is changed.
    auto db = ApriDbVuoti(percorso);
    for (const db::TableDef& tabella : SchemaDbVuoti()) {
        for (const db::IndexDef& indice : tabella.indexes) {
            try {
                // Selecting the index is the test of its presence: a table without it throws
                // NotAnIndex, and any other error ends the work.
                db->openTable(tabella.name)->setIndex(indice.name);
                continue;
            } catch (const db::DbError& e) {
                if (!MancaIndice(e))
                    throw;
            }
            QStringList campi;
            for (const QString& c : indice.fields)
                campi << u'[' + c + u']';
            // For posvuotivuo this reads CREATE UNIQUE INDEX [ind_posvuo_vuoti] ON [posvuotivuo]
            // ([codcli], [codvuoto]) WITH PRIMARY.
            db->execute(QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3) WITH PRIMARY")
                            .arg(indice.name, tabella.name, campi.join(QStringLiteral(", "))));
        }
    }
    db->close();
    // The report covers the repair of the file alone; an index made again leaves no trace in it.
    return esito;
}

bool FileRifiutato(const db::DbError& e)
{
    // A missing table or index answers false, because there the file itself could be opened.
    // Damaged is listed both here and in Danno, so one error can be a refusal of the file and
    // still receive advice from ComeProseguire.
    switch (e.number()) {
    case db::err::CannotOpen:
    case db::err::ReadOnly:
    case db::err::DiskError:
    case db::err::Damaged:
    case db::err::FileNotFound:
    case db::err::InvalidPath: return true;
    default: return false;
    }
}

QString ComeProseguire(const db::DbError& e, bool riparazioneTentata)
{
    // The order of the tests matters. A missing index and a damage not yet repaired also satisfy
    // Danno, and if that came first they would get only the advice to restore a copy.
    if (MancaIndice(e))
        return QStringLiteral("Per proseguire riparare l'archivio con il pulsante Ripara della Gestione Vuoti, oppure "
                              "ripristinarlo da una copia di sicurezza.");
    // A damaged file is repaired by the empties management at its start.
    if (e.number() == db::err::Damaged && !riparazioneTentata)
        return QStringLiteral("Per proseguire avviare la Gestione Vuoti, che ripara l'archivio, oppure ripristinarlo "
                              "da una copia di sicurezza.");
    if (Danno(e.number()))
        return QStringLiteral("Per proseguire ripristinare l'archivio da una copia di sicurezza.");
    return {};
}

std::unique_ptr<db::Database> ApriDbVuotiAllAvvio(const QString& percorso,
                                                  const std::function<void(db::Database&)>& prepara,
                                                  bool* riparabile, qintptr h)
{
    const auto avviso = [](const QString& testo) {
        ui::messageBox(testo, QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
    };
    // Cleared at once, so a value left from an earlier call cannot survive the returns that do not
    // set it.
    if (riparabile)
        *riparabile = false;
    try {
        db::RepairReport riparazione;
        auto db = ApriDbVuotiRiparando(percorso, [&] { avviso(AvvisoRiparazione(percorso)); }, &riparazione);
        // Positions rebuilt from zero over the records a repair lost, now or at an earlier start, would be
        // stored as the customers'.
        if (!SceltaDopoRiparazione(percorso, kFineSenzaScelta, TerminiVuoti(percorso, h))) {
            // This nullptr follows the user's answer, not a fault, so riparabile stays false and
            // no error box is added.
            db->close();
            return nullptr;
        }
        try {
            if (prepara)
                prepara(*db);
        } catch (const db::DbError&) {
            // Closed before the error goes on to the outer handler, which gives a failed
            // preparation the same box as a failed opening.
            db->close();
            throw;
        }
        return db;
    } catch (const db::DbError& e) {
        // A missing file gets a text of its own and no advice on repair, since there is nothing to
        // mend.
        if (e.number() == db::err::FileNotFound) {
            avviso(QStringLiteral("Tabella Vuoti Inesistente (Errore 3024), Impossibile eseguire il Programma"));
            return nullptr;
        }
        QString testo = QStringLiteral("Impossibile aprire l'archivio dei vuoti: ") + db::failureCause(e, percorso) +
                        QStringLiteral(" (errore ") + QString::number(e.number()) + QStringLiteral(").");
        // A caller that passes riparabile has the Ripara button, so the box names it; for others
        // ComeProseguire points to the Gestione Vuoti. It is told that a repair was tried because
        // the opening above has already made one on a damaged file, and advising the user to start
        // a program that repairs would lead round in a circle.
        if (riparabile && MancaIndice(e)) {
            *riparabile = true;
            testo += QStringLiteral("\r\nPer proseguire riparare l'archivio con il pulsante Ripara, oppure "
                                    "ripristinarlo da una copia di sicurezza.");
        } else if (const QString via = ComeProseguire(e, true); !via.isEmpty()) {
            testo += QStringLiteral("\r\n") + via;
        }
        avviso(testo);
        return nullptr;
    }
}

EsameDb EsaminaDbVuoti(const QString& percorso)
{
    const QFileInfo file(win::resolvePath(percorso));
    if (!file.exists())
        return {StatoDb::Mancante, 0, QString()};
    // Tested before the engine is asked, because every failure below answers Danneggiato, while a
    // file of no bytes holds nothing worth keeping.
    if (file.isFile() && file.size() == 0)
        return {StatoDb::Vuoto, 0, QString()};
    try {
        // Uses the plain opening, since ApriDbVuoti would add missing columns and an examination
        // must change nothing. Being able to open each table is the whole test; columns and
        // indexes are not compared with the schema.
        auto db = db::Database::open(percorso);
        for (const db::TableDef& tabella : SchemaDbVuoti())
            db->openTable(tabella.name)->close();
        db->close();
    } catch (const db::DbError& e) {
        // Whatever the engine refuses ends here, so errore is what tells a real damage from, say,
        // a file that cannot be opened.
        return {StatoDb::Danneggiato, e.number(), e.description()};
    }
    return {StatoDb::Buono, 0, QString()};
}

}  // namespace cellarix::servizivuoti
