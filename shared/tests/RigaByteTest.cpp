#include "shared/codec/Cp1252.h"
#include "shared/helpers/ColonnaTesto.h"
#include "shared/helpers/FormattaColonna.h"
#include "shared/output/RigaByte.h"
#include "shared/tests/TestSupport.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace cellarix;

namespace {

QByteArray byteDi(const QString& s) { return cp1252::encode(s); }

// Values that round at the edge of their decimals, carry into a new digit, lose their sign to
// rounding, need the exponent form, have a half at their 16th digit or lie outside the plain ways.
std::vector<double> valori()
{
    std::vector<double> v{0.0,    -0.0,     1.005,   2.675,    0.125,     -0.125,         0.5,        -0.004,
                          0.004,  9.995,    99.995,  999.9999, -999.9999, 1e-5,           1.5e-5,     0.0001234,
                          1e-7,   123.456,  28.9,    1257.6,   -76.57,    1.0 / 3,        2.0 / 3,    1e14 + 0.5,
                          1e15,   1e15 - 1, 1e16,    1.5e20,   -2.5e-30,  1e-300,         5e-324,     1e301,
                          393,    -12,      1e7,     12345678, 0.1 + 0.2, 1234567.891234, 4503599627370495.5,
                          1 + 5e-15, 9.999999999999995, 999999999999999.5, 0.00012345678901234567,
                          0.05,   -0.0005,  0.3,     12.3456,  -173.5,    112589990684.2624, 1125899906842.625,
                          90.4,   183.4,    0.0004,  99.99999999999999, 9.999999999999998, 0.1 * 3, 1234.5678,
                          12345678901.2345, 0.30000000000000004, 1e-4, 100.1, 99999999999999.9,
                          7,      -5,       100,     9999999,  -9999999,  16777216,       0.75f,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 caso(40);
    std::uniform_real_distribution<double> cifre(-7, 16);
    std::uniform_int_distribution<int> centesimi(-10000000, 10000000);
    for (int i = 0; i < 4000; ++i) {
        v.push_back((i % 2 ? -1 : 1) * std::pow(10.0, cifre(caso)));
        v.push_back(centesimi(caso) / 100.0);
        v.push_back(centesimi(caso) / 1000.0 + 0.0005);
        v.push_back(float(centesimi(caso) / 1000.0));
        // amounts as sums of amounts make them, a hair from their decimals
        v.push_back(centesimi(caso) / 100.0 + centesimi(caso) / 10.0 - centesimi(caso) / 100.0);
    }
    return v;
}

// Each column made as bytes is the text the string columns make, over the same values and widths.
// From 10^15 up the byte columns are made the string columns' way, which a comparison cannot fault:
// those columns are stated. Beyond 15 digits a figure keeps its first 15 (7 for a single) and zeros;
// without decimals it is its exponent text. Each is checked where it fits exactly, with room to spare
// and one place short.
TEST(RigaByte, NumbersAreTheStringColumnsText)
{
    const struct {
        double valore;
        int16_t decimali;
        const char* numero;
        const char* single;
    } grandi[] = {
        {1e15, 2, "1000000000000000,00", "1000000000000000,00"},
        {-1e15, 5, "-1000000000000000,00000", "-1000000000000000,00000"},
        {1e15, 0, "1E+15", "1E+15"},
        {-1e15, -1, "-1E+15", "-1E+15"},
        {999999999999999.5, 2, "1000000000000000,00", "1000000000000000,00"},
        {1234567890123456.7, 2, "1234567890123460,00", "1234568000000000,00"},
        {1234567890123456.7, 0, "1.23456789012346E+15", "1.234568E+15"},
        {1e16, 2, "10000000000000000,00", "10000000000000000,00"},
        {-2.5e17, 2, "-250000000000000000,00", "-250000000000000000,00"},
        {-2.5e17, 0, "-2.5E+17", "-2.5E+17"},
        {12345678901234567890.0, 5, "12345678901234600000,00000", "12345680000000000000,00000"},
        {1.5e20, -1, "1.5E+20", "1.5E+20"},
    };
    RigaByte r;
    for (const auto& c : grandi) {
        for (const bool single : {false, true}) {
            const QByteArray testo = single ? c.single : c.numero;
            const auto esatta = int16_t(testo.size());
            for (const int16_t w : {esatta, int16_t(esatta + 3), int16_t(esatta - 1)}) {
                const QByteArray atteso = w < esatta ? QByteArray(w, '*') : QByteArray(w - esatta, ' ') + testo;
                r.clear();
                if (single)
                    r.numeroSingle(float(c.valore), w, c.decimali);
                else
                    r.numero(c.valore, w, c.decimali);
                EXPECT_EQ(r.vista(), atteso) << (single ? "single " : "") << c.numero << " " << w << " " << c.decimali;
            }
        }
    }

    for (const double v : valori()) {
        for (const int16_t w : {int16_t(0), int16_t(2), int16_t(6), int16_t(10), int16_t(14)}) {
            for (const int16_t d : {int16_t(-1), int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(5)}) {
                QString atteso;
                AccodaNumero(atteso, v, w, d);
                r.clear();
                r.numero(v, w, d);
                ASSERT_EQ(r.vista(), byteDi(atteso)) << v << " " << w << " " << d;

                atteso.clear();
                AccodaColonna(atteso, vb::StrSingle(float(v)), 2, w, d);
                r.clear();
                r.numeroSingle(float(v), w, d);
                ASSERT_EQ(r.vista(), byteDi(atteso)) << "single " << v << " " << w << " " << d;
            }
            QString atteso;
            AccodaColonna(atteso, vb::Str(v), 1, w);
            r.clear();
            r.numeroGenerale(v, w);
            ASSERT_EQ(r.vista(), byteDi(atteso)) << "general " << v << " " << w;

            atteso = QString();
            const int16_t larghezza = qMax<int16_t>(w, 1);
            AccodaColonna(atteso, vb::StrSingle(float(v)).trimmed().right(larghezza), 1, larghezza);
            r.clear();
            r.singleADestra(float(v), larghezza);
            ASSERT_EQ(r.vista(), byteDi(atteso)) << "single right " << v << " " << w;
        }
    }
}

// The integer ways (a whole figure, one clearly away from a half, a single taken as its double) give
// the general conversion's text on the values that sit at their edges: halves in binary just above
// or below, negatives that round to zero, 15-digit values, the limits of the ways, large exponents.
TEST(RigaByte, FastFiguresAreTheGeneralText)
{
    const double bordi[] = {0.5,        -0.5,        1.5,          2.5,          0.125,         0.135,
                             1.005,      1.015,       2.675,        8.345,        -8.345,        0.285,
                             1.45,       0.045,       -0.0049,      -0.005,       -0.0051,       0.0000005,
                             4.35,       1234.565,    -1234.565,    9999.995,     999999.9995,   0.1 + 0.7,
                             123456789012.345, 999999999999.995, 99999999999.99951, 12345678901234.5,
                             999999999999999.0, -999999999999999.0, 1e15 - 0.5, 1e12 - 0.005,
                             4503599627370495.5, 9007199254740993.0, 1e-30, 1.1e-30, 9.9e-31, -1e-29,
                             1e22,       -3.7e19,     1.8446744073709552e19, 1e300, 5e-324, 2.0 / 3,
                             1000000.0,  999999.5,    0.0001,       0.00015,      0.000149999,   65535.49999999};
    RigaByte r;
    for (const double v : bordi) {
        for (int16_t d = -1; d <= 7; ++d) {
            for (const int16_t w : {int16_t(0), int16_t(8), int16_t(24)}) {
                QString atteso;
                AccodaNumero(atteso, v, w, d);
                r.clear();
                r.numero(v, w, d);
                EXPECT_EQ(r.vista(), byteDi(atteso)) << v << " " << w << " " << d;

                const auto f = float(v);
                if (!RigaByte::singleComeDouble(f, d))
                    continue;
                RigaByte single;
                single.numeroSingle(f, w, d);
                r.clear();
                r.numero(double(f), w, d);
                EXPECT_EQ(r.vista(), single.vista()) << "single " << f << " " << w << " " << d;
            }
        }
    }
    for (const double v : valori()) {
        const auto f = float(v);
        for (int16_t d = 1; d <= 6; ++d) {
            if (!RigaByte::singleComeDouble(f, d))
                continue;
            RigaByte single;
            single.numeroSingle(f, 12, d);
            r.clear();
            r.numero(double(f), 12, d);
            ASSERT_EQ(r.vista(), single.vista()) << "single " << f << " " << d;
        }
    }
    // A single counts as its double only away from a half at its last decimal.
    EXPECT_FALSE(RigaByte::singleComeDouble(0.125f, 2));
    EXPECT_FALSE(RigaByte::singleComeDouble(2.5f, 0));
    EXPECT_FALSE(RigaByte::singleComeDouble(1e6f + 0.25f, 1));
    EXPECT_TRUE(RigaByte::singleComeDouble(12.34f, 1));
}

TEST(RigaByte, TextsAreTheStringColumnsText)
{
    const QByteArray testi[] = {"",           "   ",          "ABC",         "  ABC  ",    "\tA B\r\n",
                                "ROSSI MARIO", "12345678901234", "1,5",        "-1.5E+20",    "caff\xe8\xa0",
                                "\xa0\x80 x", QByteArray("A\0B", 3),          "0123456789ABCDEF",
                                // blank ends longer than a word, the blanks mixed
                                "AB                 ", "        \t        ", "A\xa0        ",  "                ",
                                // fields that begin with what they hold, blanks inside and after
                                "VIA ROMA 27    ", "A  B", "ABCDEFGHIJ\t", "ABCDEFGH \x0b ", "ABCDEFGHIJKLMNOPQRS",
                                QByteArray("ABCDEFGHI\0 ", 11), " ABCDEFGHIJ     ", "X", "AB\xa0" "CD",
                                // short fields with a blank other than the space at one end
                                "\xa0", "\tAB", "AB\xa0", "A\v", "ABC\n", "\xa0" "BCDE", "ABCDEF\r"};
    RigaByte r;
    for (const QByteArray& t : testi) {
        for (const int16_t w : {int16_t(-1), int16_t(0), int16_t(1), int16_t(3), int16_t(8), int16_t(11), int16_t(20)}) {
            QString atteso;
            AccodaTesto(atteso, t, w);
            r.clear();
            r.testo(t, w);
            EXPECT_EQ(cp1252::decode(r.vista()), atteso) << t.toStdString() << " " << w;

            atteso.clear();
            AccodaColonna(atteso, cp1252::decode(t), 1, w);
            r.clear();
            r.testoADestra(t, w);
            EXPECT_EQ(cp1252::decode(r.vista()), atteso) << "right " << t.toStdString() << " " << w;
        }
    }
}

// A short field read 64 bytes at a time gives its column as the field alone does, whatever the
// record holds after it, the column between others.
TEST(RigaByte, ShortFieldsAreTheirColumnsWhateverFollowsThem)
{
    const QByteArray campi[] = {"ROSSI MARIO", "A", " ", "   ", "  ABC", "A\tB  ", "VIA ROMA 27      ", "AB\xa0",
                                QByteArray("A\0B ", 4), QByteArray(64, 'X'), QByteArray(63, ' ') + "Z",
                                "Z" + QByteArray(63, ' '), QByteArray(40, ' '), "caff\xe8   "};
    const QByteArray dopo[] = {QByteArray(64, ' '), QByteArray(64, 'Q'), QByteArray(64, '\0'), QByteArray(64, '\xa0')};
    for (const QByteArray& campo : campi) {
        for (const QByteArray& resto : dopo) {
            const QByteArray record = campo + resto;
            const auto n = int16_t(campo.size());
            for (const int16_t w : {int16_t(0), int16_t(1), int16_t(3), int16_t(40), int16_t(70), int16_t(n - 1), n, int16_t(n + 1)}) {
                RigaByte attesa, riga;
                attesa.append('|');
                attesa.testo(campo, w);
                attesa.append('|');
                riga.append('|');
                riga.testoCorto(record.constData(), CampoCorto::di(int16_t(campo.size()), w));
                riga.append('|');
                EXPECT_EQ(riga.vista(), attesa.vista()) << campo.toStdString() << " " << w;
            }
        }
    }
}

TEST(RigaByte, EveryCharacterOfTheCodePageHasAByteThatReadsAsIt)
{
    for (int b = 1; b <= 0xff; ++b) {
        const char c = char(b);
        const QString carattere = cp1252::decode(QByteArrayView(&c, 1));
        EXPECT_EQ(cp1252::decode(RigaByte::bytesDi(carattere)), carattere) << b;
    }
}

}  // namespace

// Every byte at every place of lines of several lengths: found when it shows as no text, and made a
// blank, the rest left as it was; text the same.
TEST(RigaByte, ControlBytesAreFoundAnywhereAndMadeBlanks)
{
    for (int b = 0; b < 256; ++b) {
        const bool controllo = b < 0x20 || b == 0x7f || b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d;
        for (const qsizetype n : {1, 7, 8, 9, 20}) {
            for (qsizetype k = 0; k < n; ++k) {
                QByteArray riga(n, 'a');
                riga[k] = char(b);
                ASSERT_EQ(ConByteDiControllo(riga), controllo) << b << " at " << k << " of " << n;
                QByteArray attesa = riga;
                if (controllo)
                    attesa[k] = ' ';
                ControlliInBianchi(riga.data(), riga.size());
                ASSERT_EQ(riga, attesa) << b;
            }
        }
        QString testo = cp1252::decode(QByteArray(1, char(b)));
        ControlliInBianchi(testo);
        if (b != 0x20) {
            EXPECT_EQ(testo == QStringLiteral(" "), controllo) << b;
        }
    }
}
