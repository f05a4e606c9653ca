// The general procedures of the empties programs: rounding, number texts, key filters, the options
// file and the host parameters.
#include "vuoti/FiltroTasti.h"
#include "vuoti/Servizi.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>

namespace cellarix::servizivuoti {
namespace {

// Covers both forms: the table gives the decimals itself, the last check takes them from
// NDecValori.
TEST(Arrotonda, HalfAwayFromZeroForEveryCountOfDecimals)
{
    struct Caso {
        double valore;
        int decimali;
        double atteso;
    };
    // Negative halves move away from zero as well, so -2.5 gives -3. 1.005 is the case whose
    // product with 100 falls just below the half and needs the relative nudge to reach 1.01.
    const Caso casi[] = {
        {2.7, 0, 3},       {2.5, 0, 3},       {2.4, 0, 2},        {-2.5, 0, -3},   {1.07, 1, 1.1},
        {1.04, 1, 1.0},    {1.2345, 2, 1.23}, {1.236, 2, 1.24},   {1.005, 2, 1.01}, {-1.005, 2, -1.01},
        {2.0005, 3, 2.001}, {1.5, 4, 1.5},    {1.23455, 4, 1.2346}, {0.1 + 0.2, 2, 0.3}, {0, 2, 0},
    };
    for (const Caso& c : casi)
        EXPECT_DOUBLE_EQ(Arrotonda(c.valore, c.decimali), c.atteso) << c.valore << " to " << c.decimali;
    NDecValori = 2;
    EXPECT_DOUBLE_EQ(Arrotonda(1.236), 1.24);
    // The variable is program-wide, so it is put back for the tests that follow in the same
    // process.
    NDecValori = 0;
}

TEST(TestiNumerici, DecimalsFormattingAndSevenCharacterColumns)
{
    EXPECT_EQ(ContaDecimali(12.5), 1);
    EXPECT_EQ(ContaDecimali(3), 0);
    EXPECT_EQ(ContaDecimali(0.125), 3);
    EXPECT_EQ(ContaDecimali(-0.5), 1);
    EXPECT_EQ(FormattaNumero(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(FormattaNumero(3), QStringLiteral("3"));
    EXPECT_EQ(FormattaNumero(0.25), QStringLiteral("0,25"));
    // The digits stop at six, the last one rounded up from 56 and a following 7, and the format
    // then has no place left for a zero before the comma.
    EXPECT_EQ(FormattaNumero(0.1234567), QStringLiteral(",123457"));
    EXPECT_EQ(fn(12), QStringLiteral("     12"));
    EXPECT_EQ(fn(-12), QStringLiteral("    -12"));
    EXPECT_EQ(fn(0), QStringLiteral("      0"));
    EXPECT_EQ(fn(123456789), QStringLiteral("123456789"));
}

// A filter answers with the character to enter, or 0 when the key is refused. Control keys such as
// backspace (8) and Enter (13) pass.
TEST(FiltroTasti, DecimalCommaAndSignedWholeNumbers)
{
    struct Decimale {
        const char* testo;
        char tasto;
        int atteso;
    };
    // With three decimals allowed, "12,345" takes no further digit. A point is turned into a
    // comma, but only while the text has none, and a minus is refused.
    const Decimale decimali[] = {
        {"12,345", '6', 0},  {"12,345", 8, 8},   {"12", '.', ','}, {"12", ',', ','}, {"12,3", ',', 0},
        {"12,3", '.', 0},    {"", '-', 0},       {"12,34", '5', '5'}, {"12", 'a', 0},  {"", '+', 0},
        {"1", '/', 0},       {"12", 13, 13},     {"", ' ', ' '},
    };
    for (const Decimale& c : decimali)
        EXPECT_EQ(FiltroTastiDecimale(QString::fromLatin1(c.testo), c.tasto, 3), c.atteso)
            << c.testo << " + " << int(c.tasto);

    struct Intero {
        const char* testo;
        int inizio;
        char tasto;
        int atteso;
    };
    // inizio is where the key would go in. A minus is taken only at the start of a text without
    // one, and "-5" refuses a digit at 0 because it would stand before the sign.
    const Intero interi[] = {
        {"", 0, '-', '-'}, {"5", 0, '-', '-'}, {"5", 1, '-', 0}, {"-5", 0, '-', 0}, {"-5", 0, '3', 0},
        {"-5", 2, '3', '3'}, {"12", 1, ',', 0}, {"12", 2, '.', 0}, {"12", 2, ' ', ' '}, {"", 0, 8, 8},
        {"", 0, 'x', 0},
    };
    for (const Intero& c : interi)
        EXPECT_EQ(FiltroTastiIntero(QString::fromLatin1(c.testo), c.inizio, c.tasto), c.atteso)
            << c.testo << " at " << c.inizio << " + " << int(c.tasto);
}

TEST(FiltroTasti, MandatoryFieldMessageOnlyForAnEnabledField)
{
    // Qt keeps references to argc and argv, so they are declared before the application and
    // outlive it. The application itself must exist before a widget is made.
    int argc = 1;
    char nome[] = "test";
    char* argv[] = {nome};
    QApplication app(argc, argv);
    ui::UiRecorder registro;
    ui::ScopedUi scope(registro);
    QLineEdit campo;
    campo.setObjectName(QStringLiteral("descr1"));
    CampoObbligatorio(&campo);
    campo.setEnabled(false);
    CampoObbligatorio(&campo);
    // Two calls, one line: the call on the disabled field shows nothing. The message names the
    // field by its object name.
    EXPECT_EQ(registro.lines(),
              QStringList{QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\tdescr1 - Campo obbligatorio.")});
}

class Azienda : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a company that
    // could not be set up.
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }
    QString cantina() const { return azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"); }
    testing::TempCompany azienda;
};

TEST_F(Azienda, MissingOptionsFileIsWrittenWithItsDefaultsAndRead)
{
    ASSERT_FALSE(QFile::exists(cantina()));
    // Keys without a default keep their old value when the file lacks them, so what an earlier
    // test read is wiped first.
    OpzioniCantina = {};
    // Starts with a text in it, to show that a successful reading clears it.
    QString illeggibile = QStringLiteral("prima");
    LeggiOpzioniCantina(illeggibile);
    EXPECT_EQ(illeggibile, QString());
    EXPECT_TRUE(QFile::exists(cantina()));
    // This option has no built-in default, so "SI" can only have come from the file just written.
    // The installation type 1 proves the same, its default being 0.
    EXPECT_EQ(OpzioniCantina.DisattivaCodiceVuoto, QStringLiteral("SI"));
    EXPECT_EQ(OpzioniCantina.TipoDiInstallazione, 1);
    EXPECT_EQ(OpzioniCantina.TipoInputDiDefault, QStringLiteral("7"));
    // The value is cut by column, so the characters found there are taken as they are, even an
    // equals sign.
    EXPECT_EQ(OpzioniCantina.AttivaGestioneVuoti, QStringLiteral("= "));
    EXPECT_EQ(OpzioniCantina.CodiceListinoPremi, QStringLiteral("97"));
    EXPECT_EQ(OpzioniCantina.PosizionePezziRiga2, 1);
}

TEST_F(Azienda, OptionsAreReadByColumnsWhateverTheLetterCase)
{
    // The keys have 21 characters and "=" is the 22nd, which puts the values at column 23. The
    // line beginning with a semicolon is not taken for its key.
    ASSERT_TRUE(azienda.scriviFile(cantina(), {QStringLiteral("disattiva_codicevuoto=no"),
                                               QStringLiteral("Attiva_Gestione_Vuoti=si"),
                                               QStringLiteral("Tipo_di_Installazione=x"),
                                               QStringLiteral(";Tipo_Input_di_Default=7"),
                                               QStringLiteral("PosizionePezziSuRiga2=05 -")}));
    OpzioniCantina = {};
    QString illeggibile;
    // From "05 -" the first two characters give the position 5 and the next two the separator
    // checked below.
    EXPECT_EQ(LeggiOpzioniCantina(illeggibile), 5);
    EXPECT_EQ(OpzioniCantina.DisattivaCodiceVuoto, QStringLiteral("NO"));
    EXPECT_EQ(OpzioniCantina.AttivaGestioneVuoti, QStringLiteral("SI"));
    // "x" has no numeric value and counts as 0.
    EXPECT_EQ(OpzioniCantina.TipoDiInstallazione, 0);
    EXPECT_EQ(OpzioniCantina.TipoInputDiDefault, QString());
    EXPECT_EQ(OpzioniCantina.SeparatorePezzi, QStringLiteral(" -"));
}

TEST_F(Azienda, DocumentAndAccountingParameters)
{
    // The handle is initialised and the table file opened before the first read, as both parameter
    // readers work on an open file.
    ASSERT_EQ(host::VBInit(1), 1);
    host::AperturaFile(1, host::file::TABAZI, 0);
    int16_t posizione = 0;
    EXPECT_EQ(LeggiParametriPVN(1, posizione), QStringLiteral("100"));
    // The read failed, yet the caller's 0 has already become 2.
    EXPECT_EQ(posizione, 2);
    EXPECT_EQ(LeggiParametriPCG(1), QStringLiteral("0"));

    ASSERT_TRUE(azienda.carica(R"({"type": "RecParDocumenti", "GestioneVuoti": "1", "ParametroPVN": "4", "TabellaTipi": ["", "", "ABCD"]}
{"type": "RecParPCG", "DecimaliValori": "2"})"));
    // posizione still holds the 2 left by the failed call, so the second letter of "ABCD" follows
    // the flag 1 and the parameter 4.
    EXPECT_EQ(LeggiParametriPVN(1, posizione), QStringLiteral("14B"));
    posizione = 4;
    EXPECT_EQ(LeggiParametriPVN(1, posizione), QStringLiteral("14D"));
    EXPECT_EQ(LeggiParametriPCG(1), QStringLiteral("2"));
    host::VBEnd(1);
}

}  // namespace
}  // namespace cellarix::servizivuoti
