// The movement row of an empty: the fields the movement library reads, byte for byte where the
// numbers and the untouched positions matter.
#include "vuoti/MovimentoVuoto.h"

#include "shared/records/Records.h"

#include <gtest/gtest.h>

namespace cellarix::servizivuoti {
namespace {

// Supplies the article image from which the row takes its texts. CodArt is set as well, but the
// row's article code comes from DatiMovimentoVuoto.
QByteArray articolo()
{
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::CodArt, QStringLiteral("VUO001"));
    a.set(rec::RecAngart::DescrArt, QStringLiteral("Bottiglia a rendere"));
    a.set(rec::RecAngart::DescrArt2, QStringLiteral("1 litro"));
    a.set(rec::RecAngart::UnMisPrinc, QStringLiteral("NR"));
    a.set(rec::RecAngart::CodIvaArt, QStringLiteral("22"));
    return a.image();
}

// Cuts out raw bytes without trimming, so the padding is compared too.
QByteArray campo(const QByteArray& r, int offset, int larghezza)
{
    return r.mid(offset, larghezza);
}

// The loop checks the numeric fields for several signs and values; the part after it checks the
// text fields on one plain movement.
TEST(RigaMovimentoVuoto, NumbersSignAndFieldsAsTheLibraryReadsThem)
{
    struct Caso {
        double quantita, valore;
        const char *testoQta, *testoValore, *unitario, *segno;
    };
    // In the second case 123 / 6 gives 20.5. In the third the value keeps its minus, yet the unit
    // value is 1.5 and the sign field "1", because that field follows the quantity alone.
    const Caso casi[] = {
        {-2, 0, " 2", " 1", " .5", "2"},        // a zero value travels as 1
        {6, 123, " 6", " 123", " 20.5", "1"},
        {3, -4.5, " 3", "-4.5", " 1.5", "1"},
    };
    for (const Caso& c : casi) {
        DatiMovimentoVuoto d{QStringLiteral("000"), QStringLiteral("VUO001"), QStringLiteral("20250101"),
                             QStringLiteral("100"), QStringLiteral(" 1"), QStringLiteral("A"), c.quantita,
                             c.valore, QStringLiteral("12")};
        const QByteArray r = RigaMovimentoVuoto(d, articolo());
        ASSERT_EQ(r.size(), 400);
        // Numbers stand at the left of their 15 bytes, after the blank kept for the sign, and are
        // filled up on the right.
        EXPECT_EQ(campo(r, 34, 15), QByteArray(c.testoQta).leftJustified(15)) << c.quantita;
        EXPECT_EQ(campo(r, 49, 15), QByteArray(c.testoValore).leftJustified(15)) << c.quantita;
        // The value is carried twice and both copies must agree.
        EXPECT_EQ(campo(r, 312, 15), campo(r, 49, 15));
        EXPECT_EQ(campo(r, 189, 15), QByteArray(c.unitario).leftJustified(15)) << c.quantita;
        EXPECT_EQ(campo(r, 159, 1), QByteArray(c.segno));
    }
    DatiMovimentoVuoto d{QStringLiteral("000"), QStringLiteral("VUO001"), QStringLiteral("20250101"),
                         QStringLiteral("100"), QStringLiteral(" 1"), QStringLiteral("A"), 6, 1, QStringLiteral("12")};
    const QByteArray r = RigaMovimentoVuoto(d, articolo());
    // Five fields in a row: the code is filled to 13 bytes, and the number " 1" keeps its leading
    // blank within 6.
    EXPECT_EQ(campo(r, 0, 33), QByteArray("000VUO001       20250101100 1    "));
    EXPECT_EQ(campo(r, 33, 1), "A");
    // The fixed "1" at 64 is followed directly by customer "12" in 6 bytes, hence "112".
    EXPECT_EQ(campo(r, 64, 7), "112    ");
    EXPECT_EQ(campo(r, 77, 3), "111");
    EXPECT_EQ(campo(r, 84, 30), QByteArray("Bottiglia a rendere").leftJustified(30));
    EXPECT_EQ(campo(r, 114, 30), QByteArray("1 litro").leftJustified(30));
    EXPECT_EQ(campo(r, 145, 14), "12    20250101");
    // The unit "NR" takes two bytes and the fixed "1" the eight after it.
    EXPECT_EQ(campo(r, 165, 10), "NR1       ");
    EXPECT_EQ(campo(r, 211, 3), "22 ");
    EXPECT_EQ(campo(r, 327, 12), "1           ");
    // What no field names stays NUL.
    for (const auto& [da, a] : {std::pair{233, 312}, {341, 350}, {387, 400}})
        EXPECT_EQ(campo(r, da, a - da), QByteArray(a - da, '\0')) << da;
}

}  // namespace
}  // namespace cellarix::servizivuoti
