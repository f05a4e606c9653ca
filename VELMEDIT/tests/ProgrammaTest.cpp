// VELMEDIT run as a user runs it, offscreen through the UI script driver on a small company: the
// suite's installation and the empties database at start-up, a new article created, rewritten and
// deleted (as the data tool dumps the article master), the refusals with their texts, the refill.
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "testing/AltroUtente.h"
#include "testing/Danni.h"
#include "testing/LimiteFile.h"
#include "testing/Programma.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <thread>
#include <sqlite3.h>

#include <sys/stat.h>

// Runs the built VELMEDIT program from scripts of UI commands and judges each run by its exit
// status, by its log of boxes, beeps and waits, and by what the run leaves on disk. A test of
// Programma starts from a temporary company of its own, prepares options or damages a file, runs
// the program, then reads back the profiles, the article dump or the empties database. Separate
// runs share nothing but the company's files, so a second run in a test shows what the first one
// stored. Where another user is played, the lock is taken before the run and let go at a fixed
// point. The two parameterised suites leave that interplay to ConfrontaDuePostazioni and compare
// its outcomes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmedit {
namespace {

// googletest builds a new fixture object for each test, so a profile spoilt or an article deleted
// in one test does not reach the next. The helpers split the work: opzioni prepares, esegui runs
// the program, file and articolo read the result back.
class Programma : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test's body, so no test runs on a company
    // that was loaded in part. The articles every test counts on, such as ROSSO0750 or VUO01, come
    // from this one data file.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEDIT/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }

    // Call it before esegui, since the program reads CANTINA.INI as it starts. A test that does
    // not call it starts with no options file, which is a case of its own in the first test. The
    // ASSERT leaves this helper and not the test that called it.
    void opzioni(const QStringList& righe)
    {
        ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"), righe));
    }
    // Checks only that the run took place; the program's exit status is left to the caller,
    // because one of the tests expects 1 and not 0. EXPECT is used because a googletest ASSERT
    // cannot stand in a function that returns a value.
    testing::EsitoProgramma esegui(const QStringList& script)
    {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        return e;
    }
    // The file is opened without text translation, so line ends stay as CR LF, and the expected
    // texts spell out \r\n. A file that cannot be opened reads as an empty string.
    QString file(const QString& nome) const
    {
        QFile f(win::resolvePath(azienda.cartellaWindows() + u'/' + nome));
        return f.open(QIODevice::ReadOnly) ? cp1252::decode(f.readAll()) : QString();
    }
    // The articles are read by the separate data tool and not by the editor, so a fault in how the
    // editor reads its own records cannot hide one in how it writes them. An error of the tool is
    // reported, and the list is returned all the same.
    QList<QJsonObject> articoli() const
    {
        QString errore;
        const auto r = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 1, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }
    // Stored codes are padded with blanks, so the comparison is on the trimmed code: "ROSSO0750"
    // finds the record whatever its padding. A code that is not there gives an empty object, which
    // the tests of deletion check with isEmpty. Each call dumps the file again, so call it after
    // the run whose result is wanted.
    QJsonObject articolo(const QString& codice) const
    {
        for (const QJsonObject& a : articoli())
            if (a.value(QStringLiteral("CodArt")).toString().trimmed() == codice)
                return a;
        return {};
    }
    // Builds a line as the run logs a box: title, icon, buttons and text, parted by tabs. The text
    // stands last, so a startsWith on this string can check a box whose text ends in something
    // variable. A line break inside a box is logged as a backslash and an n, hence the \\n in the
    // texts.
    static QString box(const QString& titolo, const QString& icona, const QString& testo,
                       const QString& pulsanti = QStringLiteral("OK"))
    {
        return QStringLiteral("BOX\t") + titolo + u'\t' + icona + u'\t' + pulsanti + u'\t' + testo;
    }

    testing::TempCompany azienda;
};

// Starts the program twice with no options file and compares the profiles after each start. The
// first start must add the menu entries and the add-in link; the second must find them there and
// leave both texts equal.
TEST_F(Programma, FirstStartInstallsTheSuiteAndCreatesTheEmptiesDatabase)
{
    // No options file: its default text is written, which installs the reduced set.
    const QString db = PercorsoDbVuoti();
    // The precondition of the test: were a database already there, the Buono found after the run
    // would prove nothing about its creation.
    ASSERT_EQ(servizivuoti::EsaminaDbVuoti(db).stato, servizivuoti::StatoDb::Mancante);
    auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(servizivuoti::EsaminaDbVuoti(db).stato, servizivuoti::StatoDb::Buono);
    const QString menu = file(QStringLiteral("vastro.ini"));
    // The expected paths join the build folder and a backslash: with a folder /b the menu line
    // reads Eseguibile=/b\VELMEDIT. The folder's own separators are left as they are.
    const QString cartella = QStringLiteral(CELLARIX_BIN_DIR) + u'\\';
    EXPECT_TRUE(menu.contains(QStringLiteral("[MENU1]\r\nVoceMenu=Anagrafica Articoli\r\nEseguibile=") + cartella +
                              QStringLiteral("VELMEDIT\r\nGruppo=Ruvi\r\nSeparatore=1\r\n")));
    EXPECT_TRUE(menu.contains(QStringLiteral("[MENU7]\r\nVoceMenu=Stampe Parametriche Cli/For\r\nEseguibile=") +
                              cartella + QStringLiteral("VELMLPAR\r\n")));
    // The reduced set ends with the seventh entry, so an eighth section would mean that a larger
    // set was installed.
    EXPECT_FALSE(menu.contains(QStringLiteral("[MENU8]")));
    const QString addon = file(QStringLiteral("vastrovb.ini"));
    EXPECT_TRUE(addon.startsWith(QStringLiteral("[Gestione Bolle]\r\nCollegamento1=Vasocx321.VELMADOC\r\n\r\n")));
    EXPECT_FALSE(addon.contains(QStringLiteral("[Ordini/Impegni]")));
    // The add-in profile keeps the program's path in capitals and with .EXE, unlike the menu,
    // which keeps the case and has no extension: /b becomes NomeProgramma=/B\VELMADOC.EXE.
    EXPECT_TRUE(addon.contains(QStringLiteral("NomeProgramma=") + cartella.toUpper() + QStringLiteral("VELMADOC.EXE\r\n")));

    // A second start changes nothing.
    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0);
    // The whole text is compared, so an entry written twice, moved or numbered anew by the second
    // start would show.
    EXPECT_EQ(file(QStringLiteral("vastro.ini")), menu);
    EXPECT_EQ(file(QStringLiteral("vastrovb.ini")), addon);
}

// Makes both profiles impossible to extend and expects one warning for each, an ordinary end of
// the program and the two files unchanged.
TEST_F(Programma, AnInstallationThatCannotWriteItsProfilesSaysSoAndLeavesThemAsTheyWere)
{
    opzioni({QStringLiteral("Tipo_di_Installazione=1"), QStringLiteral("Tipo_Input_di_Default=7")});
    // Created ahead so that the run has no database to make under the size limit, and its log can
    // hold just the two boxes about the profiles.
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    // The host configuration is longer than what the programs' stores need to open: the disk is
    // full for the first line the installation adds to it.
    const QString vastro = win::resolvePath(azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
    const QString vastrovb = win::resolvePath(azienda.cartellaWindows() + QStringLiteral("/vastrovb.ini"));
    // Each file grows by 40012 bytes: 10 for the blank line and the [Note] header with their line
    // ends, 40000 semicolons and 2 for the last line end. The semicolons form a comment line, so
    // the padding adds no setting.
    for (const QString& percorso : {vastro, vastrovb}) {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n[Note]\r\n" + QByteArray(40000, ';') + "\r\n");
    }
    // Taken after the padding, so the comparison at the end covers the long comment too and would
    // show a file cut short.
    const QString prima = file(QStringLiteral("VASTRO.INI"));
    const QString primaVb = file(QStringLiteral("vastrovb.ini"));
    testing::EsitoProgramma e;
    {
        // The limit is the shorter file's size plus 16 bytes. A new section goes past that at
        // once, as [MENU1] with its line end and VoceMenu= already take 18. The braces end the
        // object's life right after the run, before the checks below.
        testing::LimiteFile pieno(rlim_t(std::min(QFileInfo(vastro).size(), QFileInfo(vastrovb).size()) + 16));
        // Without a limit in force the installation would succeed and the test would fail for a
        // misleading reason, so the run depends on this.
        ASSERT_TRUE(pieno.attivo());
        e = esegui({QStringLiteral("close")});
    }
    // The refused writes do not stop the program: it goes on to its form, takes the close command
    // and ends with 0.
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString cartella = QDir(azienda.cartellaWindows()).absolutePath();
    // One box for each profile, the menu first and the link second. A box for each menu entry that
    // could not be written would make the log longer.
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    // The comparison ends at the colon after the file name. The cause that follows comes from the
    // system and is left out of the check.
    EXPECT_TRUE(e.log[0].startsWith(box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("exclamation"),
                                        QStringLiteral("Impossibile scrivere le voci di menu dei programmi Cellarix nel "
                                                       "file ") +
                                            cartella + QStringLiteral("/VASTRO.INI: "))))
        << e.log[0].toStdString();
    EXPECT_TRUE(e.log[1].startsWith(box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("exclamation"),
                                        QStringLiteral("Impossibile scrivere il collegamento del programma VELMADOC nel "
                                                       "file ") +
                                            cartella + QStringLiteral("/vastrovb.ini: "))))
        << e.log[1].toStdString();
    // Equal texts show that the failed write left no half-written section behind and did not empty
    // the file.
    EXPECT_EQ(file(QStringLiteral("VASTRO.INI")), prima);
    EXPECT_EQ(file(QStringLiteral("vastrovb.ini")), primaVb);
}

// An options file that is there and is no plain file is named, never written over, and the suite is
// not installed on the default options in its place.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    const QString cantina = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // The program has to look at the kind of the file before it opens it, or the run would hang
    // instead of ending with a message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cantina).constData(), 0600), 0);
    const QString prima = file(QStringLiteral("VASTRO.INI"));
    const auto e = esegui({QStringLiteral("close")});
    // Unusable options end the program with status 1, whereas a damaged empties database is
    // reported and the run ends with 0.
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("information"),
                                     QStringLiteral("Il file ") + cantina +
                                         QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                        "Impossibile proseguire."))});
    // The installation follows the options, so with none to follow the menu must have gained no
    // entry.
    EXPECT_EQ(file(QStringLiteral("VASTRO.INI")), prima);
    struct stat s {};
    // Looks at the path again after the run: default options written in the pipe's place would
    // have turned it into a plain file, and S_ISFIFO would be false.
    ASSERT_EQ(::stat(QFile::encodeName(cantina).constData(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
}

// Puts a file that is no database where the empties archive belongs, and expects the start to
// report it, go on, and leave its bytes alone.
TEST_F(Programma, ADamagedEmptiesDatabaseIsReportedAndLeftAlone)
{
    const QString db = win::resolvePath(PercorsoDbVuoti());
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // SQLite recognises a database by its header text, which 4096 letters x do not contain, so
        // the file exists and can be read but is no database.
        f.write(QByteArray(4096, 'x'));
    }
    const auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0);
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("exclamation"),
                                        QStringLiteral("L'archivio dei vuoti "))))
        << e.log[0].toStdString();
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares every byte: neither a repair nor a fresh database may take the place of the file,
    // which the user could still want to recover from a copy.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
}

// A repair by another program lost positions: the article editor, which stores none, is told at every
// start until the user chooses, and may confirm there as in the empties programs.
TEST_F(Programma, ARepairThatLostPositionsIsToldAtEveryStartUntilConfirmed)
{
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    const QString db = win::resolvePath(PercorsoDbVuoti());
    {
        // The inner block ends the database object before the file is damaged, so no open
        // connection still holds the file when AzzeraRadice changes it.
        auto d = db::Database::open(db);
        // A single position is stored, and this is the 1 in "tutti i record (1)" expected of the
        // message.
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',40,5,25)"));
    }
    ASSERT_TRUE(testing::AzzeraRadice(db, QStringLiteral("posvuotivuo")));
    // The test needs a repair that reports a loss. A complete one would leave nothing to tell at
    // the next starts.
    ASSERT_FALSE(db::repairDatabase(db).complete());
    // The company's empties movements give the rebuild's dates, though the editor holds no movement open.
    QString errore;
    // This one movement gives both dates of the question: DataReg 20240315 becomes 15/03/2024 as
    // the initial date and, being also the latest, as the earliest allowed final date.
    ASSERT_TRUE(azienda.carica(
        R"({"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000001", "CodArt": "VUO01", "DataReg": "20240315", )"
        R"("DataDocMov": "20240315", "TipoDocMov": "B", "NumDoc": "000401", "RigaMov": "00001", "StornoMov": "0", )"
        R"("CodCausale": "VEN", "IndClFo": "C", "CodClFo": 12, "QtaMov": 1, "ValoreMov": 1})",
        &errore))
        << errore.toStdString();
    // The order matters. After No the second run must show the same box again, which proves that
    // No settles nothing; after Yes the third run must be silent. With Yes first, the run for No
    // would find no question to answer.
    for (const char* risposta : {"No", "Yes"}) {
        // The answer is given with startanswer because the box comes up while the program is
        // starting, before the script's first command on the form.
        const auto e = esegui({QStringLiteral("startanswer ") + QLatin1String(risposta), QStringLiteral("close")});
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log[0].startsWith(box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                            QStringLiteral("L'archivio ") + win::displayPath(db) +
                                                QStringLiteral(" è stato riparato il "),
                                            QStringLiteral("YesNo"))))
            << e.log[0].toStdString();
        EXPECT_TRUE(e.log[0].contains(QStringLiteral("Record persi: tabella Posizioni Vuoti: tutti i record (1).")))
            << e.log[0].toStdString();
        // The dates are worked out from the company's movements and not from the lost positions,
        // which can no longer be read.
        EXPECT_TRUE(e.log[0].contains(QStringLiteral("con Data Iniziale 15/03/2024 (il primo movimento dei vuoti della "
                                                     "ditta) e Data Finale non anteriore al 15/03/2024")))
            << e.log[0].toStdString();
        EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("(No: il programma prosegue, e non aggiorna la Tabella Vuoti)")))
            << e.log[0].toStdString();
    }
    // Run without a prepared answer: the confirmation given before must have lasted past the end
    // of that process.
    const auto e = esegui({QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0);
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
}

// A repair that lost empties: answered No at the start, the refill writes nothing in the table (the
// question said so) and the mark still lists it; answered Yes, the refill runs.
TEST_F(Programma, ARefillAfterARepairThatLostEmptiesWaitsForTheChoice)
{
    opzioni({QStringLiteral("Attiva_Gestione_Vuoti=SI"), QStringLiteral("Tipo_di_Installazione=0")});
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    const QString db = win::resolvePath(PercorsoDbVuoti());
    {
        auto d = db::Database::open(db);
        // One row is stored for VUO01 alone, whereas the articles hold two empties. The refill
        // further down must therefore bring back more than what was lost.
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VUO01','Cassa',1,2)"));
    }
    ASSERT_TRUE(testing::AzzeraRadice(db, QStringLiteral("tabvuoti")));
    // The loss has to be real, since both the question at the start and the block on the refill
    // depend on the mark such a repair leaves.
    ASSERT_FALSE(db::repairDatabase(db).complete());
    // Opens the database at each call and lets it go on return, so it sees what the program's
    // process has stored and holds nothing open while the next run writes. The codes are trimmed
    // because the table can hold them padded.
    const auto righe = [&] {
        auto d = db::Database::open(db);
        auto rs = d->openSnapshot(QStringLiteral("SELECT codart FROM tabvuoti ORDER BY codart"));
        QStringList r;
        for (; !rs->eof(); rs->moveNext())
            r << rs->value(QStringLiteral("codart")).toString().trimmed();
        return r;
    };
    const QString caption = QStringLiteral("Anagrafica articoli vini e bevande ");
    // The refill is clicked in the same run in which No was answered, so the choice made at the
    // start must still bind the button later on.
    auto e = esegui({QStringLiteral("startanswer No"), QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // The two lines are the question of the start and the refusal of the refill.
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].contains(QStringLiteral("Record persi: tabella Vuoti: tutti i record (1).")))
        << e.log[0].toStdString();
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("(No: il programma prosegue, e non aggiorna la Tabella Vuoti)")))
        << e.log[0].toStdString();
    EXPECT_TRUE(e.log[1].startsWith(box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                        QStringLiteral("La Tabella Vuoti non è stata aggiornata: l'archivio ") +
                                            win::displayPath(db) + QStringLiteral(" è stato riparato"))))
        << e.log[1].toStdString();
    // An empty list is the state the repair left: the refused refill has neither added rows nor
    // rebuilt the table in part.
    EXPECT_EQ(righe(), QStringList{});
    // The mark must outlast both the No and the refused refill, with tabvuoti still listed;
    // otherwise the next start would not ask again and the loss would be forgotten.
    const auto segno = db::segnoRiparazione(db);
    ASSERT_TRUE(segno);
    ASSERT_EQ(segno->perdite.size(), 1);
    EXPECT_EQ(segno->perdite[0].table, QStringLiteral("tabvuoti"));

    // The same clicks with Yes at the start. The runs differ in the answer alone, so the answer is
    // what lets the refill through.
    e = esegui({QStringLiteral("startanswer Yes"), QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // Only the last line is compared: the start's question comes earlier in the log, and the
    // refill may warn about an empty without a deposit price.
    EXPECT_EQ(e.log.last(), box(caption, QStringLiteral("information"), QStringLiteral("Aggiornamento lista Vuoti Terminata")))
        << e.log.join(u'\n').toStdString();
    // VUO02 was not in the lost table. Its presence shows that the refill builds the table from
    // the articles and does not restore the old rows.
    EXPECT_EQ(righe(), (QStringList{QStringLiteral("VUO01"), QStringLiteral("VUO02")}));
    // With Yes given and the table filled again, no mark may remain to stop a later refill.
    EXPECT_FALSE(db::segnoRiparazione(db));
}

// What the system refuses to open is told as such, not as damage.
TEST_F(Programma, AnEmptiesDatabaseThatCannotBeOpenedIsNotCalledDamaged)
{
    // A folder is created at the path of the database file. The path exists, so the program cannot
    // take it for a first start and create a database there, and yet it cannot be opened as one.
    ASSERT_TRUE(QDir().mkpath(win::resolvePath(PercorsoDbVuoti())));
    const auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    // The opening words are checked up to the line break, the cause at the end of the text
    // separately. Together they fix the sentence "non può essere aperto", where a damaged file
    // would be called "danneggiato o incompleto".
    EXPECT_TRUE(e.log[0].startsWith(box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("exclamation"),
                                        QStringLiteral("L'archivio dei vuoti ") + win::displayPath(PercorsoDbVuoti()) +
                                            QStringLiteral(" non può essere aperto e non è stato modificato.\\n"))))
        << e.log[0].toStdString();
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral(" non è un file ordinario: è una cartella. (errore 3051).")))
        << e.log[0].toStdString();
}

// A refill that fails on the database's own state says so by its name, once, and blames nobody.
TEST_F(Programma, ARefillOnADamagedEmptiesDatabaseTellsTheDamageOnce)
{
    opzioni({QStringLiteral("Attiva_Gestione_Vuoti=SI"), QStringLiteral("Tipo_di_Installazione=0")});
    const QString caption = QStringLiteral("Anagrafica articoli vini e bevande ");
    const QString nome = win::displayPath(PercorsoDbVuoti());
    const QString db = win::resolvePath(PercorsoDbVuoti());
    {
        // The same unreadable content as in the test of the start alone; here the refill is asked
        // for on top of it.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Told at the start: the refill only says that it did not happen.
    auto e = esegui({QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // Three lines: the damage told at the start, then the beep and the short notice of the refill.
    // A second full explanation from the refill would change the notice compared below.
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(box(caption, QStringLiteral("exclamation"), QStringLiteral("L'archivio dei vuoti ") + nome +
                                                                                      QStringLiteral(" è danneggiato o incompleto"))))
        << e.log[0].toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"), box(caption, QStringLiteral("information"),
                                                                     QStringLiteral("La Tabella Vuoti non è stata aggiornata."))}));

    // A database that opens but whose table lacks its index: told at the start by the file's name and
    // the cause, as the other programs on it tell it; the refill then only says that it did not happen.
    QFile::remove(db);
    // The garbage file has been removed just before, so this makes a sound database, which the
    // next block then spoils in one respect only.
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        // Dropping a table in SQLite drops its indexes too. The table is made again with its
        // columns but without an index, so the file opens and the query on the table would work,
        // while a lookup by index cannot.
        d->execute(QStringLiteral("DROP TABLE tabvuoti"));
        d->execute(QStringLiteral("CREATE TABLE tabvuoti (codart text(13), descrizione text(30), "
                                  "[prezzo a cauzione] double, [prezzo di vendita] double)"));
        // Closed before the program runs, so that the new table is complete on disk and the test
        // holds no connection to the file.
        d->close();
    }
    // A run with no refill shows that the lack of the index is found by the start itself and not
    // when the button is pressed.
    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(box(caption, QStringLiteral("exclamation"), QStringLiteral("L'archivio dei vuoti ") + nome +
                                                                                      QStringLiteral(" è danneggiato o incompleto e non è stato modificato.\\n"))))
        << e.log[0].toStdString();
    // What the clerk can do about it: the index is made again by the empties management's repair.
    const QString via = QStringLiteral(" (errore 3800).\\nPer proseguire riparare l'archivio con il pulsante Ripara della "
                                       "Gestione Vuoti, oppure ripristinarlo da una copia di sicurezza.");
    EXPECT_TRUE(e.log[0].endsWith(via)) << e.log[0].toStdString();
    // The file was left as it was, so this new start must tell the same cause again before the
    // refill is clicked.
    e = esegui({QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].endsWith(via)) << e.log[0].toStdString();
    // The refill's notice is the same as for the file of letters: once the start has given the
    // cause, the button adds no details, whatever the damage.
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"), box(caption, QStringLiteral("information"),
                                                                     QStringLiteral("La Tabella Vuoti non è stata aggiornata."))}));
}

// Follows one article through three runs: created from the empty form, changed in its description,
// deleted. Each run ends before the dump is read, so what is checked is what reached the disk and
// not what the form showed.
TEST_F(Programma, ANewArticleIsCreatedRewrittenAndDeleted)
{
    opzioni({QStringLiteral("Disattiva_CodiceVuoto=NO"), QStringLiteral("Tipo_di_Installazione=0")});
    // The script fills the fields in the order of the form. Tab after a code leaves the field as a
    // user would and so sets off its check; after the article code it is also what opens the other
    // fields. The click on nuovo saves the article.
    auto e = esegui({
        QStringLiteral("set codice_articolo BIANCO0750"), QStringLiteral("key codice_articolo Tab"),
        QStringLiteral("set descr1 Bianco Colle"), QStringLiteral("set descr2 Annata 2024"),
        QStringLiteral("set codice_catvino CAT001"), QStringLiteral("set gruppo 01"), QStringLiteral("key gruppo Tab"),
        QStringLiteral("set sottogruppo ROS"), QStringLiteral("key sottogruppo Tab"),
        QStringLiteral("set um_principale BT"), QStringLiteral("set moltiplicatore 0,75"),
        QStringLiteral("key moltiplicatore Tab"), QStringLiteral("set um_secondaria LT"),
        QStringLiteral("set codice_iva 20"), QStringLiteral("set codice_vuoto VUO01"),
        QStringLiteral("set Grad_Alcolica 12,5"), QStringLiteral("set Colore GIALLO"),
        QStringLiteral("set pezzi_per_conf 6"), QStringLiteral("set contrpart_ric 0102003"),
        QStringLiteral("click nuovo"), QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // A new article with its mandatory fields filled is saved without a question. The question
    // appears in the next run, where a stored article was changed.
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
    QJsonObject a = articolo(QStringLiteral("BIANCO0750"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a.value(QStringLiteral("DescrArt")).toString().trimmed(), QStringLiteral("Bianco Colle"));
    EXPECT_EQ(a.value(QStringLiteral("CodCategoria")).toString().trimmed(), QStringLiteral("CAT001"));
    EXPECT_EQ(a.value(QStringLiteral("GruppoMerc")).toString(), QStringLiteral("01"));
    EXPECT_EQ(a.value(QStringLiteral("SottogruppoMerc")).toString(), QStringLiteral("ROS"));
    EXPECT_EQ(a.value(QStringLiteral("Capacita")).toDouble(), 0.75);
    EXPECT_EQ(a.value(QStringLiteral("PesoNetto")).toDouble(), 0.75);  // taken from the known format
    // The VAT code is stored in three characters: 20 typed in the form becomes 020.
    EXPECT_EQ(a.value(QStringLiteral("CodIvaArt")).toString(), QStringLiteral("020"));
    EXPECT_EQ(a.value(QStringLiteral("ContropRicavi")).toString(), QStringLiteral("0102003"));
    EXPECT_EQ(a.value(QStringLiteral("CodVuoto")).toString().trimmed(), QStringLiteral("VUO01"));
    // The grade and the colour are two fields of the form and a single one of the article: 12,5 is
    // followed by two blanks and then by GIALLO. Code that changes either of them has to rewrite
    // the other with it.
    EXPECT_EQ(a.value(QStringLiteral("GradoColore")).toString(), QStringLiteral("12,5  GIALLO"));
    EXPECT_EQ(a.value(QStringLiteral("PezziConfezione")).toInt(), 6);

    // Rewritten: the description changes, what the editor does not edit stays.
    e = esegui({QStringLiteral("set codice_articolo BIANCO0750"), QStringLiteral("key codice_articolo Tab"),
                QStringLiteral("set descr1 Bianco Colle Riserva"), QStringLiteral("answer Yes"),
                QStringLiteral("click nuovo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0);
    // A changed stored article asks before it is written, and the prepared Yes answers it. This
    // box must be the whole log, so the save itself says nothing.
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("ANAGRAFICA ARTICOLI"), QStringLiteral("question"),
                                     QStringLiteral("I dati sono stati modificati.\\nVuoi salvare ?"),
                                     QStringLiteral("YesNoCancel"))});
    const QJsonObject riscritto = articolo(QStringLiteral("BIANCO0750"));
    EXPECT_EQ(riscritto.value(QStringLiteral("DescrArt")).toString().trimmed(), QStringLiteral("Bianco Colle Riserva"));
    QJsonObject resto = riscritto;
    // These two keys may differ between the dumps: the description was changed, and _image goes
    // with it. They are taken out of both objects so that the rest must match.
    for (const char* cambiato : {"DescrArt", "_image"}) {
        resto.remove(QString::fromLatin1(cambiato));
        a.remove(QString::fromLatin1(cambiato));
    }
    // Each remaining field is compared by name, so a failure tells which one the rewrite changed,
    // for instance a price or a cost the form does not show.
    for (auto it = a.begin(); it != a.end(); ++it)
        EXPECT_EQ(resto.value(it.key()), it.value()) << it.key().toStdString();
    // The loop goes over the first dump's fields and would not notice one that is in the second
    // alone; comparing the two lists of keys covers that.
    EXPECT_EQ(resto.keys(), a.keys());

    // Deleted.
    const qsizetype prima = articoli().size();
    e = esegui({QStringLiteral("set codice_articolo BIANCO0750"), QStringLiteral("key codice_articolo Tab"),
                QStringLiteral("answer Yes"), QStringLiteral("click elimina"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0);
    EXPECT_EQ(e.log, QStringList{box(QStringLiteral("Anagrafica articoli"), QStringLiteral("question"),
                                     QStringLiteral("Cancellazione dati dall'archivio.\\nVuoi cancellare?"),
                                     QStringLiteral("YesNo"))});
    // One article less, and below it the right one: a delete that also took a neighbour, or that
    // took another article, fails on one of the two checks.
    EXPECT_EQ(articoli().size(), prima - 1);
    EXPECT_TRUE(articolo(QStringLiteral("BIANCO0750")).isEmpty());
}

// A key typed over a selected figure is judged on what the key leaves: the figure goes, so a field
// whose decimals are full still takes a digit. Ctrl+A and a double click select the whole figure.
TEST_F(Programma, AFigureTypedOverASelectionReplacesIt)
{
    opzioni({QStringLiteral("Disattiva_CodiceVuoto=NO"), QStringLiteral("Tipo_di_Installazione=0")});
    // The first run stores figures that the second one types over. In 1,125 all three decimals are
    // used, so a digit added to it without the selection would be one too many.
    auto e = esegui({
        QStringLiteral("set codice_articolo BIANCO0750"), QStringLiteral("key codice_articolo Tab"),
        QStringLiteral("set descr1 Bianco Colle"), QStringLiteral("set um_principale BT"),
        QStringLiteral("set moltiplicatore 1,125"), QStringLiteral("key moltiplicatore Tab"),
        QStringLiteral("set codice_iva 20"), QStringLiteral("set Grad_Alcolica 13,5"),
        QStringLiteral("set Colore GIALLO"), QStringLiteral("set pezzi_per_conf 6"),
        QStringLiteral("set contrpart_ric 0102003"), QStringLiteral("click nuovo"), QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // Stops the test if the starting figure is not stored: the second run would then select
    // something else, and its result would prove nothing.
    ASSERT_EQ(articolo(QStringLiteral("BIANCO0750")).value(QStringLiteral("Capacita")).toDouble(), 1.125)
        << e.log.join(u'\n').toStdString();

    // Three ways to select are tried. End and Shift+Home select 1,125, and 2 replaces it. Ctrl+A
    // selects 13,5; the 1 replaces it and the 4 is added, giving 14. The double click selects 6,
    // and 1 and 2 give 12.
    e = esegui({
        QStringLiteral("set codice_articolo BIANCO0750"), QStringLiteral("key codice_articolo Tab"),
        QStringLiteral("key moltiplicatore End"), QStringLiteral("key moltiplicatore Shift+Home"),
        QStringLiteral("key moltiplicatore 2"), QStringLiteral("key Grad_Alcolica Ctrl+A"),
        QStringLiteral("key Grad_Alcolica 1"), QStringLiteral("key Grad_Alcolica 4"),
        QStringLiteral("dblclick pezzi_per_conf"), QStringLiteral("key pezzi_per_conf 1"),
        QStringLiteral("key pezzi_per_conf 2"), QStringLiteral("answer Yes"), QStringLiteral("click nuovo"),
        QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString() << e.log.join(u'\n').toStdString();
    const QJsonObject a = articolo(QStringLiteral("BIANCO0750"));
    EXPECT_EQ(a.value(QStringLiteral("Capacita")).toDouble(), 2.0);
    // The blank after 14 matters: a figure that kept part of the old one, such as 143,5, would
    // also start with 14.
    EXPECT_TRUE(a.value(QStringLiteral("GradoColore")).toString().startsWith(QStringLiteral("14 ")))
        << a.value(QStringLiteral("GradoColore")).toString().toStdString();
    EXPECT_EQ(a.value(QStringLiteral("PezziConfezione")).toInt(), 12);
    // A key turned down would be heard as a beep. The stored figures alone would not show a digit
    // refused and then typed again.
    EXPECT_FALSE(e.log.join(u'\n').contains(QStringLiteral("BEEP"))) << e.log.join(u'\n').toStdString();
}

// The company's store held by another program past the wait, at its real length: the save waits showing
// it (the hourglass and the status line, as the run logs them), then says as a warning what was not
// stored, why in the clerk's words and that it can be done again; the article stays as it was.
TEST_F(Programma, ASaveWithTheStoreHeldElsewhereWaitsShowingItThenSaysWhy)
{
    testing::AltroUtente altro(azienda.cartellaWindows());
    // The lock must be in place before the program starts; without it the save would simply
    // succeed. The reply "1 0" is what the helper gives when it has the store.
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    QElapsedTimer t;
    t.start();
    const auto e = esegui({QStringLiteral("set codice_articolo ROSSO0750"), QStringLiteral("key codice_articolo Tab"),
                           QStringLiteral("set descr1 Rosso Nuovo"), QStringLiteral("answer Yes"),
                           QStringLiteral("click nuovo"), QStringLiteral("close")});
    // The time covers the whole run, and the wait within it must last at least ten seconds. This
    // run sets no CELLARIX_ATTESA_PROVA, so the wait has its ordinary length.
    EXPECT_GE(t.elapsed(), 10000);
    // Let go after the program has ended, so the store was held through the whole save. It also
    // has to be free before the article is dumped below.
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    const QString archivio = win::displayPath(azienda.cartellaArchivi() + QStringLiteral("/host.db"));
    // The order of the lines is part of the check: the question, then the wait once Yes is given,
    // then the warning. There is one WAIT line for one attempt, however long it lasts.
    EXPECT_EQ(e.log, (QStringList{
                         box(QStringLiteral("ANAGRAFICA ARTICOLI"), QStringLiteral("question"),
                             QStringLiteral("I dati sono stati modificati.\\nVuoi salvare ?"), QStringLiteral("YesNoCancel")),
                         QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                         box(QStringLiteral("ANAGRAFICA ARTICOLI"), QStringLiteral("exclamation"),
                             QStringLiteral("L'articolo ROSSO0750 non è stato aggiornato.\\nI dati dell'azienda sono in uso "
                                            "da un altro programma (archivio ") +
                                 archivio +
                                 QStringLiteral("). Non è stato registrato nulla: il lavoro si può ripetere quando "
                                                "l'altro programma ha terminato."))}))
        << e.log.join(u'\n').toStdString();
    EXPECT_NE(articolo(QStringLiteral("ROSSO0750")).value(QStringLiteral("DescrArt")).toString().trimmed(),
              QStringLiteral("Rosso Nuovo"));
}

// Refused with the store held past the wait (shortened), the article keeps what was typed: saved again
// once the store is free, it is stored.
TEST_F(Programma, ASaveRefusedWhileTheStoreWasHeldIsStoredBySavingAgain)
{
    // A file used as a signal between the two processes: it appears when the program has stopped
    // at the chosen box, and its removal lets the program go on.
    const QString libero = QDir(azienda.root()).filePath(QStringLiteral("libero"));
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    // Set by the thread and read by the waiting loop, hence atomic. It ends the loop even if the
    // program finishes without ever reaching the box.
    std::atomic<bool> finita{false};
    testing::EsitoProgramma e;
    // The refusal's box is the second; the other program lets the store go while it is shown.
    std::thread corsa([&] {
        // The driver returns when the program has ended, so it runs in a thread of its own while
        // the test lets the lock go. Window 1 is the first save's question and window 2 its
        // refusal; the second answer Yes belongs to the question of the second save. The wait is
        // cut to 300 so that the refusal comes quickly.
        e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), azienda,
                                     {QStringLiteral("set codice_articolo ROSSO0750"), QStringLiteral("key codice_articolo Tab"),
                                      QStringLiteral("set descr1 Rosso Nuovo"), QStringLiteral("answer Yes"),
                                      QStringLiteral("click nuovo"), QStringLiteral("answer Yes"), QStringLiteral("click nuovo"),
                                      QStringLiteral("close")},
                                     {QStringLiteral("CELLARIX_ATTESA_PROVA=300"), QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:finestra:2"),
                                      QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + libero});
        finita = true;
    });
    // Bounded by the run itself: it ends within the driver's wait.
    while (!QFile::exists(libero) && !finita)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Noted before the file is removed, since afterwards nothing tells a run that stopped at the
    // box from one that did not.
    const bool fermata = QFile::exists(libero);
    // The store is let go first and the signal file removed after. In the opposite order the
    // program could start its second save while the store is still held, and be refused again.
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    QFile::remove(libero);
    // The thread writes e, so e may be read only from here on. No ASSERT stands between the start
    // of the thread and this line: leaving the test with a thread still joinable would end the
    // whole test program.
    corsa.join();
    ASSERT_TRUE(fermata);
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // Exactly one refusal: the first save met the lock and the second did not. None would mean
    // that the lock was not felt, two that letting it go came too late.
    EXPECT_EQ(e.log.filter(QStringLiteral("non è stato aggiornato")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(articolo(QStringLiteral("ROSSO0750")).value(QStringLiteral("DescrArt")).toString().trimmed(),
              QStringLiteral("Rosso Nuovo"));
}

// Another program holds the article's record lock: the save and the delete say who holds it, and that
// nothing was stored.
TEST_F(Programma, AnArticleInUseElsewhereNamesItsHolder)
{
    testing::AltroUtente altro(azienda.cartellaWindows());
    rec::Record chiave(rec::RecAngart::type);
    chiave.set(rec::RecAngart::CodArt, QStringLiteral("ROSSO0750"));
    // The record lock is on one article, found by its key, so only CodArt is set in the record
    // passed. The rest of the company's data stays free, unlike in the tests that hold the whole
    // store.
    ASSERT_EQ(altro.blocca(host::file::ANGART, chiave.image()), "1 0");
    const struct {
        const char* cosa;
        QStringList righe;
        const char* esito;
    } casi[] = {
        {"save", {QStringLiteral("set descr1 Rosso Nuovo"), QStringLiteral("answer Yes"), QStringLiteral("click nuovo")},
         " non è stato aggiornato."},
        {"delete", {QStringLiteral("answer Yes"), QStringLiteral("click elimina")}, " non è stato cancellato."},
    };
    // Both cases open the same article in a run of their own, then add their own steps before the
    // close. The lock is taken once, before the loop, and holds through both runs.
    for (const auto& c : casi) {
        const auto e = esegui(QStringList{QStringLiteral("set codice_articolo ROSSO0750"),
                                          QStringLiteral("key codice_articolo Tab")} +
                              c.righe + QStringList{QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
        // The question asked before a save or a delete has another icon, so the filter leaves the
        // refusal alone, and there must be one.
        const QStringList rifiuti = e.log.filter(QStringLiteral("exclamation"));
        ASSERT_EQ(rifiuti.size(), 1) << c.cosa << ": " << e.log.join(u'\n').toStdString();
        // The text is compared up to "avviato il", where a date and time that change at every run
        // follow. The end of the message is checked on its own.
        EXPECT_TRUE(rifiuti.front().contains(QStringLiteral("L'articolo ROSSO0750") + QString::fromUtf8(c.esito) +
                                             QStringLiteral("\\nL'articolo è in uso da un altro programma: "
                                                            "cellarix_bloccante (avviato il ")))
            << rifiuti.front().toStdString();
        EXPECT_TRUE(rifiuti.front().endsWith(QStringLiteral(". Non è stato registrato nulla: il lavoro si può ripetere "
                                                            "quando l'altro programma ha rilasciato l'articolo.")))
            << rifiuti.front().toStdString();
    }
    // Checked once after both runs. A save that got through would show Rosso Nuovo, and a delete
    // would give an empty description, because articolo returns an empty object for an article
    // that is gone.
    EXPECT_EQ(articolo(QStringLiteral("ROSSO0750")).value(QStringLiteral("DescrArt")).toString().trimmed(),
              QStringLiteral("Rosso Colle"))
        << articolo(QStringLiteral("ROSSO0750")).value(QStringLiteral("DescrArt")).toString().toStdString();
}

// Clicks and a key the user gives while the save waits for the store another program holds ("next",
// then the delete icon, then Enter) are dropped with the wait: none acts afterwards on what the form
// shows then, where they would ask to delete another article.
TEST_F(Programma, InputGivenWhileASaveWaitsActsOnNothingAfterwards)
{
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    // The inwait lines stand before the click on nuovo because they are set aside until that
    // click's save begins to wait. A wait of 1500 leaves time to give all three inputs and is
    // still far shorter than the ordinary one.
    const auto e = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), azienda,
        {QStringLiteral("set codice_articolo ROSSO0750"), QStringLiteral("key codice_articolo Tab"),
         QStringLiteral("set descr1 Rosso Nuovo"), QStringLiteral("answer Yes"), QStringLiteral("inwait click successivo"),
         QStringLiteral("inwait click elimina"), QStringLiteral("inwait key Enter"), QStringLiteral("click nuovo"),
         QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ATTESA_PROVA=1500")});
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    // This local list hides the fixture's box function for the rest of the test, so a box line
    // cannot be built with that function below.
    const QStringList box = e.log.filter(QStringLiteral("BOX"));
    // The save question and the refusal. A delete click acting after the wait would add a third
    // box with its own question.
    ASSERT_EQ(box.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(box[1].contains(QStringLiteral("L'articolo ROSSO0750 non è stato aggiornato."))) << box[1].toStdString();
    // If the Enter had lived on after the wait it could have started another save, which would
    // have found the store still held and logged a second wait.
    EXPECT_EQ(e.log.filter(QStringLiteral("WAIT")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(articolo(QStringLiteral("ROSSO0750")).isEmpty());
}

// Tries to delete three articles that differ in their movements and stock, and checks that the
// refusal lists every reason at once, with the figures, so that the user need not find them one at
// a time.
TEST_F(Programma, AnArticleWithMovementsOrStockIsNotDeleted)
{
    QString errore;
    // The stock is what came in less what went out, by deposit. ROSSO has 20 - 8 = 12 in deposit
    // 001 and a movement besides. ROSATO has 6 in 001 and 1,5 in 002. ROSSO2 has 6 - 6 = 0 and no
    // movement, so a stock record alone does not prevent the delete.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecAngart", "InizioRec": " ", "CodArt": "ROSSO", "DescrArt": "Rosso", "GruppoMerc": "01", "SottogruppoMerc": "ROS"}
{"type": "RecAngart", "InizioRec": " ", "CodArt": "ROSATO", "DescrArt": "Rosato", "GruppoMerc": "01", "SottogruppoMerc": "ROS"}
{"type": "RecAngart", "InizioRec": " ", "CodArt": "ROSSO2", "DescrArt": "Rosso finito", "GruppoMerc": "01", "SottogruppoMerc": "ROS"}
{"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000000", "CodArt": "ROSSO", "DataReg": "20240110", "DataDocMov": "20240110", "TipoDocMov": "B", "NumDoc": "000002", "RigaMov": "00001", "StornoMov": "0", "CodCausale": "VEN"}
{"type": "RecConart", "CodDep": "001", "CodArt": "ROSSO", "ChiaveAgg": "000000", "GiacenzaIniziale": 20, "ScarichiVendita": 8}
{"type": "RecConart", "CodDep": "001", "CodArt": "ROSATO", "ChiaveAgg": "000000", "CarichiFornitore": 6}
{"type": "RecConart", "CodDep": "002", "CodArt": "ROSATO", "ChiaveAgg": "000000", "GiacenzaIniziale": 1.5}
{"type": "RecConart", "CodDep": "001", "CodArt": "ROSSO2", "ChiaveAgg": "000000", "CarichiFornitore": 6, "ScarichiVendita": 6}
)",
                               &errore))
        << errore.toStdString();
    const struct {
        const char* codice;
        const char* rifiuto;  // nullptr: deleted
    } casi[] = {
        {"ROSSO", "ha ancora movimenti di magazzino e giacenza nei depositi 001 (12,000)."},
        {"ROSATO", "ha ancora giacenza nei depositi 001 (6,000), 002 (1,500)."},
        {"ROSSO2", nullptr},
    };
    for (const auto& c : casi) {
        const QString codice = QString::fromLatin1(c.codice);
        // Yes is prepared for all three: the question comes before the check on movements and
        // stock, so even an article that cannot be deleted asks first.
        const auto e = esegui({QStringLiteral("set codice_articolo ") + codice, QStringLiteral("key codice_articolo Tab"),
                               QStringLiteral("answer Yes"), QStringLiteral("click elimina"), QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
        if (c.rifiuto) {
            // The refusal is the second line, after the question. value(1) gives an empty string
            // if the log is shorter, so a refusal that did not come fails the comparison instead
            // of aborting the run.
            EXPECT_EQ(e.log.value(1), box(QStringLiteral("ANAGRAFICA ARTICOLI"), QStringLiteral("exclamation"),
                                          QStringLiteral("L'articolo ") + codice +
                                              QStringLiteral(" non può essere cancellato: ") +
                                              QString::fromUtf8(c.rifiuto)))
                << e.log.join(u'\n').toStdString();
            EXPECT_FALSE(articolo(codice).isEmpty()) << c.codice;
        } else {
            // For ROSSO2 the question is the whole log: a delete that succeeds is not announced.
            EXPECT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
            EXPECT_TRUE(articolo(codice).isEmpty()) << c.codice;
        }
    }
}

// Goes through the fields of one new article in a single run, giving each a value it refuses and
// in several cases the right one after it. The log must then hold the refusals in the order of the
// script and nothing for the values accepted.
TEST_F(Programma, RefusalsOfTheFieldsWithTheirTexts)
{
    opzioni({QStringLiteral("Disattiva_CodiceVuoto=NO"), QStringLiteral("Tipo_di_Installazione=0")});
    // Counted before the run: the article is never completed, so the number must be the same at
    // the end.
    const qsizetype prima = articoli().size();
    // Each refusal is followed by what a user then does: the field keeps the focus until it is right.
    const auto e = esegui({
        QStringLiteral("set codice_articolo NUOVO"), QStringLiteral("key codice_articolo Tab"),
        QStringLiteral("click nuovo"),  // leaving the blank description, then the save's own check
        QStringLiteral("key descr1 Tab"),                                     // blank description left
        QStringLiteral("set descr1 Articolo nuovo"),
        QStringLiteral("set codice_catvino NOCAT"), QStringLiteral("key codice_catvino Tab"),
        QStringLiteral("set gruppo ZZ"), QStringLiteral("key gruppo Tab"),
        QStringLiteral("set gruppo 01"), QStringLiteral("key gruppo Tab"),
        QStringLiteral("key sottogruppo Tab"),                                // blank subgroup
        QStringLiteral("key gruppo Tab"), QStringLiteral("set sottogruppo ROS"), QStringLiteral("key sottogruppo Tab"),
        QStringLiteral("set um_principale BT"),
        QStringLiteral("set codice_iva 99"), QStringLiteral("key codice_iva Tab"),
        QStringLiteral("set codice_iva 20"), QStringLiteral("key codice_iva Tab"),
        QStringLiteral("set codice_vuoto NOVUOTO"), QStringLiteral("key codice_vuoto Tab"),
        QStringLiteral("set contriva_vend NOCIV"), QStringLiteral("key contriva_vend Tab"),
        QStringLiteral("set Peso_lordo 1,2,3"), QStringLiteral("key Peso_lordo Tab"),
        QStringLiteral("set Peso_lordo 1,2"), QStringLiteral("key Peso_lordo Tab"),
        QStringLiteral("set contrpart_ric 9999999"), QStringLiteral("key contrpart_ric Tab"),
        QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    const QString bevande = QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE");
    const QString esc = QStringLiteral("exclamation");
    // Eleven boxes. The first three concern the blank description: two from the click on nuovo,
    // one on leaving it and one from the save, and one from Tab. Corrected values add no line: 01
    // after ZZ, 20 after 99 and 1,2 after 1,2,3 pass in silence. A box more or less here means
    // that a check ran twice or not at all.
    EXPECT_EQ(e.log, (QStringList{
                         box(bevande, esc, QStringLiteral("descr1 - Campo obbligatorio.")),
                         box(bevande, esc, QStringLiteral("descr1 - Campo obbligatorio.")),
                         box(bevande, esc, QStringLiteral("descr1 - Campo obbligatorio.")),
                         box(QStringLiteral("Categorie vino"), esc, QStringLiteral("Categoria vino inesistente.")),
                         box(QStringLiteral("Anagrafica articoli - Gruppo merceologico"), esc,
                             QStringLiteral("Codice inesistente. Gruppo merceologico")),
                         box(bevande, esc, QStringLiteral("gruppo - Campo obbligatorio.")),
                         box(QStringLiteral("Anagrafica articoli - Codice IVA"), esc, QStringLiteral("Codice IVA inesistente.")),
                         box(QStringLiteral("Vuoti"), esc, QStringLiteral("Codice vuoto inesistente.")),
                         box(QStringLiteral("Contr.IVA"), esc, QStringLiteral("Contrassegno IVA inesistente.")),
                         box(bevande, esc, QStringLiteral("Il valore \"1,2,3\" del campo Peso_lordo non è un numero valido.")),
                         box(QStringLiteral("Anagrafica articoli - Sottoconto"), esc, QStringLiteral("Sottoconto inesistente.")),
                     }))
        << e.log.join(u'\n').toStdString();
    // The close at the end of the script, with a subaccount still refused, must not store the
    // half-filled article.
    EXPECT_EQ(articoli().size(), prima);
}

// The empties database held by another program past the wait (shortened for the test): the refill says
// so, naming the file, and what the user can do; the table keeps its rows.
TEST_F(Programma, ARefillThatFindsTheEmptiesDatabaseHeldSaysSo)
{
    opzioni({QStringLiteral("Attiva_Gestione_Vuoti=SI"), QStringLiteral("Tipo_di_Installazione=0")});
    // A first run creates the empties database, so that the connection below opens a complete file
    // and the second run has nothing to create while the lock is held.
    ASSERT_EQ(esegui({QStringLiteral("close")}).stato, 0);
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(win::resolvePath(PercorsoDbVuoti())).constData(), &altro), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock and still lets others read. The start can
    // therefore examine the database, and it is the refill's writing that has to wait.
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), azienda,
                                            {QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")},
                                            {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    // The lock is ended and the connection closed before the first assertion on the run, so a
    // failure does not leave the file held.
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    // Only the boxes are compared here; the wait is checked on its own below, so this does not
    // depend on where beeps fall in the log.
    EXPECT_EQ(e.log.filter(QStringLiteral("BOX")),
              QStringList{box(QStringLiteral("Anagrafica articoli vini e bevande "), QStringLiteral("information"),
                              QStringLiteral("La Tabella Vuoti Non è stata aggiornata in quanto attualmente è occupata da "
                                             "altro Utente. Errore 3218.\\nIl file ") +
                                  win::displayPath(PercorsoDbVuoti()) +
                                  QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla: il lavoro "
                                                 "si può ripetere quando l'altro programma ha terminato."))})
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")))
        << e.log.join(u'\n').toStdString();
}

// Refills the table on a database the same run has created, with one empty that has both prices
// and one without the deposit price, and checks the warning as well as the rows written.
TEST_F(Programma, TheEmptiesTableIsRefilledWithListPrices)
{
    opzioni({QStringLiteral("Attiva_Gestione_Vuoti=SI"), QStringLiteral("Tipo_di_Installazione=0")});
    const auto e = esegui({QStringLiteral("click AggiornaTabVuo"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.errori.toStdString();
    const QString caption = QStringLiteral("Anagrafica articoli vini e bevande ");
    // The warning about VUO02 comes between the click and the closing message: a price that is
    // lacking is told but does not stop the refill. The code in the text keeps the blanks that
    // fill it to 13 characters.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"),
                                  box(caption, QStringLiteral("information"),
                                      QStringLiteral("L'articolo VUO02        non ha il prezzo di cauzione.\\n"
                                                     "Per un corretto calcolo delle cauzioni eseguire le seguenti operazioni:\\n"
                                                     "- Caricare il prezzo a cauzione sul listino 98 per tutti i vuoti.\\n"
                                                     "- Caricare il prezzo  di  vendita sul listino 99 per tutti i vuoti.\\n"
                                                     "- Ripetere l'aggiornamento della Tabella Vuoti.\\n")),
                                  QStringLiteral("BEEP"),
                                  box(caption, QStringLiteral("information"), QStringLiteral("Aggiornamento lista Vuoti Terminata"))}))
        << e.log.join(u'\n').toStdString();
    auto db = db::Database::open(PercorsoDbVuoti());
    auto t = db->openTable(QStringLiteral("tabvuoti"));
    // Setting the index fixes the order of the rows, so the list can be compared as it is read. It
    // also fails if the table was left without this index.
    t->setIndex(QStringLiteral("ind_vuoti"));
    QStringList righe;
    for (; !t->eof(); t->moveNext())
        righe << t->value(QStringLiteral("codart")).toString() + u'|' +
                     QString::number(t->value(QStringLiteral("prezzo a cauzione")).toDouble()) + u'|' +
                     QString::number(t->value(QStringLiteral("prezzo di vendita")).toDouble());
    // Each row is the padded code, the deposit price and the sale price. VUO01 has 5 and 8; VUO02,
    // without a deposit price, is still written, with 0 in its place and its sale price of 0.5.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("VUO01        |5|8"), QStringLiteral("VUO02        |0|0.5")}));
}

}  // namespace
}  // namespace cellarix::velmedit

namespace cellarix::velmedit {
namespace {

// Another workstation changes the article on screen while the save question waits: what it changed stays,
// a field typed here over one it changed stores nothing and says so.
struct CasoDuePostazioni {
    // Ends up in the name of the test, so it must be unique in the suite and made of letters and
    // digits, as googletest requires.
    const char* nome;
    // Selects what the maintenance on the other workstation does: 6 changes the standard cost in
    // the cases below, 1 the pieces per pack.
    int operazione;
    // The amount given to the maintenance, empty where the operation takes none. For the cost, 2,5
    // is a percentage: 12,34 x 1,025 = 12,6485, stored as 12,65.
    QString valore;
    QString campo, testo;  // what is typed in the form
    // True when the field typed here is the one the other workstation changed. It decides which of
    // the two outcomes the test expects.
    bool conteso;
};

// Lets googletest show a case by its name; without it a failure would print the bytes of the
// structure. It has to be in the namespace of the type to be found.
void PrintTo(const CasoDuePostazioni& c, std::ostream* os) { *os << c.nome; }

// Holds no company of its own: the companies are made by the function handed to the comparison.
class DuePostazioni : public ::testing::TestWithParam<CasoDuePostazioni> {};

// Describes one encounter of two workstations, lets ConfrontaDuePostazioni play it, and compares
// the result with one of two reference outcomes: the other's change followed by this save, or the
// other's change alone.
TEST_P(DuePostazioni, TheOtherWorkstationsChangeIsKeptOrNothingIsStored)
{
    const CasoDuePostazioni& c = GetParam();
    testing::DuePostazioni d;
    d.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT");
    d.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    d.file = {1};
    // The first window of the script is the save question. The other workstation acts while it is
    // shown, which is after the article was read into the form and before it is written.
    d.punto = QStringLiteral("finestra:1");
    d.script = {QStringLiteral("set codice_articolo ROSSO1500"), QStringLiteral("key codice_articolo Tab"),
                QStringLiteral("set ") + c.campo + u' ' + c.testo, QStringLiteral("answer Yes"),
                QStringLiteral("click nuovo"), QStringLiteral("close")};
    d.altro = testing::ManutenzioneArticoli(c.operazione, QStringLiteral("ROSSO1500"), c.valore);
    // A function that makes the company, not a company already made, so that every run compared
    // can start from the same data. It returns a value, hence EXPECT and not ASSERT inside it.
    d.azienda = [] {
        auto a = std::make_unique<testing::TempCompany>();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEDIT/tests/data/azienda.jsonl"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        EXPECT_TRUE(a->carica(f.readAll() +
                                  R"({"type": "RecAngart", "InizioRec": " ", "CodArt": "ROSSO1500", "DescrArt": "Rosso Colle", "UnMisPrinc": "BT", "UnMisSec": "LT", "Capacita": 1.5, "PesoLordo": 2.2, "PesoNetto": 1.5, "GruppoMerc": "01", "SottogruppoMerc": "ROS", "CodIvaArt": "20", "ContropRicavi": "0102003", "GradoColore": "13,5  ROSSO", "PezziConfezione": 6, "UnitaConfezione": 24, "CostoStandard": 12.34})",
                              &errore))
            << errore.toStdString();
        // The maintenance runs on the listing's printer.
        a->stampantePdf({.lunghezza = 66, .alto = 2, .basso = 2});
        return a;
    };
    const testing::EsitoDuePostazioni e = testing::ConfrontaDuePostazioni(d);
    // A failure in playing the encounter is told apart from a wrong result: with anything in
    // guasti the comparisons below would have no meaning.
    ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    const QString domanda = QStringLiteral("BOX\tANAGRAFICA ARTICOLI\tquestion\tYesNoCancel\tI dati sono stati modificati.\\nVuoi salvare ?");
    // With different fields changed on the two sides, both changes must be in the archive, just as
    // if the other workstation had finished before this save began. The user sees the question and
    // no warning.
    if (!c.conteso) {
        EXPECT_EQ(e.attesa, e.altroPrima);
        EXPECT_EQ(e.log, QStringList{domanda});
        return;
    }
    // With the same field changed on both sides the archive must equal what the other's change
    // gives alone, so not even an uncontested part of this save may be stored. The box names the
    // field by its label on the form, Unità x conf.
    EXPECT_EQ(e.attesa, e.soloAltro);
    EXPECT_EQ(e.log, (QStringList{domanda, QStringLiteral("BOX\tANAGRAFICA ARTICOLI\texclamation\tOK\tL'articolo ROSSO1500 non è "
                                                         "stato aggiornato: nel frattempo un altro programma ha cambiato in "
                                                         "archivio Unità x conf., modificato anche qui.\\nNon è stato "
                                                         "registrato nulla: l'articolo è ora mostrato come è in archivio.")}));
}

// The two cases on the pieces use the same operation and differ in the field typed. The outcome
// therefore depends on the field in dispute and not on the article having changed at all.
INSTANTIATE_TEST_SUITE_P(
    Casi, DuePostazioni,
    ::testing::Values(
        // The standard cost, which the form does not show, raised from 12,34 to 12,65.
        CasoDuePostazioni{"CostoStandard", 6, QStringLiteral("2,5"), QStringLiteral("descr1"),
                          QStringLiteral("Rosso Colle Magnum"), false},
        // The pieces per pack, which the form shows, changed where nothing was typed over them.
        CasoDuePostazioni{"PezziNonToccati", 1, QString(), QStringLiteral("descr1"), QStringLiteral("Rosso Colle Magnum"),
                          false},
        CasoDuePostazioni{"PezziDigitati", 1, QString(), QStringLiteral("pezzi_per_conf"), QStringLiteral("12"), true}),
    [](const ::testing::TestParamInfo<CasoDuePostazioni>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace cellarix::velmedit

namespace cellarix::velmedit {
namespace {

// The grade and the colour are two fields of the form but one of the article. While A's save question
// waits, another workstation changes ROSSO1500's grade or its colour alone; A typed a grade: nothing is
// stored, and A's box names the field that was changed meanwhile and, when it is not the one A typed,
// the one A typed.
struct CasoGrado {
    // Used as the name of the test and as its printed form, so it must differ between the cases.
    const char* nome;
    const char* gradoColore;  // as the other workstation stores it (13,5  ROSSO before)
    const char* cambiato;     // what the box says was changed
};

// Same purpose as the printer of the other cases; the overload is chosen by the type of the case.
void PrintTo(const CasoGrado& c, std::ostream* os) { *os << c.nome; }

// A separate fixture type because googletest ties one parameter type to each parameterised suite.
class DuePostazioniGrado : public ::testing::TestWithParam<CasoGrado> {};

// The encounter is the same as in the suite above, but the other workstation writes the record
// itself, because the two halves of GradoColore have to be changed one at a time. Both cases must
// end with nothing stored by the form.
TEST_P(DuePostazioniGrado, TheBoxNamesTheFieldsOfTheFormThatWereChanged)
{
    const CasoGrado& c = GetParam();
    testing::DuePostazioni d;
    d.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT");
    d.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    d.file = {1};
    d.punto = QStringLiteral("finestra:1");
    d.script = {QStringLiteral("set codice_articolo ROSSO1500"), QStringLiteral("key codice_articolo Tab"),
                QStringLiteral("set Grad_Alcolica 14"), QStringLiteral("answer Yes"), QStringLiteral("click nuovo"),
                QStringLiteral("close")};
    // The other workstation: a session of the test's own process.
    const QString gradoColore = QString::fromUtf8(c.gradoColore);
    // The text is captured by value, so the function owns what it needs whenever the comparison
    // calls it. It returns nothing, so the ASSERTs can stand in it; a failed one ends this
    // function alone.
    d.altro = [gradoColore](const testing::TempCompany&) {
        namespace A = rec::RecAngart;
        constexpr qintptr h = 0x7e5b;
        // The session goes in a fixed order: VBInit, then the opening of the file, the reading and
        // the rewriting, and VBEnd last, all with the same handle.
        ASSERT_EQ(host::VBInit(h), 1);
        ASSERT_GE(host::AperturaFile(h, host::file::ANGART, 0), 0);
        rec::Record articolo(A::type);
        articolo.set(A::CodArt, QStringLiteral("ROSSO1500"));
        // The whole article is read before one field is set, so the rewrite carries back every
        // other field unchanged. A record with just the key and GradoColore would blank the rest
        // and turn this into a different conflict.
        host::LetturaEqRec32(h, host::file::ANGART, 1, articolo.image(), 0);
        // The outcome is asked for right after the read, before another call to the record manager
        // can replace it.
        EXPECT_EQ(host::SpGetErcode(), host::ErcodeFatto);
        // The new text keeps the layout of the field, the grade, two blanks and the colour. 12,5
        // ROSSO changes the grade alone and 13,5  ROSATO the colour alone.
        articolo.set(A::GradoColore, gradoColore);
        EXPECT_GT(host::RiscritturaRec32(h, host::file::ANGART, articolo.image()), 0) << host::SpGetErcode();
        host::VBEnd(h);
    };
    d.azienda = [] {
        auto a = std::make_unique<testing::TempCompany>();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEDIT/tests/data/azienda.jsonl"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        EXPECT_TRUE(a->carica(f.readAll() +
                                  R"({"type": "RecAngart", "InizioRec": " ", "CodArt": "ROSSO1500", "DescrArt": "Rosso Colle", "UnMisPrinc": "BT", "UnMisSec": "LT", "Capacita": 1.5, "PesoLordo": 2.2, "PesoNetto": 1.5, "GruppoMerc": "01", "SottogruppoMerc": "ROS", "CodIvaArt": "20", "ContropRicavi": "0102003", "GradoColore": "13,5  ROSSO", "PezziConfezione": 6, "UnitaConfezione": 24})",
                              &errore))
            << errore.toStdString();
        return a;
    };
    const testing::EsitoDuePostazioni e = testing::ConfrontaDuePostazioni(d);
    ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    // Even when only the colour was changed by the other, the grade typed here is not stored: the
    // form would write 14 together with the ROSSO it had read, and ROSATO would be lost.
    EXPECT_EQ(e.attesa, e.soloAltro);
    // Picks out the refusal by a phrase of its own; the save question also in the log is not what
    // this test is about.
    EXPECT_EQ(e.log.filter(QStringLiteral("nel frattempo")),
              QStringList{QStringLiteral("BOX\tANAGRAFICA ARTICOLI\texclamation\tOK\tL'articolo ROSSO1500 non è stato "
                                         "aggiornato: nel frattempo un altro programma ha cambiato in archivio ") +
                          QString::fromUtf8(c.cambiato) +
                          QStringLiteral(".\\nNon è stato registrato nulla: l'articolo è ora mostrato come è in archivio.")})
        << e.log.join(u'\n').toStdString();
}

// In Grado the field typed is the field changed, so one name is enough. In Colore they differ, and
// the box also has to say that Grad. Alc. was changed here and that the two are one field of the
// article, or the refusal would look groundless to the user.
INSTANTIATE_TEST_SUITE_P(
    Casi, DuePostazioniGrado,
    ::testing::Values(CasoGrado{"Grado", "12,5  ROSSO", "Grad. Alc., modificato anche qui"},
                      CasoGrado{"Colore", "13,5  ROSATO",
                                "Colore; qui è stato modificato Grad. Alc. (Grad. Alc. e Colore sono un campo solo "
                                "dell'articolo)"}),
    [](const ::testing::TestParamInfo<CasoGrado>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace cellarix::velmedit
