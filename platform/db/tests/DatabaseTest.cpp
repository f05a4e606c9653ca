/*
 * Runs the database layer against real files in temporary folders: making and opening databases,
 * statements with bound values, table recordsets with Seek, nested transactions, waiting on locks
 * and checking tables against a schema. Failures are compared by error number, where 0 means that
 * nothing was thrown, and by their Italian wording where a clerk would read it. The DbTest cases
 * start from a fresh agents' or empties' database given by the fixture, and often open the same
 * file again to see what was really stored. The DbRete cases build their own folders, because they
 * need a local side and a server side. Where the layer itself would refuse to do the harm, plain
 * SQLite plays the other program.
 */
#include "platform/db/tests/DbFixture.h"
#include "platform/db/Sqlite.h"
#include "platform/win/AttesaDati.h"
#include "platform/win/Windows.h"
#include "testing/CollegamentoAlterno.h"
#include "testing/MontaggioFuse.h"

#include <sqlite3.h>

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

#include <thread>

namespace cellarix::db::test {
namespace {

TEST_F(DbTest, CreateThenOpenFindsEmptyTables)
{
    // The handle is closed before the second create, so the refusal below comes from the file on
    // disk and not from a connection still open.
    auto db = agents();
    EXPECT_EQ(db->openTable(QStringLiteral("ESERCIZI"))->recordCount(), 0);  // names ignore case
    EXPECT_EQ(db->openTable(QStringLiteral("assegnazioni"))->recordCount(), 0);
    db->close();
    // Creating over an existing database refuses and leaves it as it was.
    EXPECT_EQ(errorNumber([&] { Database::create(file(QStringLiteral("VE001AGE.MDB")), emptiesSchema()); }),
              err::DatabaseExists);
    // The refused create was given the empties' schema: finding the agents' table again shows that
    // the old file was not overwritten.
    EXPECT_EQ(Database::open(file(QStringLiteral("VE001AGE.MDB")))->openTable(QStringLiteral("esercizi"))->recordCount(), 0);
}

TEST_F(DbTest, OpenRefusesMissingAndForeignFiles)
{
    // A missing file is never created by an open.
    EXPECT_EQ(errorNumber([&] { Database::open(file(QStringLiteral("VE001AGE.MDB"))); }), err::FileNotFound);
    // SQLite's plain open makes a missing file, so the refusal alone would not prove that no empty
    // file was left behind.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("VE001AGE.MDB"))));

    // The bytes are written as they stand, except in the last case, which is picked out by its
    // name and made through SQLite.
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray(8192, 'x')},
        {"other SQLite", QByteArray()},  // written below by SQLite, without our mark
    };
    for (const Case& c : cases) {
        const QString path = file(QString::fromLatin1(c.name));
        if (QByteArray(c.name) == "other SQLite") {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
            // The foreign file is sound SQLite and even has a table named like one of the agents'
            // tables, so neither a readable header nor a known table name is enough to be
            // accepted.
            sqlite3_exec(other, "CREATE TABLE esercizi (Anno TEXT)", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // SQLite itself takes a file of zero bytes as a new, empty database; here it must count as
        // damaged, like the garbage.
        EXPECT_EQ(errorNumber([&] { Database::open(path); }), err::Damaged) << c.name;
    }
}

// What a folder holds, with each entry's size and time: equal while nothing was written there.
QStringList contenuto(const QString& cartella)
{
    // Only the folder's own entries are listed, in QDir's name order, so two lists can be compared
    // line by line. Hidden and System bring in dot files and broken links, which a stray temporary
    // file or link could be.
    QStringList voci;
    for (const QFileInfo& i : QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        voci << i.fileName() + u' ' + QString::number(i.size()) + u' ' + QString::number(i.lastModified().toMSecsSinceEpoch());
    return voci;
}

// A database reached through a user-space filesystem, as a network client reaches a server's folder:
// neither opened, made, compacted nor repaired, and nothing written there.
TEST(DbRete, ADatabaseThroughAUserSpaceMountIsRefusedWithNothingWrittenThere)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server")), rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(server) && QDir().mkpath(rete));
    // Made straight in the server folder and before mounting, since a create through the mount is
    // one of the things refused below.
    Database::create(server + QStringLiteral("/VE001AGE.MDB"), agentsSchema());
    // An empty perche() means the mount is there; otherwise it holds the reason, and the test is
    // skipped rather than failed on a machine that cannot mount.
    const cellarix::testing::MontaggioFuse montaggio(server, rete);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    // Taken after the mounting, so that whatever the mounting itself touches is not counted
    // against the database code.
    const QStringList prima = contenuto(server);
    const QString file = rete + QStringLiteral("/VE001AGE.MDB");
    // The create uses a name not yet in the folder: with the existing one it could be refused as
    // DatabaseExists and prove nothing about the mount.
    const std::function<void()> aperture[] = {
        [&] { Database::open(file); },
        [&] { Database::create(rete + QStringLiteral("/VE001VUO.MDB"), emptiesSchema()); },
        [&] { compactDatabase(file); },
        [&] { repairDatabase(file); },
    };
    for (const auto& apri : aperture) {
        try {
            apri();
            ADD_FAILURE() << "opened through the mount";
        } catch (const DbError& e) {
            // All four operations must give the same number and name the folder as the user
            // reached it, through the mount, not the server folder behind it.
            EXPECT_EQ(e.number(), err::CannotOpen);
            EXPECT_TRUE(e.description().contains(QStringLiteral("la cartella ") + rete +
                                                 QStringLiteral(" non è su un disco di questo computer (file system fuse)")))
                << e.description().toStdString();
            EXPECT_TRUE(failureCause(e, file).contains(QStringLiteral("le scritture possono andare perse")))
                << failureCause(e, file).toStdString();
        }
    }
    // Joined into one string, so that a failure prints both listings and shows which entry
    // changed.
    EXPECT_EQ(contenuto(server).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
}

// The empties' database reached through a link that another process points now at a local database,
// now at one on a network folder (rete, showing server), while loads run: each load stores in the local
// database or is refused in words, and nothing is written on the server.
void CarichiSuUnCollegamentoAlterno(const QString& radice, const QString& server, const QString& rete)
{
    // The caller has already made the local folder and both databases; only the folder that holds
    // the link is made here.
    const QString locale = radice + QStringLiteral("/locale"), archivi = radice + QStringLiteral("/archivi");
    ASSERT_TRUE(QDir().mkpath(archivi));
    constexpr int kCarichi = 150;
    // Listed before the link starts to move, so that every load falls between the two listings.
    const QStringList prima = contenuto(server);
    QStringList caricati;
    int rifiutati = 0;
    {
        // The inner block ends the link's life before the server is listed again and the local
        // rows are counted.
        const cellarix::testing::CollegamentoAlterno link(archivi + QStringLiteral("/VE001VUO.MDB"),
                                                          locale + QStringLiteral("/VE001VUO.MDB"),
                                                          rete + QStringLiteral("/VE001VUO.MDB"), 50);
        ASSERT_TRUE(link.avviato());
        for (int i = 0; i < kCarichi; ++i) {
            // Codes run from L0 to L149, so no load can fail on a duplicate key and each stored
            // row can be told from the others.
            const QString codice = QStringLiteral("L%1").arg(i);
            try {
                // The path is opened anew on each pass, so the link may point to either side at
                // the opening, or be switched between the opening and the insert.
                auto db = Database::open(archivi + QStringLiteral("/VE001VUO.MDB"));
                EXPECT_EQ(db->execute(QStringLiteral("Insert into tabvuoti ([codart],[descrizione],[prezzo a cauzione]) "
                                                     "values (?,?,?)"),
                                      {codice, QStringLiteral("caricato"), 0.5}),
                          1);
                // Noted only once execute has returned, so a load refused at any point before that
                // counts as refused and not as stored.
                caricati << codice;
            } catch (const DbError& e) {
                // A switch in mid-load must come out as this refusal; any other number, such as a
                // damaged or missing file, fails the test.
                EXPECT_EQ(e.number(), err::CannotOpen) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(QStringLiteral(", che non è su un disco di questo computer (file "
                                                                    "system ")))
                    << e.description().toStdString();
                ++rifiutati;
            }
        }
    }
    EXPECT_EQ(contenuto(server).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
    // How the 150 loads split depends on timing, so only the sum is fixed: each ends as stored or
    // as refused.
    EXPECT_EQ(rifiutati + caricati.size(), kCarichi);
    // Opened by its real path and not through the link. A load reported as stored that had gone
    // elsewhere, or been lost, would leave fewer rows here than codes noted.
    auto db = Database::open(locale + QStringLiteral("/VE001VUO.MDB"));
    auto rs = db->openTable(QStringLiteral("tabvuoti"));
    EXPECT_EQ(rs->recordCount(), caricati.size());
}

TEST(DbRete, LoadsThroughALinkSwitchedOntoAUserSpaceMountStoreOnlyLocally)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server")), rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(server) && QDir().mkpath(rete) && QDir().mkpath(radice.filePath(QStringLiteral("locale"))));
    // Both databases start empty and with the same schema, so an insert would succeed on either
    // side; only the refusal keeps rows off the server.
    Database::create(server + QStringLiteral("/VE001VUO.MDB"), emptiesSchema());
    Database::create(radice.filePath(QStringLiteral("locale/VE001VUO.MDB")), emptiesSchema());
    const cellarix::testing::MontaggioFuse montaggio(server, rete);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    CarichiSuUnCollegamentoAlterno(radice.path(), server, rete);
}

// The same where the test setting reports the server's folder as a network one: it runs anywhere.
TEST(DbRete, LoadsThroughALinkSwitchedOntoANetworkFolderStoreOnlyLocally)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    // The canonical path has no links in it, so the setting, the link's target and the listing all
    // name the folder in the same way.
    const QString server = QDir(radice.path()).canonicalPath() + QStringLiteral("/server");
    ASSERT_TRUE(QDir().mkpath(server) && QDir().mkpath(radice.filePath(QStringLiteral("locale"))));
    Database::create(server + QStringLiteral("/VE001VUO.MDB"), emptiesSchema());
    Database::create(radice.filePath(QStringLiteral("locale/VE001VUO.MDB")), emptiesSchema());
    // Set only after both databases are made, because a create in a folder reported as a network
    // one would be refused. Its form is the file system's type, an equals sign and the folder.
    qputenv("CELLARIX_PROVA_DISCO", ("nfs4=" + server).toLocal8Bit());
    // The server folder is passed twice: with no mount, the network side of the link is that
    // folder itself.
    CarichiSuUnCollegamentoAlterno(radice.path(), server, server);
    // The variable belongs to the whole process and would reach later tests. A failed ASSERT in
    // the helper returns only from the helper, so this line still runs.
    qunsetenv("CELLARIX_PROVA_DISCO");
}

TEST_F(DbTest, PathsAreWindowsPathsWithoutRegardToCase)
{
    // Only the file is needed, so the returned handle is dropped at once.
    agents();
    // On a system with forward slashes the folder part keeps them, so the path mixes both kinds:
    // /tmp/abc\ve001age.mdb, with the name in the wrong case too.
    const QString windowsPath = QDir::toNativeSeparators(dir_.path()) + QStringLiteral("\\ve001age.mdb");
    auto db = Database::open(windowsPath);
    // path() gives the name as it stands on disk and not as it was typed, so code that builds
    // other names from it gets the real case.
    EXPECT_EQ(db->path(), file(QStringLiteral("VE001AGE.MDB")));
}

TEST_F(DbTest, FailedCreateLeavesNoFile)
{
    QList<TableDef> bad = agentsSchema();
    // The faulty index is in the second table, so the create fails when the first definition was
    // already good, and a half-made file could have been left.
    bad[1].indexes[0].fields << QStringLiteral("NoSuchField");
    EXPECT_EQ(errorNumber([&] { Database::create(file(QStringLiteral("VE001AGE.MDB")), bad); }), err::ItemNotFound);
    // Hidden entries are listed too, so a leftover journal or temporary file also fails the test,
    // not just the database itself.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(errorNumber([&] { Database::create(file(QStringLiteral("nofolder/X.MDB")), agentsSchema()); }),
              err::InvalidPath);
}

TEST_F(DbTest, BoundValuesAreDataNotStatement)
{
    auto db = empties();
    // Pasted into a statement, this code would close the literal and the value list and start a
    // second statement. Its 13 characters still fit the field, where 14 are refused.
    const QString code = QStringLiteral("L'ART'); DROP");
    const QString text = QStringLiteral("d'Asti \"vecchio\"");
    EXPECT_EQ(db->execute(QStringLiteral("Insert into tabvuoti ([codart],[descrizione],[prezzo a cauzione]) values (?,?,?)"),
                          {code, text, 0.5}),
              1);
    auto rs = db->openTable(QStringLiteral("tabvuoti"));
    // Seek looks in the current index, so the index is chosen first; the key list then holds one
    // value for each of its fields.
    rs->setIndex(QStringLiteral("ind_vuoti"));
    rs->seek({code});
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value(QStringLiteral("descrizione")).toString(), text);
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("Prezzo a Cauzione")).toDouble(), 0.5);

    // A missing value is an error and is not taken as Null, which would make the DELETE quietly
    // match no row.
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("DELETE FROM tabvuoti WHERE codart = ?")); }),
              err::TooFewParameters);
    // The whole text is refused, with its first statement not run: the row is still there for the
    // last delete, which counts 1.
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("DELETE FROM tabvuoti; DELETE FROM posvuoticli")); }),
              err::ExtraCharacters);
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("SELECT * FROM tabvuoti")); }), err::SelectInExecute);
    // The engine's own form of a delete of every row.
    EXPECT_EQ(db->execute(QStringLiteral("DELETE * FROM tabvuoti")), 1);
}

// The rules of the fields, and the error numbers the programs branch on, for statements and for
// recordset updates alike.
TEST_F(DbTest, FieldRulesGiveTheirErrorNumbers)
{
    auto db = empties();
    const QString insert = QStringLiteral("INSERT INTO tabvuoti ([codart],[descrizione],[prezzo di vendita]) VALUES (?,?,?)");
    // This row is the one that the first two cases collide with; it must be stored before they
    // run.
    db->execute(insert, {QStringLiteral("CASSA6"), QString(), 1.0});
    // An error of 0 stands for a statement that must succeed.
    struct Case {
        const char* what;
        QVariantList values;
        int error;
    };
    // The cases share one database and run in order, so the two accepted ones use codes of their
    // own, B2 and B3. Numbers given as text are read with a point whatever the user's settings: "
    // 12.5" passes, blank included, while "12,50" is refused.
    const Case cases[] = {
        {"same key", {QStringLiteral("CASSA6"), QStringLiteral("x"), 1.0}, err::DuplicateKey},
        {"same key in other case, trailing blanks", {QStringLiteral("cassa6   "), QStringLiteral("x"), 1.0}, err::DuplicateKey},
        {"zero-length key", {QString(""), QStringLiteral("x"), 1.0}, err::ZeroLength},
        {"Null key", {QVariant(), QStringLiteral("x"), 1.0}, err::NullInIndex},
        {"text too long", {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("x"), 1.0}, err::FieldTooSmall},
        {"text into a number", {QStringLiteral("B1"), QStringLiteral("x"), QStringLiteral("12,50")}, err::TypeMismatch},
        {"zero-length where allowed", {QStringLiteral("B2"), QString(""), 2.0}, 0},
        {"number written as text", {QStringLiteral("B3"), QStringLiteral("x"), QStringLiteral(" 12.5")}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(errorNumber([&] { db->execute(insert, c.values); }), c.error) << c.what;

    EXPECT_EQ(errorNumber([&] { db->openTable(QStringLiteral("nosuchtable")); }), err::TableNotFound);
    // The values here are literals in the statement and not bound ones, so the field rules hold
    // for both; 1.5 is refused rather than rounded.
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti resi]) VALUES ('1','2',1.5)")); }),
              err::TypeMismatch);
}

TEST_F(DbTest, DatevalueReadsDayMonthYear)
{
    // The row is first dated 5 March 2024 and then moved by the update, so the checks below see
    // the second conversion.
    auto db = agents();
    db->execute(QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],[Data Aggiornamento]) "
                               "values (?,?,?,?,datevalue(?))"),
                {QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("ART1"), 12.5, QStringLiteral("05/03/2024")});
    // The update of a row as the assignments are saved, with the values bound.
    db->execute(QStringLiteral("Update ASSEGNAZIONI set [Venduto]= ?,[Data Aggiornamento]= datevalue(?) "
                               "WHERE [Anno]=? and [CodAgente]=? and [CodArticolo]=?"),
                {-20.0, QStringLiteral("1/2/25"), QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("ART1")});
    // The date tells the two readings apart: 1/2/25 taken day first is 1 February 2025, later than
    // 31 January, while month first it would be 2 January and the row would not be found.
    auto rs = db->openSnapshot(QStringLiteral("SELECT [Data Aggiornamento], [Venduto] FROM ASSEGNAZIONI WHERE [Data Aggiornamento] > datevalue(?)"),
                               {QStringLiteral("31/01/2025")});
    ASSERT_EQ(rs->recordCount(), 1);
    // A two-digit year of 25 becomes 2025, and the time is midnight, since datevalue gives a day
    // only.
    EXPECT_EQ(rs->value(QStringLiteral("Data Aggiornamento")).toDateTime(), QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("Venduto")).toDouble(), -20.0);

    // A day that the month does not have, an input mask left blank and an empty text are all
    // refused, rather than rolled over to another date or stored as Null.
    for (const char* bad : {"31/02/2024", "__/__/____", ""})
        EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("UPDATE ASSEGNAZIONI SET [Data Aggiornamento] = datevalue(?)"),
                                                {QString::fromLatin1(bad)}); }),
                  err::TypeMismatch) << bad;
    // Null has its own number, apart from text that is no date, so a caller can tell a missing
    // value from a wrong one.
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("UPDATE ASSEGNAZIONI SET [Data Aggiornamento] = datevalue(?)"),
                                            {QVariant()}); }),
              err::InvalidUseOfNull);
    // A date bound as a value needs no conversion.
    db->execute(QStringLiteral("UPDATE ASSEGNAZIONI SET [Data Aggiornamento] = ?"), {QDate(2026, 12, 14)});
    auto all = db->openTable(QStringLiteral("ASSEGNAZIONI"));
    // The value is read with no move first: a table just opened stands on its first record.
    EXPECT_EQ(all->value(QStringLiteral("Data Aggiornamento")).toDate(), QDate(2026, 12, 14));
}

TEST_F(DbTest, RollbackLeavesNothingAndTransactionsNest)
{
    auto db = agents();
    // Level 1 gets the year and ART1, level 2 gets ART2. The inner rollback drops ART2 alone,
    // which leaves the one assignment counted below.
    db->beginTrans();
    db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QStringLiteral("2024")});
    addRow(*db, QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("ART1"), 10);
    db->beginTrans();
    addRow(*db, QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("ART2"), 10);
    db->rollback();  // the inner level only
    EXPECT_EQ(db->openTable(QStringLiteral("ASSEGNAZIONI"))->recordCount(), 1);
    // A failing statement keeps the transaction, which the caller then rolls back.
    EXPECT_EQ(errorNumber([&] { addRow(*db, QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("ART1"), 5); }),
              err::DuplicateKey);
    // Still 1 after the duplicate key: a failed statement neither ends the transaction nor changes
    // its depth, so the caller's own rollback stays matched to its beginTrans.
    EXPECT_EQ(db->transactionLevel(), 1);
    db->rollback();
    EXPECT_EQ(db->openTable(QStringLiteral("ESERCIZI"))->recordCount(), 0);
    EXPECT_EQ(db->openTable(QStringLiteral("ASSEGNAZIONI"))->recordCount(), 0);

    // With no level open both calls throw, so one rollback or commit too many is noticed at once.
    EXPECT_EQ(errorNumber([&] { db->rollback(); }), err::NoTransaction);
    EXPECT_EQ(errorNumber([&] { db->commitTrans(); }), err::NoTransaction);

    db->beginTrans();
    db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QStringLiteral("2025")});
    db->commitTrans();
    // Closing with a transaction open undoes it.
    db->beginTrans();
    db->execute(QStringLiteral("DELETE FROM ESERCIZI"));
    db->close();
    // The committed year 2025 is the one row left: the DELETE that was still open at the close was
    // undone.
    EXPECT_EQ(Database::open(file(QStringLiteral("VE001AGE.MDB")))->openTable(QStringLiteral("esercizi"))->recordCount(), 1);
}

// A writer killed inside its transaction leaves its journal: the next open rolls its change back and
// the journal goes. The journal of a writer at work stays, and its commit stands.
TEST_F(DbTest, AnOpenRemovesTheJournalOfAKilledWriterNeverThatOfOneAtWork)
{
    auto db = agents();
    // Stored outside any transaction, so it is already committed and is the row that the recovery
    // must bring back.
    db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QStringLiteral("2024")});
    db->beginTrans();
    // Beginning alone need not touch the disk; it is this first change that makes SQLite write the
    // journal copied below.
    db->execute(QStringLiteral("DELETE FROM ESERCIZI"));
    // What a kill would leave now: the file and its journal, copied under another name.
    const QString ucciso = file(QStringLiteral("VE002AGE.MDB"));
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("VE001AGE.MDB")), ucciso));
    // SQLite finds a journal only by the database's name with "-journal" added, so the copy must
    // be renamed in the same way or the open would not see it.
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("VE001AGE.MDB-journal")), ucciso + QStringLiteral("-journal")));
    // The killed writer's DELETE never committed, so its row must be there, and opening the file
    // is all it takes.
    EXPECT_EQ(Database::open(ucciso)->openTable(QStringLiteral("esercizi"))->recordCount(), 1);
    EXPECT_FALSE(QFile::exists(ucciso + QStringLiteral("-journal")));

    // Opened while db is still inside its transaction. Removing the journal now would take away
    // the writer's only means of rolling back.
    auto lettore = Database::open(file(QStringLiteral("VE001AGE.MDB")));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("VE001AGE.MDB-journal"))));
    db->commitTrans();
    // The reader opened before the commit sees its result, and the journal goes with the commit
    // itself.
    EXPECT_EQ(lettore->openTable(QStringLiteral("esercizi"))->recordCount(), 0);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("VE001AGE.MDB-journal"))));
}

// The cause of a failure in the clerk's words, naming the file as the user knows it, for the failures
// the engine gives.
TEST_F(DbTest, FailureCauseNamesTheFileAndTheCause)
{
    // Runs the step and hands back its error, so that each check reads as one line. If nothing is
    // thrown, it records a failure and returns an empty error, so the remaining checks still run.
    const auto errore = [](auto&& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return DbError(0, QString());
    };
    const QString mdb = file(QStringLiteral("VE001AGE.MDB"));
    // The messages carry the path as shown to the user, so the expected texts are built with this
    // form and not with the path on disk.
    const QString nome = win::displayPath(mdb);
    EXPECT_EQ(failureCause(errore([&] { Database::open(mdb); }), mdb), QStringLiteral("il file %1 non esiste").arg(nome));

    {
        // The inner block closes the file, and so writes out its bytes, before the database is
        // opened over it.
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    // The same words come from a real failed open and from a bare Damaged error with no
    // description, so the wording rests on the number.
    EXPECT_EQ(failureCause(errore([&] { Database::open(mdb); }), mdb), QStringLiteral("il file %1 è danneggiato").arg(nome));
    EXPECT_EQ(failureCause(DbError(err::Damaged, QString()), mdb), QStringLiteral("il file %1 è danneggiato").arg(nome));
    // A repair that refused tells why in its own words, after the file.
    EXPECT_EQ(failureCause(DbError(err::Damaged, QStringLiteral("Nessun record è leggibile.")), mdb),
              QStringLiteral("il file %1: nessun record è leggibile").arg(nome));
    // The garbage must go before a real database is put under the same name.
    QFile::remove(mdb);

    auto db = agents();
    addRow(*db, QStringLiteral("2024"), QStringLiteral("000001"), QStringLiteral("A"), 1);
    // Year, agent and article are the same and only the quantity differs, 1 against 2, so it is
    // the key that collides.
    EXPECT_EQ(failureCause(errore([&] { addRow(*db, QStringLiteral("2024"), QStringLiteral("000001"), QStringLiteral("A"), 2); }),
                           mdb),
              QStringLiteral("il file %1: la modifica non è stata eseguita perché creerebbe valori duplicati nell'indice "
                             "o nella chiave primaria della tabella")
                  .arg(nome));
    // The error is made directly, so the wording is checked without a second program or the long
    // wait for a lock.
    EXPECT_EQ(failureCause(detail::error(err::Locked), mdb),
              QStringLiteral("il file %1 è in uso da un altro programma: riprovare quando ha terminato").arg(nome));
    db->close();

    // A refused open or write: the file itself says which it was.
    ASSERT_EQ(::chmod(QFile::encodeName(mdb).constData(), 0444), 0);
    // The number is the same CannotOpen as two checks further on; only the file's mode differs,
    // and it must be set before the cause is asked for.
    EXPECT_EQ(failureCause(detail::error(err::CannotOpen, mdb), mdb),
              QStringLiteral("il file %1 è in sola lettura").arg(nome));
    ASSERT_EQ(::chmod(QFile::encodeName(mdb).constData(), 0644), 0);
    // Writable again, the file gives no reason of its own, so the general wording is used.
    EXPECT_EQ(failureCause(detail::error(err::CannotOpen, mdb), mdb),
              QStringLiteral("il file %1 non può essere aperto").arg(nome));
    // What the opening said of what stands under the name is kept, without its stop.
    EXPECT_EQ(failureCause(DbError(err::CannotOpen, QStringLiteral("La cartella %1 non esiste.").arg(nome)), mdb),
              QStringLiteral("La cartella %1 non esiste").arg(nome));
}

// A write that finds the file held by another program waits the real wait, showing it through the hook
// at every step, then is refused as locked; one let go during the wait goes through.
TEST_F(DbTest, AWriteWaitsForAnotherProgramThenIsRefused)
{
    // Static, so that the hook's lambda can reach it without a capture. It outlives the test, so
    // it is cleared before use in case the test is repeated in the same process.
    static QList<win::FaseAttesa> fasi;
    fasi.clear();
    // The hook is shared by the whole process; the one replaced is kept and put back at the end.
    const win::GancioAttesa prima = win::impostaGancioAttesa([](win::FaseAttesa f) { fasi << f; });
    auto db = agents();
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file(QStringLiteral("VE001AGE.MDB"))).constData(), &altro), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything: others may still read,
    // but a second writer has to wait.
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(errorNumber([&] { addRow(*db, QStringLiteral("2024"), QStringLiteral("000001"), QStringLiteral("A"), 1); }),
              err::Locked);
    const qint64 atteso = t.elapsed();
    // The lower bound shows that the full wait was kept and the write not refused at once; the
    // upper one allows 3 seconds for a slow machine.
    EXPECT_GE(atteso, win::attesaDatiMs());
    EXPECT_LT(atteso, win::attesaDatiMs() + 3000);
    // The shortest valid record is one start, one step and one end.
    ASSERT_GE(fasi.size(), 3);
    EXPECT_EQ(fasi.first(), win::FaseAttesa::Inizio);
    EXPECT_EQ(fasi.last(), win::FaseAttesa::Fine);
    // Start and end come once each, at the two ends, so all the other entries must be steps.
    EXPECT_EQ(fasi.count(win::FaseAttesa::Passo), fasi.size() - 2);

    // Cleared so that the checks below see the second wait alone.
    fasi.clear();
    // The lock is let go after 300 ms, well inside the wait. Until the join, only this thread uses
    // the other connection.
    std::thread lascia([altro] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    t.restart();
    // The very row refused before now goes in with no duplicate key, which also shows that the
    // refused write stored nothing.
    EXPECT_EQ(errorNumber([&] { addRow(*db, QStringLiteral("2024"), QStringLiteral("000001"), QStringLiteral("A"), 1); }), 0);
    EXPECT_LT(t.elapsed(), win::attesaDatiMs());
    // Joined before the connection is closed, since the thread still holds its handle.
    lascia.join();
    // Some phase was reported, so the write did meet the lock; with no end among them, the end
    // phase belongs to a wait that ran out and not to one that succeeded.
    EXPECT_FALSE(fasi.isEmpty());
    EXPECT_FALSE(fasi.contains(win::FaseAttesa::Fine));
    sqlite3_close(altro);
    win::impostaGancioAttesa(prima);
}

TEST_F(DbTest, VerifyNamesWhatATableLacksOrHoldsOfAnotherKind)
{
    // Each case damages a new agents' database as another hand could; a sound one passes.
    const struct {
        const char* sql;  // empty: left sound
        int number;
        const char* description;
    } cases[] = {
        {"", 0, ""},
        {"DROP TABLE esercizi", err::TableNotFound, "La tabella o la query 'esercizi' non esiste."},
        {"ALTER TABLE ASSEGNAZIONI RENAME COLUMN CodAgente TO Agente", err::ItemNotFound,
         "Il campo 'CodAgente' non esiste nella tabella 'ASSEGNAZIONI'."},
        {"DROP INDEX \"ASSEGNAZIONI:Ind_Agente\"", err::NotAnIndex,
         "'Ind_Agente' non è un indice della tabella 'ASSEGNAZIONI'."},
        // Keys that no Seek finds (a blob, text that is not UTF-8) and a date that is none: values the
        // tables' own checks let through (what they refuse makes the file damaged at the opening).
        {"UPDATE ASSEGNAZIONI SET CodAgente = CAST(CodAgente AS BLOB) WHERE CodArticolo = 'A'", err::ConversionError,
         "La tabella 'ASSEGNAZIONI' contiene valori non validi nel campo 'CodAgente' (1 record)."},
        {"UPDATE ASSEGNAZIONI SET CodArticolo = CodArticolo || CAST(x'ff' AS TEXT), "
         "[Data Aggiornamento] = '2024-02-30'",
         err::ConversionError,
         "La tabella 'ASSEGNAZIONI' contiene valori non validi nei campi 'CodArticolo' (2 record), "
         "'Data Aggiornamento' (2 record)."},
        // Null outside a key is a value like any other.
        {"UPDATE ASSEGNAZIONI SET Assegnato = NULL, [Data Aggiornamento] = NULL", 0, ""},
    };
    // The counts in the messages follow from the two rows added below: the change limited to
    // article A spoils 1 record, the one without a WHERE spoils 2 in each of its fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case needs an undamaged database, so the file of the case before is removed first.
        QFile::remove(file(QStringLiteral("VE001AGE.MDB")));
        {
            // The inner block closes this connection before the raw one changes the file.
            auto db = agents();
            addRow(*db, QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("A"), 100);
            addRow(*db, QStringLiteral("2024"), QStringLiteral("000012"), QStringLiteral("B"), 50);
            db->execute(QStringLiteral("UPDATE ASSEGNAZIONI SET [Data Aggiornamento] = ?"), {QDate(2024, 2, 1)});
        }
        if (*c.sql) {
            sqlite3* raw = detail::openFile(file(QStringLiteral("VE001AGE.MDB")), false);
            // SQLite keeps this setting for the connection only and not in the file, so the
            // tables' checks are in force again at the next open.
            sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
            // In raw SQL the index name carries its table before a colon, ASSEGNAZIONI:Ind_Agente;
            // the expected message names only the part after it.
            EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
            detail::closeFile(raw);
        }
        // Outside the try block on purpose: these kinds of damage must get past the opening and be
        // found by verify alone.
        auto db = Database::open(file(QStringLiteral("VE001AGE.MDB")));
        try {
            db->verify(agentsSchema());
            // Reached only when verify did not throw, so it fails for a case that expected an
            // error.
            EXPECT_EQ(c.number, 0);
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description().toStdString(), c.description);
        }
    }
}

TEST_F(DbTest, OldEmptiesDatabaseGainsColumnsByStatements)
{
    auto db = empties();
    // The row is stored before the columns exist, so the upgrade has to work on old data and not
    // just on an empty table.
    db->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli]) VALUES (?)"), {QStringLiteral("000123")});
    // The probe of a missing column fails; the upgrade adds it; the probe then passes.
    const QString probe = QStringLiteral("SELECT [Codice Contratto] FROM posvuoticli");
    // In a statement, a name that is no field is taken for a parameter without a value, hence this
    // number and not ItemNotFound. An upgrade that looks for a missing column has to test for it.
    EXPECT_EQ(errorNumber([&] { db->openSnapshot(probe); }), err::TooFewParameters);
    db->execute(QStringLiteral("ALTER table posvuoticli ADD column [Codice Contratto] text(15)"));
    db->execute(QStringLiteral("UPDATE posvuoticli SET [Codice Contratto] = ''"));
    db->execute(QStringLiteral("ALTER table posvuoticli ADD column [Importo Premi] double"));
    // The zero is given as text, yet the field is a double: the type check below shows that it was
    // stored as a number.
    db->execute(QStringLiteral("UPDATE posvuoticli SET [Importo Premi] = '0'"));
    EXPECT_EQ(db->openSnapshot(probe)->recordCount(), 1);

    auto rs = db->openTable(QStringLiteral("posvuoticli"));
    rs->setIndex(QStringLiteral("ind_posvuo_clienti"));
    rs->seek({QStringLiteral("000123")});
    EXPECT_EQ(rs->value(QStringLiteral("codice contratto")).toString(), QString(""));
    EXPECT_EQ(rs->value(QStringLiteral("Importo Premi")).metaType().id(), QMetaType::Double);
    // Asked of a recordset, a missing field is ItemNotFound, unlike the same question put in a
    // SELECT.
    EXPECT_EQ(errorNumber([&] { rs->value(QStringLiteral("Gestione Premi")); }), err::ItemNotFound);
}

TEST_F(DbTest, SchemaStatementsMakeTablesThatBehaveAsCreatedOnes)
{
    auto db = empties();
    // Statements that change the schema touch no records, so execute returns 0 for them.
    EXPECT_EQ(db->execute(QStringLiteral("CREATE TABLE [vecchi vuoti] ([cod art] TEXT(13) NOT NULL, descr text, "
                                         "prezzo DOUBLE, pezzi LONG, [data carico] DATETIME, "
                                         "CONSTRAINT chiave PRIMARY KEY ([cod art]))")),
              0);
    EXPECT_EQ(db->execute(QStringLiteral("CREATE INDEX per_descr ON [vecchi vuoti] (descr DESC)")), 0);
    // The constraint's name becomes the name of the primary index, and the table is found in any
    // case, blank included.
    EXPECT_EQ(db->primaryIndex(QStringLiteral("VECCHI VUOTI")), QStringLiteral("chiave"));
    const QString insert = QStringLiteral("INSERT INTO [vecchi vuoti] ([cod art], descr, prezzo) VALUES (?, ?, ?)");
    EXPECT_EQ(db->execute(insert, {QStringLiteral("CASSA6"), QString(""), 1.5}), 1);
    // Keys compare as the engine's sort order does: without regard to case or trailing blanks.
    EXPECT_EQ(errorNumber([&] { db->execute(insert, {QStringLiteral("cassa6  "), QString(), 2.0}); }), err::DuplicateKey);
    EXPECT_EQ(errorNumber([&] { db->execute(insert, {QStringLiteral("X"), QString(), QStringLiteral("abc")}); }),
              err::TypeMismatch);
    // The key field holds 13 characters; 300 are refused and not cut short, since a cut key could
    // match another row.
    EXPECT_EQ(errorNumber([&] { db->execute(insert, {QString(300, QLatin1Char('x')), QString(), 1.0}); }),
              err::FieldTooSmall);
    auto rs = db->openTable(QStringLiteral("vecchi vuoti"));
    rs->setIndex(QStringLiteral("chiave"));
    // Stored as CASSA6 and sought as Cassa6: Seek compares keys in the same way as the duplicate
    // check does.
    rs->seek({QStringLiteral("Cassa6")});
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value(QStringLiteral("prezzo")).toDouble(), 1.5);
    // Closed so that no recordset still stands on the table when it is dropped at the end.
    rs->close();

    // A table that exists, statements it cannot read, and anything that is not a data or schema
    // statement are refused with the engine's numbers, and leave nothing behind.
    const struct {
        const char* sql;
        int error;
    } refused[] = {
        {"CREATE TABLE tabvuoti (a TEXT(2))", err::TableExists},
        {"CREATE TABLE nuova (a TEXT(2), b BLOB)", err::FieldSyntax},
        {"CREATE TABLE nuova (a TEXT(2), CONSTRAINT k FOREIGN KEY (a))", err::CreateSyntax},
        {"CREATE VIEW v AS SELECT 1", err::CreateSyntax},
        {"ALTER TABLE tabvuoti DROP COLUMN codart", err::AlterSyntax},
        {"DROP INDEX ind_vuoti ON tabvuoti", err::DropSyntax},
        {"PRAGMA application_id = 0", err::InvalidStatement},
        {"ATTACH DATABASE 'altro.db' AS altro", err::InvalidStatement},
        {"VACUUM INTO 'copia.db'", err::InvalidStatement},
    };
    // All of them run against the same open database, so a refused statement must also leave the
    // connection fit for the next one.
    for (const auto& c : refused)
        EXPECT_EQ(errorNumber([&] { db->execute(QString::fromLatin1(c.sql)); }), c.error) << c.sql;
    // Two of the refused statements would have made this table; a bad field or constraint must
    // stop the whole CREATE and not leave a table with the good fields.
    EXPECT_EQ(errorNumber([&] { db->openTable(QStringLiteral("nuova")); }), err::TableNotFound);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("altro.db"))));

    EXPECT_EQ(db->execute(QStringLiteral("DROP TABLE [vecchi vuoti]")), 0);
    // The dropped table is gone for lookups too, and the error names a missing table rather than
    // giving an empty index name.
    EXPECT_EQ(errorNumber([&] { db->primaryIndex(QStringLiteral("vecchi vuoti")); }), err::TableNotFound);
    // The refused ALTER and DROP INDEX were aimed at this table, which still has its primary
    // index.
    EXPECT_EQ(db->primaryIndex(QStringLiteral("tabvuoti")), QStringLiteral("ind_vuoti"));
}

}  // namespace
}  // namespace cellarix::db::test
