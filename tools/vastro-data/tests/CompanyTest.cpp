/*
 * Checks what init-company leaves on disk by reading it back through the configuration and record
 * routines that the programs call, and checks that refused calls leave nothing behind. It also
 * pins the messages of load and dump when no store can be opened. The tests run on DataToolTest,
 * whose SetUp has already made company 001 under root "a" and pointed CELLARIX_WINDIR at it, so
 * the first test only has to look things up.
 */
#include "tools/vastro-data/tests/DataToolFixture.h"

#include "platform/win/Windows.h"
#include "testing/MontaggioFuse.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace cellarix::tools::test {

namespace {

// The key comes before the section: ini("NodoId", "AMBIENTE", file) reads NodoId in section
// AMBIENTE.
QString ini(const QString& key, const QString& section, const QString& file)
{
    return LeggiStringaIni(key, QString(), section, file);
}

}  // namespace

TEST_F(DataToolTest, InitCompanyWritesWhatTheConfigurationRoutinesRead)
{
    const QString base = QDir::cleanPath(root(QStringLiteral("a")));
    EXPECT_EQ(win::windowsDir(), base + QStringLiteral("/windows"));
    // File names are appended straight to this global further down, so it is set first, as
    // CompanySession does before its own lookups. TearDown puts the earlier value back.
    CartellaWindows = DirWindows();

    // The archive folder, through the company's PARPE.INI, holds the store.
    const QString archives = base + QStringLiteral("/archivi/001");
    // The backslash before the file name matters: the tool gets the archive folder by cutting this
    // path at its last backslash, so ".../archivi/001\VE001VUO.MDB" gives ".../archivi/001".
    EXPECT_EQ(PercorsoDbVuoti(), archives + QStringLiteral("\\VE001VUO.MDB"));
    EXPECT_TRUE(QFileInfo::exists(host::FileArchivio(archives)));
    const QString parpe = base + QStringLiteral("/vastro/D_AZI/001PARPE.INI");
    EXPECT_EQ(ini(QStringLiteral("Azienda"), QStringLiteral("Dir Archivi Client"), parpe), archives);
    EXPECT_EQ(ini(QStringLiteral("Azienda"), QStringLiteral("Dir Archivi Server"), parpe), archives);

    // Folders that file names are appended to end with the separator, and exist.
    const QString vastroIni = CartellaWindows + QStringLiteral("VASTRO.INI");
    const QString host = ini(QStringLiteral("Dir vastro"), QStringLiteral("AMBIENTE"), vastroIni);
    const QString temporary = ini(QStringLiteral("Dir temporanei"), QStringLiteral("AMBIENTE"), vastroIni);
    EXPECT_EQ(host, base + QStringLiteral("/vastro/"));
    EXPECT_EQ(temporary, base + QStringLiteral("/vastro/D_TMP/"));
    // Every folder the configuration names is there before any program runs.
    for (const QString& folder : {host, temporary, archives, base + QStringLiteral("/vastro/D_AZI"),
                                  base + QStringLiteral("/vastro/D_STM")})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(ini(QStringLiteral("NodoId"), QStringLiteral("AMBIENTE"), vastroIni), QStringLiteral("1"));

    // The printer configuration is in the same file, read as "vastro.ini", for both printer sections.
    for (const int16_t tipo : {int16_t(0), int16_t(10)}) {
        TipoProgramma = tipo;
        QString folder, section;
        Cerca_Path_Vastro_ini(folder, section);
        EXPECT_EQ(folder, CartellaWindows);
        const QString file = folder + QStringLiteral("vastro.ini");
        EXPECT_EQ(ini(QStringLiteral("printer"), section, file), QStringLiteral("PDF,PDF,FILE:")) << tipo;
    }
    // TearDown does not restore this global, so it goes back to 0 here for the tests that follow.
    TipoProgramma = 0;
    const QString file = CartellaWindows + QStringLiteral("vastro.ini");
    // The section with the printer's settings is named by what follows the first comma of the
    // value checked above: "PDF,PDF,FILE:" without its leading "PDF," is "PDF,FILE:".
    const QString printer = QStringLiteral("PDF,FILE:");
    EXPECT_EQ(ini(QStringLiteral("Lunghezza"), printer, file), QStringLiteral("66"));
    for (const char* key : {"Top", "Bottom", "TipoCarattere", "FontNormal", "FontCompres"})
        EXPECT_FALSE(ini(QString::fromLatin1(key), printer, file).isEmpty()) << key;

    // The store is empty and the programs' start-up finds it.
    ASSERT_EQ(host::VBInit(7), 1);
    ASSERT_EQ(host::AperturaFile(7, 1), 1);
    QByteArray record(687, ' ');
    // On an empty file the first read fails with -1, and only the code tells that end of data
    // apart from a real failure, so both are checked.
    EXPECT_EQ(host::LetturaFirstRec32(7, 1, 1, record), -1);
    EXPECT_EQ(host::SpGetErcode(), host::ErcodeFineLettura);
    host::VBEnd(7);
}

TEST_F(DataToolTest, InitCompanyRefusesBadArgumentsAndNeverReplacesAStore)
{
    // Stored first so that a replaced store would show: the dump near the end must still contain
    // VINO001.
    ASSERT_EQ(load(R"({"type":"RecAngart","CodArt":"VINO001"})").code, 0);

    // Each row has one reason to be refused: a store already there, an empty code, a blank in the
    // code, a path in the code, a backslash in the root, and a character the code page lacks.
    const struct {
        QString root;
        QString code;
    } cases[] = {
        {root(QStringLiteral("a")), QStringLiteral("001")},  // the store with VINO001
        {root(QStringLiteral("b")), QString()},
        {root(QStringLiteral("b")), QStringLiteral("0 1")},
        {root(QStringLiteral("b")), QStringLiteral("../1")},
        {root(QStringLiteral("b\\c")), QStringLiteral("001")},
        {root(QStringLiteral("b\u65E5")), QStringLiteral("001")},  // no Windows-1252 character
    };
    for (const auto& c : cases) {
        const Outcome r = run({QStringLiteral("init-company"), c.root, c.code});
        EXPECT_EQ(r.code, 1) << c.root.toStdString() << ' ' << c.code.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vastro-data: "))) << r.err.toStdString();
    }
    // Three of the rows name this root with a bad code, so its absence shows that the code is
    // refused before a folder is made.
    EXPECT_FALSE(QFileInfo::exists(root(QStringLiteral("b"))));
    EXPECT_TRUE(dump(1).out.contains(QStringLiteral("VINO001")));

    // A second company beside the first becomes the active one, with a store of its own.
    useCompany(root(QStringLiteral("a")), QStringLiteral("002"));
    // Company 002 shares the root with 001, so an empty dump shows that the record of 001 is not
    // read through the new configuration.
    EXPECT_TRUE(dump(1).out.isEmpty());
}

TEST_F(DataToolTest, CommandsWithoutACompanyStoreSayWhy)
{
    const QString store = host::FileArchivio(root(QStringLiteral("a")) + QStringLiteral("/archivi/001"));
    // Only the store file goes; the configuration stays, so the first pass finds the archive
    // folder and fails on the store itself.
    ASSERT_TRUE(QFile::remove(store));
    const QString noStore = QStringLiteral("vastro-data: the company's record store cannot be opened: ") + store;
    const QString noCompany = QStringLiteral("vastro-data: no company archive folder configured from ");
    // The configured pass must come first, because the other one points CELLARIX_WINDIR at a
    // folder that was never made and leaves it so until TearDown.
    for (const bool configured : {true, false}) {
        if (!configured)
            qputenv("CELLARIX_WINDIR", QFile::encodeName(root(QStringLiteral("none"))));
        // load reads its input before it opens the session, so it gets a file that opens and is
        // empty; the failure can then only come from the company.
        for (const QStringList& args : {QStringList{QStringLiteral("dump"), QStringLiteral("1")},
                                        QStringList{QStringLiteral("load"), QStringLiteral("/dev/null")}}) {
            const Outcome r = run(args);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.startsWith(configured ? noStore : noCompany)) << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(store));  // never made by a load or a dump
}


// A root on a filesystem no company's archives may lie on: nothing is made there, and the tool says why.
TEST_F(DataToolTest, InitCompanyOnANetworkFolderMakesNothingAndSaysWhy)
{
    const QString server = root(QStringLiteral("server")), rete = root(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(server) && QDir().mkpath(rete));
    const struct {
        const char* kind;
        QString setting;  // CELLARIX_PROVA_DISCO, or a user-space mount when empty
    } cases[] = {{"nfs4", QStringLiteral("nfs4=") + rete}, {"fuse", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Filled only in the fuse case, and declared in the loop body so that it lives past the
        // check that the folder is empty.
        std::optional<testing::MontaggioFuse> mount;
        if (c.setting.isEmpty()) {
            mount.emplace(server, rete);
            // Last of the cases: the ones before have run.
            if (!mount->perche().isEmpty())
                GTEST_SKIP() << mount->perche().toStdString();
        } else {
            // The setting pairs a file system name with a folder, as in "nfs4=" followed by the
            // path of rete, and the message expected below must name that same kind.
            qputenv("CELLARIX_PROVA_DISCO", c.setting.toLocal8Bit());
        }
        const Outcome r = run({QStringLiteral("init-company"), rete + QStringLiteral("/azienda"), QStringLiteral("001")});
        // Cleared right after the run, so that the fuse case depends on its mount alone and no
        // later test inherits the setting.
        qunsetenv("CELLARIX_PROVA_DISCO");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vastro-data: la cartella ") + rete +
                                     QStringLiteral("/azienda/archivi/001 non è su un disco di questo computer (file "
                                                    "system ") +
                                     QLatin1String(c.kind) + QStringLiteral("): i dati dell'azienda")))
            << r.err.toStdString();
        // Not even the "azienda" folder may remain, although the message names a path two levels
        // below it.
        EXPECT_TRUE(QDir(rete).isEmpty());
    }
}

}  // namespace cellarix::tools::test
