/*
 * Carries deposit and sale prices from the host's files into the empties database, and sorts
 * database errors for the form. Data runs one way: leggiPrezzi loads two price lists into memory,
 * then RiempiTabellaVuoti walks the article master and looks up each empty by the raw bytes of its
 * code. Host files are read under the caller's handle, while the database is opened and closed
 * within each call, so no connection outlasts one. A db::DbError raised while the database is in
 * use comes back as number and description in the result.
 */
#include "VELMEDIT/TabellaVuoti.h"

#include "platform/db/Database.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include <QHash>

#include <stdexcept>

namespace cellarix::velmedit {

namespace {

struct Prezzi {
    QHash<QByteArray, double> cauzione;  // list 98, first row of each article in file order
    QHash<QByteArray, double> vendita;   // list 99
};

// One pass over the whole file fills both maps. An article without a row in a list has no entry
// there, and the caller turns that into a price of 0.
Prezzi leggiPrezzi(qintptr h)
{
    using namespace rec::RecListino;
    Prezzi prezzi;
    host::AperturaFile(h, host::file::LISTINI, 2);
    rec::Record r(type);
    for (int16_t esito = host::LetturaFirstRec32(h, host::file::LISTINI, 1, r.image()); esito > 0;
         esito = host::LetturaNextRec32(h, host::file::LISTINI, r.image(), 1)) {
        // A list code too large for Val leaves 0 here, which is neither 98 nor 99, so the row is
        // passed over and the read goes on.
        double listino = 0;
        try {
            listino = vb::Val(r.get(CodListino));
        } catch (const std::overflow_error&) {
        }
        // The key is the stored field with its padding; RiempiTabellaVuoti builds its key the same
        // way from ANGART, and the two must stay alike or no price is found.
        const QByteArray codice = r.bytes(CodArt).toByteArray();
        if (listino == 98 && !prezzi.cauzione.contains(codice))
            prezzi.cauzione.insert(codice, r.get(PrezzoListino));
        else if (listino == 99 && !prezzi.vendita.contains(codice))
            prezzi.vendita.insert(codice, r.get(PrezzoListino));
    }
    host::ChiusuraFile(h, host::file::LISTINI);
    return prezzi;
}

}  // namespace

bool VerificaDbVuoti(const QString& percorso, servizivuoti::EsameDb& esame)
{
    QList<db::TableDef> tabelle = servizivuoti::SchemaDbVuoti();
    // The four columns are dropped from this local list only, so the remaining columns of
    // posvuoticli are still demanded by verify.
    for (db::TableDef& t : tabelle)
        if (t.name == QLatin1String("posvuoticli"))
            t.fields.removeIf([](const db::FieldDef& f) {
                return f.name == QLatin1String("Codice Contratto") || f.name == QLatin1String("Gestione Premi") ||
                       f.name == QLatin1String("Stampa Premi") || f.name == QLatin1String("Importo Premi");
            });
    try {
        auto d = db::Database::open(percorso);
        d->verify(tabelle);
        d->close();
    } catch (const db::DbError& e) {
        esame = {servizivuoti::StatoDb::Danneggiato, e.number(), e.description()};
        return false;
    }
    return true;
}

bool DannoDbVuoti(int errore)
{
    return errore == db::err::Damaged || errore == db::err::TableNotFound || errore == db::err::NotAnIndex ||
           errore == db::err::ItemNotFound || errore == db::err::TooFewParameters;
}

EsitoTabellaVuoti RiempiTabellaVuoti(qintptr h, const QString& percorsoDb)
{
    using namespace rec::RecAngart;
    EsitoTabellaVuoti esito;
    // The price lists are read once, not once per empty: the first row of a list for an article is
    // the one that counts, as in a search from the top.
    const Prezzi prezzi = leggiPrezzi(h);
    // Declared outside the try so that the handler can still roll back and close it.
    std::unique_ptr<db::Database> db;
    try {
        db = db::Database::open(percorsoDb);
        db->beginTrans();
        auto tabella = db->openTable(QStringLiteral("tabvuoti"));
        tabella->setIndex(QStringLiteral("ind_vuoti"));
        db->execute(QStringLiteral("DELETE * FROM tabvuoti"));
        rec::Record a(type);
        for (int16_t letto = host::LetturaFirstRec32(h, host::file::ANGART, 1, a.image()); letto > 0;
             letto = host::LetturaNextRec32(h, host::file::ANGART, a.image(), 1)) {
            if (a.get(GruppoMerc) != QLatin1String("TV") || a.get(SottogruppoMerc) != QLatin1String("VUO"))
                continue;
            const QByteArray codice = a.bytes(CodArt).toByteArray();
            tabella->addNew();
            tabella->setValue(QStringLiteral("codart"), a.get(CodArt));
            tabella->setValue(QStringLiteral("descrizione"), a.get(DescrArt));
            tabella->setValue(QStringLiteral("prezzo a cauzione"), prezzi.cauzione.value(codice, 0.0));
            // Both an article missing from list 98 and one listed at 0 count as without deposit;
            // the first met in file order is kept.
            if (tabella->value(QStringLiteral("prezzo a cauzione")).toDouble() == 0 && esito.senzaCauzione.isEmpty())
                esito.senzaCauzione = a.get(CodArt);
            tabella->setValue(QStringLiteral("prezzo di vendita"), prezzi.vendita.value(codice, 0.0));
            try {
                tabella->update();
                ++esito.righe;
            } catch (const db::DbError& e) {
                // A duplicate drops only the pending row; another error goes to the outer handler
                // and undoes the whole refill, deletion included.
                if (e.number() != db::err::DuplicateKey)
                    throw;
                tabella->cancelUpdate();
            }
        }
        tabella->close();
        db->commitTrans();
        db->close();
        esito.aggiornata = true;
    } catch (const db::DbError& e) {
        if (db && db->isOpen()) {
            try {
                // The error may have come before beginTrans, when there is nothing to roll back. A
                // second error during this clean-up is swallowed, so the first one is reported.
                if (db->transactionLevel() > 0)
                    db->rollback();
                db->close();
            } catch (const db::DbError&) {
            }
        }
        // Cleared first, so that rows counted before the rollback are not reported as written.
        esito = {};
        esito.errore = e.number();
        esito.motivo = e.description();
    }
    return esito;
}

}  // namespace cellarix::velmedit
