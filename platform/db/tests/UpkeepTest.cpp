#include "platform/db/SegnoRiparazione.h"
#include "platform/db/Sqlite.h"
#include "platform/db/UpkeepHook.h"
#include "platform/db/tests/DbFixture.h"
#include "platform/win/Windows.h"
#include "testing/Danni.h"
#include "testing/SenzaPrivilegi.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::db::test {
namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class Upkeep : public DbTest {
protected:
    void SetUp() override
    {
        path = file(S("VE001VUO.MDB"));
        auto db = empties();
        db->beginTrans();
        for (int i = 0; i < kRows; ++i)
            db->execute(S("INSERT INTO tabvuoti ([codart],[descrizione],[prezzo a cauzione]) VALUES (?,?,?)"),
                        {code(i), description(i), i * 0.25});
        db->commitTrans();
    }
    void TearDown() override { testing::setUpkeepHook({}); }

    static QString code(int i) { return QStringLiteral("V%1").arg(i, 5, 10, QLatin1Char('0')); }
    static QString description(int i) { return QStringLiteral("ROW-%1-descrizione").arg(i, 5, 10, QLatin1Char('0')); }

    // Every record, in index order, checked against what was written; returns how many there are.
    int verifiedRecords()
    {
        auto db = Database::open(path);
        auto rs = db->openTable(S("tabvuoti"));
        rs->setIndex(S("ind_vuoti"));
        int n = 0;
        QString previous;
        for (; !rs->eof(); rs->moveNext(), ++n) {
            const QString c = rs->value(S("codart")).toString();
            const int i = c.mid(1).toInt();
            EXPECT_GT(c, previous);
            EXPECT_EQ(rs->value(S("descrizione")).toString(), description(i));
            EXPECT_DOUBLE_EQ(rs->value(S("prezzo a cauzione")).toDouble(), i * 0.25);
            EXPECT_TRUE(rs->value(S("prezzo di vendita")).isNull());
            previous = c;
        }
        return n;
    }

    QStringList folder() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, qint64 at, const QByteArray& data)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(data), data.size());
    }
    // The first page of the object (a table or an index) in sqlite_master.
    qint64 rootPage(const QString& name) const
    {
        sqlite3* db = detail::openFile(path, false);
        sqlite3_stmt* st = nullptr;
        qint64 page = 0;
        const QByteArray n = name.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            page = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        detail::closeFile(db);
        return page;
    }

    // A repair of the database by another process, its kill points (PuntoDiArresto) and signal file given.
    void startRepair(QProcess& p, const QString& arresto, const QString& segnale = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("CELLARIX_ARRESTO_PROVA"), arresto);
        if (!segnale.isEmpty()) env.insert(S("CELLARIX_ARRESTO_SEGNALE"), segnale);
        p.setProcessEnvironment(env);
        p.start(S(CELLARIX_BIN_DIR "/db_upkeep_helper"), {S("repair"), path, S("none")});
    }
    // Bounded by the process itself.
    static bool appears(const QString& f, QProcess& p)
    {
        while (!QFile::exists(f) && p.state() != QProcess::NotRunning) p.waitForFinished(20);
        return QFile::exists(f);
    }
    // The new files of runs beside the database.
    QStringList newFiles() const { return folder().filter(QRegularExpression(S("^\\.VE001VUO\\.MDB\\..+\\.upkeep$"))); }

    // Two repairs of one damaged file, the second having waited for the first: once both end, the first
    // repaired it and the second found it sound. The damaged copies kept; beside the database, only they
    // and the mark.
    QStringList repairedOnce(QProcess& first, QProcess& second) const
    {
        EXPECT_TRUE(first.waitForFinished(30000));
        EXPECT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        EXPECT_EQ(first.readAllStandardOutput(), QByteArray("lost\n"));
        EXPECT_EQ(second.readAllStandardOutput(), QByteArray("complete\n"));
        const QStringList copies = cellarix::testing::CopieAccanto(path);
        QStringList expected = copies + QStringList{S("VE001VUO.MDB"), S("VE001VUO.MDB-riparazione")};
        QStringList found = folder();
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected);
        return copies;
    }

    static constexpr int kRows = 3000;
    QString path;
};

TEST_F(Upkeep, CompactKeepsEveryRecordAndLeavesNoOtherFile)
{
    {
        auto db = Database::open(path);
        db->execute(S("DELETE FROM tabvuoti WHERE codart >= ?"), {code(1000)});
    }
    const qint64 before = QFileInfo(path).size();
    compactDatabase(path);
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_EQ(verifiedRecords(), 1000);
    EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
    // A repair of a sound file keeps it as it is.
    repairDatabase(path);
    EXPECT_EQ(verifiedRecords(), 1000);
    EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
}

TEST_F(Upkeep, RefusedWhileOpenOrMissingOrForeign)
{
    {
        auto db = Database::open(path);
        EXPECT_EQ(errorNumber([&] { compactDatabase(path); }), err::FileInUse);
        EXPECT_EQ(errorNumber([&] { repairDatabase(path); }), err::FileInUse);
    }
    EXPECT_EQ(errorNumber([&] { compactDatabase(file(S("VE002VUO.MDB"))); }), err::FileNotFound);

    // Nothing to recover from a file that is not a database: it stays exactly as it was.
    const QString garbage = file(S("VE003VUO.MDB"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10000, '\x5a'));
    f.close();
    EXPECT_EQ(errorNumber([&] { repairDatabase(garbage); }), err::Damaged);
    EXPECT_EQ(errorNumber([&] { compactDatabase(garbage); }), err::Damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(10000, '\x5a'));
    EXPECT_EQ(verifiedRecords(), kRows);
}

TEST_F(Upkeep, FailureAtAnyStepLeavesTheOriginal)
{
    for (const auto step : {testing::UpkeepStep::Copying, testing::UpkeepStep::Written}) {
        testing::setUpkeepHook([step](testing::UpkeepStep at) { return at != step; });
        EXPECT_THROW(compactDatabase(path), DbError);
        EXPECT_THROW(repairDatabase(path), DbError);
        EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
        EXPECT_EQ(verifiedRecords(), kRows);
    }
}

TEST_F(Upkeep, ARepairThatFailsLeavesTheDamagedFileAsItWas)
{
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const QByteArray damaged = bytes(path);
    for (const auto step : {testing::UpkeepStep::Copying, testing::UpkeepStep::Written}) {
        testing::setUpkeepHook([step](testing::UpkeepStep at) { return at != step; });
        EXPECT_THROW(repairDatabase(path), DbError);
        EXPECT_TRUE(bytes(path) == damaged);
        EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
    }
    // A copy that cannot be kept stops the repair, told with the file's own path.
    testing::setUpkeepHook({});
    QDir(dir_.path()).mkdir(S("001"));
    const QString inFolder = dir_.path() + S("/001/VE001VUO.MDB");
    ASSERT_TRUE(QFile::rename(path, inFolder));
    const QString given = dir_.path() + S("/001\\VE001VUO.MDB");
    testing::setUpkeepHook([&](testing::UpkeepStep at) {
        if (at == testing::UpkeepStep::Written) QFile::setPermissions(dir_.path() + S("/001"), QFile::ReadOwner | QFile::ExeOwner);
        return true;
    });
    try {
        cellarix::testing::SenzaPrivilegi utente;
        repairDatabase(given);
        ADD_FAILURE() << "repaired";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::DiskError);
        EXPECT_TRUE(e.description().startsWith(S("Impossibile conservare il file danneggiato ") + inFolder + S(" come ") +
                                               inFolder + S(".danneggiato-")))
            << e.description().toStdString();
    }
    QFile::setPermissions(dir_.path() + S("/001"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(bytes(inFolder) == damaged);
}

TEST_F(Upkeep, KilledMidwayLeavesTheOriginalWhole)
{
    for (const char* step : {"copying", "written"}) {
        QProcess helper;
        helper.start(S(CELLARIX_BIN_DIR "/db_upkeep_helper"), {S("compact"), path, S(step)});
        ASSERT_TRUE(helper.waitForFinished(30000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << step << helper.readAllStandardError().constData();
        EXPECT_EQ(verifiedRecords(), kRows) << step;
        // Opening the database took away the new file the killed run left.
        EXPECT_FALSE(folder().join(u' ').contains(S(".upkeep"))) << step << folder().join(u' ').toStdString();
    }
    // The half-made file of the killed run is not in the way of the next compaction.
    compactDatabase(path);
    EXPECT_EQ(verifiedRecords(), kRows);
    EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
}

// Two repairs of one damaged file at once, the first held at each of its points until the second waits
// for it: the first repairs, keeping one damaged copy and one mark; the second then finds the file sound
// and leaves it as it is. An opening meanwhile waits, then says that the file is in use, and takes away
// nothing of the repair going on.
TEST_F(Upkeep, OneRepairAtATime)
{
    {
        auto db = Database::open(path);
        db->execute(S("INSERT INTO posvuotivuo VALUES ('000012', 'CASSA', 4, 0, 0)"));
    }
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const QByteArray damaged = bytes(path);
    QTemporaryDir segnali;
    const QString fermo = segnali.filePath(S("fermo")), inAttesa = segnali.filePath(S("attesa"));
    for (const char* point : {"copia:1", "sostituzione:1", "conservata:1"}) {
        SCOPED_TRACE(point);
        for (const QString& f : folder()) ASSERT_TRUE(QFile::remove(file(f)));
        write(path, 0, damaged);
        QProcess first, second;
        startRepair(first, S("ferma:") + QLatin1String(point), fermo);
        ASSERT_TRUE(appears(fermo, first)) << first.readAllStandardError().constData();
        ASSERT_EQ(newFiles().size(), 1) << folder().join(u' ').toStdString();
        qputenv("CELLARIX_ATTESA_PROVA", "100");
        EXPECT_EQ(errorNumber([&] { Database::open(path); }), err::Locked);
        qunsetenv("CELLARIX_ATTESA_PROVA");
        EXPECT_EQ(newFiles().size(), 1) << folder().join(u' ').toStdString();
        startRepair(second, S("segnala:attesa:1"), inAttesa);
        EXPECT_TRUE(appears(inAttesa, second)) << second.readAllStandardError().constData();
        QFile::remove(fermo);
        const QStringList copies = repairedOnce(first, second);
        QFile::remove(inAttesa);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(bytes(file(copies[0])) == damaged);
        const std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
        ASSERT_TRUE(segno);
        EXPECT_EQ(segno->copie.size(), 1);
        auto db = Database::open(path);
        EXPECT_EQ(db->openTable(S("tabvuoti"))->recordCount(), 0);
        EXPECT_EQ(db->openTable(S("posvuotivuo"))->recordCount(), 1);
    }
}

TEST_F(Upkeep, RepairRecoversTheReadableRecordsOfADamagedFile)
{
    // Overwrite the page that holds one row's description: a table page, not an index page.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(description(kRows / 2).toUtf8());
    ASSERT_GT(at, 0);
    const qsizetype page = at / 4096 * 4096;
    f.seek(page);
    f.write(QByteArray(16, '\xff'));
    f.close();

    EXPECT_EQ(errorNumber([&] { Database::open(path); }), err::Damaged);
    EXPECT_EQ(errorNumber([&] { compactDatabase(path); }), err::Damaged);
    const RepairReport report = repairDatabase(path);
    const int recovered = verifiedRecords();
    EXPECT_GT(recovered, kRows - 200);
    EXPECT_LT(recovered, kRows);
    // What could not be read is counted against the records the index still names.
    ASSERT_EQ(report.losses.size(), 1);
    EXPECT_EQ(report.losses[0].table, S("tabvuoti"));
    EXPECT_EQ(report.losses[0].before, kRows);
    EXPECT_EQ(report.losses[0].lost, kRows - recovered);
    EXPECT_TRUE(QFileInfo(report.damagedCopy).isFile());
    auto db = Database::open(path);
    auto rs = db->openTable(S("tabvuoti"));
    rs->setIndex(S("ind_vuoti"));
    for (int i : {0, kRows - 1}) {
        rs->seek({code(i)});
        EXPECT_FALSE(rs->noMatch()) << i;
    }
    rs->seek({code(kRows / 2)});
    EXPECT_TRUE(rs->noMatch());
    // The rebuilt index still refuses a duplicate.
    EXPECT_EQ(errorNumber([&] { db->execute(S("INSERT INTO tabvuoti ([codart]) VALUES (?)"), {code(0)}); }),
              err::DuplicateKey);
}

TEST_F(Upkeep, ARepairThatLosesATableSaysSoAndKeepsTheDamagedFile)
{
    {
        auto db = Database::open(path);
        for (int i = 0; i < 5; ++i)
            db->execute(S("INSERT INTO posvuotivuo VALUES (?, 'CASSA', ?, 0, 0)"), {QStringLiteral("00001%1").arg(i), i});
    }
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray damaged = f.readAll();
    f.close();

    const RepairReport report = repairDatabase(path);
    ASSERT_EQ(report.losses.size(), 1);
    EXPECT_EQ(report.losses[0].table, S("tabvuoti"));
    EXPECT_EQ(report.losses[0].before, kRows);
    EXPECT_EQ(report.losses[0].lost, kRows);
    EXPECT_EQ(cellarix::testing::CopieAccanto(path).size(), 1);
    QFile kept(report.damagedCopy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << report.damagedCopy.toStdString();
    // The damaged file as it was, byte for byte.
    EXPECT_TRUE(kept.readAll() == damaged);
    EXPECT_EQ(describeLosses(report),
              S("L'archivio ") + path +
                  S(" è stato riparato, ma non è stato possibile recuperare tutti i record.\r\nRecord persi: tabella "
                    "'tabvuoti': tutti i record (3000).\r\nIl file danneggiato è stato conservato come ") +
                  report.damagedCopy + u'.');
    auto db = Database::open(path);
    EXPECT_EQ(db->openTable(S("tabvuoti"))->recordCount(), 0);
    EXPECT_EQ(db->openTable(S("posvuotivuo"))->recordCount(), 5);
    // A repair that brings everything back keeps no copy and says nothing.
    db->close();
    EXPECT_TRUE(repairDatabase(path).complete());
    EXPECT_EQ(describeLosses(RepairReport{}), QString());
    EXPECT_EQ(cellarix::testing::CopieAccanto(path).size(), 1);
}

// The mark a repair that lost records leaves: found at every look until the user confirms, carried
// by the repaired file through a compaction, ended by a copy put back; a second repair of the marked
// file tells both losses.
TEST_F(Upkeep, ARepairThatLostRecordsIsMarkedUntilTheUserChooses)
{
    const QString copia = file(S("copia.mdb"));
    ASSERT_TRUE(QFile::copy(path, copia));
    {
        auto db = Database::open(path);
        db->execute(S("INSERT INTO posvuotivuo VALUES ('000012', 'CASSA', 4, 0, 0)"));
    }
    EXPECT_FALSE(segnoRiparazione(path));
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const RepairReport report = repairDatabase(path);
    ASSERT_FALSE(report.complete());
    std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    EXPECT_EQ(segno->file, report.file);
    EXPECT_EQ(segno->copie, QStringList{report.damagedCopy});
    ASSERT_EQ(segno->perdite.size(), 1);
    EXPECT_EQ(segno->perdite[0].table, S("tabvuoti"));
    EXPECT_EQ(segno->perdite[0].lost, kRows);
    EXPECT_EQ(descriviSegno(*segno),
              S("L'archivio ") + path + S(" è stato riparato il ") +
                  segno->quando.toString(S("dd/MM/yyyy")) + S(" alle ") + segno->quando.toString(S("HH:mm")) +
                  S(", ma non è stato possibile recuperare tutti i record.\r\nRecord persi: tabella 'tabvuoti': tutti i "
                    "record (3000).\r\nIl file danneggiato è stato conservato come ") +
                  report.damagedCopy +
                  S(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima della riparazione, "
                    "con il danno."));
    EXPECT_FALSE(senzaSegno(path));
    // A compaction keeps the repaired file what it is.
    compactDatabase(path);
    EXPECT_TRUE(segnoRiparazione(path));

    // Damaged again before anyone chose: the second repair tells the first one's losses too.
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuotivuo")));
    const RepairReport seconda = repairDatabase(path);
    segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    ASSERT_EQ(segno->perdite.size(), 2);
    EXPECT_EQ(segno->perdite[0].table, S("tabvuoti"));
    EXPECT_EQ(segno->perdite[1].table, S("posvuotivuo"));
    EXPECT_EQ(segno->copie, (QStringList{report.damagedCopy, seconda.damagedCopy}));

    // A mark changed since it was read is not confirmed unseen.
    SegnoRiparazione vecchio = *segno;
    vecchio.identita ^= 1;
    EXPECT_FALSE(confermaRiparazione(path, vecchio));
    EXPECT_TRUE(segnoRiparazione(path));
    EXPECT_TRUE(confermaRiparazione(path, *segno));
    EXPECT_FALSE(segnoRiparazione(path));

    // A copy put back over the repaired file, its bytes written in its place: the mark does not hold
    // for it.
    const auto rimetti = [&] {
        QFile da(copia), a(path);
        ASSERT_TRUE(da.open(QIODevice::ReadOnly));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
        a.write(da.readAll());
    };
    rimetti();
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    EXPECT_FALSE(repairDatabase(path).complete());
    ASSERT_TRUE(segnoRiparazione(path));
    rimetti();
    EXPECT_FALSE(segnoRiparazione(path));
    EXPECT_TRUE(senzaSegno(path));
    EXPECT_EQ(verifiedRecords(), kRows);
}

// A marked file rewritten by a repair that loses nothing, or by a compaction, is still the marked
// file: its mark holds, losses and all, until the user confirms, which clears the file's identity.
TEST_F(Upkeep, TheMarkHoldsThroughEveryRewriteUntilConfirmed)
{
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const RepairReport report = repairDatabase(path);
    ASSERT_FALSE(report.complete());
    const std::optional<SegnoRiparazione> segnato = segnoRiparazione(path);
    ASSERT_TRUE(segnato);
    ASSERT_TRUE(segnato->illeggibile.isEmpty());

    // Only an index lost: the repair brings every record back, and the file keeps its mark.
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuotivuo:ind_posvuo_vuoti")));
    ASSERT_TRUE(repairDatabase(path).complete());
    std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    EXPECT_EQ(segno->identita, segnato->identita);
    EXPECT_EQ(descriviSegno(*segno), descriviSegno(*segnato));
    compactDatabase(path);
    segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    EXPECT_EQ(descriviSegno(*segno), descriviSegno(*segnato));

    // Confirmed: the file carries no identity, and the next rewrites leave it unmarked.
    EXPECT_TRUE(confermaRiparazione(path, *segno));
    EXPECT_FALSE(segnoRiparazione(path));
    EXPECT_FALSE(QFileInfo::exists(path + S("-riparazione")));
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuotivuo:ind_posvuo_vuoti")));
    ASSERT_TRUE(repairDatabase(path).complete());
    compactDatabase(path);
    EXPECT_FALSE(segnoRiparazione(path));
}

// A marked file whose mark cannot be read, is gone, or names another file is still marked: every
// table is in doubt, the damaged copies beside it are named, and the words say why. A mark written by
// an earlier release is read as it was written. Confirming clears the file's identity.
TEST_F(Upkeep, AMarkThatCannotBeReadLeavesTheFileMarked)
{
    const QString segnoFile = path + S("-riparazione");
    const QString altrove = file(S("altrove/VE001VUO.MDB"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(altrove).absolutePath()));
    const auto identitaDi = [](const QString& p) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        qint64 id = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            id = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return id;
    };
    struct Caso {
        const char* caso;
        const char* perche;  // "" when the mark is read
        std::function<void(const QByteArray& scritto)> guasta;
        bool altrove = false;
    };
    const Caso casi[] = {
        {"eliminato", "manca", [&](const QByteArray&) { ASSERT_TRUE(QFile::remove(segnoFile)); }},
        // Read as by a user: the superuser passes over a file's permissions.
        {"senza permessi", "non può essere letto: mancano i permessi necessari",
         [&](const QByteArray&) { ASSERT_TRUE(QFile::setPermissions(segnoFile, {})); }},
        {"collegamento sospeso", "non è un file ordinario: è un collegamento",
         [&](const QByteArray&) {
             ASSERT_TRUE(QFile::remove(segnoFile));
             ASSERT_TRUE(QFile::link(file(S("nessuno")), segnoFile));
         }},
        {"collegamento a un segno", "non è un file ordinario: è un collegamento",
         [&](const QByteArray& scritto) {
             ASSERT_TRUE(QFile::rename(segnoFile, file(S("segno"))));
             ASSERT_TRUE(QFile::link(file(S("segno")), segnoFile));
             EXPECT_EQ(bytes(file(S("segno"))), scritto);
         }},
        {"secondo nome", "non è un file del programma: ha anche un altro nome",
         [&](const QByteArray&) {
             ASSERT_EQ(::link(QFile::encodeName(segnoFile).constData(), QFile::encodeName(file(S("nome2"))).constData()), 0);
         }},
        {"vuoto", "è incompleto o alterato", [&](const QByteArray&) { ASSERT_TRUE(QFile::resize(segnoFile, 0)); }},
        {"alterato", "è incompleto o alterato", [&](const QByteArray&) { write(segnoFile, 20, "\x01\x02zz"); }},
        {"tagliato", "è incompleto o alterato",
         [&](const QByteArray& scritto) { ASSERT_TRUE(QFile::resize(segnoFile, scritto.lastIndexOf('\n', scritto.size() - 2) + 1)); }},
        {"cartella", "non è un file ordinario: è una cartella",
         [&](const QByteArray&) {
             ASSERT_TRUE(QFile::remove(segnoFile));
             ASSERT_TRUE(QDir().mkpath(segnoFile));
         }},
        {"identità cambiata", "non corrisponde a questo archivio",
         [&](const QByteArray&) {
             sqlite3* db = detail::openFile(path, false);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 12345", nullptr, nullptr, nullptr), SQLITE_OK);
             detail::closeFile(db);
         }},
        {"copiato altrove", "manca", [&](const QByteArray&) { ASSERT_TRUE(QFile::copy(path, altrove)); }, true},
        // As an earlier release wrote it: no lines of its own around it.
        {"di prima", "",
         [&](const QByteArray& scritto) {
             QList<QByteArray> righe = scritto.chopped(1).split('\n');
             righe.removeFirst();
             righe.removeLast();
             QFile f(segnoFile);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(righe.join('\n') + '\n');
         }},
    };
    // Each case is told on its own: a failing one does not hide the others.
    const auto prova = [&](const Caso& c) {
        const cellarix::testing::SenzaPrivilegi utente;
        QDir(segnoFile).removeRecursively();
        QFile::remove(segnoFile);
        QFile::remove(path);
        QFile::remove(altrove);
        for (const QString& k : cellarix::testing::CopieAccanto(path))
            QFile::remove(QFileInfo(path).absolutePath() + u'/' + k);
        {
            auto db = empties();
            db->execute(S("INSERT INTO tabvuoti ([codart]) VALUES ('V1')"));
        }
        ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
        const RepairReport report = repairDatabase(path);
        ASSERT_FALSE(report.complete());
        const QByteArray scritto = bytes(segnoFile);
        ASSERT_TRUE(scritto.startsWith("versione=2\n")) << scritto.constData();
        c.guasta(scritto);
        const QString dove = c.altrove ? altrove : path;
        const std::optional<SegnoRiparazione> segno = segnoRiparazione(dove);
        ASSERT_TRUE(segno);
        if (!*c.perche) {
            EXPECT_TRUE(segno->illeggibile.isEmpty()) << segno->illeggibile.toStdString();
            ASSERT_EQ(segno->perdite.size(), 1);
            EXPECT_EQ(segno->copie, QStringList{report.damagedCopy});
        } else {
            EXPECT_EQ(segno->illeggibile, S("il file ") + dove + S("-riparazione che registra i record persi ") +
                                              QString::fromUtf8(c.perche));
            EXPECT_EQ(segno->tabelle, (QStringList{S("tabvuoti"), S("posvuoticli"), S("posvuotivuo")}));
            EXPECT_EQ(segno->copie, c.altrove ? QStringList{} : QStringList{report.damagedCopy});
            EXPECT_TRUE(segno->perdite.isEmpty());
            EXPECT_EQ(descriviSegno(*segno),
                      S("L'archivio ") + dove +
                          S(" è stato riparato, ma non è stato possibile recuperare tutti i record.\r\nLa registrazione "
                            "della riparazione non può essere letta: ") +
                          segno->illeggibile +
                          S(". Non si sa quali record siano stati persi: possono mancarne in ogni tabella ('tabvuoti', "
                            "'posvuoticli', 'posvuotivuo').") +
                          (c.altrove ? QString()
                                     : S("\r\nIl file danneggiato è stato conservato come ") + report.damagedCopy +
                                           S(". Non è una copia da rimettere al posto dell'archivio: è il file com'era "
                                             "prima della riparazione, con il danno.")));
        }
        EXPECT_FALSE(senzaSegno(dove));
        // A repair that loses nothing leaves it as it is.
        ASSERT_TRUE(cellarix::testing::AzzeraRadice(dove, S("posvuotivuo:ind_posvuo_vuoti")));
        ASSERT_TRUE(repairDatabase(dove).complete());
        ASSERT_TRUE(segnoRiparazione(dove));
        EXPECT_EQ(segnoRiparazione(dove)->illeggibile, segno->illeggibile);
        EXPECT_TRUE(confermaRiparazione(dove, *segnoRiparazione(dove)));
        EXPECT_EQ(identitaDi(dove), 0);
        EXPECT_FALSE(segnoRiparazione(dove));
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        prova(c);
    }
}

// A repair that loses records of a file whose earlier mark cannot be read says so in the new mark,
// with the new losses: the earlier ones are never dropped unseen.
TEST_F(Upkeep, ALaterRepairCarriesAnUnreadableMark)
{
    const QString segnoFile = path + S("-riparazione");
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const RepairReport prima = repairDatabase(path);
    ASSERT_FALSE(prima.complete());
    write(segnoFile, 0, "garbage\n");
    {
        auto db = Database::open(path);
        db->execute(S("INSERT INTO posvuotivuo VALUES ('000012', 'CASSA', 4, 0, 0)"));
    }
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuotivuo")));
    const RepairReport seconda = repairDatabase(path);
    ASSERT_FALSE(seconda.complete());
    const std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    EXPECT_EQ(segno->illeggibile,
              S("il file ") + segnoFile + S(" che registra i record persi è incompleto o alterato"));
    ASSERT_EQ(segno->perdite.size(), 1);
    EXPECT_EQ(segno->perdite[0].table, S("posvuotivuo"));
    EXPECT_EQ(segno->tabelle, (QStringList{S("tabvuoti"), S("posvuoticli"), S("posvuotivuo")}));
    EXPECT_EQ(segno->copie, (QStringList{prima.damagedCopy, seconda.damagedCopy}));
}

// The mark is a file of the program's own: a link planted under its name, or under the name it is
// written through, is replaced, and the file it points to stays as it was.
TEST_F(Upkeep, TheMarkIsNeverWrittenThroughALink)
{
    const QString segnoFile = path + S("-riparazione");
    const QString nota = file(S("nota.txt"));
    const QString altra = file(S("altra.txt"));
    {
        QFile f(nota), g(altra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && g.open(QIODevice::WriteOnly));
        f.write("del cliente\n");
        g.write("altra\n");
    }
    ASSERT_TRUE(QFile::link(nota, segnoFile));
    ASSERT_TRUE(QFile::link(altra, segnoFile + S(".nuovo")));
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    ASSERT_FALSE(repairDatabase(path).complete());
    EXPECT_EQ(bytes(nota), QByteArray("del cliente\n"));
    EXPECT_EQ(bytes(altra), QByteArray("altra\n"));
    EXPECT_FALSE(QFileInfo(segnoFile).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(segnoFile + S(".nuovo")));
    const std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
    ASSERT_TRUE(segno);
    EXPECT_TRUE(segno->illeggibile.isEmpty()) << segno->illeggibile.toStdString();
    ASSERT_EQ(segno->perdite.size(), 1);
}

TEST_F(Upkeep, AFileCutAtAPageIsRepairedAsFarAsItGoes)
{
    QFile f(path);
    ASSERT_TRUE(f.resize(20 * 4096));
    const QByteArray cut = bytes(path);
    EXPECT_EQ(errorNumber([&] { Database::open(path); }), err::Damaged);
    const RepairReport report = repairDatabase(path);
    ASSERT_EQ(report.losses.size(), 1);
    EXPECT_EQ(report.losses[0].table, S("tabvuoti"));
    EXPECT_EQ(report.losses[0].recovered, verifiedRecords());
    EXPECT_GT(report.losses[0].recovered, 0);
    EXPECT_TRUE(bytes(report.damagedCopy) == cut);
}

// Values a program can store (control characters a host's description carries), and values another
// hand wrote, on pages the damage did not touch: every one of those rows comes back as it was, and
// only what the damage took is counted.
TEST_F(Upkeep, RowsOfPagesTheDamageDidNotTouchAreRecordsWhateverTheyHold)
{
    const struct {
        const char* name;
        const char* sql;       // on row 1, by another hand when it refuses checks
        bool damageTabvuoti;   // a page of tabvuoti's other rows lost, else an empty table's root
    } cases[] = {
        {"a TAB in a description, another table damaged", "UPDATE tabvuoti SET descrizione = 'Cassa\t6 bt' || char(1)", false},
        {"bytes in a description, another table damaged", "UPDATE tabvuoti SET descrizione = x'ff00fe'", false},
        {"a TAB in a description, another page damaged", "UPDATE tabvuoti SET descrizione = 'Cassa\t6 bt' || char(1)", true},
    };
    const QByteArray sound = bytes(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, 0, sound);
        sqlite3* db = detail::openFile(path, false);
        ASSERT_EQ(sqlite3_exec(db, (QByteArray(c.sql) + " WHERE codart = 'V00001'").constData(), nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        const auto held = [](sqlite3* d) {
            sqlite3_stmt* st = nullptr;
            QByteArray v;
            if (sqlite3_prepare_v2(d, "SELECT typeof(descrizione) || ':' || hex(descrizione) FROM tabvuoti "
                                      "WHERE codart = 'V00001'", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            return v;
        };
        const QByteArray before = held(db);
        detail::closeFile(db);
        if (c.damageTabvuoti) {
            const qsizetype at = bytes(path).indexOf(description(kRows / 2).toUtf8());
            ASSERT_GT(at, 0);
            write(path, at / 4096 * 4096, QByteArray(4096, '\0'));
        } else {
            ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuoticli")));
        }

        const RepairReport report = repairDatabase(path);
        db = detail::openFile(path, false);
        EXPECT_EQ(held(db), before);
        sqlite3_stmt* st = nullptr;
        qint64 rows = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM tabvuoti", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        detail::closeFile(db);
        if (!c.damageTabvuoti) {
            EXPECT_TRUE(report.complete()) << describeLosses(report).toStdString();
            EXPECT_EQ(rows, kRows);
        } else {
            ASSERT_EQ(report.losses.size(), 1);
            EXPECT_EQ(report.losses[0].before, kRows);
            EXPECT_EQ(report.losses[0].lost, kRows - rows);
            EXPECT_GT(report.losses[0].lost, 0);
        }
        if (!report.damagedCopy.isEmpty()) QFile::remove(report.damagedCopy);
    }
}

// A file cut short inside a table's page, the index that counted its records gone with the rest: the
// page still says it held records where only zeros are left, and how many cannot be told.
TEST_F(Upkeep, AFileCutInsideAPageCountsNoFewerRecordsThanItLost)
{
    const QString agenti = file(S("VE001AGE.MDB"));
    {
        auto db = agents();
        db->beginTrans();
        for (int i = 0; i < 63; ++i) addRow(*db, S("2024"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), S("VINO1"), i);
        db->commitTrans();
    }
    ASSERT_TRUE(cellarix::testing::TagliaTraIRecord(agenti, S("ASSEGNAZIONI")));
    const RepairReport report = repairDatabase(agenti);
    qint64 kept = -1;
    {
        auto db = Database::open(agenti);
        kept = db->openTable(S("ASSEGNAZIONI"))->recordCount();
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 63);
    ASSERT_EQ(report.losses.size(), 1) << describeLosses(report).toStdString();
    EXPECT_EQ(report.losses[0].table, S("ASSEGNAZIONI"));
    EXPECT_EQ(report.losses[0].lost, -1);
    EXPECT_EQ(report.losses[0].recovered, kept);
    EXPECT_TRUE(describeLosses(report).contains(
        QStringLiteral("Record persi: tabella 'ASSEGNAZIONI': un numero non noto di record (recuperati %1).").arg(kept)))
        << describeLosses(report).toStdString();
}

TEST_F(Upkeep, ARecordWhoseKeyTheDamageChangedIsCountedNotKept)
{
    // A byte of one row's code changed: into the next row's code with the index that would have
    // told them apart spoilt (which of the two is that code's record cannot be known), or into a
    // code of no record with the index whole (its key for the row is another) and an empty table's
    // page lost, which is what the check finds. Either row tells that its page was touched, and how
    // far the damage went on it cannot be known: the page's rows are counted lost, the others kept.
    const struct {
        char byte;
        bool spoilIndex;
        QList<int> gone;
    } cases[] = {{'1', true, {10, 11}}, {'X', false, {10}}};
    const QByteArray sound = bytes(path);
    const qsizetype at = sound.indexOf((code(10) + description(10)).toUtf8());
    ASSERT_GT(at, 0);
    const qsizetype page = at / 4096 * 4096;
    ASSERT_EQ(sound[page], 13);
    const int onThePage = (static_cast<unsigned char>(sound[page + 3]) << 8) | static_cast<unsigned char>(sound[page + 4]);
    for (const auto& c : cases) {
        write(path, 0, sound);
        write(path, at + 5, QByteArray(1, c.byte));
        if (c.spoilIndex) write(path, (rootPage(S("tabvuoti:ind_vuoti")) - 1) * 4096, QByteArray(4096, '\0'));
        else ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuoticli")));

        const RepairReport report = repairDatabase(path);
        ASSERT_EQ(report.losses.size(), 1) << c.byte;
        EXPECT_EQ(report.losses[0].table, S("tabvuoti"));
        EXPECT_EQ(report.losses[0].before, kRows);
        EXPECT_EQ(report.losses[0].lost, onThePage);
        EXPECT_EQ(verifiedRecords(), kRows - onThePage);
        EXPECT_TRUE(QFileInfo(report.damagedCopy).isFile());
        auto db = Database::open(path);
        auto rs = db->openTable(S("tabvuoti"));
        rs->setIndex(S("ind_vuoti"));
        for (int i : c.gone) {
            rs->seek({code(i)});
            EXPECT_TRUE(rs->noMatch()) << i;
        }
        rs->seek({S("V0001X")});
        EXPECT_TRUE(rs->noMatch());
        db->close();
        QFile::remove(report.damagedCopy);
    }
}

TEST_F(Upkeep, NoFigureOfAPageTheDamageTouchedBecomesARecord)
{
    // Random bytes over part of a table page, at a record's start or anywhere. The bytes a page holds
    // can look written (a description, a price) while they are the damage's: a row read from a page the
    // damage touched never comes back, so every row that does is a record as it was written, and what
    // the damaged page held is counted lost and stays in the kept copy.
    const QByteArray sound = bytes(path);
    const qsizetype page = sound.indexOf(description(kRows / 2).toUtf8()) / 4096 * 4096;
    ASSERT_GT(page, 0);
    const auto u16 = [&sound, page](int at) {
        return (static_cast<unsigned char>(sound[page + at]) << 8) | static_cast<unsigned char>(sound[page + at + 1]);
    };
    ASSERT_EQ(sound[page], 13);  // a leaf of the table
    std::mt19937 random(88);
    int damaged = 0;
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        write(path, 0, sound);
        QByteArray noise(64, '\0');
        for (char& c : noise) c = char(random());
        const qint64 at = trial % 2 ? u16(8 + 2 * int(random() % u16(3))) + qint64(random() % 9)
                                    : 8 + qint64(random() % (4096 - 72));
        write(path, page + std::min<qint64>(at, 4096 - 64), noise);
        const QByteArray spoilt = bytes(path);
        RepairReport report;
        try {
            report = repairDatabase(path);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        const int kept = verifiedRecords();
        if (report.complete()) {
            EXPECT_EQ(kept, kRows);
            continue;
        }
        ++damaged;
        ASSERT_EQ(report.losses.size(), 1);
        EXPECT_EQ(report.losses[0].before, kRows);
        EXPECT_EQ(report.losses[0].lost, kRows - kept);
        EXPECT_TRUE(bytes(report.damagedCopy) == spoilt);
        QFile::remove(report.damagedCopy);
    }
    EXPECT_GT(damaged, 5);
}

TEST_F(Upkeep, RepairDropsNoRecordReadWholeThatItsTableRefuses)
{
    // A price that is no number, written by another hand: the check finds the file damaged, and a
    // repair could only drop that record. It is refused and every record stays where it was.
    {
        sqlite3* db = detail::openFile(path, false);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA ignore_check_constraints = ON; "
                               "UPDATE tabvuoti SET \"prezzo a cauzione\" = 'caro' WHERE rowid = 7",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        detail::closeFile(db);
    }
    try {
        repairDatabase(path);
        ADD_FAILURE() << "repaired";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::Damaged);
        EXPECT_EQ(e.description(), S("Riparazione non eseguita: record con valori non validi nella tabella "
                                     "'tabvuoti' (1 record). L'archivio è rimasto com'era."));
    }
    sqlite3* db = detail::openFile(path, false);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), sum(\"prezzo a cauzione\" = 'caro') FROM tabvuoti", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kRows);
    EXPECT_EQ(sqlite3_column_int(st, 1), 1);
    sqlite3_finalize(st);
    detail::closeFile(db);
    EXPECT_EQ(folder(), QStringList{S("VE001VUO.MDB")});
}

// A repair killed once its damaged copy was kept (and, when records were lost, its mark written), before
// its repaired file took the database's place: the next repair uses that copy, and the mark names every
// copy beside the file, once. On a file already marked by an earlier repair, one copy per damage.
TEST_F(Upkeep, ARepairKilledOnceItKeptTheDamagedFileIsFinishedWithThatCopy)
{
    {
        auto db = Database::open(path);
        db->execute(S("INSERT INTO posvuotivuo VALUES ('000012', 'CASSA', 4, 0, 0)"));
    }
    const QByteArray sound = bytes(path);
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        for (const QString& f : folder()) ASSERT_TRUE(QFile::remove(file(f)));
        write(path, 0, sound);
        if (marked) {
            ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("posvuotivuo")));
            ASSERT_FALSE(repairDatabase(path).complete());
        }
        ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
        const QByteArray damaged = bytes(path);
        QProcess killed;
        startRepair(killed, S("conservata:1"));
        ASSERT_TRUE(killed.waitForFinished(30000));
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().constData();
        const QStringList left = cellarix::testing::CopieAccanto(path);
        ASSERT_EQ(left.size(), marked ? 2 : 1) << left.join(u' ').toStdString();
        EXPECT_TRUE(bytes(path) == damaged);

        const RepairReport report = repairDatabase(path);
        ASSERT_FALSE(report.complete());
        EXPECT_EQ(cellarix::testing::CopieAccanto(path), left);
        EXPECT_EQ(report.damagedCopy, win::displayPath(file(left.last())));
        EXPECT_TRUE(bytes(file(left.last())) == damaged);
        const std::optional<SegnoRiparazione> segno = segnoRiparazione(path);
        ASSERT_TRUE(segno);
        QStringList named;
        for (const QString& c : left) named << win::displayPath(file(c));
        EXPECT_EQ(segno->copie, named);
        EXPECT_EQ(segno->perdite.size(), marked ? 2 : 1);
    }
}

// The mark speaks of the file opened and the copies beside it, wherever the mark's lines say they were:
// a folder moved with its files, or a line of the mark spoilt.
TEST_F(Upkeep, TheMarkNamesTheFileOpenedAndTheCopiesBesideIt)
{
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    ASSERT_FALSE(repairDatabase(path).complete());
    QDir(dir_.path()).mkdir(S("altrove"));
    for (const QString& f : folder())
        if (f != S("altrove")) {
            ASSERT_TRUE(QFile::rename(file(f), dir_.path() + S("/altrove/") + f));
        }
    const QString moved = dir_.path() + S("/altrove/VE001VUO.MDB");
    const QString mark = moved + S("-riparazione");
    QByteArray text = bytes(mark);
    const qsizetype copy = text.indexOf("copia=");
    ASSERT_GT(copy, 0);
    text[copy + 7] = '~';
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
    f.close();

    const std::optional<SegnoRiparazione> segno = segnoRiparazione(moved);
    ASSERT_TRUE(segno);
    EXPECT_EQ(segno->file, win::displayPath(moved));
    const QStringList copies = cellarix::testing::CopieAccanto(moved);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(segno->copie, QStringList{win::displayPath(dir_.path() + S("/altrove/") + copies[0])});
    const QString question = domandaSegno(*segno, S("no"));
    EXPECT_FALSE(question.contains(path)) << question.toStdString();
}

// The repair's lock file is shared by the users of the folder: one left by another user's killed repair
// is a lock like any other, and the repaired database stays as open to them as it was.
TEST_F(Upkeep, TheRepairLockIsTakenWhoeverMadeItsFile)
{
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    const QFile::Permissions before = QFileInfo(path).permissions();
    QProcess killed;
    // A user who makes files for no one else.
    const mode_t mask = ::umask(077);
    startRepair(killed, S("conservata:1"));
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().constData();
    const QString lock = file(S(".VE001VUO.MDB.upkeep-lock"));
    ASSERT_TRUE(QFileInfo::exists(lock));
    // The next user is another one.
    if (::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0) {
        ::umask(mask);
        GTEST_SKIP() << "the lock file can be made another user's only by root";
    }
    RepairReport report;
    try {
        cellarix::testing::SenzaPrivilegi utente;
        report = repairDatabase(path);
    } catch (const DbError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    ::umask(mask);
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(cellarix::testing::CopieAccanto(path).size(), 1);
    EXPECT_EQ(QFileInfo(path).permissions(), before);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// What stands under the lock file's name and is no file the lock can be taken on is told as it is.
TEST_F(Upkeep, ALockFileThatCannotBeTakenIsToldByItsCause)
{
    const QString lock = file(S(".VE001VUO.MDB.upkeep-lock"));
    const QString other = file(S("altro"));
    const QByteArray sound = bytes(path);
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString said;
    };
    const QList<Case> cases{
        {"link", [&] { return QFile(other).open(QIODevice::WriteOnly) && QFile::link(other, lock); },
         S("Il file '%1' non può essere aperto: è un collegamento.").arg(lock)},
        {"no permission",
         [&] {
             return QFile(lock).open(QIODevice::WriteOnly) && ::chmod(QFile::encodeName(lock).constData(), 0) == 0;
         },
         S("Il file '%1' non può essere letto: mancano i permessi necessari.").arg(lock)},
        {"second name",
         [&] {
             return QFile(other).open(QIODevice::WriteOnly) &&
                    ::link(QFile::encodeName(other).constData(), QFile::encodeName(lock).constData()) == 0;
         },
         S("Il file '%1' non può essere aperto: non è un file del programma.").arg(lock)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lock);
        QFile::remove(other);
        ASSERT_TRUE(c.make());
        cellarix::testing::SenzaPrivilegi utente;
        try {
            compactDatabase(path);
            ADD_FAILURE() << "compacted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), err::CannotOpen);
            EXPECT_EQ(e.description(), c.said);
        }
        EXPECT_TRUE(bytes(path) == sound);
    }
}

// The lock file removed by another hand while a repair holds it, with another waiting on it: a repair
// starting meanwhile takes nothing away of the one going on, the one going on takes the lock again before
// its file takes the database's place, and the one waiting takes it after it.
TEST_F(Upkeep, ALockFileRemovedDuringARepairLeavesItsFilesAndIsTakenAgain)
{
    ASSERT_TRUE(cellarix::testing::AzzeraRadice(path, S("tabvuoti")));
    QTemporaryDir segnali;
    const QString fermo = segnali.filePath(S("fermo")), inAttesa = segnali.filePath(S("attesa"));
    QProcess first, second;
    startRepair(first, S("ferma:copia:1"), fermo);
    ASSERT_TRUE(appears(fermo, first)) << first.readAllStandardError().constData();
    startRepair(second, S("segnala:attesa:1"), inAttesa);
    ASSERT_TRUE(appears(inAttesa, second)) << second.readAllStandardError().constData();
    const QStringList going = newFiles();
    ASSERT_EQ(going.size(), 1) << folder().join(u' ').toStdString();
    ASSERT_TRUE(QFile::remove(file(S(".VE001VUO.MDB.upkeep-lock"))));

    EXPECT_EQ(errorNumber([&] { repairDatabase(path); }), err::FileInUse);
    EXPECT_EQ(newFiles(), going);
    QFile::remove(fermo);
    EXPECT_EQ(repairedOnce(first, second).size(), 1);
}

}  // namespace
}  // namespace cellarix::db::test
