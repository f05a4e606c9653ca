#pragma once
// A run that stores what it prints (a rebuild of the empties, a reset, an update of the agents'
// assignments, an opening posted) hands its printout over whole before its commit: killed in between,
// the user holds a printout of changes that were never stored. So the run notes itself before it
// starts, stored on its own, and takes the note back in the transaction that stores it, or drops it
// once a failure that stored nothing was told. A start that finds the note of a run whose process has
// ended tells the user that run was not stored, whatever it printed; the note of a run still going on
// elsewhere is left alone.
//
// The notes of a program's own database live in a table of their own, there only while a note is;
// those of the company's store are names the store notes (host::SegnaConferma) under a prefix.
#include "platform/host/RecordManager.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace cellarix {

namespace db {
class Database;
}

struct CorsaInterrotta {
    QString cosa;      // what the run was, as its program noted it
    QDateTime inizio;  // when it was noted
    // Who ran it: its pid and presence number (host/Presenza.h), as the files the run left name it.
    qint64 pid = 0;
    qint64 avvio = 0;
};

// Notes the run in a transaction of its own, outside any other: the note's name. Throws the
// database's errors (a busy database once its wait ran out): a run that could not be noted does not
// start, lest a kill after its printout go untold.
QString NotaCorsa(db::Database& db, const QString& cosa);
// In the run's transaction, before its commit: the note goes with the run. Throws the database's
// errors as any write of the run.
void RitiraNotaCorsa(db::Database& db, const QString& nome);
// After a run that stored nothing and said so, outside any transaction.
void DimenticaNotaCorsa(db::Database& db, const QString& nome);
// The runs noted whose process has ended, oldest first, each dropped as it is read: told once.
// Empty when the database is busy: a later start tells them.
QList<CorsaInterrotta> CorseInterrotte(db::Database& db);

// The same over the company's store, for names that begin with prefisso. NotaCorsa waits for a busy
// store as any write; empty when the run could not be noted: it is then not to start, and motivo
// says why (the store's own words). RitiraNotaCorsa is false when the store failed: the run is then
// not to be confirmed. DimenticaNotaCorsa does not wait: a run refused because another program holds
// the store would only wait for it again. A note it cannot take back is marked as taken back by a
// file beside the store, which CorseInterrotte heeds: a run that said it stored nothing is never
// told as interrupted.
QString NotaCorsa(qintptr h, const QString& prefisso, const QString& cosa, host::GuastoArchivio& motivo);
bool RitiraNotaCorsa(qintptr h, const QString& nome);
void DimenticaNotaCorsa(qintptr h, const QString& nome);
QList<CorsaInterrotta> CorseInterrotte(qintptr h, const QString& prefisso);

}  // namespace cellarix
