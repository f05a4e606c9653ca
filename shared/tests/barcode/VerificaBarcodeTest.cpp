/*
 * Checks VerificaBarcode with tables of codes, grouped by kind of barcode, and then with a round
 * trip over several kinds. Table rows go through verificaTabella, which compares the return value,
 * the code as the call leaves it and the generated flag. A code without its check character, or
 * with a "?" in its place, may come back completed, while one that already has it is accepted or
 * refused unchanged. The tests share no state.
 */
#include "shared/barcode/VerificaBarcode.h"
#include "shared/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cellarix;

namespace {

struct Caso {
    QString codice;
    int16_t risultato;
    QString dopo;  // the code as the call leaves it
    // 1 where a check character was asked for, even if the code is then refused, as with
    // "4006381?" in the EAN-13 table.
    int16_t generato;
};

void verificaTabella(int16_t tipo, const std::vector<Caso>& casi)
{
    for (const Caso& c : casi) {
        // Some codes run to 10001 characters, so the trace shows just the start.
        SCOPED_TRACE(c.codice.left(40).toStdString());
        // The kind goes in as a copy, so that the last check can tell whether the call changed it.
        int16_t t = tipo;
        QString codice = c.codice;
        // 7 is never an expected value, so a call that leaves the flag unwritten fails.
        int16_t generato = 7;
        EXPECT_EQ(VerificaBarcode(t, codice, generato), c.risultato);
        EXPECT_EQ(codice, c.dopo);
        EXPECT_EQ(generato, c.generato);
        EXPECT_EQ(t, tipo);
    }
}

// Weights 1 and 3 alternate from the left: 400638133393 sums to 89, so the check digit is 1.
// Letters among the data weigh nothing, so ABC456789012 gives 82 and check digit 8. In
// "40063813339?" the "?" is the twelfth character and counts as data of weight 0; the sum is 80
// and a 0 is appended after it.
TEST(VerificaBarcode, Ean13)
{
    verificaTabella(tipo_barcode::Ean13, {
        // 12 data characters come back completed, as the additional-code correction needs.
        {"400638133393", 1, "4006381333931", 1},
        {"590123412345", 1, "5901234123457", 1},
        {"000000000000", 1, "0000000000000", 1},
        {"ABC456789012", 1, "ABC4567890128", 1},
        {"400638133393?", 1, "4006381333931", 1},
        {"4006381333931", 1, "4006381333931", 0},
        {"9780306406157", 1, "9780306406157", 0},
        {"4006381333932", 0, "4006381333932", 0},
        {"4006381333930", 0, "4006381333930", 0},
        // A letter in the check position is no check digit, not even for a check digit of 0.
        {"000000000000A", 0, "000000000000A", 0},
        {"40063813339", 0, "40063813339", 0},
        {"40063813339?", 1, "40063813339?0", 1},
        {"40063813339313", 0, "40063813339313", 0},
        {"4006381?", 0, "4006381?", 1},
        {"", 0, "", 0},
    });
}

// The weights start with 3 here: 1234567 gives 3+2+9+4+15+6+21 = 60, hence check digit 0.
TEST(VerificaBarcode, Ean8)
{
    verificaTabella(tipo_barcode::Ean8, {
        {"1234567", 1, "12345670", 1},
        {"9638507", 1, "96385074", 1},
        {"9638507?", 1, "96385074", 1},
        {"96385074", 1, "96385074", 0},
        {"96385075", 0, "96385075", 0},
        {"963850", 0, "963850", 0},
        {"400638133393", 0, "400638133393", 0},
    });
}

// Weights fall from 10 to 2, and the total including the check must divide by 11. 123456789 gives
// 210, so the check is 10, written X. Completion writes a capital X, while a small x is accepted
// and kept.
TEST(VerificaBarcode, Isbn)
{
    verificaTabella(tipo_barcode::Isbn, {
        {"030640615", 1, "0306406152", 1},
        {"123456789", 1, "123456789X", 1},
        {"000000005", 1, "0000000051", 1},
        {"123456783", 1, "1234567830", 1},
        {"123456789?", 1, "123456789X", 1},
        {"0306406152", 1, "0306406152", 0},
        {"123456789X", 1, "123456789X", 0},
        {"123456789x", 1, "123456789x", 0},
        {"1234567830", 1, "1234567830", 0},
        {"0306406153", 0, "0306406153", 0},
        {"X23456789X", 0, "X23456789X", 0},
        {"-234567899", 1, "-234567899", 0},
        {"123456783A", 0, "123456783A", 0},
        {"12345678", 0, "12345678", 0},
        {"03064061521", 0, "03064061521", 0},
    });
}

// Character values are summed modulo 43: CODE39 gives 12+24+13+14+3+9 = 75, remainder 32, which is
// W. The 2000 percent signs at 42 each make 84000, more than 16 bits hold, with remainder 21,
// which is L.
TEST(VerificaBarcode, Code39)
{
    verificaTabella(tipo_barcode::Code39, {
        {"CODE39?", 1, "CODE39W", 1},
        {"CODE39W", 1, "CODE39W", 0},
        {"CODE39X", 0, "CODE39X", 0},
        {"CODE39w", 0, "CODE39w", 0},
        {"ABC-123 $/+%?", 1, "ABC-123 $/+%H", 1},
        {"Code39W", 0, "Code39W", 0},
        {"Code39?", 0, "Code39?", 1},
        {"?", 1, "0", 1},
        {"", 0, "", 0},
        // Long codes: the sum must not overflow.
        {QString(2000, u'%') + u'?', 1, QString(2000, u'%') + u'L', 1},
    });
}

// The values, with a to d as 16 to 19, must add up to a multiple of 16: a40155b gives 48 and
// passes, a40156b gives 49. The check stands before the last character, so completion looks for
// the last one: "5?" needs 11, the "$".
TEST(VerificaBarcode, Codabar)
{
    verificaTabella(tipo_barcode::Codabar, {
        {"a40155b", 1, "a40155b", 0},
        {"A40155B", 1, "A40155B", 0},
        {"a40156b", 0, "a40156b", 0},
        {"a4015xb", 0, "a4015xb", 0},
        // The check value 16 is the character "a"; t, m, * and e weigh as a to d.
        {"a0aa", 1, "a0aa", 0},
        {"t0aA", 1, "t0aA", 0},
        {"c$e", 1, "c$e", 0},
        {"5", 0, "5", 0},
        {"", 0, "", 0},
        // Completion: the "?" becomes the character that makes the code pass the check.
        {"a4015?", 1, "a40156", 1},
        {"5?", 1, "5$", 1},
        {"A0A?", 1, "A0A0", 1},
        {"a40150?", 0, "a40150?", 1},
        {"a4015b?", 0, "a4015b?", 1},
        {"a40x5?", 0, "a40x5?", 1},
        {"?", 0, "?", 1},
    });
}

// Weight 3 falls on the last data digit and alternates with 1 towards the left: 1A34 gives
// 12+3+0+1 = 16, hence check digit 4. The 10000 nines add up to 180000, beyond 16 bits.
TEST(VerificaBarcode, Interleaved25)
{
    verificaTabella(tipo_barcode::Interleaved25, {
        {"1234567?", 1, "12345670", 1},
        {"12345670", 1, "12345670", 0},
        {"1540014128876?", 1, "15400141288763", 1},
        {"15400141288763", 1, "15400141288763", 0},
        {"15400141288764", 0, "15400141288764", 0},
        {"1234A", 0, "1234A", 0},
        {"1A34?", 1, "1A344", 1},
        {"?", 1, "0", 1},
        {"0", 1, "0", 0},
        {"", 0, "", 0},
        {QString(10000, u'9') + u'?', 1, QString(10000, u'9') + u'0', 1},
    });
}

TEST(VerificaBarcode, KindsWithoutCheckCharacterLeaveTheCodeAlone)
{
    // For these kinds even a "?" stays in place, and the flag must still be written, as 0.
    for (int16_t tipo : {int16_t(-1), int16_t(0), tipo_barcode::Altro, tipo_barcode::Fornitore,
                         tipo_barcode::Cliente, int16_t(10)}) {
        SCOPED_TRACE(tipo);
        verificaTabella(tipo, {{"", 1, "", 0}, {"12345?", 1, "12345?", 0}, {"400638133393", 1, "400638133393", 0}});
    }
}

// Whatever a kind completes it must accept afterwards, and refuse with any other check character.
TEST(VerificaBarcode, CompletedCodesPassTheirOwnCheckAndOnlyThem)
{
    struct Tipo {
        int16_t tipo;
        QStringList dati;
        QString alfabeto;
    };
    const QString cifre = "0123456789";
    const std::vector<Tipo> tipi = {
        {tipo_barcode::Ean8, {"1234567", "0000001", "9999999"}, cifre},
        {tipo_barcode::Ean13, {"800123456789", "999999999999", "123456789012"}, cifre},
        {tipo_barcode::Isbn, {"880451234", "000000001", "999999999"}, cifre + "X"},
        {tipo_barcode::Code39, {"ART-0001", "Z", "CELLARIX 2024/+%"}, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
        {tipo_barcode::Codabar, {"a1", "a4015", "b99$:/.+", "c-1234a"}, "0123456789-$:/.+abcdtm*e"},
        {tipo_barcode::Interleaved25, {"1", "12", "00012345678905"}, cifre},
    };
    for (const Tipo& t : tipi) {
        for (const QString& dato : t.dati) {
            SCOPED_TRACE(QString("%1 %2").arg(t.tipo).arg(dato).toStdString());
            int16_t tipo = t.tipo;
            int16_t generato = 0;
            QString completo = dato + "?";
            ASSERT_EQ(VerificaBarcode(tipo, completo, generato), 1);
            ASSERT_EQ(completo.size(), dato.size() + 1);
            ASSERT_EQ(completo.left(dato.size()), dato);
            // The call returns 1 or 0, so adding up the results counts the characters that pass.
            int accettati = 0;
            for (QChar c : t.alfabeto) {
                QString prova = dato + c;
                const QString prima = prova;
                accettati += VerificaBarcode(tipo, prova, generato);
                // The flag still holds what the completion wrote, so the first pass also checks
                // that it is written again.
                EXPECT_EQ(generato, 0);
                EXPECT_EQ(prova, prima);
                if (c == completo.back()) {
                    EXPECT_EQ(VerificaBarcode(tipo, prova, generato), 1);
                }
            }
            // Codabar accepts several stop characters for one check character.
            if (t.tipo != tipo_barcode::Codabar) {
                EXPECT_EQ(accettati, 1);
            }
        }
    }
}

}  // namespace
