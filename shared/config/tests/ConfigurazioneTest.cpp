/*
 * Exercises the lookups that build the suite's paths and section names from two profile files:
 * VASTRO.INI in a Windows folder and a company file under the host folder. The fixture points the
 * Windows folder at a temporary one, and its helpers write both files anew, so a loop can replace
 * what its previous case left. A failed archive lookup returns a message in the same string that
 * otherwise holds the path, and isConfigError tells the two apart.
 */
#include "shared/config/Configurazione.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace cellarix;

namespace {

// A Windows folder and a host folder, with the host configuration written from a few lines.
class Configurazione : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString windows;
    QString host;  // "Dir vastro": file names are appended to it directly

    void SetUp() override
    {
        windows = tmp.path() + "/windows";
        host = tmp.path() + "/vastro/";
        QDir().mkpath(windows);
        QDir().mkpath(host + "d_azi");
        // The variable has to be set before DirWindows() is called below, because the folder it
        // returns is taken from here.
        qputenv("CELLARIX_WINDIR", windows.toLocal8Bit());
        CartellaWindows = DirWindows();
        TipoProgramma = 0;
    }
    void TearDown() override
    {
        // The variable and the two globals outlive the fixture object, so values left here would
        // carry over into the next test of the process.
        qunsetenv("CELLARIX_WINDIR");
        CartellaWindows.clear();
        TipoProgramma = 0;
    }

    // WriteOnly truncates, so a second call for the same path replaces the file. A failed
    // ASSERT_TRUE leaves only this helper, and the test that called it goes on.
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    // VASTRO.INI stored in lower case: the lookups find it whatever the case.
    void vastroIni(const QByteArray& ambiente) const
    {
        // The added lines fall inside AMBIENTE, so a caller can pass several keys joined by "\r\n"
        // without naming the section.
        put(windows + "/vastro.ini", "[AMBIENTE]\r\nDir vastro=" + host.toUtf8() + "\r\n" + ambiente);
    }

    void parpeIni(const QString& company, const QByteArray& ambiente) const
    {
        // Company "001" gives 001parpe.ini and an empty company gives parpe.ini. The server and
        // client folders differ, so the path a test gets back shows which section was read.
        put(host + "d_azi/" + company.toLower() + "parpe.ini",
            "[AMBIENTE]\r\n" + ambiente + "\r\n[Dir Archivi Server]\r\nAzienda=/srv/server\r\n"
            "[Dir Archivi Client]\r\nAzienda=/srv/client\r\n");
    }
};

}  // namespace

TEST_F(Configurazione, DirWindowsAndProfileStrings)
{
    // The closing backslash is part of the value: file names are appended to it directly, as on
    // the next line.
    EXPECT_EQ(DirWindows(), windows + "\\");
    const QString file = CartellaWindows + "VASTROVB.INI";
    ScriviStringaIni("Sezione", "Chiave", "valore", file);
    // The name was built with a backslash, yet the file must appear inside the folder and not as
    // one whose name contains a backslash.
    EXPECT_TRUE(QFile::exists(windows + "/VASTROVB.INI"));
    EXPECT_EQ(LeggiStringaIni("chiave", "predefinito", "SEZIONE", file), "valore");
    EXPECT_EQ(LeggiStringaIni("Manca", "predefinito", "Sezione", file), "predefinito");

    // The whole 3000 characters are written, but a read gives back at most the first 2047.
    ScriviStringaIni("Sezione", "Lungo", QString(3000, QLatin1Char('x')), file);
    EXPECT_EQ(LeggiStringaIni("Lungo", "", "Sezione", file), QString(2047, QLatin1Char('x')));
}

TEST_F(Configurazione, PercorsoDbVuotiChoosesTheArchiveFolderByNode)
{
    // The server folder is expected when the node equals NodoIDUbicazioneArchivi, the client
    // folder otherwise. A node that is missing, empty or 0 counts as 1, so 0 against 0 still gives
    // the client. Numbers are read from their leading part and rounded: "1.6 stazione" becomes 2
    // and matches "2a". The company code loses its outer blanks, even those inside quotes.
    const struct {
        const char* ambiente;  // lines of AMBIENTE in VASTRO.INI besides "Dir vastro"
        const char* parpe;     // lines of AMBIENTE in the company host file
        const char* expected;
    } cases[] = {
        {"Codice Azienda=001", "NodoIDUbicazioneArchivi=1", "/srv/server\\VE001VUO.MDB"},  // node missing = 1
        {"NodoId=\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=1", "/srv/server\\VE001VUO.MDB"},
        {"NodoId=0\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=1", "/srv/server\\VE001VUO.MDB"},
        {"NodoId=2\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=2", "/srv/server\\VE001VUO.MDB"},
        {"NodoId=2\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=1", "/srv/client\\VE001VUO.MDB"},
        {"NodoId=1\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=0", "/srv/client\\VE001VUO.MDB"},
        {"NodoId=0\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=0", "/srv/client\\VE001VUO.MDB"},
        {"NodoId=1\r\nCodice Azienda=001", "", "/srv/client\\VE001VUO.MDB"},
        {"NodoId=1.6 stazione\r\nCodice Azienda=001", "NodoIDUbicazioneArchivi=2a", "/srv/server\\VE001VUO.MDB"},
        {"NodoId=1\r\nCodice Azienda=   001  ", "NodoIDUbicazioneArchivi=1", "/srv/server\\VE001VUO.MDB"},
        {"NodoId=1\r\nCodice Azienda=\" 001 \"", "NodoIDUbicazioneArchivi=1", "/srv/server\\VE001VUO.MDB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ambiente) + " / " + c.parpe);
        vastroIni(c.ambiente);
        parpeIni("001", c.parpe);
        EXPECT_EQ(PercorsoDbVuoti(), QString::fromLatin1(c.expected));
    }
}

TEST_F(Configurazione, PercorsoDbVuotiWithMissingValues)
{
    vastroIni("NodoId=1\r\nCodice Azienda=001");
    EXPECT_EQ(PercorsoDbVuoti(), "\\VE001VUO.MDB");  // no company host file: no "Azienda"

    vastroIni("NodoId=1");
    // Without Codice Azienda the code is empty in both names: the host file is parpe.ini and the
    // archive is VEVUO.MDB. Node 1 against 0 selects the client folder.
    parpeIni("", "NodoIDUbicazioneArchivi=0");
    EXPECT_EQ(PercorsoDbVuoti(), "/srv/client\\VEVUO.MDB");

    // A program that has not set CartellaWindows still reads the Windows folder.
    vastroIni("Codice Azienda=001");
    parpeIni("001", "");
    CartellaWindows.clear();
    EXPECT_EQ(PercorsoDbVuoti(), "/srv/client\\VE001VUO.MDB");
}

TEST_F(Configurazione, PercorsoDbVuotiReportsANodeOutOfRange)
{
    // 40000 is above 32767, the largest signed 16-bit value; the -40000 further down is below the
    // smallest, -32768. Each must name the file that holds the bad number, so the second part
    // first puts a good node back in VASTRO.INI.
    vastroIni("NodoId=40000\r\nCodice Azienda=001");
    parpeIni("001", "NodoIDUbicazioneArchivi=1");
    QString result = PercorsoDbVuoti();
    // The file as the system names it: one kind of separator, the name it has on disk.
    EXPECT_EQ(result, "E' stato riscontrato un errore nella lettura del file " + windows +
                          "/vastro.ini. Impossibile Proseguire");
    EXPECT_TRUE(isConfigError(result));

    vastroIni("NodoId=1\r\nCodice Azienda=001");
    parpeIni("001", "NodoIDUbicazioneArchivi=-40000");
    result = PercorsoDbVuoti();
    EXPECT_EQ(result, "E' stato riscontrato un errore nella lettura del file " + host +
                          "d_azi/001parpe.ini. Impossibile Proseguire");
    EXPECT_TRUE(isConfigError(result));
}

// A configuration file that is there and is no plain file is named, with what it is; never read as a
// missing one (nor, a pipe, waited on).
TEST_F(Configurazione, PercorsoDbVuotiNamesAConfigurationFileThatIsNoPlainFile)
{
    const auto pipe = [](const QString& f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; };
    const auto cartella = [](const QString& f) { return QDir().mkpath(f); };
    const struct {
        const char* caso;
        bool parpe;  // the company host file, else VASTRO.INI
        std::function<bool(const QString&)> pianta;
        const char* cosa;
    } casi[] = {
        {"VASTRO.INI a pipe", false, pipe, "una pipe"},
        {"VASTRO.INI a folder", false, cartella, "una cartella"},
        {"PARPE.INI a pipe", true, pipe, "una pipe"},
        {"PARPE.INI a folder", true, cartella, "una cartella"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString vastro = windows + "/vastro.ini";
        const QString parpe = host + "d_azi/001parpe.ini";
        // Whatever the previous case planted must go first, since mkfifo fails on a path that
        // exists. QFile::remove takes away a file or a pipe, removeRecursively a folder.
        for (const QString& f : {vastro, parpe}) {
            QFile::remove(f);
            QDir(f).removeRecursively();
        }
        // The company file is reached only through a readable VASTRO.INI, which gives the host
        // folder and the code 001. In the other cases the planted object takes the place of
        // VASTRO.INI itself.
        if (c.parpe)
            vastroIni("NodoId=1\r\nCodice Azienda=001");
        const QString file = c.parpe ? parpe : vastro;
        ASSERT_TRUE(c.pianta(file));
        const QString result = PercorsoDbVuoti();
        EXPECT_EQ(result, "E' stato riscontrato un errore nella lettura del file " + file +
                              ": non è un file ordinario: è " + QString::fromUtf8(c.cosa) + ". Impossibile Proseguire");
        EXPECT_TRUE(isConfigError(result));
    }
}

// "E' stato riscontrato un errore" is exactly 30 characters long: text after it is ignored, one
// character less fails, and case counts. A change to the start of the lookup's message would break
// this recognition.
TEST(IsConfigError, ComparesTheFirst30Characters)
{
    EXPECT_TRUE(isConfigError("E' stato riscontrato un errore"));
    EXPECT_TRUE(isConfigError("E' stato riscontrato un errore qualsiasi"));
    EXPECT_FALSE(isConfigError("E' stato riscontrato un error"));
    EXPECT_FALSE(isConfigError("e' stato riscontrato un errore"));
    EXPECT_FALSE(isConfigError("/srv/client\\VE001VUO.MDB"));
    EXPECT_FALSE(isConfigError(""));
}

TEST_F(Configurazione, CercaPathVastroIniFindsThePrinterConfiguration)
{
    // Only the whole word NO, in any case, selects the Windows folder. "NOT" shows that a prefix
    // is not enough, and an empty or missing key means the host folder.
    const struct {
        const char* globale;  // nullptr: key missing
        bool inWindows;
    } cases[] = {
        {"NO", true}, {"no", true}, {"No", true},
        {"SI", false}, {"", false}, {"NOT", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.globale ? c.globale : "(missing)");
        vastroIni(c.globale ? QByteArray("Configurazione globale=") + c.globale : QByteArray());
        QString path, section;
        Cerca_Path_Vastro_ini(path, section);
        EXPECT_EQ(path, c.inWindows ? CartellaWindows : host);
        EXPECT_EQ(section, "Stampe Cellarix");
    }
    // Among the values tried, 10 alone changes the section. The path is not checked here, as
    // VASTRO.INI is still the one from the last case above.
    for (int16_t tipo : {0, 1, 3, 10}) {
        TipoProgramma = tipo;
        QString path, section;
        Cerca_Path_Vastro_ini(path, section);
        EXPECT_EQ(section, tipo == 10 ? "Stampa Bolle Cellarix" : "Stampe Cellarix") << tipo;
    }
}
