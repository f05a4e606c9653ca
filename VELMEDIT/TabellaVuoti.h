#pragma once
// The refill of "tabvuoti" in the empties database from the article master: one row per empty
// (pseudo-article "TV"/"VUO") with its deposit price (price list 98) and sale price (list 99).
#include "vuoti/DbVuoti.h"

#include <QString>
#include <QtGlobal>

namespace cellarix::velmedit {

struct EsitoTabellaVuoti {
    bool aggiornata = false;    // the new rows were committed
    int errore = 0;             // the engine's error number when not
    QString motivo;             // and its description
    QString senzaCauzione;      // the first empty without a deposit price, code as stored (13 characters)
    int righe = 0;              // rows written
};

// True for the engine's errors that a damaged or incomplete database gives (not one of ours, a
// table, index or column missing); false for one held by another program or refused by the system.
bool DannoDbVuoti(int errore);

// Checks a database that opens (esame Buono) as the programs that read its tables check it: their
// fields, indexes and values. A fault turns esame into Danneggiato with the engine's number and words
// and gives false. The columns that a file of an older release lacks, and that the programs using
// them add, are no fault.
bool VerificaDbVuoti(const QString& percorso, servizivuoti::EsameDb& esame);

// Empties and rewrites the table in one transaction: committed whole, or (any error but a
// duplicate code, whose row is skipped) rolled back with the old rows kept. Reads the article
// master (open under h) and the price lists (opened and closed here) under the host handle h.
EsitoTabellaVuoti RiempiTabellaVuoti(qintptr h, const QString& percorsoDb);

}  // namespace cellarix::velmedit
