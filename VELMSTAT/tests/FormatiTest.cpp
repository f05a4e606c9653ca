// The statistics' cell formatter: every figure of the six statistics goes through it.
#include "VELMSTAT/Formati.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cellarix::velmstat {
namespace {

struct Caso {
    const char* valore;
    int16_t tipo;
    int16_t larghezza;
    int16_t decimali;
    const char* atteso;
};

TEST(FormattaColonna, CelleDelleStatistiche)
{
    // Type 0 is text, padded or cut on the right to the width; types 1 and 2 are numbers set to
    // the right; types 3 and 4 read a date year first or day first. A date does not keep to the
    // width: 8 gives ten characters. Width 7 turns 12345.5 into asterisks because 12345,50 needs
    // eight.
    const Caso casi[] = {
        {" 125", 1, 9, 0, "      125"},
        {" 12.5", 1, 9, 0, "    12,50"},
        {" .5", 1, 9, 0, "      ,50"},
        {"-.5", 1, 9, 0, "     -,50"},
        {" 1.234", 1, 9, 0, "    1,234"},
        {" 1234.5678", 1, 15, 0, "      1234,5678"},
        {"12.5", 1, 8, 2, "   12,50"},
        {"3.14159", 1, 8, 2, "    3,14"},
        {"7", 1, 8, 2, "       7"},
        // A number wider than its cell never loses digits.
        {" 12345.5", 1, 7, 0, "*******"},
        {" 1234.5", 2, 10, 2, "   1234,50"},
        {" 0", 2, 7, 2, "      0"},
        {" 3.33333333333333", 2, 8, 2, "    3,33"},
        {"-100", 2, 7, 2, "-100,00"},
        {" 12345.678", 2, 7, 2, "*******"},
        {"Vendite senza Categoria Clienti", 0, 30, 0, "Vendite senza Categoria Client"},
        {"", 0, 10, 0, "          "},
        {"20161129", 3, 8, 0, "29/11/2016"},
        {"20161129", 3, 6, 0, "29/11/16"},
        {"29112016", 4, 8, 0, "29/11/2016"},
    };
    for (const Caso& c : casi) {
        QString v = QString::fromUtf8(c.valore);
        // FormattaColonna takes the decimals by reference and writes to them, so each row lends it
        // a copy.
        int16_t dec = c.decimali;
        EXPECT_EQ(FormattaColonna(v, c.tipo, c.larghezza, dec), QString::fromUtf8(c.atteso)) << c.valore;
        EXPECT_EQ(v, QString::fromUtf8(c.atteso)) << "the caller's text holds the cell";
    }
}

TEST(FormattaColonna, DecimaliRiceveLaPosizioneDellaVirgola)
{
    QString v = QStringLiteral(" 12.5");
    int16_t dec = 2;
    FormattaColonna(v, 1, 8, dec);
    // In 12,50 the comma is the third character, whichever end of the digits it is counted from.
    EXPECT_EQ(dec, 3);
    v = QStringLiteral("7");
    // dec still holds 3 here, so the 0 expected below shows that a text without a comma resets it.
    FormattaColonna(v, 1, 8, dec);
    EXPECT_EQ(dec, 0);
}

// The value cells that skip the formatter give its very text: amounts summed with binary noise, shares
// and average prices of a few hundredths up to past the cell's width, negative ones, tiny ones.
TEST(CelleDiValore, ComeIlFormattatore)
{
    const double valori[] = {1,         -1,           0.1 + 0.2,   1234.5,      -1234.505,      99999999.99,
                             100000000, 123456789.12, 0.0001,      1e-7,        -0.004,         0.125,
                             2.675,     1.005,        -2.345,      3.333333333, 33333.3333333, 999999.995,
                             12345.678, 1e15 / 3,     -0.0049999,  66.666666666, 1e-300,       7.5e8 + 0.123456,
                             1.2345,    -7.0044};
    for (const double v : valori) {
        // Rounding to six decimals first turns 0.1 + 0.2, held as 0.30000000000000004, into 0.3,
        // so that the noise cannot reach the expected cell.
        EXPECT_EQ(cellaImporto(v, 15).toString(), Cella(TestoDouble(std::round(v * 1e6) / 1e6), 1, 15) + u'|') << v;
        EXPECT_EQ(cellaPercento(v, 7).toString(), Cella(TestoDouble(v), 2, 7, 2) + QStringLiteral("%|")) << v;
        char16_t testo[24];
        qsizetype n = 0;
        // The function may decline a value by returning false, and sizes under 0.01 are not
        // compared. Width 30 leaves room for the longest value and trimming drops the padding, so
        // only the figures are compared.
        if (dueDecimaliRapidi(v, testo, n) && std::fabs(v) >= 0.01) {
            EXPECT_EQ(QStringView(testo, n).toString(), Cella(TestoDouble(v), 2, 30, 2).trimmed()) << v;
        }
    }
}

TEST(NumeroRegionale, TestiDellaSituazioneAgenti)
{
    EXPECT_EQ(NumeroRegionale(QStringLiteral("1234,5")), 1234.5);
    EXPECT_EQ(NumeroRegionale(QStringLiteral("-20")), -20);
    EXPECT_EQ(NumeroRegionale(QStringLiteral(",5")), 0.5);
    EXPECT_EQ(NumeroRegionale(QStringLiteral("  ")), 0);
    // Two commas, a sign or a comma alone and a trailing letter must throw, while the blanks above
    // count as zero.
    for (const char* errato : {"1,2,3", "-", ",", "12a"})
        EXPECT_THROW(NumeroRegionale(QString::fromLatin1(errato)), ErroreRuntime) << errato;
    EXPECT_EQ(TestoRegionale(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(TestoRegionale(0), QStringLiteral("0"));
    EXPECT_EQ(TestoRegionale(-12), QStringLiteral("-12"));
}

}  // namespace
}  // namespace cellarix::velmstat
