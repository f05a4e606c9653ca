#pragma once
// What the engine's pieces share about the SQLite files under it: connections set up with the
// engine's collation and functions, values to and from SQLite, errors as engine numbers.
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QHash>

namespace cellarix::db::detail {

// Marks a SQLite file as one of our databases (header bytes 68-71).
inline constexpr int32_t kApplicationId = 0x43584442;

// A Windows or Linux path as the Linux path of the file.
QString resolve(const QString& path);

// True when the file starts as a SQLite database carrying our mark.
bool isOurFile(const QString& linuxPath);
// The same on a file open for reading at its start.
bool isOurFile(QFile& file);

// The hidden new file a compaction or repair of the database builds beside it, under a name of the
// run's own: no other run's file is ever in its way.
QString upkeepFile(const QString& linuxPath);

// What every compaction and repair of the database holds from before it removes or makes anything
// until its new file has taken the database's place or is gone, so that one runs at a time: a lock on
// a hidden file beside the database, whoever made it (a plain file with one name, no link followed,
// read access enough), which its holder removes as it lets go while the name is still that file.
class UpkeepLock {
public:
    // With wait, another program's run is waited for (the one wait, shown); without, or once the wait
    // has run out, the lock is not held. A lock file that is not the program's own throws DbError 3051.
    UpkeepLock(const QString& linuxPath, bool wait);
    ~UpkeepLock();
    UpkeepLock(const UpkeepLock&) = delete;
    UpkeepLock& operator=(const UpkeepLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Another program's run was waited for: the file under the name may be the one it made.
    bool waited() const { return waited_; }
    // Whether the lock is still held: a lock file removed by another hand meanwhile is no lock, and
    // another run may have made the name anew; its lock is then taken again (the one wait, shown).
    // Throws DbError as the constructor does.
    bool renew();

private:
    void take(bool wait);

    QString file_;
    int fd_ = -1;
    bool waited_ = false;
};

// Waits (the one wait, shown) while another program compacts or repairs the database; false when the
// wait ran out with the run still going.
bool awaitUpkeep(const QString& linuxPath);

// Whether a run killed before its end may have left its new file or its lock file beside the database.
bool upkeepLeftBehind(const QString& linuxPath);
// Removes the new files of runs killed before their end: only while holding the database's UpkeepLock.
// A new file whose run is still going is held by it (see holdUpkeepFile) and stays.
void removeLeftoverUpkeep(const QString& linuxPath);
// Makes the run's new file, empty, and holds it until fd is closed, so that no other run takes it for a
// killed run's; mode as the database's. The descriptor, or -1 with errno.
int holdUpkeepFile(const QString& temp, const QString& linuxPath);

// Throws DbError 3051, saying why, when the file, as it lies (a link followed, the descriptor opened
// on it when given), or its folder is not on a disk of this machine: a database is never opened, made
// or rewritten through a network folder.
void requireLocalFolder(const QString& linuxPath, const QString& asGiven, int opened = -1);

// Opens a SQLite file and sets it up as the engine needs (collation, functions, busy wait).
// Throws DbError 3051 when SQLite cannot open it or its folder is a network one.
sqlite3* openFile(const QString& linuxPath, bool create);
void closeFile(sqlite3* db);

// The result of PRAGMA quick_check: true when the file is sound. Throws for a locked file.
bool quickCheck(sqlite3* db, const QString& path);

// Runs statements without parameters.
void run(sqlite3* db, const QString& sql, const QString& path = {});

// SQLite's last failure as the engine's error.
DbError errorOf(sqlite3* db, int rc, const QString& path = {});
DbError error(int number, const QString& arg = {});
// A field (3265) or an index (3800) that the table does not have, named with the table.
DbError errorIn(int number, const QString& item, const QString& table);
// A failure SQLite tells only in its own words, told by its result code.
DbError sqliteError(int rc);
// 3051 of a write refused on a file opened and read: the file was replaced under the connection
// (its name now leads to another), or it is read-only.
DbError replacedError(const QString& path);
DbError readOnlyError(const QString& path);

QString quoted(const QString& identifier);

// "dd/mm/yyyy", "d/m/yy" (and "-" or "." as separators) or ISO "yyyy-mm-dd": the date, or an
// invalid one.
QDate parseDate(const QString& text);
// A date value as the engine stores it: "yyyy-mm-dd", with " hh:mm:ss" when it has a time.
QString storedDate(const QDateTime& value);

// Field types as a column's declared type tells them.
struct FieldInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
};
FieldInfo fieldFromDeclaration(const QString& name, const char* declaredType);

void bind(sqlite3_stmt* st, int i, const QVariant& value);
// A column of the current row: typed as the field's type says (dates as QDateTime), Null kept.
QVariant columnValue(sqlite3_stmt* st, int i, FieldType type);
// A column as SQLite holds it (for keys that are bound back unchanged).
QVariant rawValue(sqlite3_stmt* st, int i);

// Converts a value for a field of that type; false when it cannot be.
bool convertFor(FieldType type, const QVariant& in, QVariant& out);

// Files held open by Database objects of this process (compact and repair refuse them).
QString registerOpen(const QString& linuxPath);  // returns the key to unregister with
void unregisterOpen(const QString& key);
bool isOpenHere(const QString& linuxPath);

}  // namespace cellarix::db::detail
