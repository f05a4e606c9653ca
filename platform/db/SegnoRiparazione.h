#pragma once
// The mark a repair that could not bring back every record leaves beside the database
// ("<database>-riparazione"): the kept damaged copy and the records lost, per table. It stays until
// the user either puts a copy of the database back or confirms that the listed tables start again
// from what the repair kept; meanwhile no program stores a figure in them, since a lost record would
// be taken for one at zero. The repaired file carries an identity (its header's user version) that
// the mark names: a file put back in its place has another, and the mark no longer holds for it.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace cellarix::db {

struct SegnoRiparazione {
    QString file;               // the database, as shown to the user
    QStringList copie;          // the damaged files kept, oldest first
    QList<TableLoss> perdite;   // of every repair not yet confirmed
    QDateTime quando;           // the last repair
    quint32 identita = 0;       // of the repaired file
};

// The mark of the database at path, when there is one and the file there is still the one the repair
// made. A mark that cannot be read, or a database whose identity cannot be read, counts as marked.
std::optional<SegnoRiparazione> segnoRiparazione(const QString& path);

// Whether a program may store figures in the database at path: false while a mark holds for it.
inline bool senzaSegno(const QString& path)
{
    return !segnoRiparazione(path).has_value();
}

// The user's confirmation that the tables of the mark start again from what the repair kept: the mark
// is removed, unless it has changed since it was read (another repair), which is then still to be told.
// Throws DbError (3043) when the mark cannot be removed.
bool confermaRiparazione(const QString& path, const SegnoRiparazione& letto);

// What the mark says, in words for a box: the file, when it was repaired, the records lost, the kept
// copy, and that nothing is stored in those tables until the user chooses.
QString descriviSegno(const SegnoRiparazione& segno);

// The question of a start on a marked database; seNo is what the program does on No.
QString domandaSegno(const SegnoRiparazione& segno, const QString& seNo);

// The box of a store refused while the mark holds: cosa is what was not stored.
QString rifiutoPerSegno(const SegnoRiparazione& segno, const QString& cosa);

namespace detail {
// Called by the repair once the new file is whole and the damaged one kept, before the new file takes
// the database's place: gives the new file its identity and writes the mark, both on disk, so that a
// program starting meanwhile, or after a crash here, never finds the repaired file without its mark.
// A mark still open for the damaged file (read through danneggiato, the repair's own handle on it) is
// carried into the new one. Throws DbError.
void segnaRiparazione(sqlite3* danneggiato, const QString& nuovo, const QString& database, const RepairReport& report);
}  // namespace detail

}  // namespace cellarix::db
