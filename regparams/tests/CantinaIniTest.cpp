// The options file: its default text, the fixed-column reading into the form's controls and the rewrite.
#include "regparams/CantinaIni.h"
#include "regparams/FileRighe.h"
#include "regparams/tests/Supporto.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace cellarix {
namespace {

using test::ControlliSemplici;

// Gives each test a temporary company of its own, with file() naming CANTINA.INI in that company's
// Windows folder. The calls under test take no path, so they and the checks meet on this one file.
// Tests either plant the file first or leave it missing, then look at the ControlliSemplici
// arrays, the returned lines or the raw bytes.
class CantinaIni : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a company
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }
    QString file() const { return azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"); }
    // ASSERT_TRUE returns only from this helper: after a failed write the failure is recorded, but
    // the calling test goes on.
    void scriviRighe(const QStringList& righe) { ASSERT_TRUE(ScriviRigheFile(file(), righe)); }

    testing::TempCompany azienda;
};

TEST_F(CantinaIni, DefaultTextIsWrittenOnlyWhenTheFileIsMissing)
{
    ASSERT_TRUE(ScriviCantinaIniPredefinito());
    const QByteArray dati = test::contenuto(file());
    // Splitting on LF leaves the CR at the end of each piece, so the expected strings below carry
    // it. The empty text after the last LF counts as a piece too, which gives 79 for 78 lines.
    const QList<QByteArray> righe = dati.split('\n');
    ASSERT_EQ(righe.size(), 79);  // 78 lines, each ended by CR LF
    EXPECT_EQ(righe[0], "[STAMPA REGISTRI CANTINA]\r");
    EXPECT_EQ(righe[2], "DepositoDiLavoroOrdin=000\r");
    EXPECT_EQ(righe[35], "[GESTIONE VUOTI]\r");
    EXPECT_EQ(righe[62], "Attiva_Gestione_Vuoti = Si\r");
    EXPECT_TRUE(righe[76].endsWith("al posto della quantit\xE0\r"));  // code page 1252, not UTF-8
    EXPECT_EQ(righe[77], ";Vuoti_Uguale_ai_Colli=SI\r");
    EXPECT_TRUE(righe[78].isEmpty());

    // A file that exists, whatever it holds, is left alone.
    ASSERT_TRUE(test::scrivi(file(), "mio\r\n"));
    ASSERT_TRUE(ScriviCantinaIniPredefinito());
    EXPECT_EQ(test::contenuto(file()), "mio\r\n");
}

TEST_F(CantinaIni, FixedColumnReaderTakesTheLastEnabledLineOfAKey)
{
    // The first key stands three times: 001, a disabled 009, then 002xx in lower case. The
    // disabled line is passed over and the later enabled one wins, so a length of 3 gives "002"
    // and a length of -1 the whole rest, "002xx".
    const OpzioniCantina opzioni({QStringLiteral("DEPOSITODILAVOROORDIN=001"), QStringLiteral(";DepositoDiLavoroOrdin=009"),
                                  QStringLiteral("depositodilavoroordin=002xx"), QStringLiteral("Codice_Listino_Premi=45"),
                                  QStringLiteral("Attiva_Gestione_Vuoti = Si")});
    EXPECT_EQ(opzioni.Valore(QStringLiteral("DepositoDiLavoroOrdin"), 3), "002");
    EXPECT_EQ(opzioni.Valore(QStringLiteral("DEPOSITODILAVOROORDIN"), -1), "002xx");
    // This key has 20 characters and the others 21: the value's column follows the key's own
    // length, one past the character after it.
    EXPECT_EQ(opzioni.Valore(QStringLiteral("CODICE_LISTINO_PREMI"), 2), "45");
    // The blank before "=" moves the value: fixed-column readers see "= ".
    EXPECT_EQ(opzioni.Valore(QStringLiteral("ATTIVA_GESTIONE_VUOTI"), 2), "= ");
    // The third argument comes back when no line has the key; Presente tells that default from a
    // value really read.
    EXPECT_EQ(opzioni.Valore(QStringLiteral("STAMPA_REGISTRICANTIN"), 2, QStringLiteral("NO")), "NO");
    EXPECT_FALSE(opzioni.Presente(QStringLiteral("STAMPA_REGISTRICANTIN")));
}

TEST_F(CantinaIni, MissingFileIsCreatedAndReadBackSoThatOptionsCanBeSaved)
{
    ControlliSemplici c;
    int16_t errore = 0;
    // Starts as true so that the check below proves the call clears it; the next test starts from
    // false for the opposite reason.
    bool mostra = true;
    LeggiCantinaIni(c, errore, &mostra);
    EXPECT_EQ(errore, 0);
    EXPECT_FALSE(mostra);
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_TRUE(c.spunte[0]);
    EXPECT_EQ(c.testi[0], "000");
}

TEST_F(CantinaIni, UnreadableFileSetsTheErrorAndAsksForTheMessage)
{
    ASSERT_TRUE(QDir().mkpath(file()));  // a folder in the file's place: present but unreadable
    ControlliSemplici c;
    int16_t errore = 0;
    bool mostra = false;
    LeggiCantinaIni(c, errore, &mostra);
    EXPECT_NE(errore, 0);
    EXPECT_TRUE(mostra);
    EXPECT_TRUE(c.spunte[0]);  // the preset stays
}

// The registers' reading: a file that is there and is no plain file is named with what it is (a pipe
// never waited on); a missing one leaves the defaults without a word.
TEST_F(CantinaIni, AFileThatIsNoPlainFileIsNamedNeverReadAsMissing)
{
    // pianta puts the case's object at the path. A null illeggibile means the read still gives no
    // options but must leave the message empty, which is how a caller tells a missing file from an
    // unreadable one.
    const struct {
        const char* caso;
        std::function<bool(const QString&)> pianta;
        const char* illeggibile;
    } casi[] = {
        {"pipe", [](const QString& f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; },
         " non può essere letto: non è un file ordinario: è una pipe. Impossibile proseguire."},
        {"folder", [](const QString& f) { return QDir().mkpath(f); },
         " non può essere letto: non è un file ordinario: è una cartella. Impossibile proseguire."},
        {"missing", [](const QString&) { return true; }, nullptr},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Both removals are needed, since remove does not take away a folder and rmdir takes away
        // nothing else. Their results are ignored because on the first pass there is nothing to
        // remove.
        QFile::remove(file());
        QDir().rmdir(file());
        ASSERT_TRUE(c.pianta(file()));
        // The old text must not survive: each read has to replace it with its own message or empty
        // it.
        QString illeggibile = QStringLiteral("prima");
        EXPECT_FALSE(OpzioniCantina::Leggi(file(), illeggibile));
        EXPECT_EQ(illeggibile, c.illeggibile ? QStringLiteral("Il file ") + file() + QString::fromUtf8(c.illeggibile) : QString());
    }
    QDir().rmdir(file());
    scriviRighe({QStringLiteral("Stampa_RegistriCantin=SI")});
    QString illeggibile = QStringLiteral("prima");
    const auto letto = OpzioniCantina::Leggi(file(), illeggibile);
    ASSERT_TRUE(letto);
    EXPECT_EQ(letto->Valore(QStringLiteral("STAMPA_REGISTRICANTIN"), 2), QStringLiteral("SI"));
    EXPECT_TRUE(illeggibile.isEmpty());
}

TEST_F(CantinaIni, ReadingSkipsDisabledLinesAndIgnoresCase)
{
    // Line two splits by column into si, 000123, b and 045: check 2, then inputs 2, 3 (raised to
    // "B") and 4. Had the disabled line been read, its 000999 could show up in input 2.
    scriviRighe({QStringLiteral(";Flegga_RegistriCantin=SI000999X999"),
                 QStringLiteral("sfleggaregistricantin=si000123b045"),
                 QStringLiteral("Flegga_SchedeArticoli=NO"),
                 QStringLiteral("AzzeraMovimentiDeposi=   "),
                 QStringLiteral("Raggr_Mov_Con_Causale=025"),
                 QStringLiteral("DepositoDiLavoroOrdin=   ")});
    ControlliSemplici c;
    c.testi[0] = QStringLiteral("xyz");
    int16_t errore = 0;
    LeggiCantinaIni(c, errore);
    EXPECT_EQ(errore, 0);
    EXPECT_FALSE(c.spunte[0]);
    EXPECT_TRUE(c.spunte[2]);
    EXPECT_FALSE(c.spunte[3]);
    EXPECT_FALSE(c.spunte[5]);
    EXPECT_EQ(c.testi[2], "000123");
    EXPECT_EQ(c.testi[3], "B");
    EXPECT_EQ(c.testi[4], "045");
    EXPECT_EQ(c.testi[1], "025");
    EXPECT_EQ(c.testi[0], "");  // emptied by the preset; a blank deposit sets nothing
    // The indexes whose text got a value are enabled; index 0, left empty by the blank deposit, is
    // not.
    EXPECT_TRUE(c.abilitati[2] && c.abilitati[3] && c.abilitati[4] && c.abilitati[1]);
    EXPECT_FALSE(c.abilitati[0]);
}

TEST_F(CantinaIni, ReadingTheDepositToCancel)
{
    // The first value splits into deposit "  2", number 000077, a blank alpha and 123. The second
    // line's 025 then replaces that 123 in input 4.
    scriviRighe({QStringLiteral("AzzeraMovimentiDeposi=  2000077 123"), QStringLiteral("AzzeraMovimentiCantin=SI025")});
    ControlliSemplici c;
    int16_t errore = 0;
    LeggiCantinaIni(c, errore);
    EXPECT_TRUE(c.spunte[5]);
    EXPECT_EQ(c.testi[5], "  2");
    EXPECT_EQ(c.testi[2], "000077");
    EXPECT_EQ(c.testi[3], "");  // blank alpha part leaves the box as it was
    EXPECT_EQ(c.testi[4], "025");  // the cancel-movements line read last
    EXPECT_TRUE(c.spunte[4]);
}

// The default text, read into the form and saved unchanged: only the managed lines move.
TEST_F(CantinaIni, RewriteOfTheUnchangedDefaultText)
{
    ControlliSemplici c;
    int16_t errore = 0;
    LeggiCantinaIni(c, errore);
    ASSERT_EQ(errore, 0);
    ASSERT_TRUE(ScriviCantinaIni(c).ok);

    // The expected text is the default with the managed lines replaced in place, so the comparison
    // also proves that no line is added, lost or moved. With no deposit to cancel and no grouping
    // causal, those two lines stay disabled.
    QStringList attese = TestoCantinaIniPredefinito();
    attese[2] = QStringLiteral("DepositoDiLavoroOrdin=000");
    attese[5] = QStringLiteral("Flegga_SchedeArticoli=SI");
    attese[8] = QStringLiteral("SFleggaSchedeArticoli=NO");
    attese[11] = QStringLiteral("SFleggaRegistriCantin=NO");
    attese[14] = QStringLiteral("Flegga_RegistriCantin=NO");
    attese[17] = QStringLiteral("AzzeraMovimentiCantin=NO");
    attese[23] = QStringLiteral(";AzzeraMovimentiDeposi=   ");
    attese[26] = QStringLiteral("Stampa_RegistriCantin=NO");
    attese[29] = QStringLiteral(";Raggr_Mov_Con_Causale=000");
    EXPECT_EQ(LeggiRigheFile(file()).value(), attese);
    EXPECT_FALSE(QFileInfo::exists(azienda.cartellaWindows() + QStringLiteral("/CANTINA.BAK")));
}

struct CasoRiscrittura {
    const char* nome;
    std::function<void(ControlliSemplici&)> imposta;
    QStringList prima;
    QStringList dopo;
};

TEST_F(CantinaIni, RewriteOfTheManagedLines)
{
    // Cases carry this line because the rewrite appends the grouping line when it is absent; the
    // two cases about that addition leave it out.
    const QString raggr = QStringLiteral(";Raggr_Mov_Con_Causale=000");
    // An existing line keeps its place and the spelling of its key: "depositodilavoroordin=001"
    // with input 0 at "7" becomes "depositodilavoroordin=007".
    const std::vector<CasoRiscrittura> casi = {
        {"disabled line is enabled", [](auto&) {}, {";Flegga_RegistriCantin=NO000000 000", raggr},
         {"Flegga_RegistriCantin=NO", raggr}},
        {"document selection padded",
         [](auto& c) {
             // The number is padded with zeros to six digits and the causal to three: SI, 000123,
             // B and 045 join into SI000123B045, the columns the reader splits.
             c.spunte[2] = true;
             c.testi[2] = "123";
             c.testi[3] = "B";
             c.testi[4] = "45";
         },
         {"SFleggaRegistriCantin=NO", raggr}, {"SFleggaRegistriCantin=SI000123B045", raggr}},
        {"cancel movements without causal", [](auto& c) { c.spunte[4] = true; }, {"AzzeraMovimentiCantin=NO", raggr},
         {"AzzeraMovimentiCantin=SI", raggr}},
        {"cancel movements with causal",
         [](auto& c) {
             c.spunte[4] = true;
             c.testi[4] = "25";
         },
         {"AzzeraMovimentiCantin=NO", raggr}, {"AzzeraMovimentiCantin=SI025", raggr}},
        {"deposit to cancel",
         [](auto& c) {
             // This deposit is padded with blanks, not zeros: "2" gives "  2". The empty inputs
             // fill their columns with 000000, a blank and 000, so the value is "  2000000 000".
             c.spunte[5] = true;
             c.testi[5] = "2";
         },
         {";AzzeraMovimentiDeposi=", raggr}, {"AzzeraMovimentiDeposi=  2000000 000", raggr}},
        {"deposit to cancel missing", [](auto& c) { c.spunte[5] = true; }, {"AzzeraMovimentiDeposi=  1000001 001", raggr},
         {";AzzeraMovimentiDeposi=   ", raggr}},
        {"working deposit", [](auto& c) { c.testi[0] = "7"; }, {"depositodilavoroordin=001", raggr},
         {"depositodilavoroordin=007", raggr}},
        {"grouping line added at the end", [](auto& c) { c.testi[1] = "25"; }, {"[GESTIONE VUOTI]", "x"},
         {"[GESTIONE VUOTI]", "x", "Raggr_Mov_Con_Causale=025"}},
        {"grouping line added disabled", [](auto&) {}, {"x"}, {"x", ";Raggr_Mov_Con_Causale=000"}},
        {"double semicolon kept", [](auto&) {}, {";;Stampa_RegistriCantin=SI", "Stampa_RegistriCantin", raggr},
         {";;Stampa_RegistriCantin=SI", "Stampa_RegistriCantin=NO", raggr}},
    };
    for (const CasoRiscrittura& caso : casi) {
        // Fresh controls for each case, so that no setting carries over into the next one.
        ControlliSemplici c;
        caso.imposta(c);
        EXPECT_EQ(RiscriviRigheCantina(caso.prima, c), caso.dopo) << caso.nome;
    }
}

TEST_F(CantinaIni, RewriteKeepsEveryOtherByteAndAFailedOneKeepsTheFile)
{
    // The accented byte, the trailing blanks and tab and the foreign section would show any
    // decoding or trimming. The grouping line is already in its disabled form, so only the print
    // line may change.
    const QByteArray prima = "; mia nota \xE8 \t \r\n"
                             "[ALTRO]\r\nChiave=Valore  \r\n"
                             "Stampa_RegistriCantin=NO\r\n"
                             "[GESTIONE VUOTI]\r\n"
                             ";Raggr_Mov_Con_Causale=000\r\n";
    ASSERT_TRUE(test::scrivi(file(), prima));
    ControlliSemplici c;
    c.spunte[6] = true;
    {
        // The inner braces end the limit before the second save, which has to succeed with the
        // same controls.
        test::LimiteFile limite(16);
        const EsitoOpzioni esito = ScriviCantinaIni(c);
        EXPECT_FALSE(esito.ok);
        EXPECT_FALSE(esito.errore.isEmpty());
    }
    EXPECT_EQ(test::contenuto(file()), prima);

    ASSERT_TRUE(ScriviCantinaIni(c).ok);
    QByteArray atteso = prima;
    atteso.replace("Stampa_RegistriCantin=NO", "Stampa_RegistriCantin=SI");
    EXPECT_EQ(test::contenuto(file()), atteso);
}

TEST_F(CantinaIni, RewriteOfAVanishedOrEmptyFileStartsFromTheDefaultText)
{
    // Three starts: an empty file, none at all and one of blank lines only. "<mancante>" is just a
    // marker for the second and is never written.
    for (const QByteArray& prima : {QByteArray(), QByteArray("<mancante>"), QByteArray("\r\n  \r\n")}) {
        SCOPED_TRACE(prima.constData());
        QFile::remove(file());
        if (prima != "<mancante>") {
            ASSERT_TRUE(test::scrivi(file(), prima));
        }
        ControlliSemplici c;
        c.testi[0] = QStringLiteral("4");
        ASSERT_TRUE(ScriviCantinaIni(c).ok);
        const QStringList righe = LeggiRigheFile(file()).value();
        EXPECT_EQ(righe.size(), 78);
        EXPECT_EQ(righe[2], "DepositoDiLavoroOrdin=004");

        // The save above left a full file, so the start is planted again for the second writer.
        QFile::remove(file());
        if (prima != "<mancante>") {
            ASSERT_TRUE(test::scrivi(file(), prima));
        }
        // An empty or blank file counts as missing here too and gets the default text, while a
        // single line such as "mio" is enough to have the file kept.
        ASSERT_TRUE(ScriviCantinaIniPredefinito());
        EXPECT_EQ(LeggiRigheFile(file()).value(), TestoCantinaIniPredefinito());
    }
}

}  // namespace
}  // namespace cellarix
