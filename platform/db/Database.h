#pragma once
// The desktop database engine the programs keep their own data in: the object interface of an
// Access-style engine (databases, table recordsets on a named index with Seek/NoMatch, snapshots,
// transactions, compact and repair), over one SQLite file per database.
//
// Conventions of the engine that the programs rely on:
// - Every failure is a DbError carrying the engine's error number (3021, 3022, 3024, 3049, 3265 ...);
//   the programs branch on the number.
// - The text fields of tables made by create compare without regard to case or trailing blanks
//   ("abc" = "ABC  "), in keys, seeks and SQL alike, as the engine's general sort order does.
// - Statements get numbers and dates as typed values: a number may also come as invariant text
//   (" 12.5"), a date as datevalue('dd/mm/yyyy'); anything else a number or date field refuses (3464).
// - Field and table names are matched without regard to case; names with blanks are written in
//   [brackets] in SQL.
// - Values typed by a user or read from a record travel as bound parameters ("?"), never inside the
//   statement text. Bound QDate/QDateTime values and datevalue('dd/mm/yyyy') give a date column its
//   value; a date field reads back as a QDateTime.
// - A field holding Null reads back as a null QVariant.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace cellarix::db {

// Error numbers of the engine.
namespace err {
inline constexpr int InvalidUseOfNull = 94;        // a Null read where a value is required
inline constexpr int NoCurrentRecord = 3021;       // no current record (EOF, after a failed Seek, empty table)
inline constexpr int DuplicateKey = 3022;          // the change would duplicate a unique index
inline constexpr int FileNotFound = 3024;          // the database file does not exist
inline constexpr int NoTransaction = 3034;         // commit or rollback without a transaction
inline constexpr int FileInUse = 3045;             // the file is held open (compact/repair refused)
inline constexpr int Damaged = 3049;               // not a database of ours, or damaged
inline constexpr int NullInIndex = 3058;           // Null in a field of a required index
inline constexpr int TooFewParameters = 3061;      // SQL names a field that does not exist
inline constexpr int TableNotFound = 3078;         // no such table or query
inline constexpr int UpdateWithoutEdit = 3020;     // Update without AddNew or Edit
inline constexpr int FieldTooSmall = 3163;         // text longer than the field's size
inline constexpr int DatabaseExists = 3204;        // create over an existing file
inline constexpr int Locked = 3218;                // another user holds the data locked
inline constexpr int ItemNotFound = 3265;          // no field (or item) of that name
inline constexpr int NullNotAllowed = 3314;        // Null in a required field
inline constexpr int ZeroLength = 3315;            // zero-length text where it is not allowed
inline constexpr int ObjectClosed = 3420;          // the database or recordset has been closed
inline constexpr int ConversionError = 3421;       // a value that the field's type cannot take
inline constexpr int TypeMismatch = 3464;          // a value of the wrong type in a statement
inline constexpr int SyntaxError = 3000;           // any other failure of a statement or the engine
inline constexpr int NoCurrentIndex = 3019;        // Seek without a current index
inline constexpr int NotAnIndex = 3800;            // no index of that name on the table
inline constexpr int ReadOnly = 3027;              // a change through a snapshot
inline constexpr int DiskError = 3043;             // the file could not be read or written
inline constexpr int InvalidPath = 3044;           // the folder of the file does not exist
inline constexpr int CannotOpen = 3051;            // the file cannot be opened (rights, locks)
inline constexpr int SelectInExecute = 3065;       // Execute of a query that returns rows
inline constexpr int ExtraCharacters = 3142;       // more than one statement
inline constexpr int RecordDeleted = 3167;         // the current record has been deleted
inline constexpr int NotSupported = 3251;          // not possible on this kind of recordset
inline constexpr int TableExists = 3010;           // CREATE TABLE of a table that exists
inline constexpr int InvalidStatement = 3129;      // not a data or schema statement
inline constexpr int CreateSyntax = 3290;          // a CREATE TABLE or CREATE INDEX it cannot read
inline constexpr int FieldSyntax = 3292;           // a field definition it cannot read
inline constexpr int AlterSyntax = 3293;           // an ALTER TABLE it cannot read
inline constexpr int DropSyntax = 3295;            // a DROP TABLE it cannot read
}  // namespace err

class DbError : public std::runtime_error {
public:
    DbError(int number, const QString& description);
    int number() const { return number_; }
    QString description() const { return description_; }

private:
    int number_;
    QString description_;
};

// Schema of a new database.
enum class FieldType { Text, Long, Double, Date };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                   // characters, for a Text field
    bool allowZeroLength = false;   // a Text field accepts ""
    bool required = false;          // Null refused
};

struct IndexDef {
    QString name;
    QStringList fields;             // in key order, ascending
    bool primary = true;
    bool unique = true;             // a primary index is always unique
    bool required = true;           // its fields refuse Null
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// The locale string of the general sort order and the Western code page.
inline const QString kGeneralLocale = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");

class Recordset;
struct Connection;

class Database {
public:
    // Opens an existing database, shared, read and write. A missing file is 3024 (never created
    // here); a file that is not one of our databases (empty, garbage, foreign) is 3049.
    static std::unique_ptr<Database> open(const QString& path);

    // Creates a database with its tables and indexes, closed again on return. The file appears
    // only whole: a failure part-way leaves no file behind. An existing file is 3204.
    static void create(const QString& path, const QList<TableDef>& tables,
                       const QString& locale = kGeneralLocale);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const;

    // Runs one statement with its parameters bound in order to its "?" marks; returns the number of
    // records it changed. The statement is all-or-nothing. Jet's "DELETE * FROM" is accepted.
    // Besides INSERT, UPDATE and DELETE it takes the schema statements CREATE TABLE (fields
    // "name TYPE[(size)] [NOT NULL] [PRIMARY KEY|UNIQUE]", "CONSTRAINT name PRIMARY KEY|UNIQUE
    // (fields)"), DROP TABLE, CREATE [UNIQUE] INDEX name ON table (fields) [WITH PRIMARY] and
    // ALTER TABLE t ADD [COLUMN] field: the tables and fields they make behave as those of create
    // (text fields made so accept ""). A schema statement changes no record: 0. Anything else is 3129.
    int execute(const QString& sql, const QVariantList& params = {});

    // The index that orders a table's records: its primary index (the first unique index made on
    // it); empty when it has none. 3078 when no such table.
    QString primaryIndex(const QString& table);
    // Whether the table exists (its name compared without regard to case).
    bool hasTable(const QString& table);

    // Checks that the tables hold what a program reads from them: each table with its fields and
    // indexes, and every value of its field's kind (text, a number, a date; Null only outside the
    // fields of a required index). A record whose key is of another kind would never be found by a
    // Seek, and a value of another kind would be read as another value. The first fault is thrown,
    // named in the description: 3078 a table, 3265 a field, 3800 an index, 3421 the values (the
    // fields and how many records; no repair gives them back, so they are not told as 3049).
    void verify(const QList<TableDef>& tables);

    // A table recordset in the table's natural order until setIndex is called. 3078 when no such table.
    std::unique_ptr<Recordset> openTable(const QString& table);
    // A read-only snapshot of a query's rows. A field that does not exist is 3061.
    std::unique_ptr<Recordset> openSnapshot(const QString& sql, const QVariantList& params = {});

    // Transactions nest; rollback undoes everything since the matching begin. Commit or rollback
    // with none begun is 3034.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    // Closes the database and every recordset opened on it (their later use is 3420). An open
    // transaction is rolled back.
    void close();
    bool isOpen() const;

private:
    explicit Database(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> c_;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Table recordsets: the index that orders the records and that Seek searches (3800 when the
    // table has no index of that name). The current record becomes the first in the new order.
    void setIndex(const QString& name);
    QString index() const;

    // Seek "=" on the current index: one value per index field, or fewer to match the leading
    // fields. Found: that record becomes current and noMatch() is false. Not found: no record is
    // current and noMatch() is true. The flag stays until the next Seek.
    void seek(const QVariantList& key);
    bool noMatch() const;

    bool eof() const;
    bool bof() const;
    void moveFirst();                 // 3021 when there are no records
    void moveNext();                  // 3021 when already past the last record
    // Exact number of records.
    int recordCount() const;

    // The current record's field, Null kept. 3265 for an unknown name, 3021 without a current record.
    QVariant value(const QString& field) const;
    QStringList fieldNames() const;
    // 3265, naming the field and the table, for the first of fields the recordset lacks: what a
    // program reads later is checked once, where it opens the table.
    void requireFields(const QStringList& fields) const;

    // Changes through a table recordset. AddNew starts a new record (every field Null), Edit the
    // current one; setValue fills the buffer, converting to the field's type (3421 when it cannot);
    // value() reads the buffer while a change is pending; Update saves it (3022, 3315, 3163, 3058
    // as the data requires) and leaves the current record as it was before AddNew.
    void addNew();
    void edit();
    void setValue(const QString& field, const QVariant& value);
    void update();
    void cancelUpdate();
    // Deletes the current record; reading it is 3167 until the next move or Seek, and MoveNext
    // goes on from its place.
    void remove();

    void close();

private:
    friend class Database;
    struct State;
    explicit Recordset(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// What a repair could not bring back from one table.
struct TableLoss {
    QString table;
    qint64 before = -1;  // records the damaged file held, as far as its indexes still tell; -1 unknown
    qint64 lost = -1;    // records that could not be read; -1 when their number cannot be known
    qint64 recovered = 0;
};

struct RepairReport {
    QString file;             // the repaired database, as shown to the user
    QList<TableLoss> losses;  // empty when every record came back
    QString damagedCopy;      // the damaged file, kept beside the repaired one when something was lost
    bool complete() const { return losses.isEmpty(); }
};

// Upkeep of a closed database file. Both write a new file beside the old one and put it in the
// old one's place only when it is whole; on failure they throw and leave the original where and as
// it was. The file must not be open in this process (3045).
// Compact rewrites the file without free space. Repair recovers every readable record of a
// damaged file; a file with nothing to recover (not one of our databases) stays as it was, 3049, and
// so does one with records read whole that their tables refuse (values of another kind): dropping
// them would lose them without a word. Records that cannot be read are counted against what the
// tables' indexes still hold; when any are lost the damaged file is kept beside the repaired one
// (named in the report) before the repaired one takes its place.
void compactDatabase(const QString& path);
RepairReport repairDatabase(const QString& path);

// The tables of a database file that cannot be read to their end (their rows or an index), in the
// file's order: what a repair will work on. Empty when every table reads, or when the file's schema
// cannot be read at all. Nothing is written to the file.
QStringList damagedTables(const QString& path);

// What a repair lost, in words for a box: the file, the tables with the records lost and the kept
// damaged file. Empty for a complete repair.
QString describeLosses(const RepairReport& report);

// The cause of a failure on the database file at path, in the clerk's words and naming the file
// ("il file ... è in sola lettura", "... è in uso da un altro programma: riprovare quando ha
// terminato", "... non ha il campo 'x' nella tabella 'y'"); starts in lower case, no final stop.
QString failureCause(const DbError& e, const QString& path);

}  // namespace cellarix::db
