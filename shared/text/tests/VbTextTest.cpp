/*
 * Pins the conversions to exact results, mostly through tables that pair an input with its
 * expected text or value. Texts are compared whole, so a leading blank or a missing zero counts as
 * a difference. Inside the loops a trace or a streamed message names the input, because a failure
 * would otherwise show the same line whichever row caused it. Checks outside the tables cover
 * thrown errors, single-precision values and the functions with few cases.
 */
#include "shared/text/VbText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace cellarix;

// Val keeps what it could read and drops the rest: "1.2.3" gives 1.2, and "1e+x" gives 1 because
// the exponent has no digits. &HFFFF is read as a signed 16-bit number, hence -1, while &H10000 no
// longer fits 16 bits and gives 65536.
TEST(Val, ReadsTheLeadingNumber)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},           {"abc", 0},        {"$5", 0},          {"-", 0},
        {"  12", 12},      {"\t 3.5kg", 3.5}, {"1 2 3", 123},     {"1\n2", 12},
        {" - 4", -4},      {"+7", 7},         {".5", 0.5},        {"-.5", -0.5},
        {"0012", 12},      {"5-", 5},         {"1,5", 1},         {"1.2.3", 1.2},
        {"1e3", 1000},     {"2D2", 200},      {"3E-2", 0.03},     {"1e", 1},
        {"1e+x", 1},       {"40000", 40000},  {"1e-400", 0},
        {"&HFF", 255},     {"&hff", 255},     {"&HFFFF", -1},     {"&H10000", 65536},
        {"&HFFFFFFFF", -1}, {"&O17", 15},     {"&H", 0},          {"&X1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.text)), c.expected);
    }
    // Too large a number throws, whereas 1e-400 in the table underflows quietly to 0.
    EXPECT_THROW(vb::Val(u"1e400"), std::overflow_error);
}

// The rows sit on both sides of the switch to exponent form: 123456789012345 has 15 digits and
// stays plain, 1e15 would need 16 and becomes 1E+15. Among small numbers, .0001 stays plain and
// 0.00001 does not.
TEST(Str, WritesTheGeneralNumberText)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, " 0"},          {-0.0, " 0"},           {1, " 1"},
        {-3, "-3"},         {12.5, " 12.5"},        {1234.5, " 1234.5"},
        {0.5, " .5"},       {-0.5, "-.5"},          {9512, " 9512"},
        {10.0 / 3, " 3.33333333333333"},            {123456789012345.0, " 123456789012345"},
        {1e15, " 1E+15"},   {1.5e20, " 1.5E+20"},   {0.0001, " .0001"},
        {0.00001, " 1E-05"}, {-2.5e-7, "-2.5E-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(vb::Str(c.value), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(vb::StrSingle(0.1f), " .1");
    EXPECT_EQ(vb::StrSingle(1.0f / 3), " .3333333");
    // Eight digits exceed the 7 allowed, so the value is rounded and takes the exponent form.
    EXPECT_EQ(vb::StrSingle(12345678.f), " 1.234568E+07");
}

// Digits fill the pattern from the right, around literals too: 1234 in "0000-00" is padded to
// 001234 and comes out as 0012-34. Rounding comes before grouping, so 999.996 gains a digit and a
// separator. The double nearest 1.005 lies slightly below it, and rounding that binary value would
// give 1,00.
TEST(Format, ItalianSeparatorsWhateverThePattern)
{
    const struct {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {1234.5, "#,0.00", "1.234,50"},
        {0, "#,0.00", "0,00"},
        {-1234.5, "#,0.00", "-1.234,50"},
        {999.996, "#,0.00", "1.000,00"},
        {42, "000000", "000042"},
        {1234567, "000000", "1234567"},
        {12.5, "#0.00000", "12,50000"},
        {3, "#0.00000", "3,00000"},
        {12.5, "##########0.00000", "12,50000"},
        {0.5, "#####.00", ",50"},
        {1234.567, "#####.00", "1234,57"},
        {0, "#########", ""},
        {7, "###", "7"},
        {1234, "###,###0.", "1.234,"},
        {1234.5678, "###,###0.00", "1.234,57"},
        {1234567.891, "###,##0.000", "1.234.567,891"},
        {1234567890123.0, "#####,###,###,##0", "1.234.567.890.123"},
        {0, "#####,###,###,###", ""},
        {0.1234567, ".000000", ",123457"},
        {12.5, ".000", "12,500"},
        {12.5, "####0.0", "12,5"},
        {1.005, "0.00", "1,01"},   // rounded on the decimal form, half up
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0,00"},  // no sign on a zero
        {5, "0.0#", "5,0"},
        {5.25, "0.0#", "5,25"},
        {7, "\"N.\"000", "N.007"},
        {7, "\\#0", "#7"},
        {1234, "0000-00", "0012-34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(vb::Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected));
    }
}

TEST(Conversions, RoundHalfToEvenAndOverflow)
{
    const struct {
        double value;
        int expected;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4},
        {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(vb::CInt(c.value), c.expected);
        EXPECT_EQ(vb::CLng(c.value), c.expected);
    }
    for (double bad : {32767.5, 40000.0, -32769.0, std::nan("")})
        EXPECT_THROW(vb::CInt(bad), std::overflow_error) << bad;
    EXPECT_EQ(vb::CLng(40000), 40000);
    EXPECT_EQ(vb::CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
    EXPECT_THROW(vb::CLng(2147483647.5), std::overflow_error);
    EXPECT_THROW(vb::CLng(1e10), std::overflow_error);

    EXPECT_EQ(vb::Int(-2.5), -3);
    EXPECT_EQ(vb::Fix(-2.5), -2);
    EXPECT_EQ(vb::Int(2.7), 2);
    EXPECT_EQ(vb::Fix(2.7), 2);
}

TEST(PadCut, CutsOrPadsToTheWidth)
{
    EXPECT_EQ(vb::padCut(u"abc", 5), "abc  ");
    EXPECT_EQ(vb::padCut(u"abcdef", 3), "abc");
    EXPECT_EQ(vb::padCut(u"", 2), "  ");
    EXPECT_EQ(vb::padCut(u"abc", 0), "");
}

// Unlike Val, CDbl takes the whole text or nothing: "12a" and "1e5" are refused, not read in part.
TEST(CDbl, ReadsItalianNumbersAndRefusesTheRest)
{
    const std::pair<const char*, double> letti[] = {
        {"1.250,5", 1250.5}, {" 12 ", 12}, {",5", 0.5}, {"-2", -2}, {"3-", -3}, {"+0,25", 0.25}, {"0", 0},
    };
    for (const auto& [testo, atteso] : letti) {
        const auto valore = vb::CDbl(QString::fromLatin1(testo));
        // Ends the test on an empty result, before the next line dereferences it.
        ASSERT_TRUE(valore.has_value()) << testo;
        EXPECT_DOUBLE_EQ(*valore, atteso) << testo;
    }
    for (const char* testo : {"", ",", "1,2,3", "1,2.3", "12a", "-", "1-2", "1e5"})
        EXPECT_FALSE(vb::CDbl(QString::fromLatin1(testo)).has_value()) << testo;
}
