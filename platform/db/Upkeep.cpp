// Compact and repair. Both build a new file beside the database, check it, and only then rename it
// over the original (an atomic step): a failure or a killed process at any point leaves the
// original where and as it was. The original is held locked meanwhile, so no other user can
// write to it between the copy and the replacement.
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/db/Sqlite.h"
#include "platform/db/UpkeepHook.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/PuntoDiArresto.h"

#include "platform/win/Windows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::db {

using namespace detail;

namespace testing {
namespace {
UpkeepHook& hook()
{
    static UpkeepHook h;
    return h;
}
}  // namespace

UpkeepHook setUpkeepHook(UpkeepHook h)
{
    UpkeepHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}
}  // namespace testing

namespace {

bool hookAllows(testing::UpkeepStep step)
{
    PuntoDiArresto(step == testing::UpkeepStep::Copying ? "copia" : "sostituzione");
    const auto& h = testing::hook();
    return !h || h(step);
}

void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The sqlite3 handles of one upkeep run, closed on every way out; the new file is removed unless
// it has taken the original's place.
struct Run {
    // Let go of last, once the handles are closed and the new file is in place or gone.
    std::optional<UpkeepLock> lock;
    QString path;     // Linux path of the database
    QString asGiven;  // for messages
    QString temp;
    int tempHeld = -1;  // the new file, held as the run's own (see holdUpkeepFile)
    struct stat opened {};  // the database as the run opened it
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    bool replaced = false;
    // Records read whole whose values their table refuses, by table.
    QStringList refused;
    RepairReport report;

    ~Run()
    {
        if (target) closeFile(target);
        if (source) closeFile(source);
        if (!replaced && !temp.isEmpty()) removeTemp();
        if (tempHeld >= 0) ::close(tempHeld);
    }

    void removeTemp() const
    {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    }

    // Opens the original and locks it against every other user for the whole run.
    void openSource()
    {
        const QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile()) throw error(err::FileNotFound, asGiven);
        if (isOpenHere(path)) throw error(err::FileInUse, asGiven);
        // One run at a time, held before anything is removed or made: another program's is waited for.
        lock.emplace(path, true);
        if (!lock->held()) throw error(err::FileInUse, asGiven);
        ::stat(QFile::encodeName(path).constData(), &opened);
        if (!isOurFile(path)) throw error(err::Damaged, asGiven);
        // A run killed before its end leaves its new file; it was never the database.
        removeLeftoverUpkeep(path);
        source = openFile(path, false);
        sqlite3_busy_timeout(source, 1000);
        try {
            run(source, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), asGiven);
            // A file cut short is read as far as it goes, not refused whole for its header's size.
            run(source, QStringLiteral("PRAGMA writable_schema = ON"), asGiven);
            // The first read takes the shared lock, which the locking mode keeps: no one writes the
            // file until the run ends.
            run(source, QStringLiteral("SELECT count(*) FROM sqlite_master"), asGiven);
            // An exclusive transaction also makes sure that no one is halfway through a change;
            // ended with nothing written, it leaves the file's bytes as they were. Over a header
            // whose size is not the file's, though, SQLite writes the header: a file cut short is
            // held by the shared lock alone, so that the copy kept of it is that file.
            if (pagesAsHeaderSays()) {
                run(source, QStringLiteral("BEGIN EXCLUSIVE"), asGiven);
                run(source, QStringLiteral("COMMIT"), asGiven);
            }
        } catch (const DbError& e) {
            if (e.number() == err::Locked) throw error(err::FileInUse, asGiven);
            throw;
        }
        temp = upkeepFile(path);
        tempHeld = holdUpkeepFile(temp, path);
        if (tempHeld < 0)
            throw DbError(err::DiskError, QStringLiteral("Impossibile creare il file %1 accanto all'archivio %2 (%3): "
                                                         "l'archivio è rimasto com'era.")
                                              .arg(win::displayPath(temp), win::displayPath(asGiven),
                                                   win::causaErrore(errno)));
    }

    // Whether the run still holds its lock, taken again if its file was removed by another hand, with
    // the database still the file it opened: another run may have replaced it in the meantime.
    void stillAlone()
    {
        if (!lock->renew()) throw error(err::FileInUse, asGiven);
        struct stat now {};
        if (::stat(QFile::encodeName(path).constData(), &now) != 0 || now.st_dev != opened.st_dev ||
            now.st_ino != opened.st_ino)
            throw error(err::FileInUse, asGiven);
    }

    // Whether the header's count of pages is the file's, read through SQLite's own handle.
    bool pagesAsHeaderSays() const
    {
        sqlite3_file* file = nullptr;
        unsigned char header[4] = {};
        if (sqlite3_file_control(source, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods || file->pMethods->xRead(file, header, 4, 28) != SQLITE_OK)
            return false;
        const qint64 inHeader = (qint64(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        return inHeader == number(source, "PRAGMA page_count");
    }

    QStringList tables(sqlite3* db) const
    {
        QStringList names;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                    -1, &st, nullptr);
        if (rc != SQLITE_OK) throw errorOf(db, rc, asGiven);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const DbError e = errorOf(db, rc, asGiven);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw e;
        return names;
    }

    qint64 count(sqlite3* db, const QString& table) const
    {
        return number(db, (QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toUtf8());
    }

    qint64 number(sqlite3* db, const QByteArray& sql) const
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        if (rc != SQLITE_OK) throw errorOf(db, rc, asGiven);
        rc = sqlite3_step(st);
        const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        const DbError e = errorOf(db, rc, asGiven);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) throw e;
        return n;
    }

    // The new file must be sound, ours, and (when given) hold as many records per table.
    void checkTarget(const QHash<QString, qint64>& expected)
    {
        if (target) {
            closeFile(target);
            target = nullptr;
        }
        if (!isOurFile(temp)) throw DbError(err::Damaged, QStringLiteral("Il nuovo file non è integro."));
        target = openFile(temp, false);
        if (!quickCheck(target, asGiven)) throw DbError(err::Damaged, QStringLiteral("Il nuovo file non è integro."));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (count(target, it.key()) != it.value())
                throw DbError(err::Damaged, QStringLiteral("Nel nuovo file mancano record della tabella %1.").arg(it.key()));
        closeFile(target);
        target = nullptr;
    }

    // The damaged file stays beside the repaired one under a name of its own: a second name of the
    // same file, so it is never half-copied, and the original keeps its name until the rename.
    void keepDamaged()
    {
        // A run killed after keeping its copy left one of this very file: it is that copy.
        const QString before = keptAlready();
        if (!before.isEmpty()) {
            report.damagedCopy = win::displayPath(before);
            return;
        }
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int n = 1; n < 100; ++n) {
            const QString keep = path + QStringLiteral(".danneggiato-") + stamp +
                                 (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
            const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(keep);
            bool kept = ::link(from.constData(), to.constData()) == 0;
            if (!kept && errno == EEXIST) continue;
            if (!kept && !QFileInfo::exists(keep)) kept = QFile::copy(path, keep);
            if (!kept)
                throw DbError(err::DiskError, QStringLiteral("Impossibile conservare il file danneggiato %1 come %2: "
                                                             "l'archivio è rimasto com'era.")
                                                  .arg(win::displayPath(asGiven), win::displayPath(keep)));
            syncPath(keep);
            report.damagedCopy = win::displayPath(keep);
            return;
        }
        throw DbError(err::DiskError, QStringLiteral("Impossibile conservare il file danneggiato %1: "
                                                     "l'archivio è rimasto com'era.")
                                          .arg(win::displayPath(asGiven)));
    }

    // A damaged file kept beside the database that is the file being repaired (a second name of it) or
    // holds its bytes; empty when there is none.
    QString keptAlready() const
    {
        struct stat database {};
        if (::stat(QFile::encodeName(path).constData(), &database) != 0) return {};
        const QFileInfo info(path);
        const QDir folder(info.absolutePath());
        for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".danneggiato-*")},
                                                    QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
            const QString kept = folder.filePath(name);
            struct stat k {};
            if (::lstat(QFile::encodeName(kept).constData(), &k) != 0 || !S_ISREG(k.st_mode)) continue;
            if (k.st_dev == database.st_dev && k.st_ino == database.st_ino) return kept;
            if (k.st_size == database.st_size && sameBytes(kept, database.st_size)) return kept;
        }
        return {};
    }

    // Whether the file at kept (another file than the database) holds the database's bytes. The
    // database is read through the run's own handle: a descriptor of its own closed here would drop
    // the locks the run holds on it.
    bool sameBytes(const QString& kept, qint64 size) const
    {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(source, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods)
            return false;
        QFile copy(kept);
        if (!copy.open(QIODevice::ReadOnly)) return false;
        QByteArray ours(1 << 16, Qt::Uninitialized);
        for (qint64 at = 0; at < size; at += ours.size()) {
            const int n = int(std::min<qint64>(ours.size(), size - at));
            const QByteArray theirs = copy.read(n);
            if (theirs.size() != n || file->pMethods->xRead(file, ours.data(), n, at) != SQLITE_OK ||
                std::memcmp(ours.constData(), theirs.constData(), size_t(n)) != 0)
                return false;
        }
        return true;
    }

    void replace()
    {
        stillAlone();
        syncPath(temp);
        if (!hookAllows(testing::UpkeepStep::Written))
            throw DbError(err::SyntaxError, QStringLiteral("Operazione interrotta prima della sostituzione del file."));
        if (!report.complete()) keepDamaged();
        // A marked file stays marked through every rewrite: the new file takes its identity.
        segnaRiparazione(source, temp, path, report);
        if (!report.complete()) PuntoDiArresto("conservata");
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            throw error(err::CannotOpen, asGiven);
        replaced = true;
        syncPath(QFileInfo(path).absolutePath());
    }
};

int progress(void* calls)
{
    // Once, part-way through the copy.
    if (++*static_cast<int*>(calls) != 50) return 0;
    return hookAllows(testing::UpkeepStep::Copying) ? 0 : 1;
}

void compactInto(Run& r)
{
    QHash<QString, qint64> counts;
    for (const QString& t : r.tables(r.source)) counts.insert(t, r.count(r.source, t));
    int calls = 0;
    sqlite3_progress_handler(r.source, 100, progress, &calls);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(r.source, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray temp = r.temp.toUtf8();
        sqlite3_bind_text(st, 1, temp.constData(), int(temp.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    const DbError failure = errorOf(r.source, rc, r.asGiven);
    sqlite3_finalize(st);
    sqlite3_progress_handler(r.source, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) throw failure;
    r.checkTarget(counts);
}

// A value as bytes of its kind, to compare a row's key with the key an index holds for it.
QByteArray keyPart(sqlite3_value* v)
{
    const int kind = sqlite3_value_type(v);
    QByteArray part(1, char(kind));
    if (kind == SQLITE_INTEGER) part += QByteArray::number(sqlite3_value_int64(v));
    else if (kind == SQLITE_FLOAT) part += QByteArray::number(sqlite3_value_double(v), 'g', 17);
    else if (kind != SQLITE_NULL)
        part += QByteArray(reinterpret_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    return part + '\0';
}

// What the indexes of a table that could be read to their end tell of its records.
struct Named {
    bool complete = false;  // at least one index read to its end
    QSet<qint64> rowids;    // every record such an index names
    // Per index read to its end: the fields (as positions in the table's row) and each record's key.
    QList<QPair<QList<int>, QHash<qint64, QByteArray>>> keys;
};

// The records a table's indexes still name (an index holds the rowid of each record, with its key),
// read without the table's own pages.
Named namedByIndexes(Run& r, const QString& table, const QStringList& columns)
{
    Named named;
    QStringList indexes;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(r.source, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const QString& index : std::as_const(indexes)) {
        // The index's fields, when each is a field of the table.
        QStringList fields;
        QList<int> positions;
        {
            sqlite3_stmt* st = nullptr;
            const QByteArray in = index.toUtf8();
            if (sqlite3_prepare_v2(r.source, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_bind_text(st, 1, in.constData(), int(in.size()), SQLITE_TRANSIENT) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QString field = sqlite3_column_type(st, 0) == SQLITE_NULL
                                              ? QString()
                                              : quoted(QString::fromUtf8(
                                                    reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
                    fields << field;
                    positions << int(columns.indexOf(field));
                }
            sqlite3_finalize(st);
        }
        const bool withKeys = !fields.isEmpty() && !positions.contains(-1);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT rowid%1 FROM %2 INDEXED BY %3")
                                   .arg(withKeys ? QStringLiteral(", ") + fields.join(QStringLiteral(", ")) : QString(),
                                        quoted(table), quoted(index))
                                   .toUtf8();
        QHash<qint64, QByteArray> keys;
        int rc = sqlite3_prepare_v2(r.source, sql.constData(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(st, 0);
            named.rowids.insert(rowid);
            if (withKeys) {
                QByteArray key;
                for (int i = 1; i <= fields.size(); ++i) key += keyPart(sqlite3_column_value(st, i));
                keys.insert(rowid, key);
            }
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) {
            named.complete = true;
            if (withKeys) named.keys.append({positions, keys});
        }
    }
    return named;
}

// What the check finds on the pages of a table and of its indexes. Sound: nothing wrong, at most values
// its rules refuse (written there by another hand): the damage did not touch those rows, and they are
// records whatever they hold. Pages: those the check names.
struct Check {
    bool sound = false;
    QSet<int> pages;
};

Check checkTable(sqlite3* db, const QString& table)
{
    Check check;
    sqlite3_stmt* st = nullptr;
    const QByteArray name = table.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT * FROM pragma_integrity_check(?)", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        sqlite3_finalize(st);
        return check;
    }
    static const QRegularExpression page(QStringLiteral(R"(\bpage (\d+))"), QRegularExpression::CaseInsensitiveOption);
    bool sound = true;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (found != QLatin1String("ok") && !found.startsWith(QLatin1String("CHECK constraint failed")) &&
            !found.startsWith(QLatin1String("NULL value in")))
            sound = false;
        for (auto m = page.globalMatch(found); m.hasNext();) check.pages.insert(m.next().captured(1).toInt());
    }
    sqlite3_finalize(st);
    check.sound = rc == SQLITE_DONE && sound;
    return check;
}

// A table's tree as its pages hold it, read byte by byte: the leaf each rowid was read from, and the
// pages that are not as SQLite writes them (cells that overlap or leave bytes of the page unaccounted
// for, rowids out of order, a record whose header does not add up to its size), with every page reached
// through one of those. Random bytes over a page rarely leave it as it is written. A file cut short
// changed no byte it still holds: of the page it cuts, the cells wholly before the cut are as written,
// and the page is judged by them alone.
struct Leaves {
    QHash<qint64, int> pageOf;
    QSet<int> damaged;
    int cut = 0;
};

qint64 varint(const QByteArray& b, int& at, int end)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) {
            at = end + 1;  // past the end: no varint
            return 0;
        }
        const auto c = static_cast<unsigned char>(b[at++]);
        if (i == 8) return qint64((v << 8) | c);
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) break;
    }
    return qint64(v);
}

int u16(const QByteArray& b, int at)
{
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

qint64 u32(const QByteArray& b, int at)
{
    return (qint64(static_cast<unsigned char>(b[at])) << 24) | (u16(b, at + 1) << 8) | static_cast<unsigned char>(b[at + 3]);
}

// True when the record's header declares as many bytes as the cell holds, and no more fields than the
// table has. A header that goes on past the page is not judged.
bool recordAddsUp(const QByteArray& b, int at, int local, qint64 payload, int columns)
{
    int p = at;
    const qint64 header = varint(b, p, at + local);
    if (p > at + local || header < p - at) return false;
    if (header > local) return header <= payload;
    qint64 size = header;
    int fields = 0;
    while (p < at + header) {
        const qint64 type = varint(b, p, at + int(header));
        if (p > at + header || type == 10 || type == 11 || ++fields > columns) return false;
        static const int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        size += type < 10 ? fixed[type] : (type - 12 - (type & 1)) / 2;
    }
    return size == payload;
}

int rootPage(sqlite3* db, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray name = table.toUtf8();
    int root = 0;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return root;
}

Leaves readLeaves(sqlite3* db, int root, int columns)
{
    Leaves leaves;
    sqlite3_file* file = nullptr;
    sqlite3_int64 fileSize = 0;
    unsigned char header[100] = {};
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK ||
        file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) {
        leaves.damaged.insert(root);
        return leaves;
    }
    const int size = header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8) | header[17];
    const int usable = size - header[20];
    const qint64 pages = (fileSize + size - 1) / size;
    // A page the header counts that the file no longer holds (a file cut short) is missing, not spoilt.
    const qint64 counted = std::max<qint64>(pages, (qint64(header[28]) << 24) | (header[29] << 16) | (header[30] << 8) | header[31]);
    const int maxLocal = usable - 35, minLocal = (usable - 12) * 32 / 255 - 23;
    if (size < 512 || usable < 480) {
        leaves.damaged.insert(root);
        return leaves;
    }
    // A page to read, whether it was reached through a damaged page, and the keys its parent leaves it.
    struct Next {
        int page;
        bool below;
        qint64 above, upTo;
    };
    QSet<int> seen;
    QList<Next> todo{{root, false, INT64_MIN, INT64_MAX}};
    while (!todo.isEmpty()) {
        const auto [n, below, above, upTo] = todo.takeLast();
        if (n > pages && n <= counted) continue;
        if (n < 2 || n > pages || seen.contains(n)) {
            leaves.damaged.insert(n);
            continue;
        }
        seen.insert(n);
        QByteArray b(size, '\0');
        const int held = int(std::min<qint64>(size, fileSize - qint64(n - 1) * size));
        const int read = file->pMethods->xRead(file, b.data(), size, sqlite3_int64(n - 1) * size);
        if (held < size) leaves.cut = n;
        bool bad = below || (read != SQLITE_OK && !(held < size && read == SQLITE_IOERR_SHORT_READ));
        const int type = static_cast<unsigned char>(b[0]);
        const bool leaf = type == 13;
        const int start = leaf ? 8 : 12;
        const int cells = u16(b, 3);
        const int content = u16(b, 5) == 0 ? 65536 : u16(b, 5);
        const qsizetype children = todo.size();
        bad = bad || (type != 13 && type != 5) || start + 2 * cells > std::min(content, held) || content > usable;
        // Every byte from the content's start is a cell's, a free block's or one of the fragments counted.
        QList<QPair<int, int>> used;  // (start, end)
        qint64 previous = above;
        for (int i = 0; i < cells && !bad; ++i) {
            const int at = u16(b, start + 2 * i);
            int p = at;
            qint64 key = 0;
            int end = 0;
            if (at < content || at + 4 > usable) {
                bad = true;
            } else if (leaf) {
                const qint64 payload = varint(b, p, usable);
                key = varint(b, p, usable);
                const qint64 spill = minLocal + (payload - minLocal) % (usable - 4);
                const int local = int(payload <= maxLocal ? payload : spill <= maxLocal ? spill : minLocal);
                end = std::max(p + local + (payload > maxLocal ? 4 : 0), at + 4);
                if (end > held && end <= usable) continue;  // gone with the cut
                bad = p > usable || payload < 0 || end > usable || key <= previous || key > upTo ||
                      !recordAddsUp(b, p, local, payload, columns);
                if (!bad && leaves.pageOf.contains(key)) leaves.damaged.insert(leaves.pageOf.value(key));
                if (!bad) leaves.pageOf.insert(key, n);
            } else {
                p = at + 4;
                key = varint(b, p, usable);
                end = p;
                if (end > held && end <= usable) continue;
                const qint64 child = u32(b, at);
                bad = p > usable || key < previous || key > upTo || child < 2 || child > counted;
                if (!bad) todo.append({int(child), false, previous, key});
            }
            previous = key;
            used.append({at, end});
        }
        for (int freeAt = bad || held < size ? 0 : u16(b, 1); freeAt != 0 && !bad;) {
            const int length = freeAt + 4 <= usable ? u16(b, freeAt + 2) : 0;
            const int next = length ? u16(b, freeAt) : 0;
            bad = freeAt < content || length < 4 || (next != 0 && next <= freeAt + length);
            used.append({freeAt, freeAt + length});
            freeAt = next;
        }
        if (!bad) {
            std::sort(used.begin(), used.end());
            qint64 accounted = static_cast<unsigned char>(b[7]);
            for (int i = 0; i < used.size() && !bad; ++i) {
                bad = used[i].second > usable || (i > 0 && used[i].first < used[i - 1].second);
                accounted += used[i].second - used[i].first;
            }
            bad = bad || (held == size && accounted != usable - content);
        }
        if (!bad && !leaf) {
            const qint64 right = u32(b, 8);
            bad = right < 2 || right > counted;
            if (!bad) todo.append({int(right), false, previous, upTo});
        }
        if (bad) {
            leaves.damaged.insert(n);
            // What a spoilt page points to may be any page.
            for (qsizetype i = children; i < todo.size(); ++i) todo[i].below = true;
        }
    }
    return leaves;
}

// A value as the engine writes it for a field of that type: text is UTF-8 (control characters
// included: a host's description may carry them), a number is finite, a date is a date. Bytes a
// damaged page makes up rarely are.
bool writtenByAProgram(sqlite3_value* v, FieldType type)
{
    const int kind = sqlite3_value_type(v);
    if (kind == SQLITE_NULL) return true;
    switch (type) {
    case FieldType::Long: return kind == SQLITE_INTEGER;
    case FieldType::Double:
        return kind == SQLITE_INTEGER || (kind == SQLITE_FLOAT && std::isfinite(sqlite3_value_double(v)));
    case FieldType::Text:
    case FieldType::Date: {
        if (kind != SQLITE_TEXT) return false;
        const auto text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(QByteArrayView(text, n));
        if (utf8.hasError()) return false;
        if (type == FieldType::Text) return true;
        static const QRegularExpression stored(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})( \d{2}:\d{2}:\d{2})?$)"));
        const auto m = stored.match(decoded);
        return m.hasMatch() && QDate::fromString(m.captured(1), Qt::ISODate).isValid() &&
               (m.captured(2).isEmpty() || QTime::fromString(m.captured(2).mid(1), Qt::ISODate).isValid());
    }
    }
    return false;
}

// The fields of each unique index of the table, as the damaged file's schema declares them.
QList<QStringList> uniqueKeys(Run& r, const QString& table)
{
    QList<QStringList> keys;
    QStringList indexes;
    sqlite3_stmt* st = nullptr;
    const QByteArray name = table.toUtf8();
    if (sqlite3_prepare_v2(r.source, "SELECT name FROM pragma_index_list(?) WHERE \"unique\" AND NOT partial", -1,
                           &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& index : std::as_const(indexes)) {
        QStringList fields;
        bool plain = true;
        const QByteArray in = index.toUtf8();
        st = nullptr;
        if (sqlite3_prepare_v2(r.source, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_bind_text(st, 1, in.constData(), int(in.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (sqlite3_column_type(st, 0) == SQLITE_NULL) plain = false;
                else fields << quoted(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
            }
        sqlite3_finalize(st);
        if (plain && !fields.isEmpty()) keys << fields;
    }
    return keys;
}

// The rows of the new table that share a unique key with a row of another rowid. Two records never
// had one key: one of them was changed by the damage, and which cannot be told, so neither is
// kept as the record of that key.
QSet<qint64> sharingAKey(Run& r, const QString& table)
{
    QSet<qint64> rowids;
    for (const QStringList& fields : uniqueKeys(r, table)) {
        QStringList present;
        for (const QString& f : fields) present << f + QStringLiteral(" IS NOT NULL");
        const QString columns = fields.join(QStringLiteral(", "));
        const QString where = present.join(QStringLiteral(" AND "));
        const QByteArray sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND (%3) IN (SELECT %3 FROM %1 WHERE %2 "
                                              "GROUP BY %3 HAVING count(*) > 1)")
                                   .arg(quoted(table), where, columns)
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(r.target, sql.constData(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rowids.insert(sqlite3_column_int64(st, 0));
            rc = SQLITE_OK;
        }
        const DbError e = errorOf(r.target, rc, r.asGiven);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw e;
    }
    return rowids;
}

// Copies the rows of a table that can still be read: from the start up to the first damaged
// page, then from the end back down to it. A table whose pages the damage did not touch comes back
// as it is. Of a damaged one only records come back: the rows of a page the damage touched stay in the
// kept copy, a page told by its bytes, by the check, or by one of its rows (values no program writes, a
// key that is not the one its index holds for it, a unique key another row shares). What
// did not come back is counted against the records the indexes name; when no index can be read to its
// end, against the rows read, but only while each of them was a record: otherwise how many records
// were lost is not known, and said so.
void salvageTable(Run& r, const QString& table, int columns)
{
    QStringList names, marks;
    QList<FieldType> types;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(r.target, "SELECT name, type FROM pragma_table_info(?)", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString field = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                names << quoted(field);
                types << fieldFromDeclaration(field, reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).type;
            }
        sqlite3_finalize(st);
    }
    if (names.size() != columns) return;
    for (int i = 0; i <= columns; ++i) marks << QStringLiteral("?");
    sqlite3_stmt* insert = nullptr;
    const QByteArray ins = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                               .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    if (sqlite3_prepare_v2(r.target, ins.constData(), -1, &insert, nullptr) != SQLITE_OK) {
        const DbError e = errorOf(r.target, SQLITE_ERROR, r.asGiven);
        sqlite3_finalize(insert);
        throw e;
    }
    // A row of pages the damage did not touch was written there, whatever it holds. Of a table it
    // touched, a row comes back only from a page that is as written, and holds no sign of the damage.
    Check check = checkTable(r.source, table);
    const bool sound = check.sound;
    Leaves leaves;
    if (!sound) {
        leaves = readLeaves(r.source, rootPage(r.source, table), columns);
        // The page a cut goes through is named by the check for the bytes it lost.
        check.pages.remove(leaves.cut);
        leaves.damaged += check.pages;
    }
    // Pages found spoilt by a row read from them: every row they gave is taken back.
    QSet<int> spoilt;
    const Named indexed = namedByIndexes(r, table, names);
    const bool indexWhole = indexed.complete;
    const QSet<qint64>& named = indexed.rowids;
    qint64 lastForward = INT64_MIN;
    qint64 refused = 0;
    QSet<qint64> read, kept;
    bool readToTheEnd = false;
    // A row read that was no record (bytes made up, or a record's spoilt), or read twice: the rows
    // read are no count of the records.
    bool notAllRecords = false;
    for (const char* order : {"ASC", "DESC"}) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid %2").arg(quoted(table), QLatin1String(order)).toUtf8();
        if (sqlite3_prepare_v2(r.source, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        int rc;
        qint64 previous = 0;
        bool first = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(st, 0);
            if (order[0] == 'A') lastForward = rowid;
            else if (rowid <= lastForward) break;
            // Out of their order, the rowids were not all written as the pages hold them now.
            if (!first && (order[0] == 'A' ? rowid <= previous : rowid >= previous)) notAllRecords = true;
            first = false;
            previous = rowid;
            read.insert(rowid);
            const int page = leaves.pageOf.value(rowid);
            if (!sound && (page == 0 || leaves.damaged.contains(page))) {
                notAllRecords = true;
                continue;
            }
            bool record = true;
            for (int i = 1; record && !sound && i <= columns; ++i)
                record = writtenByAProgram(sqlite3_column_value(st, i), types[i - 1]);
            // A key that is not the one its index holds for the record was changed by the damage.
            for (auto ix = indexed.keys.begin(); record && !sound && ix != indexed.keys.end(); ++ix) {
                if (!ix->second.contains(rowid)) continue;
                QByteArray key;
                for (int position : ix->first) key += keyPart(sqlite3_column_value(st, position + 1));
                record = ix->second.value(rowid) == key;
            }
            if (!record) {
                spoilt.insert(page);
                notAllRecords = true;
                continue;
            }
            for (int i = 0; i <= columns; ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(st, i));
            const int done = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (done == SQLITE_DONE) kept.insert(rowid);
            // A record a damaged page repeats (its rowid again) is kept once.
            else if (done == SQLITE_CONSTRAINT_PRIMARYKEY || done == SQLITE_CONSTRAINT_ROWID) notAllRecords = true;
            // One read whole that its table refuses is not dropped without a word.
            else if ((done & 0xff) == SQLITE_CONSTRAINT && done != SQLITE_CONSTRAINT_UNIQUE && sound)
                ++refused;
            // Values the table's own rules refuse were not written by a program either: kept out.
            else if ((done & 0xff) == SQLITE_CONSTRAINT) {
                spoilt.insert(page);
                notAllRecords = true;
            }
            else {
                const DbError e = errorOf(r.target, done, r.asGiven);
                sqlite3_finalize(st);
                sqlite3_finalize(insert);
                throw e;
            }
        }
        if (order[0] == 'A' && rc == SQLITE_DONE) readToTheEnd = true;
        sqlite3_finalize(st);
        if (readToTheEnd) break;
    }
    sqlite3_finalize(insert);
    if (refused > 0) r.refused << QStringLiteral("'%1' (%2 record)").arg(table).arg(refused);

    QSet<qint64> doubtful = sharingAKey(r, table);
    for (const qint64 rowid : std::as_const(doubtful)) spoilt.insert(leaves.pageOf.value(rowid));
    spoilt.remove(0);
    for (const qint64 rowid : std::as_const(kept))
        if (spoilt.contains(leaves.pageOf.value(rowid))) doubtful.insert(rowid);
    if (!doubtful.isEmpty()) {
        sqlite3_stmt* remove = nullptr;
        const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table)).toUtf8();
        int rc = sqlite3_prepare_v2(r.target, sql.constData(), -1, &remove, nullptr);
        for (auto it = doubtful.begin(); rc == SQLITE_OK && it != doubtful.end(); ++it) {
            sqlite3_bind_int64(remove, 1, *it);
            rc = sqlite3_step(remove) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(r.target);
            sqlite3_reset(remove);
            kept.remove(*it);
        }
        const DbError e = errorOf(r.target, rc, r.asGiven);
        sqlite3_finalize(remove);
        if (rc != SQLITE_OK) throw e;
    }

    TableLoss loss{table, -1, -1, kept.size()};
    if (indexWhole || (readToTheEnd && !notAllRecords)) {
        // With an index whole, the records are the rows it names: one it does not name was never a
        // record, however written its values look (random bytes over a page can repeat a record's under
        // another rowid). Without one, the rows read count only while each was a record: cells a page
        // lost read as rows of no record, which would stand for any number of records.
        const QSet<qint64> records = indexWhole ? named : read;
        loss.before = records.size();
        loss.lost = (records - kept).size();
    }
    if (loss.lost != 0) r.report.losses.append(loss);
}

void salvageInto(Run& r)
{
    // The schema must be readable: without it nothing can be put back.
    struct Entry {
        QString type, name, sql;
    };
    QList<Entry> schema;
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(r.source,
                                    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                    "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type <> 'table', rowid",
                                    -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            schema.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE || schema.isEmpty()) throw error(err::Damaged, r.asGiven);
    }
    r.target = openFile(r.temp, true);
    run(r.target, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), r.asGiven);
    run(r.target, QStringLiteral("BEGIN"), r.asGiven);
    // The tables first, their indexes once the rows are in: rows that share a unique key are told
    // apart from the rest before an index would take the first of them.
    for (const Entry& e : std::as_const(schema))
        if (e.type == QLatin1String("table")) run(r.target, e.sql, r.asGiven);
    bool halfway = false;
    for (const Entry& e : std::as_const(schema)) {
        if (e.type != QLatin1String("table")) continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT * FROM ") + quoted(e.name) + QStringLiteral(" LIMIT 0")).toUtf8();
        int columns = -1;
        if (sqlite3_prepare_v2(r.target, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            columns = sqlite3_column_count(st);
        sqlite3_finalize(st);
        if (columns > 0) salvageTable(r, e.name, columns);
        if (!halfway) {
            halfway = true;
            if (!hookAllows(testing::UpkeepStep::Copying))
                throw DbError(err::SyntaxError, QStringLiteral("Operazione interrotta durante la copia."));
        }
    }
    if (!r.refused.isEmpty())
        throw DbError(err::Damaged, QStringLiteral("Riparazione non eseguita: record con valori non validi %1 %2. "
                                                   "L'archivio è rimasto com'era.")
                                        .arg(r.refused.size() == 1 ? QStringLiteral("nella tabella")
                                                                   : QStringLiteral("nelle tabelle"),
                                             r.refused.join(QStringLiteral(", "))));
    for (const Entry& e : std::as_const(schema))
        if (e.type != QLatin1String("table")) run(r.target, e.sql, r.asGiven);
    run(r.target, QStringLiteral("COMMIT"), r.asGiven);
    closeFile(r.target);
    r.target = nullptr;
    r.checkTarget({});
}

}  // namespace

void compactDatabase(const QString& path)
{
    Run r;
    r.asGiven = path;
    r.path = resolve(path);
    requireLocalFolder(r.path, path);
    r.openSource();
    // A damaged file is repair's work: copying it could only carry the damage over.
    if (!quickCheck(r.source, path)) throw error(err::Damaged, path);
    compactInto(r);
    r.replace();
}

RepairReport repairDatabase(const QString& path)
{
    Run r;
    r.asGiven = path;
    r.path = resolve(path);
    requireLocalFolder(r.path, path);
    r.openSource();
    const bool sound = quickCheck(r.source, path);
    // Found damaged before another program's repair, which this one waited for: that one is the repair.
    if (sound && r.lock->waited()) {
        r.report.file = win::displayPath(r.path);
        return r.report;
    }
    if (sound) compactInto(r);
    else salvageInto(r);
    r.report.file = win::displayPath(r.path);
    r.replace();
    return r.report;
}

QStringList damagedTables(const QString& path)
{
    QStringList damaged;
    sqlite3* db = nullptr;
    try {
        db = openFile(resolve(path), false);
    } catch (const DbError&) {
        return damaged;
    }
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    const auto readsToTheEnd = [db](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) rc = SQLITE_OK;
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    QList<QPair<QString, QString>> objects;  // (table, index or empty)
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT tbl_name, CASE type WHEN 'index' THEN name END FROM sqlite_master "
                               "WHERE type IN ('table', 'index') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            objects.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                            sqlite3_column_type(st, 1) == SQLITE_NULL
                                ? QString()
                                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    sqlite3_finalize(st);
    // Values a table's rules refuse are told by the check, by table.
    QSet<QString> refusing;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (found.startsWith(QLatin1String("CHECK constraint failed in ")))
                refusing.insert(found.mid(27).trimmed());
            else if (found.startsWith(QLatin1String("NULL value in ")))
                refusing.insert(found.mid(14).section(u'.', 0, 0));
        }
    sqlite3_finalize(st);
    for (const auto& [table, index] : std::as_const(objects)) {
        if (damaged.contains(table)) continue;
        if (refusing.contains(table)) {
            damaged << table;
            continue;
        }
        const QString sql = index.isEmpty()
                                ? QStringLiteral("SELECT * FROM %1").arg(quoted(table))
                                : QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index));
        if (!readsToTheEnd(sql.toUtf8())) damaged << table;
    }
    sqlite3_close_v2(db);
    return damaged;
}

QString describeLosses(const RepairReport& report)
{
    if (report.complete()) return {};
    QStringList tables;
    for (const TableLoss& t : report.losses) {
        QString lost;
        if (t.lost < 0 && t.recovered == 0) lost = QStringLiteral("tutti i record");
        else if (t.lost < 0) lost = QStringLiteral("un numero non noto di record (recuperati %1)").arg(t.recovered);
        else if (t.lost == t.before) lost = QStringLiteral("tutti i record (%1)").arg(t.lost);
        else lost = QStringLiteral("%1 record su %2").arg(t.lost).arg(t.before);
        tables << QStringLiteral("tabella '%1': %2").arg(t.table, lost);
    }
    return QStringLiteral("L'archivio %1 è stato riparato, ma non è stato possibile recuperare tutti i record.\r\n"
                          "Record persi: ")
               .arg(report.file) +
           tables.join(QStringLiteral("; ")) + QStringLiteral(".\r\nIl file danneggiato è stato conservato come ") +
           report.damagedCopy + u'.';
}

}  // namespace cellarix::db
