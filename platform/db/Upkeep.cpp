// Compact and repair. Both build a new file beside the database, check it, and only then rename it
// over the original (an atomic step): a failure or a killed process at any point leaves the
// original where and as it was. The original is held locked meanwhile, so no other user can
// write to it between the copy and the replacement.
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/db/Sqlite.h"
#include "platform/db/UpkeepHook.h"
#include "platform/win/PuntoDiArresto.h"

#include "platform/win/Windows.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    QString path;     // Linux path of the database
    QString asGiven;  // for messages
    QString temp;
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
        if (!isOurFile(path)) throw error(err::Damaged, asGiven);
        temp = upkeepFile(path);
        // A run killed before its end leaves its new file; it was never the database.
        removeTemp();
        source = openFile(path, false);
        sqlite3_busy_timeout(source, 1000);
        try {
            run(source, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            // A write takes the exclusive lock, which the locking mode then keeps.
            run(source, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
        } catch (const DbError& e) {
            if (e.number() == err::Locked) throw error(err::FileInUse, asGiven);
            throw;
        }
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
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toUtf8();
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
                                                  .arg(asGiven, win::displayPath(keep)));
            syncPath(keep);
            report.damagedCopy = win::displayPath(keep);
            return;
        }
        throw DbError(err::DiskError, QStringLiteral("Impossibile conservare il file danneggiato %1: "
                                                     "l'archivio è rimasto com'era.")
                                          .arg(asGiven));
    }

    void replace()
    {
        syncPath(temp);
        if (!hookAllows(testing::UpkeepStep::Written))
            throw DbError(err::SyntaxError, QStringLiteral("Operazione interrotta prima della sostituzione del file."));
        if (!report.complete()) {
            keepDamaged();
            segnaRiparazione(source, temp, path, report);
        }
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

// The records a table's indexes still name (an index holds the rowid of each record), read without
// the table's own pages; complete is false when no index could be read to its end.
QSet<qint64> namedByIndexes(Run& r, const QString& table, bool& complete)
{
    complete = false;
    QSet<qint64> rowids;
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
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index)).toUtf8();
        int rc = sqlite3_prepare_v2(r.source, sql.constData(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rowids.insert(sqlite3_column_int64(st, 0));
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) complete = true;
    }
    return rowids;
}

// Copies the rows of a table that can still be read: from the start up to the first damaged
// page, then from the end back down to it. What could not be read is counted against the records
// the indexes name.
void salvageTable(Run& r, const QString& table, int columns)
{
    QStringList names, marks;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(r.target, "SELECT name FROM pragma_table_info(?)", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names << quoted(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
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
    qint64 lastForward = INT64_MIN;
    qint64 refused = 0;
    QSet<qint64> read;
    bool readToTheEnd = false;
    for (const char* order : {"ASC", "DESC"}) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid %2").arg(quoted(table), QLatin1String(order)).toUtf8();
        if (sqlite3_prepare_v2(r.source, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(st, 0);
            if (order[0] == 'A') lastForward = rowid;
            else if (rowid <= lastForward) break;
            read.insert(rowid);
            for (int i = 0; i <= columns; ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(st, i));
            // A record a damaged page repeats is kept once; one read whole that its table refuses is
            // not dropped without a word.
            const int rc = sqlite3_step(insert);
            if ((rc & 0xff) == SQLITE_CONSTRAINT && rc != SQLITE_CONSTRAINT_UNIQUE &&
                rc != SQLITE_CONSTRAINT_PRIMARYKEY && rc != SQLITE_CONSTRAINT_ROWID)
                ++refused;
            sqlite3_reset(insert);
        }
        if (order[0] == 'A' && rc == SQLITE_DONE) readToTheEnd = true;
        sqlite3_finalize(st);
        if (readToTheEnd) break;
    }
    sqlite3_finalize(insert);
    if (refused > 0) r.refused << QStringLiteral("'%1' (%2 record)").arg(table).arg(refused);

    bool indexWhole = false;
    const QSet<qint64> named = namedByIndexes(r, table, indexWhole);
    TableLoss loss{table, -1, -1, read.size()};
    if (indexWhole || readToTheEnd) {
        loss.before = (named + read).size();
        loss.lost = (named - read).size();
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
                                    "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'index', rowid",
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
    // Indexes first, so that rows a damaged page duplicated are kept once.
    for (const Entry& e : std::as_const(schema)) run(r.target, e.sql, r.asGiven);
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
    if (quickCheck(r.source, path)) compactInto(r);
    else salvageInto(r);
    r.report.file = win::displayPath(r.path);
    r.replace();
    return r.report;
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
