/*
 * Exercises the host menu from the reading of its configuration up to the built program run as a
 * process of its own. A test first appends its menu sections to the temporary company's
 * configuration and only then builds a window, which gets the temporary programs folder. Small
 * shell scripts in that folder play the programs and report back by leaving files there, which the
 * tests wait for with the event loop running. Message boxes go to a recorder, so their exact text
 * can be compared and their answers queued beforehand.
 */
#include "platform/host/menu/FinestraMenu.h"
#include "platform/host/menu/VociMenu.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"
#include "testing/Applicazione.h"
#include "testing/TempCompany.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace cellarix;
using namespace cellarix::menu;

// googletest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace, which these macros open when Qt is built with one. Without it a failed comparison
// would not print the text in readable form.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Googletest builds a new fixture for each test, so configuration lines and programs of one test
// do not reach the next.
class Menu : public ::testing::Test {
protected:
    Menu()
    {
        cellarix::testing::ensureApp("menu_tests");
        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(azienda.isValid());
        EXPECT_TRUE(programmi.isValid());
    }

    // Adds lines to the host configuration the company already has.
    void aggiungi(const QStringList& righe)
    {
        QFile f(fileConfigurazione());
        // A failure here leaves this helper only; the calling test goes on with the configuration
        // as it was.
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (const QString& r : righe)
            f.write(cp1252::encode(r) + "\r\n");
    }

    // A program of the programs' folder that notes its folder and the Windows folder it was given.
    QString programma(const QString& nome)
    {
        // Returns the full path. The file is a shell script, so the tests that use it need a
        // system with /bin/sh.
        const QString percorso = programmi.filePath(nome);
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The line is written under a temporary name and then renamed, so "avviato" appears with
        // its content complete. A test waiting for the file to exist could otherwise read it half
        // written.
        f.write("#!/bin/sh\necho \"$(pwd) $CELLARIX_WINDIR $CELLARIX_UI_SCRIPT\" > \"$(dirname \"$0\")/avviato.tmp\"\n"
                "mv \"$(dirname \"$0\")/avviato.tmp\" \"$(dirname \"$0\")/avviato\"\n");
        // Closing brings the buffered script to disk before anything can start it.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return percorso;
    }

    // The company code is what the window title shows as "Azienda 007".
    cellarix::testing::TempCompany azienda{QStringLiteral("007")};
    QTemporaryDir programmi;
};

TEST(NomeProgramma, LastComponentOfEitherKindOfPathWithoutExe)
{
    // The third row covers blanks around the name and an ".EXE" in capitals. A path ending in a
    // separator has an empty last component, hence an empty name.
    const struct {
        const char* eseguibile;
        const char* nome;
    } casi[] = {
        {"C:\\CELLARIX\\VELMLART", "VELMLART"},
        {"/opt/cellarix/bin/VELMLART", "VELMLART"},
        {"  VELMEDIT.EXE ", "VELMEDIT"},
        {"C:\\CELLARIX\\", ""},
        {"", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(nomeProgramma(c.eseguibile), c.nome) << c.eseguibile;
}

TEST_F(Menu, EntriesInMenuOrderWithTheirKeys)
{
    // The sections stand as 10, 2, X, 1 and ALTRO. Three are entries and come out as 1, 2, 10,
    // which is number order: sorted as text, 10 would come before 2. "[menu2]" and "voceMENU"
    // cover the letter case of sections and keys.
    aggiungi({"[MENU10]", "VoceMenu=Gestione Vuoti", "Eseguibile=C:\\CELLARIX\\VELMEMPT", "Gruppo=Ruvi",
              "Separatore=1", "[menu2]", "voceMENU=Utilità varie di Cellarix", "Eseguibile=C:\\CELLARIX\\VELMTOOL",
              "Gruppo=Ruvi", "Separatore=0", "[MENUX]", "VoceMenu=non una voce", "[MENU1]",
              "VoceMenu=Senza programma", "[ALTRO]", "VoceMenu=nemmeno questa"});
    const QList<VoceMenu> voci = leggiVociMenu(fileConfigurazione());
    // ASSERT, because the lines below index the list up to 2.
    ASSERT_EQ(voci.size(), 3);
    EXPECT_EQ(voci[0].numero, 1);
    EXPECT_EQ(voci[0].voce, "Senza programma");
    EXPECT_EQ(voci[0].eseguibile, "");
    EXPECT_EQ(voci[1].numero, 2);
    EXPECT_EQ(voci[1].voce, "Utilità varie di Cellarix");  // Windows-1252 in the file
    EXPECT_EQ(voci[1].eseguibile, "C:\\CELLARIX\\VELMTOOL");
    EXPECT_EQ(voci[1].gruppo, "Ruvi");
    EXPECT_FALSE(voci[1].separatore);
    EXPECT_EQ(voci[2].numero, 10);
    EXPECT_TRUE(voci[2].separatore);
    // A configuration that does not exist gives an empty list, not an error.
    EXPECT_TRUE(leggiVociMenu(azienda.root() + "/manca.ini").isEmpty());
}

TEST_F(Menu, WindowShowsGroupsSeparatorsAndEntries)
{
    // MENU1 and MENU15 also ask for a separator, but each opens its group; the rows expected below
    // have the group heading there and no line.
    aggiungi({"[MENU1]", "VoceMenu=Anagrafica Articoli Bevande", "Eseguibile=C:\\C\\VELMEDIT", "Gruppo=Ruvi",
              "Separatore=1", "[MENU2]", "VoceMenu=Registro di Commercializzazione", "Eseguibile=C:\\C\\VELMRTRA",
              "Gruppo=Ruvi", "Separatore=0", "[MENU6]", "VoceMenu=Gestione Vuoti", "Eseguibile=C:\\C\\VELMEMPT",
              "Gruppo=Ruvi", "Separatore=1", "[MENU15]", "VoceMenu=Impegni per Agente",
              "Eseguibile=C:\\C\\VELMAGOR", "Gruppo=Ordin", "Separatore=1"});
    FinestraMenu finestra(programmi.path());
    EXPECT_EQ(finestra.windowTitle(), "Vastro - Azienda 007");
    auto* voci = finestra.findChild<QListWidget*>("Voci");
    QStringList righe;
    for (int i = 0; i < voci->count(); ++i) {
        const QListWidgetItem* r = voci->item(i);
        // Rows are told apart by what the list shows: a selectable row is an entry, an
        // unselectable one is a separator when its text is empty and a group heading otherwise.
        righe << ((r->flags() & Qt::ItemIsSelectable) ? "voce " : r->text().isEmpty() ? "----" : "gruppo ") + r->text();
    }
    EXPECT_EQ(righe, (QStringList{"gruppo Ruvi", "voce Anagrafica Articoli Bevande", "voce Registro di Commercializzazione",
                                  "----", "voce Gestione Vuoti", "gruppo Ordin", "voce Impegni per Agente"}));
    // Row 0 is a heading, so the initial choice has to be the first row that can be selected.
    EXPECT_EQ(voci->currentItem()->text(), "Anagrafica Articoli Bevande");
}

TEST_F(Menu, StartsTheChosenProgramFromTheProgramsFolderInTheHostsFolder)
{
    programma("velmprov");  // the entry names it in capitals, as Windows paths do
    aggiungi({"[MENU1]", "VoceMenu=Prova", "Eseguibile=C:\\CELLARIX\\VELMPROV", "Gruppo=Ruvi", "Separatore=0",
              "[MENU2]", "VoceMenu=Non installato", "Eseguibile=C:\\CELLARIX\\VELMNONE", "Gruppo=Ruvi"});
    ui::UiRecorder registro;
    ui::ScopedUi usaRegistro(registro);
    qputenv("CELLARIX_UI_SCRIPT", "script-del-menu");  // drives the menu, not what it starts
    // The guard clears the variable even when an ASSERT leaves the test early, so later tests in
    // this process do not inherit it.
    const auto ripristina = qScopeGuard([] { qunsetenv("CELLARIX_UI_SCRIPT"); });
    FinestraMenu finestra(programmi.path());
    auto* voci = finestra.findChild<QListWidget*>("Voci");

    // The missing program comes first: its box is then the one line recorded, and the count at the
    // end shows that the successful start added none.
    voci->setCurrentItem(voci->findItems("Non installato", Qt::MatchExactly).first());
    EXPECT_FALSE(finestra.avvia());
    EXPECT_EQ(registro.lines(), (QStringList{"BOX\tVastro\texclamation\tOK\tIl programma VELMNONE non è installato: non si trova nella "
                                             "cartella dei programmi " + programmi.path() + "."}));

    voci->setCurrentItem(voci->findItems("Prova", Qt::MatchExactly).first());
    finestra.findChild<QPushButton*>("CmdAvvia")->click();
    const QString segno = programmi.filePath("avviato");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(segno); }, 10000));
    QFile f(segno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The script wrote folder, Windows folder and UI script. The last is expected empty, and
    // trimmed() drops the blank before it; had the menu's own script been handed on, a third word
    // would break the comparison. The canonical path allows for a temporary folder behind a
    // symbolic link.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(),
              QDir(azienda.cartellaHost()).canonicalPath() + " " + azienda.cartellaWindows());
    EXPECT_EQ(registro.lines().size(), 1);
}

TEST_F(Menu, WithoutTheHostsFolderAProgramStartsInTheProgramsFolder)
{
    programma("velmprov");
    aggiungi({"[MENU1]", "VoceMenu=Prova", "Eseguibile=C:\\CELLARIX\\VELMPROV", "Gruppo=Ruvi"});
    // Removed before the start, so the folder the program would normally run in is gone and the
    // programs folder has to take its place.
    ASSERT_TRUE(QDir(azienda.cartellaHost()).removeRecursively());
    FinestraMenu finestra(programmi.path());
    auto* voci = finestra.findChild<QListWidget*>("Voci");
    voci->setCurrentItem(voci->findItems("Prova", Qt::MatchExactly).first());
    ASSERT_TRUE(finestra.avvia());
    const QString segno = programmi.filePath("avviato");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(segno); }, 10000));
    QFile f(segno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(f.readAll()).startsWith(QDir(programmi.path()).canonicalPath() + " "));
}

TEST_F(Menu, ACheckCanHandTheStartedProgramAScriptOfItsOwn)
{
    programma("velmprov");
    aggiungi({"[MENU1]", "VoceMenu=Prova", "Eseguibile=C:\\CELLARIX\\VELMPROV", "Gruppo=Ruvi"});
    qputenv("CELLARIX_UI_SCRIPT", "script-del-menu");
    // Both variables are set with different values, so the script's last word shows which of them
    // the started program received.
    qputenv("CELLARIX_UI_SCRIPT_PROGRAMMA", "script-del-programma");
    const auto ripristina = qScopeGuard([] {
        qunsetenv("CELLARIX_UI_SCRIPT");
        qunsetenv("CELLARIX_UI_SCRIPT_PROGRAMMA");
    });
    FinestraMenu finestra(programmi.path());
    auto* voci = finestra.findChild<QListWidget*>("Voci");
    voci->setCurrentItem(voci->findItems("Prova", Qt::MatchExactly).first());
    ASSERT_TRUE(finestra.avvia());
    const QString segno = programmi.filePath("avviato");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(segno); }, 10000));
    QFile f(segno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(f.readAll()).trimmed().endsWith(" script-del-programma"));
}

// Quitting the menu while a program it started runs asks first and names it; once the program has
// ended the menu quits at once.
TEST_F(Menu, QuittingWithAStartedProgramOpenAsksNamingIt)
{
    const QString percorso = programmi.filePath("velmprov");
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This program runs until a file "fine" appears beside it, so the test decides when it ends.
    f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\ntouch avviato\nwhile [ ! -f fine ]; do sleep 0.05; done\n");
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    aggiungi({"[MENU1]", "VoceMenu=Prova", "Eseguibile=C:\\CELLARIX\\VELMPROV", "Gruppo=Ruvi"});
    ui::UiRecorder registro;
    ui::ScopedUi usaRegistro(registro);
    FinestraMenu finestra(programmi.path());
    finestra.show();
    auto* voci = finestra.findChild<QListWidget*>("Voci");
    voci->setCurrentItem(voci->findItems("Prova", Qt::MatchExactly).first());
    // Ends the script if an ASSERT leaves the test early. Being declared after finestra, the guard
    // runs before the window and the folders are destroyed.
    const auto termina = qScopeGuard([&] { (void)QFile(programmi.filePath("fine")).open(QIODevice::WriteOnly); });
    ASSERT_TRUE(finestra.avvia());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(programmi.filePath("avviato")); }, 10000));

    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    registro.queueAnswer(ui::Answer::No);
    finestra.findChild<QPushButton*>("CmdEsci")->click();
    EXPECT_EQ(registro.lines(), QStringList{"BOX\tVastro\tquestion\tYesNo\tSono ancora aperti programmi avviati "
                                            "dal menu: VELMPROV.\\nUscire dal menu?"});
    EXPECT_TRUE(finestra.isVisible());

    (void)QFile(programmi.filePath("fine")).open(QIODevice::WriteOnly);
    // Creating "fine" is not enough: the script notices it up to 0.05 seconds later, and the menu
    // learns of the end through the event loop that qWaitFor keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finestra.programmiAperti().isEmpty(); }, 10000));
    finestra.findChild<QPushButton*>("CmdEsci")->click();
    EXPECT_FALSE(finestra.isVisible());
    // Still the one question from before, so the second quit asked nothing.
    EXPECT_EQ(registro.lines().size(), 1);
}

TEST_F(Menu, TheMenuProgramIsDrivenByTheScriptDriver)
{
    aggiungi({"[MENU1]", "VoceMenu=Non installato", "Eseguibile=C:\\CELLARIX\\VELMNONE", "Gruppo=Ruvi"});
    const QString script = azienda.root() + "/script.txt";
    const QString log = azienda.root() + "/ui.log";
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The last command has to quit the menu, as the wait below needs the process to end by itself.
    s.write("select Voci Non installato\nclick CmdAvvia\nclick CmdEsci\n");
    s.close();

    QProcess vastro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CELLARIX_UI_SCRIPT", script);
    env.insert("CELLARIX_UI_LOG", log);
    // Lets the test run without a display; a setting that begins with "offscreen" is kept along
    // with its options.
    if (!env.value("QT_QPA_PLATFORM").startsWith("offscreen"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    vastro.setProcessEnvironment(env);
    vastro.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro"), {});
    ASSERT_TRUE(vastro.waitForFinished(20000));
    EXPECT_EQ(vastro.exitCode(), 0) << vastro.readAllStandardError().toStdString();
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    // The folder named is the one holding the vastro binary, because main passes
    // applicationDirPath() to the window.
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(),
              "BOX\tVastro\texclamation\tOK\tIl programma VELMNONE non è installato: non si trova nella cartella dei programmi " CELLARIX_BIN_DIR ".");
}

}  // namespace
