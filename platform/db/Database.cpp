// Databases and recordsets of the engine over one SQLite connection each: opening and making a
// database, statements in the engine's forms, nested transactions, table recordsets on a named index
// and snapshots. The schema statements are translated in Schema.cpp.
#include "platform/db/Database.h"

#include "platform/db/Schema.h"
#include "platform/db/Sqlite.h"
#include "platform/win/FileLetto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cellarix::db {

using namespace detail;

// One open SQLite file, shared by the Database and every recordset opened on it.
struct Connection {
    sqlite3* db = nullptr;
    QString path;
    QString key;
    int level = 0;
    QHash<QString, sqlite3_stmt*> statements;

    ~Connection() { close(); }

    void close()
    {
        if (!db) return;
        if (level > 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        level = 0;
        for (sqlite3_stmt* st : std::as_const(statements)) sqlite3_finalize(st);
        statements.clear();
        closeFile(db);
        db = nullptr;
        unregisterOpen(key);
    }

    sqlite3* live() const
    {
        if (!db) throw error(err::ObjectClosed);
        return db;
    }

    // SQLite ends a transaction by itself after some failures (a full disk, a lock it could not
    // wait for); the level follows.
    void followAutocommit()
    {
        if (db && level > 0 && sqlite3_get_autocommit(db)) level = 0;
    }

    [[noreturn]] void fail(int rc)
    {
        const DbError e = errorOf(db, rc, path);
        followAutocommit();
        throw e;
    }
};

namespace {

// A prepared statement of the connection's cache, reset when the query ends.
class Query {
public:
    Query(Connection& c, const QString& sql) : c_(c)
    {
        auto it = c.statements.constFind(sql);
        if (it != c.statements.constEnd()) {
            st_ = *it;
        } else {
            const QByteArray text = sql.toUtf8();
            const int rc = sqlite3_prepare_v2(c.live(), text.constData(), int(text.size()), &st_, nullptr);
            if (rc != SQLITE_OK) c.fail(rc);
            c.statements.insert(sql, st_);
        }
    }
    ~Query()
    {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    Query& bind(const QVariant& v)
    {
        detail::bind(st_, ++n_, v);
        return *this;
    }
    // A value as SQLite held it: its type and its bytes.
    Query& bind(const sqlite3_value* v)
    {
        const int rc = sqlite3_bind_value(st_, ++n_, v);
        if (rc != SQLITE_OK) c_.fail(rc);
        return *this;
    }
    // True on a row; false at the end; throws on failure.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        c_.fail(rc);
    }
    sqlite3_stmt* get() const { return st_; }

private:
    Connection& c_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};

// Jet's "DELETE * FROM t" is SQLite's "DELETE FROM t".
QString fromJet(const QString& sql)
{
    static const QRegularExpression deleteStar(QStringLiteral(R"(^\s*DELETE\s+\*\s+FROM\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    s.replace(deleteStar, QStringLiteral("DELETE FROM"));
    return s;
}

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// ---- Database ----

Database::Database(std::shared_ptr<Connection> connection) : c_(std::move(connection)) {}

Database::~Database()
{
    close();
}

namespace {

// A compaction or repair killed before its end leaves its new file, which never was the database, and
// its lock file: they go under the lock every run holds from its start to its end, so that no file of a
// run still going is ever taken away.
void removeKilledUpkeep(const QString& file)
{
    if (!upkeepLeftBehind(file)) return;
    try {
        const UpkeepLock lock(file, false);
        if (lock.held()) detail::removeLeftoverUpkeep(file);
    } catch (const DbError&) {
        // A lock file that is none of ours stays; the next compaction or repair tells of it.
    }
}

// A writer killed inside a transaction leaves its journal. The first read of a connection rolls it
// back, but the engine keeps the file, with its header cleared, until a later write of the file
// commits: it goes now. The engine removes it on leaving a journal mode that keeps journals, and
// only under a reserved lock of the file, so never while another connection writes.
void removeSpentJournal(sqlite3* db, const QString& file)
{
    if (!QFileInfo::exists(file + QStringLiteral("-journal")))
        return;
    sqlite3_exec(db, "PRAGMA journal_mode = PERSIST", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
}

}  // namespace

std::unique_ptr<Database> Database::open(const QString& path)
{
    const QString file = resolve(path);
    requireLocalFolder(file, path);
    {
        // What stands under the name is checked as opened, never waited on: what is there and is no
        // plain file is told as such, not as a missing file.
        QFile f;
        QString why;
        if (!win::apriPerLeggere(f, file, &why)) {
            if (errno == ENOENT || errno == ENOTDIR) throw error(err::FileNotFound, path);
            if (errno == EINVAL) throw DbError(err::CannotOpen, QStringLiteral("'%1' %2.").arg(path, why));
            throw error(err::CannotOpen, path);
        }
        // What was opened, wherever a link led.
        requireLocalFolder(file, path, f.handle());
        if (!isOurFile(f)) throw error(err::Damaged, path);
    }
    // A compaction or repair going on is waited for: then the file under the name is the one it made.
    if (!awaitUpkeep(file)) throw error(err::Locked, path);
    auto c = std::make_shared<Connection>();
    for (int round = 0;; ++round) {
        struct stat before {};
        const bool known = ::stat(QFile::encodeName(file).constData(), &before) == 0;
        c->db = openFile(file, false);
        c->path = file;
        c->key = registerOpen(file);
        if (quickCheck(c->db, path)) break;
        c->close();
        // Read after waiting for a repair's hold on it: the damaged file, which the repaired one has replaced
        // under the name since.
        struct stat now {};
        if (known && round < 3 && ::stat(QFile::encodeName(file).constData(), &now) == 0 &&
            (now.st_dev != before.st_dev || now.st_ino != before.st_ino))
            continue;
        throw error(err::Damaged, path);
    }
    removeKilledUpkeep(file);
    removeSpentJournal(c->db, file);
    return std::unique_ptr<Database>(new Database(std::move(c)));
}

void Database::create(const QString& path, const QList<TableDef>& tables, const QString& locale)
{
    // The engine's sort order is fixed (see the collation); the locale is taken for the callers' sake.
    Q_UNUSED(locale);
    const QString file = resolve(path);
    requireLocalFolder(file, path);
    const QFileInfo fi(file);
    if (fi.exists()) throw error(err::DatabaseExists);
    if (!fi.absoluteDir().exists()) throw error(err::InvalidPath, fi.absolutePath());
    // Built under a hidden name and put in place whole, so a failure never leaves a half-made
    // database that a later existence check would take for a good one.
    const QString temp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                         QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    sqlite3* db = nullptr;
    try {
        db = openFile(temp, true);
        buildSchema(db, tables, path);
        closeFile(db);
        db = nullptr;
        syncFile(temp);
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
            const int e = errno;
            throw e == EEXIST ? error(err::DatabaseExists) : error(err::CannotOpen, path);
        }
        QFile::remove(temp);
        syncFile(fi.absolutePath());
    } catch (...) {
        if (db) closeFile(db);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }
}

QString Database::path() const
{
    return c_ ? c_->path : QString();
}

bool Database::isOpen() const
{
    return c_ && c_->db;
}

void Database::close()
{
    if (c_) c_->close();
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    sqlite3* db = c_->live();
    const QStringList schema = schemaStatements(sql);
    if (!schema.isEmpty()) {
        if (!params.isEmpty()) throw error(err::TooFewParameters, QStringLiteral("0"));
        // A table and its indexes come whole or not at all.
        run(db, QStringLiteral("SAVEPOINT schema"), c_->path);
        try {
            for (const QString& statement : schema) run(db, statement, c_->path);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK TO schema; RELEASE schema", nullptr, nullptr, nullptr);
            c_->followAutocommit();
            throw;
        }
        run(db, QStringLiteral("RELEASE schema"), c_->path);
        // Cached statements were prepared against the old schema.
        for (sqlite3_stmt* st : std::as_const(c_->statements)) sqlite3_finalize(st);
        c_->statements.clear();
        return 0;
    }
    const QByteArray text = fromJet(sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) c_->fail(rc);
    if (!st) throw DbError(err::SyntaxError, QStringLiteral("Istruzione SQL non valida."));
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    for (const char* p = tail; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') throw error(err::ExtraCharacters);
    if (sqlite3_column_count(st) > 0) throw error(err::SelectInExecute);
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size()) throw error(err::TooFewParameters, QString::number(expected));
    for (int i = 0; i < expected; ++i) bind(st, i + 1, params[i]);
    rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) c_->fail(rc);
    return sqlite3_changes(db);
}

QString Database::primaryIndex(const QString& table)
{
    Connection& c = *c_;
    c.live();
    QString name;
    {
        Query q(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        q.bind(table);
        if (!q.step()) throw error(err::TableNotFound, table);
        name = rawValue(q.get(), 0).toString();
    }
    Query q(c, QStringLiteral("SELECT m.name FROM sqlite_master m JOIN pragma_index_list(?) l ON l.name = m.name "
                              "WHERE m.type = 'index' AND l.\"unique\" = 1 AND l.origin = 'c' ORDER BY m.rowid LIMIT 1"));
    q.bind(name);
    if (!q.step()) return {};
    return rawValue(q.get(), 0).toString().section(QLatin1Char(':'), -1);
}

bool Database::hasTable(const QString& table)
{
    Connection& c = *c_;
    c.live();
    Query q(c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    q.bind(table);
    return q.step();
}

void Database::verify(const QList<TableDef>& tables)
{
    for (const TableDef& t : tables) {
        auto rs = openTable(t.name);
        QStringList names;
        for (const FieldDef& f : t.fields) names << f.name;
        rs->requireFields(names);
        QSet<QString> keys;
        for (const IndexDef& ix : t.indexes) {
            rs->setIndex(ix.name);
            if (ix.required || ix.primary)
                for (const QString& f : ix.fields) keys.insert(f.toLower());
        }
        rs->close();
        QStringList sums;
        for (const FieldDef& f : t.fields) {
            const QString c = quoted(f.name);
            const QString kind = QStringLiteral("typeof(%1)").arg(c);
            QString sound;
            switch (f.type) {
            case FieldType::Text: sound = kind + QStringLiteral(" = 'text'"); break;
            case FieldType::Long: sound = kind + QStringLiteral(" = 'integer'"); break;
            case FieldType::Double: sound = kind + QStringLiteral(" IN ('integer', 'real')"); break;
            // A day past the month's end is no date, though SQLite's date() moves it on.
            case FieldType::Date:
                sound = QStringLiteral("%1 = 'text' AND date(%2, '+0 days') = substr(%2, 1, 10)").arg(kind, c);
                break;
            }
            if (!keys.contains(f.name.toLower())) sound = QStringLiteral("%1 IS NULL OR %2").arg(c, sound);
            sums << QStringLiteral("sum(CASE WHEN %1 THEN 0 ELSE 1 END)").arg(sound);
        }
        QList<qint64> bad(t.fields.size(), 0);
        {
            Query q(*c_, QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                             quoted(t.name));
            if (q.step())
                for (int i = 0; i < t.fields.size(); ++i) bad[i] = sqlite3_column_int64(q.get(), i);
        }
        // A text key that is not UTF-8 is read as another text, and a Seek for it finds nothing.
        QStringList keyColumns;
        QList<int> keyFields;
        for (int i = 0; i < t.fields.size(); ++i) {
            if (t.fields[i].type == FieldType::Text && keys.contains(t.fields[i].name.toLower()) && bad[i] == 0) {
                keyColumns << quoted(t.fields[i].name);
                keyFields << i;
            }
        }
        if (!keyColumns.isEmpty()) {
            Query q(*c_, QStringLiteral("SELECT ") + keyColumns.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM ") + quoted(t.name));
            while (q.step()) {
                for (int k = 0; k < keyFields.size(); ++k) {
                    const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), k)),
                                          sqlite3_column_bytes(q.get(), k));
                    if (QString::fromUtf8(text).toUtf8() != text) ++bad[keyFields[k]];
                }
            }
        }
        QStringList faults;
        for (int i = 0; i < t.fields.size(); ++i)
            if (bad[i] > 0) faults << QStringLiteral("'%1' (%2 record)").arg(t.fields[i].name).arg(bad[i]);
        if (!faults.isEmpty())
            throw DbError(err::ConversionError,
                          QStringLiteral("La tabella '%1' contiene valori non validi %2 %3.")
                              .arg(t.name,
                                   faults.size() == 1 ? QStringLiteral("nel campo") : QStringLiteral("nei campi"),
                                   faults.join(QStringLiteral(", "))));
    }
}

void Database::beginTrans()
{
    sqlite3* db = c_->live();
    // The write lock is taken at once, so that a transaction never fails halfway for a lock
    // another workstation took after it began.
    const QString sql = c_->level == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                       : QStringLiteral("SAVEPOINT level%1").arg(c_->level + 1);
    run(db, sql, c_->path);
    ++c_->level;
}

void Database::commitTrans()
{
    sqlite3* db = c_->live();
    c_->followAutocommit();
    if (c_->level == 0) throw error(err::NoTransaction);
    const QString sql = c_->level == 1 ? QStringLiteral("COMMIT")
                                       : QStringLiteral("RELEASE level%1").arg(c_->level);
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) c_->fail(rc);
    --c_->level;
}

void Database::rollback()
{
    sqlite3* db = c_->live();
    c_->followAutocommit();
    if (c_->level == 0) throw error(err::NoTransaction);
    const QString sql = c_->level == 1
                            ? QStringLiteral("ROLLBACK")
                            : QStringLiteral("ROLLBACK TO level%1; RELEASE level%1").arg(c_->level);
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    --c_->level;
    if (rc != SQLITE_OK) c_->fail(rc);
}

int Database::transactionLevel() const
{
    if (c_) c_->followAutocommit();
    return c_ && c_->db ? c_->level : 0;
}

// ---- Recordset ----

struct Recordset::State {
    std::shared_ptr<Connection> c;
    bool snapshot = false;
    bool closed = false;
    QList<FieldInfo> fields;

    // Table recordsets: the position is the current record's key in the current order and its
    // row id, so that moves and seeks see every change made meanwhile.
    QString table;
    QString indexName;
    QStringList indexColumns;
    bool current = false;
    bool deleted = false;
    bool bof = true;
    bool eof = true;
    qint64 rowid = 0;
    // The key's values as stored, bound back as they are: a blob or text that is not UTF-8 taken
    // through a QVariant would come back as another value and the next move find this record again.
    struct FreeValue {
        void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
    };
    std::vector<std::unique_ptr<sqlite3_value, FreeValue>> key;
    bool noMatch = false;
    // The current record as read when it was first asked for, as the engine reads a record once
    // on reaching it; a change made through this database reads it again.
    mutable QVariantList cachedRow;
    mutable bool cached = false;
    mutable sqlite3_int64 cachedAtChanges = 0;

    enum class Pending { None, Adding, Editing } pending = Pending::None;
    QVariantList buffer;
    QList<bool> touched;

    // Snapshots: their rows.
    QList<QVariantList> rows;
    int pos = 0;

    Connection& conn() const
    {
        if (closed) throw error(err::ObjectClosed);
        c->live();
        return *c;
    }

    int fieldIndex(const QString& name) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        throw errorIn(err::ItemNotFound, name, table);
    }

    QString orderColumns() const
    {
        QStringList cols;
        for (const QString& c : indexColumns) cols << quoted(c);
        cols << QStringLiteral("rowid");
        return cols.join(QStringLiteral(", "));
    }

    QString keySelect() const
    {
        QString sql = QStringLiteral("SELECT rowid");
        for (const QString& c : indexColumns) sql += QStringLiteral(", ") + quoted(c);
        return sql + QStringLiteral(" FROM ") + quoted(table);
    }

    // Takes the row a key query stands on as the current record.
    void takeRow(Query& q)
    {
        rowid = sqlite3_column_int64(q.get(), 0);
        key.clear();
        for (int i = 0; i < indexColumns.size(); ++i) {
            key.emplace_back(sqlite3_value_dup(sqlite3_column_value(q.get(), i + 1)));
            if (!key.back()) throw sqliteError(SQLITE_NOMEM);
        }
        current = true;
        deleted = false;
        cached = false;
        bof = eof = false;
    }

    void first()
    {
        Query q(conn(), keySelect() + QStringLiteral(" ORDER BY ") + orderColumns() + QStringLiteral(" LIMIT 1"));
        if (q.step()) {
            takeRow(q);
        } else {
            current = deleted = false;
            bof = eof = true;
        }
    }

    void next()
    {
        QStringList marks;
        for (int i = 0; i <= indexColumns.size(); ++i) marks << QStringLiteral("?");
        Query q(conn(), keySelect() + QStringLiteral(" WHERE (") + orderColumns() + QStringLiteral(") > (") +
                            marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY ") + orderColumns() +
                            QStringLiteral(" LIMIT 1"));
        for (const auto& v : key) q.bind(v.get());
        q.bind(rowid);
        if (q.step()) {
            takeRow(q);
        } else {
            current = deleted = false;
            eof = true;
        }
    }

    // The current record's fields as stored now.
    QVariantList readRow() const
    {
        if (!current) throw error(err::NoCurrentRecord);
        if (deleted) throw error(err::RecordDeleted);
        Connection& c = conn();
        const sqlite3_int64 changes = sqlite3_total_changes64(c.db);
        if (cached && cachedAtChanges == changes) return cachedRow;
        QStringList cols;
        for (const FieldInfo& f : fields) cols << quoted(f.name);
        Query q(c, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                            .arg(cols.join(QStringLiteral(", ")), quoted(table)));
        q.bind(rowid);
        if (!q.step()) throw error(err::RecordDeleted);
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i) row << columnValue(q.get(), i, fields[i].type);
        cachedRow = row;
        cached = true;
        cachedAtChanges = changes;
        return row;
    }

    void requireTable() const
    {
        if (snapshot) throw error(err::NotSupported);
    }
};

Recordset::Recordset(std::unique_ptr<State> state) : s_(std::move(state)) {}

Recordset::~Recordset() = default;

std::unique_ptr<Recordset> Database::openTable(const QString& table)
{
    auto s = std::make_unique<Recordset::State>();
    s->c = c_;
    Connection& c = s->conn();
    {
        Query q(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        q.bind(table);
        if (!q.step()) throw error(err::TableNotFound, table);
        s->table = rawValue(q.get(), 0).toString();
    }
    {
        Query q(c, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        q.bind(s->table);
        while (q.step())
            s->fields << fieldFromDeclaration(rawValue(q.get(), 0).toString(),
                                              reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)));
    }
    s->first();
    return std::unique_ptr<Recordset>(new Recordset(std::move(s)));
}

std::unique_ptr<Recordset> Database::openSnapshot(const QString& sql, const QVariantList& params)
{
    sqlite3* db = c_->live();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) c_->fail(rc);
    if (!st) throw DbError(err::SyntaxError, QStringLiteral("Istruzione SQL non valida."));
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    for (const char* p = tail; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') throw error(err::ExtraCharacters);
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size()) throw error(err::TooFewParameters, QString::number(expected));
    for (int i = 0; i < expected; ++i) bind(st, i + 1, params[i]);

    auto s = std::make_unique<Recordset::State>();
    s->c = c_;
    s->snapshot = true;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        s->fields << fieldFromDeclaration(QString::fromUtf8(sqlite3_column_name(st, i)), sqlite3_column_decltype(st, i));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << (sqlite3_column_decltype(st, i) ? columnValue(st, i, s->fields[i].type) : rawValue(st, i));
        s->rows << row;
    }
    if (rc != SQLITE_DONE) c_->fail(rc);
    s->pos = 0;
    s->bof = s->eof = s->rows.isEmpty();
    s->current = !s->rows.isEmpty();
    return std::unique_ptr<Recordset>(new Recordset(std::move(s)));
}

void Recordset::setIndex(const QString& name)
{
    s_->requireTable();
    Connection& c = s_->conn();
    QString found;
    {
        Query q(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"));
        q.bind(s_->table);
        while (q.step()) {
            const QString full = rawValue(q.get(), 0).toString();
            if (full.section(QLatin1Char(':'), -1).compare(name, Qt::CaseInsensitive) == 0) found = full;
        }
    }
    if (found.isEmpty()) throw errorIn(err::NotAnIndex, name, s_->table);
    QStringList columns;
    {
        Query q(c, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        q.bind(found);
        while (q.step()) columns << rawValue(q.get(), 0).toString();
    }
    s_->indexName = found.section(QLatin1Char(':'), -1);
    s_->indexColumns = columns;
    s_->pending = State::Pending::None;
    s_->first();
}

QString Recordset::index() const
{
    return s_->indexName;
}

void Recordset::seek(const QVariantList& key)
{
    s_->requireTable();
    Connection& c = s_->conn();
    if (s_->indexColumns.isEmpty()) throw error(err::NoCurrentIndex);
    if (key.isEmpty() || key.size() > s_->indexColumns.size())
        throw DbError(err::SyntaxError,
                      QStringLiteral("Il numero dei valori della chiave non è quello dei campi dell'indice."));
    QStringList where;
    QVariantList values;
    for (int i = 0; i < key.size(); ++i) {
        const FieldInfo& f = s_->fields[s_->fieldIndex(s_->indexColumns[i])];
        QVariant v;
        if (!convertFor(f.type, key[i], v)) throw error(err::TypeMismatch);
        where << quoted(f.name) + QStringLiteral(" = ?");
        values << v;
    }
    Query q(c, s_->keySelect() + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                   QStringLiteral(" ORDER BY ") + s_->orderColumns() + QStringLiteral(" LIMIT 1"));
    for (const QVariant& v : std::as_const(values)) q.bind(v);
    s_->pending = State::Pending::None;
    if (q.step()) {
        s_->takeRow(q);
        s_->noMatch = false;
    } else {
        // No current record after a failed search; a loop on EOF ends at once.
        s_->current = s_->deleted = false;
        s_->eof = true;
        s_->noMatch = true;
    }
}

bool Recordset::noMatch() const
{
    return s_->noMatch;
}

bool Recordset::eof() const
{
    s_->conn();
    return s_->eof;
}

bool Recordset::bof() const
{
    s_->conn();
    return s_->bof;
}

void Recordset::moveFirst()
{
    s_->conn();
    s_->pending = State::Pending::None;
    if (s_->snapshot) {
        if (s_->rows.isEmpty()) throw error(err::NoCurrentRecord);
        s_->pos = 0;
        s_->current = true;
        s_->bof = s_->eof = false;
        return;
    }
    s_->first();
    if (!s_->current) throw error(err::NoCurrentRecord);
}

void Recordset::moveNext()
{
    s_->conn();
    if (s_->eof) throw error(err::NoCurrentRecord);
    s_->pending = State::Pending::None;
    if (s_->snapshot) {
        s_->bof = false;
        if (++s_->pos >= s_->rows.size()) {
            s_->pos = int(s_->rows.size());
            s_->current = false;
            s_->eof = true;
        }
        return;
    }
    s_->next();
}

int Recordset::recordCount() const
{
    Connection& c = s_->conn();
    if (s_->snapshot) return int(s_->rows.size());
    Query q(c, QStringLiteral("SELECT count(*) FROM ") + quoted(s_->table));
    q.step();
    return sqlite3_column_int(q.get(), 0);
}

QVariant Recordset::value(const QString& field) const
{
    s_->conn();
    const int i = s_->fieldIndex(field);
    if (s_->pending != State::Pending::None) return s_->buffer[i];
    if (s_->snapshot) {
        if (!s_->current) throw error(err::NoCurrentRecord);
        return s_->rows[s_->pos][i];
    }
    return s_->readRow()[i];
}

void Recordset::requireFields(const QStringList& fields) const
{
    s_->conn();
    for (const QString& f : fields) s_->fieldIndex(f);
}

QStringList Recordset::fieldNames() const
{
    s_->conn();
    QStringList names;
    for (const FieldInfo& f : s_->fields) names << f.name;
    return names;
}

void Recordset::addNew()
{
    s_->conn();
    if (s_->snapshot) throw error(err::ReadOnly);
    s_->buffer = QVariantList(s_->fields.size());
    s_->touched = QList<bool>(s_->fields.size(), false);
    s_->pending = State::Pending::Adding;
}

void Recordset::edit()
{
    s_->conn();
    if (s_->snapshot) throw error(err::ReadOnly);
    s_->buffer = s_->readRow();
    s_->touched = QList<bool>(s_->fields.size(), false);
    s_->pending = State::Pending::Editing;
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    s_->conn();
    if (s_->snapshot) throw error(err::ReadOnly);
    const int i = s_->fieldIndex(field);
    if (s_->pending == State::Pending::None) throw error(err::UpdateWithoutEdit);
    const FieldInfo& f = s_->fields[i];
    QVariant v;
    if (!convertFor(f.type, value, v)) throw error(err::ConversionError);
    if (f.type == FieldType::Text && f.size > 0 && v.toString().size() > f.size) throw error(err::FieldTooSmall);
    s_->buffer[i] = v;
    s_->touched[i] = true;
}

void Recordset::update()
{
    Connection& c = s_->conn();
    if (s_->snapshot) throw error(err::ReadOnly);
    if (s_->pending == State::Pending::None) throw error(err::UpdateWithoutEdit);
    QStringList cols, marks, sets;
    QVariantList values;
    for (int i = 0; i < s_->fields.size(); ++i) {
        if (s_->pending == State::Pending::Editing && !s_->touched[i]) continue;
        cols << quoted(s_->fields[i].name);
        marks << QStringLiteral("?");
        sets << quoted(s_->fields[i].name) + QStringLiteral(" = ?");
        values << s_->buffer[i];
    }
    if (s_->pending == State::Pending::Adding) {
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(s_->table))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(s_->table), cols.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        Query q(c, sql);
        for (const QVariant& v : std::as_const(values)) q.bind(v);
        q.step();
    } else if (!sets.isEmpty()) {
        Query q(c, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                       .arg(quoted(s_->table), sets.join(QStringLiteral(", "))));
        for (const QVariant& v : std::as_const(values)) q.bind(v);
        q.bind(s_->rowid);
        q.step();
        // The edited record stays current, at its place in the order under its new key.
        Query k(c, s_->keySelect() + QStringLiteral(" WHERE rowid = ?"));
        k.bind(s_->rowid);
        if (k.step()) s_->takeRow(k);
    }
    s_->pending = State::Pending::None;
}

void Recordset::cancelUpdate()
{
    s_->conn();
    if (s_->pending == State::Pending::None) throw error(err::UpdateWithoutEdit);
    s_->pending = State::Pending::None;
}

void Recordset::remove()
{
    Connection& c = s_->conn();
    if (s_->snapshot) throw error(err::ReadOnly);
    if (!s_->current) throw error(err::NoCurrentRecord);
    if (s_->deleted) throw error(err::RecordDeleted);
    s_->pending = State::Pending::None;
    Query q(c, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(s_->table)));
    q.bind(s_->rowid);
    q.step();
    s_->deleted = true;
}

void Recordset::close()
{
    s_->closed = true;
    s_->rows.clear();
}

}  // namespace cellarix::db
