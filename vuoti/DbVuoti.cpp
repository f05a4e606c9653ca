#include "vuoti/DbVuoti.h"

#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/helpers/SceltaRiparazione.h"

#include <QFileInfo>

#include <optional>

namespace cellarix::servizivuoti {

namespace {

db::FieldDef testo(const char* nome, int dimensione, bool lunghezzaZero)
{
    return {QString::fromLatin1(nome), db::FieldType::Text, dimensione, lunghezzaZero, false};
}

db::FieldDef campo(const char* nome, db::FieldType tipo)
{
    return {QString::fromLatin1(nome), tipo, 0, false, false};
}

db::IndexDef primario(const char* nome, QStringList campi)
{
    return {QString::fromLatin1(nome), std::move(campi), true, true, true};
}

}  // namespace

const QList<db::TableDef>& SchemaDbVuoti()
{
    using db::FieldType;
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
        db->execute(QStringLiteral("UPDATE posvuoticli SET [Codice Contratto] = ''"));
    }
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
    if (primaDellaRiparazione)
        primaDellaRiparazione();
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
    return tabella;
}

bool Danno(int errore)
{
    return errore == db::err::Damaged || errore == db::err::TableNotFound || errore == db::err::NotAnIndex ||
           errore == db::err::ItemNotFound || errore == db::err::TooFewParameters ||
           errore == db::err::ConversionError;
}

}  // namespace

const db::TerminiSegno& TerminiVuoti()
{
    static const db::TerminiSegno termini{
        NomeTabella,
        [](const QString& tabella) {
            if (tabella.compare(QLatin1String("posvuotivuo"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("Dopo la conferma le Posizioni Vuoti perse valgono zero: la \"Ricostruzione Saldo "
                                      "Vuoti\" di \"Stampa/Manutenzione  Vuoti\" ricostruisce i vuoti in carico dei "
                                      "clienti dalla lettura dei movimenti di magazzino.");
            if (tabella.compare(QLatin1String("tabvuoti"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("La tabella Vuoti si ricarica dall'archivio articoli con il pulsante "
                                      "\"Agg.Tab.Vuoti\" dell'anagrafica articoli.");
            return QString();
        },
    };
    return termini;
}

QString AvvisoRiparazione(const QString& percorso)
{
    QStringList tabelle;
    for (const QString& t : db::damagedTables(percorso))
        tabelle << NomeTabella(t);
    const QString file = win::displayPath(percorso);
    if (tabelle.isEmpty())
        return QStringLiteral("Archivio dei vuoti %1 Danneggiato (Errore 3049). Segue la riparazione del Data Base")
            .arg(file);
    return (tabelle.size() == 1 ? QStringLiteral("Tabella %1 Danneggiata") : QStringLiteral("Tabelle %1 Danneggiate"))
               .arg(tabelle.join(QStringLiteral(", "))) +
           QStringLiteral(" (Errore 3049) nell'archivio %1. Segue la riparazione del Data Base").arg(file);
}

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
                db->openTable(tabella.name)->setIndex(indice.name);
                continue;
            } catch (const db::DbError& e) {
                if (!MancaIndice(e))
                    throw;
            }
            QStringList campi;
            for (const QString& c : indice.fields)
                campi << u'[' + c + u']';
            db->execute(QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3) WITH PRIMARY")
                            .arg(indice.name, tabella.name, campi.join(QStringLiteral(", "))));
        }
    }
    db->close();
    return esito;
}

bool FileRifiutato(const db::DbError& e)
{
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
                                                  bool* riparabile)
{
    const auto avviso = [](const QString& testo) {
        ui::messageBox(testo, QStringLiteral("Attenzione"), ui::Buttons::OK, ui::Icon::Exclamation);
    };
    if (riparabile)
        *riparabile = false;
    try {
        db::RepairReport riparazione;
        auto db = ApriDbVuotiRiparando(percorso, [&] { avviso(AvvisoRiparazione(percorso)); }, &riparazione);
        // Positions rebuilt from zero over the records a repair lost, now or at an earlier start, would be
        // stored as the customers'.
        if (!SceltaDopoRiparazione(percorso, kFineSenzaScelta, TerminiVuoti())) {
            db->close();
            return nullptr;
        }
        try {
            if (prepara)
                prepara(*db);
        } catch (const db::DbError&) {
            db->close();
            throw;
        }
        return db;
    } catch (const db::DbError& e) {
        if (e.number() == db::err::FileNotFound) {
            avviso(QStringLiteral("Tabella Vuoti Inesistente (Errore 3024), Impossibile eseguire il Programma"));
            return nullptr;
        }
        QString testo = QStringLiteral("Impossibile aprire l'archivio dei vuoti: ") + db::failureCause(e, percorso) +
                        QStringLiteral(" (errore ") + QString::number(e.number()) + QStringLiteral(").");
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
    if (file.isFile() && file.size() == 0)
        return {StatoDb::Vuoto, 0, QString()};
    try {
        auto db = db::Database::open(percorso);
        for (const db::TableDef& tabella : SchemaDbVuoti())
            db->openTable(tabella.name)->close();
        db->close();
    } catch (const db::DbError& e) {
        return {StatoDb::Danneggiato, e.number(), e.description()};
    }
    return {StatoDb::Buono, 0, QString()};
}

}  // namespace cellarix::servizivuoti
