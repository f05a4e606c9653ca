// The number texts of the export layouts, as tables of cases.
#include "VELMEXPO/Formati.h"

#include <gtest/gtest.h>

namespace cellarix::velmexpo {
namespace {

// The sign takes the first place, zeros fill the middle and two decimals close the text, so width
// 15 leaves 11 whole digits. A longer number loses its leading digits, and decimals are cut, not
// rounded: 1234.567 ends in ,56.
TEST(Formati, FormattaCampoSignFirstThenZerosTwoDecimals)
{
    const struct {
        const char* in;
        const char* out;
    } casi[] = {
        {"12.5", "+00000000012,50"}, {"-3", "-00000000003,00"},  {"0", "+00000000000,00"},
        {"1234.567", "+00000001234,56"}, {"-0,5", "-00000000000,50"}, {"12345678901234", "+45678901234,00"},
    };
    for (const auto& c : casi) {
        QString v = QString::fromLatin1(c.in);
        Formatta_Campo(v, 15);
        EXPECT_EQ(v.toStdString(), c.out) << c.in;
    }
}

// The argument changes too: 2.3449 is cut to 2.344, raised by 0.0001 to the 2.3441 left in the
// variable, and returned as 2.34.
TEST(Formati, ArrEuroCutsToThreeDecimalsThenRoundsAndKeepsTheCutValue)
{
    const struct {
        double in, out, dopo;
    } casi[] = {{1.125, 1.13, 1.1251}, {2.3449, 2.34, 2.3441}, {2.3456, 2.35, 2.3451}, {0, 0, 0.0001}};
    for (const auto& c : casi) {
        double a = c.in;
        EXPECT_DOUBLE_EQ(ArrEuro(a), c.out) << c.in;
        EXPECT_NEAR(a, c.dopo, 1e-9) << c.in;
    }
}

TEST(Formati, FormattaConPuntoRightAlignsWithAPoint)
{
    QString v = QStringLiteral("12,5");
    Formatta_con_Punto(v, 18);
    EXPECT_EQ(v, QStringLiteral("              12.5"));
    // Only the first comma turns into a point, and a text wider than the field keeps its last
    // characters.
    v = QStringLiteral("1,2,3");
    Formatta_con_Punto(v, 4);
    EXPECT_EQ(v, QStringLiteral(".2,3"));
    v = QStringLiteral("12345678901234567890");
    Formatta_con_Punto(v, 18);
    EXPECT_EQ(v, QStringLiteral("345678901234567890"));
}

TEST(Formati, DecimalTextAndCutDecimals)
{
    EXPECT_EQ(TestoDecimale(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(TestoDecimale(-3), QStringLiteral("-3"));
    EXPECT_EQ(TestoDecimale(0.25), QStringLiteral("0,25"));
    EXPECT_EQ(TestoDecimale(-0.5), QStringLiteral("-0,5"));
    EXPECT_EQ(TestoDecimale(-0.0), QStringLiteral("0"));
    EXPECT_EQ(TestoDecimale(999999999999999.0), QStringLiteral("999999999999999"));
    // Fifteen digits are still written out in full; this value has sixteen and takes the exponent
    // form.
    EXPECT_EQ(TestoDecimale(-1e15), QStringLiteral("-1E+15"));
    // The separator goes and exactly the requested decimals stay, zero-filled or cut: 1,23456 with
    // 3 gives 1 and 234.
    EXPECT_EQ(TagliaDecimali(QStringLiteral("12,5"), 2), QStringLiteral("1250"));
    EXPECT_EQ(TagliaDecimali(QStringLiteral("2"), 5), QStringLiteral("200000"));
    EXPECT_EQ(TagliaDecimali(QStringLiteral("1,23456"), 3), QStringLiteral("1234"));
}

}  // namespace
}  // namespace cellarix::velmexpo
