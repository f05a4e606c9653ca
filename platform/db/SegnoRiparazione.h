#pragma once
// The mark a repair that could not bring back every record leaves beside the database
// ("<database>-riparazione"): the kept damaged copy and the records lost, per table. It stays until
// the user either puts a copy of the database back or confirms that the listed tables start again
// from what the repair kept; meanwhile no program stores a figure in them, since a lost record would
// be taken for one at zero. The repaired file carries an identity (its header's user version) that
// the mark names, through every later compaction and repair, until the user confirms: a copy from
// before the repair put back in its place has none, and the mark no longer holds for it. A file that
// carries one no readable mark names is taken as marked, with every table in doubt.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;

namespace cellarix::db {

struct SegnoRiparazione {
    QString file;               // the database opened, as shown to the user
    QStringList copie;          // the damaged files kept beside it, oldest first
    QList<TableLoss> perdite;   // of every repair not yet confirmed
    QDateTime quando;           // the last repair
    quint32 identita = 0;       // of the repaired file
    // Why the record of a repair (this one's or an earlier one's) could not be read, in words: the
    // records lost are then not all known, and every table may lack some. Empty when they are known.
    QString illeggibile;
    QStringList tabelle;        // every table of the database, when illeggibile
};

// The mark of the database at path, when the file there carries a repair's identity (or its identity
// cannot be read beside a mark). A mark that cannot be read, is missing or names another identity
// comes back with illeggibile set, every table of the database and the damaged copies beside it.
std::optional<SegnoRiparazione> segnoRiparazione(const QString& path);

// Whether a program may store figures in the database at path: false while a mark holds for it.
inline bool senzaSegno(const QString& path)
{
    return !segnoRiparazione(path).has_value();
}

// The user's confirmation that the tables of the mark start again from what the repair kept: the
// file's identity is cleared and the mark removed, unless it has changed since it was read (another
// repair), which is then still to be told. Throws DbError when either cannot be done.
bool confermaRiparazione(const QString& path, const SegnoRiparazione& letto);

// How a program's user knows the database: its tables by the names its other boxes give them, and
// what a confirmation leaves in a table that lost records (or may have) and how it is brought back,
// told from the mark (its losses, the copies kept). Unset, a table goes by its own name and nothing
// is added.
struct TerminiSegno {
    std::function<QString(const QString& tabella)> tabella;
    std::function<QString(const QString& tabella, const SegnoRiparazione& segno)> dopoConferma;
};

// The rows a damaged copy kept by a repair still gives for sql (a read of key columns, which an index
// of the copy may answer where the table's own pages are lost), each as its columns joined by TABs, as
// far as the copy can be read; empty when it cannot be opened.
QStringList righeConservate(const QString& copia, const QString& sql);

// The rows the kept copies of segno still give for sql (see righeConservate), each value trimmed.
QSet<QString> righeDelleCopie(const SegnoRiparazione& segno, const QString& sql);

// The rows the database at path holds for sql, by the columns named, each value trimmed, joined by TABs;
// nothing when it cannot be read.
std::optional<QSet<QString>> righeRimaste(const QString& path, const QString& sql, const QStringList& colonne);

// What the mark says, in words for a box: the file, when it was repaired, the records lost, the kept
// copy, and that nothing is stored in those tables until the user chooses.
QString descriviSegno(const SegnoRiparazione& segno, const TerminiSegno& termini = {});

// The question of a start on a marked database; seNo is what the program does on No.
QString domandaSegno(const SegnoRiparazione& segno, const QString& seNo, const TerminiSegno& termini = {});

// The box of a store refused while the mark holds: cosa is what was not stored.
QString rifiutoPerSegno(const SegnoRiparazione& segno, const QString& cosa);

namespace detail {
// Called by every compaction and repair once the new file is whole (and, when records were lost, the
// damaged one kept), before the new file takes the database's place. The identity of the old file
// (read through vecchio, the run's own handle on it) goes to the new one. A repair that lost records
// also writes the mark, both on disk, so that a program starting meanwhile, or after a crash here,
// never finds the repaired file without its mark: the losses of a mark still open for the old file
// are carried into it; when that mark could not be read, that is carried. Throws DbError.
void segnaRiparazione(sqlite3* vecchio, const QString& nuovo, const QString& database, const RepairReport& report);
}  // namespace detail

}  // namespace cellarix::db
