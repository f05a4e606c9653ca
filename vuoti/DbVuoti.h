#pragma once
// The company's empties database ("VE" + company + "VUO.MDB" in its archive folder): the tables
// "tabvuoti", "posvuoticli" and "posvuotivuo" that the article editor, the empties management, the
// empties statements and the document-entry add-on share.
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace cellarix::servizivuoti {

// The three tables as a new database holds them, columns in file order.
const QList<db::TableDef>& SchemaDbVuoti();

// Creates the database at percorso with its three empty tables and their primary indexes. The file
// appears whole or not at all; a failure throws db::DbError and leaves nothing behind.
void CreaDbVuoti(const QString& percorso);

// What stands at the database's path.
enum class StatoDb {
    Mancante,     // no file
    Buono,        // a database holding the three tables
    Vuoto,        // a file of no bytes: nothing in it to keep
    Danneggiato,  // a file that is not a whole empties database
};

struct EsameDb {
    StatoDb stato = StatoDb::Mancante;
    int errore = 0;     // the engine's error number when Danneggiato
    QString motivo;     // the engine's description, or the table missing
};

// Opens the database (shared, read and write) and adds to "posvuoticli" the contract column and the
// three premium columns that a file made by an older release lacks, all in this one opening; the
// rows already there get an empty contract, empty flags and an amount of 0. Throws db::DbError (3024
// for a missing file, 3049 for a damaged one).
std::unique_ptr<db::Database> ApriDbVuoti(const QString& percorso);

// Opens the database as a program starting on it does: a damaged file is repaired once (after
// primaDellaRiparazione, when given, told the user) and opened again; one that stays damaged throws
// like any other failure (the repair's own failure when it failed), never a repair loop. riparazione,
// when given, receives what the repair could not bring back.
std::unique_ptr<db::Database> ApriDbVuotiRiparando(const QString& percorso,
                                                   const std::function<void()>& primaDellaRiparazione = {},
                                                   db::RepairReport* riparazione = nullptr);

// The start of the empties management and statements: the database, or nullptr after the box that
// says why it cannot be used (missing, still damaged after one repair, unusable) or what a repair could
// not bring back: the program ends then rather than store positions of the lost records rebuilt from
// zero as if they were the customers'. prepara (the program's opening of its tables) runs on the opened
// database and its failures count as the opening's.
// riparabile, when given (by the program whose Ripara button runs RiparaDbVuoti): set when the
// fault is one that repair mends (an index dropped), and the box points to that button.
// h, when given, is the program's session with the articles and the movements open (TerminiVuoti).
std::unique_ptr<db::Database> ApriDbVuotiAllAvvio(const QString& percorso,
                                                  const std::function<void(db::Database&)>& prepara = {},
                                                  bool* riparabile = nullptr, qintptr h = 0);
// The box before the repair of a damaged database: the tables that are damaged, in the clerk's
// words, and the file.
QString AvvisoRiparazione(const QString& percorso);
// Repairs the database (db::repairDatabase) and makes again the indexes of its tables that the file
// lacks, over the records as they are; a code held twice refuses the index (3022).
db::RepairReport RiparaDbVuoti(const QString& percorso);
// Whether a failure is the database file's own refusal (read-only, missing, a disk error, a damage),
// which its cause tells better than any advice about the data.
bool FileRifiutato(const db::DbError& e);
// What the clerk can do about a failure of the database that is the file's own state (a damage, a
// table, field or index missing): repair it, or put back a copy. Empty for any other failure.
// riparazioneTentata: a damaged file has already been through one repair, which did not mend it.
QString ComeProseguire(const db::DbError& e, bool riparazioneTentata = false);

// What the empties programs that end on No at SceltaDopoRiparazione tell the user.
extern const QString kFineSenzaScelta;

// The database at percorso as its users know it, for the question after a repair that lost records: the
// tables by the names of the box before the repair, and what brings back what they lost: the dates that
// bring back every lost customer's empties held (the first and last movement of an empty, read in the
// session h), what nothing brings back and the customers whose rows were lost, as far as the kept copies
// or the movements tell. Without percorso the database is the one the mark names; without h no date is
// given and the movements name no customer.
db::TerminiSegno TerminiVuoti(const QString& percorso = {}, qintptr h = 0);

// Opens the database read-only in spirit (nothing written) and checks that its tables are there.
EsameDb EsaminaDbVuoti(const QString& percorso);

}  // namespace cellarix::servizivuoti
