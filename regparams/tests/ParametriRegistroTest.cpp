// The register sections of the per-company parameter file and the deposit's progress text.
#include "regparams/FileRighe.h"
#include "regparams/ParametriRegistro.h"
#include "regparams/tests/Supporto.h"
#include "shared/config/Configurazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>

namespace cellarix {
namespace {

// Works on the parameter file of a temporary company. percorso is the path as the code under test
// returns it, with a backslash before the name; file() names the same file with a slash, for the
// checks that look at its content directly.
class ParametriRegistro : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        percorso = PercorsoParametriRegistri();
        // An empty path is how a configuration error shows, so the test body is not run with one.
        ASSERT_FALSE(percorso.isEmpty());
    }
    QString file() const { return azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT"); }

    testing::TempCompany azienda;
    QString percorso;
};

TEST_F(ParametriRegistro, PathComesFromTheEmptiesDatabase)
{
    EXPECT_EQ(percorso, azienda.cartellaArchivi() + QStringLiteral("\\VE___PRW.TXT"));
}

// SetUp() has already obtained a good path. The configuration is spoiled afterwards, so the second
// call has to read it again and cannot answer with the earlier result.
TEST_F(ParametriRegistro, ConfigurationErrorIsReportedAndNoFileIsMade)
{
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"),
                                   {QStringLiteral("[AMBIENTE]"), QStringLiteral("NodoId=40000")}));
    QString errore;
    EXPECT_TRUE(PercorsoParametriRegistri(&errore).isEmpty());
    EXPECT_TRUE(isConfigError(errore)) << errore.toStdString();
    CampiParametri campi;
    // An empty path makes the read fail rather than fall back to default values.
    EXPECT_FALSE(LeggiParRegAcc(QString(), QStringLiteral("001"), campi).ok);
}

TEST_F(ParametriRegistro, MissingFileGetsTheDefaultTextAndItsValues)
{
    CampiParametri campi;
    // Reading has to overwrite fields that have no value in the file too: this one must come back
    // empty.
    campi[3] = QStringLiteral("stale");
    ASSERT_TRUE(LeggiParRegAcc(percorso, QStringLiteral("001"), campi).ok);
    const QStringList righe = LeggiRigheFile(file()).value();
    EXPECT_EQ(righe, TestoParametriPredefinito(QStringLiteral("001")));
    EXPECT_EQ(righe.size(), 20);
    EXPECT_TRUE(righe.contains("Val_Depos_Garanzia001=0"));
    EXPECT_TRUE(righe.contains("Progr_RigaDep001Reg01=0"));
    // By position: 0 is the progress, 1 the date of the last print, 2 and 3 the DAA and DAS parts,
    // 5 and 6 the two deposit amounts, 7 the percentage, 8 the rounding and 9 the return code.
    const CampiParametri attesi = {"0", "0", " ", "", "", "0", "0", "10", "1000", "263"};
    EXPECT_EQ(campi, attesi);
}

// Each line of the file tries one rule: keys match in any case, a point is shown as a comma, and
// an empty percentage or a code of 000 gives the defaults 10 and 263.
TEST_F(ParametriRegistro, ExciseReadingDefaultsAndDecimalSeparators)
{
    ASSERT_TRUE(ScriviRigheFile(percorso, {"[GESTIONE REGISTRI ACCISE]",
                                           "Val_Depos_Garanzia002=0001234.50",
                                           "val_depos_ultimast002=12,5",
                                           "Progr_RigaDeposito002=000057xx",
                                           "Percent_CalcoloAccisa=",
                                           "Codice_CausaleRientro=000",
                                           "Progr_RigaDeposito002=000058",
                                           "[GESTIONE REGISTRI VINIFICAZIONE]",
                                           "Data_Ultima_Stampa002=31122016"}));
    CampiParametri campi;
    ASSERT_TRUE(LeggiParRegAcc(percorso, QStringLiteral("002"), campi).ok);
    EXPECT_EQ(campi[5], "0001234,50");  // the form shows the comma
    EXPECT_EQ(campi[6], "12,5");
    EXPECT_EQ(campi[0], "000058");   // the last line of a key wins
    EXPECT_EQ(campi[1], "");         // the other section's line is not read
    EXPECT_EQ(campi[7], "10");
    EXPECT_EQ(campi[9], "263");
    EXPECT_EQ(campi[2], "");         // no line: the DAA part stays empty

    // Italian writes decimals with a comma, so equal results for both spellings show that the
    // parsing does not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Italian));
    EXPECT_DOUBLE_EQ(ValoreNumerico(QStringLiteral(" 1234.50")), 1234.5);
    EXPECT_DOUBLE_EQ(ValoreNumerico(QStringLiteral("1234,50")), 1234.5);
    // The default locale holds for the whole process, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// Compared byte by byte: the CRLF line ends and the single byte E8, which is not valid UTF-8 on
// its own, must survive. The last line has no line end and gains one.
TEST_F(ParametriRegistro, ExciseRewriteOfANewDepositKeepsEveryOtherLine)
{
    const QByteArray prima = "[Profilo Altro]\r\nChiave = valore \xE8\r\n\r\n"
                             "[GESTIONE REGISTRI ACCISE]\r\n"
                             "Val_Depos_Garanzia001=0000000100\r\n"
                             "Percent_CalcoloAccisa=10\r\n"
                             "Codice_CausaleRientro=263\r\n"
                             "; nota\r\n"
                             "  [GESTIONE REGISTRI VINIFICAZIONE]\r\n"
                             "Progr_RigaDeposito002=000001\r\n"
                             "[Ultimo]\r\nx=1";
    ASSERT_TRUE(test::scrivi(file(), prima));
    CampiParametri campi;
    ASSERT_TRUE(LeggiParRegAcc(percorso, QStringLiteral("002"), campi).ok);
    campi[0] = QStringLiteral("57");
    campi[1] = QStringLiteral("31122016");
    campi[5] = QStringLiteral("1234,5");
    // Twelve digits for a field of ten: the leading two are dropped and 3456789012 is written.
    campi[6] = QStringLiteral("123456789012");
    campi[7] = QStringLiteral("12,5");
    ASSERT_TRUE(ScriviParRegAcc(percorso, QStringLiteral("002"), campi).ok);

    // The new deposit's lines go at the end of the excise section, before the next heading, which
    // is recognised despite its leading spaces. The percentage is replaced in its existing line,
    // without padding. Progr_RigaDeposito002 keeps 000001 in the winemaking section, because the
    // same key there is a different value.
    const QByteArray atteso = "[Profilo Altro]\r\nChiave = valore \xE8\r\n\r\n"
                              "[GESTIONE REGISTRI ACCISE]\r\n"
                              "Val_Depos_Garanzia001=0000000100\r\n"
                              "Percent_CalcoloAccisa=12.5\r\n"
                              "Codice_CausaleRientro=263\r\n"
                              "; nota\r\n"
                              "Val_Depos_Garanzia002=00001234.5\r\n"
                              "Val_Depos_UltimaSt002=3456789012\r\n"
                              "Progr_RigaDeposito002=000057\r\n"
                              "Data_Ultima_Stampa002=31122016\r\n"
                              "  [GESTIONE REGISTRI VINIFICAZIONE]\r\n"
                              "Progr_RigaDeposito002=000001\r\n"
                              "[Ultimo]\r\nx=1\r\n";
    EXPECT_EQ(test::contenuto(file()), atteso);
}

// Works on lists of lines alone. The first line has a matching key but stands before the section,
// so it stays as it is.
TEST_F(ParametriRegistro, ExciseRewriteOfKnownLinesAndWithoutTheSection)
{
    const QStringList prima = {"Val_Depos_Garanzia003=1", "[GESTIONE REGISTRI ACCISE]",
                               "Val_Depos_UltimaSt003=2", "progr_rigadeposito003=3", "Data_Ultima_Stampa003=4"};
    // abc is not a number and is written as typed, while 9,25 becomes 0000009.25, ten characters
    // wide.
    CampiParametri campi = {"abc", "01012017", "", "", "", "", "9,25", "", "", ""};
    // A key already in the file keeps its own spelling, here in lower case; only its value
    // changes.
    EXPECT_EQ(RiscriviSezioneAccise(prima, QStringLiteral("003"), campi),
              QStringList({"Val_Depos_Garanzia003=1", "[GESTIONE REGISTRI ACCISE]", "Val_Depos_UltimaSt003=0000009.25",
                           "progr_rigadeposito003=abc", "Data_Ultima_Stampa003=01012017"}));

    // A file without the section gains it with the form's values.
    const QStringList nuova = RiscriviSezioneAccise({"[Altro]", "a=1"}, QStringLiteral("003"), campi);
    ASSERT_GE(nuova.size(), 5);
    // A blank line sets the new section apart. The lines inside it are checked by presence, not by
    // order.
    EXPECT_EQ(nuova.mid(0, 4), QStringList({"[Altro]", "a=1", "", "[GESTIONE REGISTRI ACCISE]"}));
    EXPECT_TRUE(nuova.contains("Val_Depos_UltimaSt003=0000009.25"));
    EXPECT_TRUE(nuova.contains("Data_Ultima_Stampa003=01012017"));
}

TEST_F(ParametriRegistro, FailedRewriteKeepsTheOriginal)
{
    CampiParametri campi;
    ASSERT_TRUE(LeggiParRegAcc(percorso, QStringLiteral("001"), campi).ok);
    // The original is the default file that the read above has just created.
    const QByteArray prima = test::contenuto(file());
    campi[0] = QStringLiteral("99");
    {
        // The limit lasts until the closing brace, so the rewrite fails under it and the file is
        // read back after it is gone.
        test::LimiteFile limite(32);
        const EsitoParametri esito = ScriviParRegAcc(percorso, QStringLiteral("001"), campi);
        EXPECT_FALSE(esito.ok);
        EXPECT_FALSE(esito.errore.isEmpty());
    }
    EXPECT_EQ(test::contenuto(file()), prima);
}

// The register's designation chooses the keys: with R05 deposit 003 uses the lines ending in
// 003Reg05, with none it uses its general lines.
TEST_F(ParametriRegistro, WinemakingKeysFollowTheDesignation)
{
    ASSERT_TRUE(ScriviRigheFile(percorso, {"[GESTIONE REGISTRI VINIFICAZIONE]",
                                           "Data_Ultima_Stampa001=0",
                                           "Data_U_Stampa003Reg05=15032020",
                                           "Progr_RigaDep003Reg05=000042",
                                           "Progr_RigaDeposito003=000007",
                                           "Data_Ultima_Stampa003=  01022019 ",
                                           "ParteAlfaNumerica_DAS=Z"}));
    // First opening without a designation: the first dated line decides the register.
    QString designazione;
    // Zero means that no reading has taken place yet. The first call searches for the register and
    // sets it to 1.
    int16_t prima = 0;
    CampiParametri campi;
    ASSERT_TRUE(LeggiParRegVin(percorso, QStringLiteral("003"), designazione, prima, campi).ok);
    EXPECT_EQ(designazione, "R05");
    EXPECT_EQ(prima, 1);
    EXPECT_EQ(campi[0], "000042");
    EXPECT_EQ(campi[1], "15032020");
    EXPECT_EQ(campi[3], "Z");

    // Later openings keep the empty designation and read the deposit's general lines.
    designazione.clear();
    // prima is now 1, so the search is not repeated, although Data_U_Stampa003Reg05 is still in
    // the file.
    ASSERT_TRUE(LeggiParRegVin(percorso, QStringLiteral("003"), designazione, prima, campi).ok);
    EXPECT_EQ(designazione, "");
    EXPECT_EQ(campi[0], "000007");
    EXPECT_EQ(campi[1], "1022019");  // the date's numeric value

    campi[0] = QStringLiteral("8");
    const QStringList dopo = RiscriviSezioneVinificazione(LeggiRigheFile(file()).value(), QStringLiteral("003"),
                                                          QStringLiteral("R07"), campi);
    // R07 has no lines yet, so two are appended after the seven existing ones: the 8 is padded to
    // 000008 and the date is written as the field holds it.
    EXPECT_EQ(dopo.mid(7), QStringList({"Progr_RigaDep003Reg07=000008", "Data_U_Stampa003Reg07=1022019"}));
    EXPECT_EQ(dopo.mid(0, 7), LeggiRigheFile(file()).value());
}

// Needs no company, since the progress is only a text: characters 0 to 7 are the date and 8 to 13
// the number.
TEST(ProgressiDeposito, ReadAndWrittenInPlace)
{
    CampiParametri campi;
    LeggiParRegImb(QStringLiteral("31122016000123"), campi);
    EXPECT_EQ(campi[1], "31122016");
    EXPECT_EQ(campi[0], "000123");

    QString testo = QStringLiteral("31122016000123");
    campi[0] = QStringLiteral("124");
    campi[1] = QStringLiteral("01012017");
    ScriviParRegImb(testo, campi);
    EXPECT_EQ(testo, "01012017000124");

    // A deposit whose record was not read hands over an empty text: the write makes a whole one.
    testo.clear();
    // Seven digits, as a date looks once its leading zero is lost. The write restores it to
    // 01012017, so the number still starts at the ninth character.
    campi[1] = QStringLiteral("1012017");
    ScriviParRegImb(testo, campi);
    EXPECT_EQ(testo, "01012017000124");
}

}  // namespace
}  // namespace cellarix
