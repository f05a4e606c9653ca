#pragma once
// One customer's position of returnable empties as the empties management holds it between a load
// and a save: the customer's header (last return, notes, contract, deposit charge, premiums) and one
// row per empty of "tabvuoti", read from and written back to the company's empties database.
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace cellarix::velmempt {

struct RigaVuoto {
    QString codice;       // trimmed "codart"
    QString descr;        // code padded to the table's widest code, "-", description
    double pzcauz = 0;    // deposit price
    double pzvend = 0;    // sale price
    int32_t prec = 0;     // current balance held by the customer
    int32_t ultreso = 0;  // last return being entered
    int32_t reso = 0;     // returns counted against the balance
    int32_t totale = 0;   // new balance
    int32_t totresi = 0;  // running total of returns
};

struct TestataPosizione {
    QString dataUltimoReso;  // dd/MM/yyyy
    QString rifbolle1;
    QString rifbolle2;
    QString contratto;
    bool addebitoCauzioni = false;
    bool gestionePremi = false;
    bool stampaPremi = false;
    QString importoPremi = QStringLiteral("0");
    bool operator==(const TestataPosizione&) const = default;
};

// A customer's position as the database holds it: what a save finds unchanged since its load
// before it writes, and what a save cut short at a start applies as a difference.
struct PosizioneSalvata {
    bool presente = false;
    TestataPosizione testata;             // as stored; the default when not presente
    QList<std::array<int32_t, 3>> righe;  // in charge, returned, running total of each row; 0 when missing
    bool operator==(const PosizioneSalvata&) const = default;
};

struct Posizione {
    QString codcli;
    bool presente = false;        // the customer has a row in "posvuoticli"
    TestataPosizione testata;
    QList<RigaVuoto> righe;       // in "ind_vuoti" order
    QList<int32_t> resiCaricati;  // "vuoti resi" of each row as loaded
    int larghezzaCodice = 0;
    PosizioneSalvata caricata;    // the stored position this one was loaded from
};

// The table of empties without a customer: codes, descriptions, prices.
QList<RigaVuoto> LeggiTabVuoti(db::Database& db, int* larghezzaCodice = nullptr);

// The stored position of codcli (6 digits); a customer without a row gets oggi as the date of the
// last return and nothing else.
Posizione CaricaPosizione(db::Database& db, const QString& codcli, const QString& oggi);

// What the database holds for codcli in the rows of righe.
PosizioneSalvata LeggiPosizioneSalvata(db::Database& db, const QString& codcli, const QList<RigaVuoto>& righe);

// p as a save stores it.
PosizioneSalvata ComeSalvata(const Posizione& p);

// The columns that can be edited.
enum class Colonna { Prec, Reso, Totresi, Ultreso };

// Stores valore in the row's column and recomputes the new balance; a last return is added to the
// returns as loaded (resiCaricati), never to a last return typed before it.
void AggiornaRiga(RigaVuoto& riga, Colonna colonna, int32_t valore, int32_t resiCaricati);

// The eight value totals: at deposit price prec, ultreso, reso, totale, then the same at sale price.
std::array<double, 8> ValoriPosizione(const QList<RigaVuoto>& righe);
// The same as the captions show them: the text of each number with the user's decimal comma (16,6;
// 0,35; 51), whatever the locale the program runs under.
std::array<QString, 8> TestiValoriPosizione(const QList<RigaVuoto>& righe);

// What is wrong with the header before anything is written; empty when it can be saved.
QString ControllaTestata(const TestataPosizione& t);

// Writes the customer's row and one row per empty in one transaction, every value bound. A failure
// rolls everything back and throws db::DbError.
void ScriviPosizione(db::Database& db, const Posizione& p);

// A cell's text as a whole number: blanks around it ignored, empty is 0; nullopt when it is not a
// whole number of at most 7 characters (what the grid can show).
std::optional<int32_t> ValoreCella(const QString& testo);

}  // namespace cellarix::velmempt

#include "VELMEMPT/Movimenti.h"

#include <QStringList>

namespace cellarix::velmempt {

struct EsitoSalvataggio {
    bool scritto = false;   // the position reached the database
    bool superata = false;  // nothing written: the stored position changed since it was loaded
    int tentati = 0;        // movements to post
    int postati = 0;        // movements posted
    QStringList messaggi;   // what the user is told, in order
    bool inUso = false;     // refused after the wait for data another program held: told as a warning
};

// The save of a loaded position. Without movimenti the rows are written as they stand. With them,
// each row's movement (mode "R": the last return at the deposit or contract price; mode "C": the
// current balance) is built and checked first, and one that cannot be posted keeps the whole save
// back (nothing written, the returns still pending on screen). Then the rows are written in a
// transaction of the database, the movements posted and the series counter (held locked from its
// read) stored in one unit of the host files, and both committed; a failure leaves both as they
// were. A position stored since p was loaded is never overwritten: nothing is written and the
// result says so; nor is one whose interrupted save still waits to be completed. numeroSenzaSerie numbers the saves of a run when there is no series.
EsitoSalvataggio SalvaPosizione(db::Database& db, Posizione& p, const QString& modo, bool movimenti, qintptr h,
                                const OpzioniResi& opzioni, int32_t& numeroSenzaSerie);

// A save killed after its movements were stored and before the database had its rows: what it
// changed, kept beside the database, is applied now, but only to the position it was made from;
// one stored anew since is left as it is and avvisi receives what the change would have set and
// what the position holds. What a save whose movements were not stored left is dropped. A change the database has already (noted with it by the save or a
// start stopped before tidying) is only tidied, never applied twice. The change is read from the
// store's note, so a file lost or damaged does not stop it. Gives the customers completed now;
// giaRegistrati receives those whose save had been stored whole (by itself or by a start stopped
// before tidying), of which only the leftovers were removed; avvisi receives the text of each change
// that could not be completed (what it did not apply), and once of one that nothing can complete any
// more. Nothing is done while another program writes the company (its save may be running).
QStringList CompletaSalvataggiInterrotti(db::Database& db, qintptr h, QStringList* avvisi = nullptr,
                                         QStringList* giaRegistrati = nullptr);

}  // namespace cellarix::velmempt
