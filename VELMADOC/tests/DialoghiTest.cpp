// What the row dialogs compute and write: the measures' total and rows, the cellar rows, the must
// table, the tare, the packages on line 2 and the quantity dialog's rewrite of a row.
#include "VELMADOC/Misure.h"
#include "VELMADOC/Quantita.h"
#include "VELMADOC/Righe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace cellarix::velmadoc {
namespace {

// Each line contributes pieces × base × height / 10000, with depth as a further factor for type 4
// only among the types tried here. A factor left empty counts as zero, so the whole line drops out
// instead of being worked out from the factors that remain.
TEST(Misure, TotalSumsTheLinesWhoseFactorsAreAllNonZero)
{
    struct Caso {
        const char* nome;
        LineaMisura riga;
        int16_t tipo;
        double totale;
    };
    // First case traced: 2 × 120 × 80 = 19200, and 19200 / 10000 = 1.92. For type 4 the same line
    // is multiplied by 15 before the division: 288000 / 10000 = 28.8. In the last case 120 / 10000
    // = 0.012, and only two decimals are kept.
    const Caso casi[] = {
        {"pieces 2 of 120 by 80", {"2", "120", "80", ""}, 3, 1.92},
        {"depth ignored for type 3", {"2", "120", "80", "15"}, 3, 1.92},
        {"depth multiplies for type 4", {"2", "120", "80", "15"}, 4, 28.8},
        {"an empty base adds nothing", {"4", "", "80", "15"}, 4, 0},
        // A decimal-comma measure below 1 counts: 3 × 0,80 × 50 = 120 → 0,01.
        {"base 0,80 counts", {"3", "0,80", "50", ""}, 3, 0.01},
    };
    for (const Caso& c : casi) {
        Misure righe;
        // The line goes at index 2, behind two empty ones, so a total that stopped at the first
        // empty line would give 0 and fail the cases that expect an amount.
        righe[2] = c.riga;
        EXPECT_DOUBLE_EQ(TotaleMisure(righe, c.tipo), c.totale) << c.nome;
    }
}

TEST(Misure, RowTextsOfMeasureLines)
{
    EXPECT_EQ(TestoMisura({"2", "120", "80", "0"}), QStringLiteral("Qta     2=   120x    80       "));
    EXPECT_EQ(TestoMisura({"2", "120", "80", "15"}), QStringLiteral("Qta     2=   120x    80x    15"));
    EXPECT_EQ(TestoMisura({"1", "0,80", "0,50", ""}), QStringLiteral("Qta     1=  0,80x  0,50       "));
    // Seven digits don't fit the six columns: the last six stay and the leading 1 is lost, which
    // keeps the columns after it in place.
    EXPECT_EQ(TestoMisura({"1234567", "1", "1", ""}).mid(3, 6), QStringLiteral("234567"));
    // A line without a base, or with a height of zero, gives an empty text and not a row with a
    // gap in it.
    EXPECT_TRUE(TestoMisura({"2", "", "80", ""}).isEmpty());
    EXPECT_TRUE(TestoMisura({"2", "120", "0", ""}).isEmpty());

    // The body row travels as fields parted by TABs. Both the number of fields and their widths
    // are checked, since a reader that finds values by position would be thrown off by either.
    const QStringList campi = RigaCorpoDescrizione(QStringLiteral("-D"), QStringLiteral("Qta"), QString()).split(u'\t');
    ASSERT_EQ(campi.size(), 18);
    EXPECT_EQ(campi[0], QStringLiteral("-D           "));
    EXPECT_EQ(campi[6], QStringLiteral("   0,00"));
    EXPECT_EQ(campi[15] + campi[16], QStringLiteral("00"));
    EXPECT_EQ(campi[17].size(), 85);  // 84 and the closing NUL
    // Offsets 19 to 28 of the last field: a 0 on the first, a 1 on the last and eight blanks
    // between. The field has no separators of its own, so a shift inside it shows up only here.
    EXPECT_EQ(campi[17].mid(19, 10), QStringLiteral("0        1"));
    EXPECT_EQ(campi[17].back(), QChar(0));
}

TEST(Cantina, RowTextsPlaceTheValueAfterItsLabel)
{
    // Only these five values are filled in; everything else in the structure stays empty, which is
    // what rows 2 and 10 below rely on.
    DatiCantina d;
    d.dati[1] = QStringLiteral("  Travaso ");
    d.dati[4] = QStringLiteral("1,085");
    d.dati[6] = QStringLiteral("123456789012");
    d.parametri[3] = QStringLiteral("10");
    d.parametri[4] = QStringLiteral("9,5");
    EXPECT_EQ(TestoRigaCantina(d, 0), QString());
    // Row 1 is free text: it has no label and is trimmed at both ends.
    EXPECT_EQ(TestoRigaCantina(d, 1), QStringLiteral("Travaso"));
    EXPECT_EQ(TestoRigaCantina(d, 2), QString());
    EXPECT_EQ(TestoRigaCantina(d, 4), QStringLiteral("Massa Volumica           1,085"));
    // The label takes 21 of the 30 columns, leaving nine for the value, so a text of twelve
    // characters keeps its last nine and loses "123".
    EXPECT_EQ(TestoRigaCantina(d, 6), QStringLiteral("Titolo Alcolom.Effet.456789012"));
    // With no value, row 10 still gives its label, padded to 30, while row 2 above gives an empty
    // text.
    EXPECT_EQ(TestoRigaCantina(d, 10), QStringLiteral("Grado BABO Uva/Mosto          "));
    // The tare row uses two parameters: the percentage, parametri[3], is set inside the label, and
    // the amount, parametri[4], is aligned to the right edge.
    EXPECT_EQ(TestoRigaCantina(d, 13), QStringLiteral("Tara 10   % su conf.       9,5"));
    // The row number takes a single character of the key, so row 11 is written as B while row 3
    // stays a digit. The key is padded to 30 columns.
    EXPECT_EQ(ChiaveRigaCantina(11, QStringLiteral("ABC")), QStringLiteral("RBABC").leftJustified(30));
    EXPECT_EQ(ChiaveRigaCantina(3, QStringLiteral("ABC")), QStringLiteral("R3ABC").leftJustified(30));
}

TEST(Cantina, MustTableIsTheSectionAfterItsHeading)
{
    QTemporaryDir dir;
    // Writes the table file and gives back its path. WriteOnly truncates, so a second call
    // replaces the first table, and the file is flushed and closed when f goes out of scope,
    // before the caller reads it.
    const auto scrivi = [&dir](const QByteArray& testo) {
        QFile f(dir.filePath(QStringLiteral("VE___VDR.TXT")));
        f.open(QIODevice::WriteOnly);
        f.write(testo);
        return f.fileName();
    };
    // Degree in 1-10, density in 23-32, Brix in 34-43.
    const QByteArray righe = "     10,00            1,0750     18,50\r\n"
                             "     11,00            1,0820     19,80\r\n"
                             "     12,00            1,0900     21,20\r\n";
    // The heading is accepted in lower case, and the line of column titles under it isn't stored:
    // row 0 is degree 10. The next bracketed heading ends the section even when indented, so
    // degree 13 must not be loaded.
    const QString percorso = scrivi("[ALTRO]\r\nx\r\n[valori densimetrici e rifrattometrici dei mosti]\r\n"
                                    "Grado      Massa vol. Brix\r\n" +
                                    righe + "  [SEGUITO]\r\n     13,00            1,1000     22,00\r\n");
    std::array<QString, 201> tabella;
    LeggiTabellaMosti(percorso, tabella);
    EXPECT_EQ(tabella[0].left(10), QStringLiteral("     10,00"));
    EXPECT_EQ(tabella[2].mid(22, 10).trimmed(), QStringLiteral("1,0900"));
    EXPECT_TRUE(tabella[3].isEmpty());
    struct Caso {
        double grado;
        int riga;
    };
    // The search gives the last row whose degree isn't above the one asked for: 11,5 falls between
    // 11 and 12 and gives row 1. Below the table, 9 takes the first row; above its last degree, 13
    // gives -1.
    for (const Caso c : {Caso{11.5, 1}, Caso{9, 0}, Caso{12, 2}, Caso{10, 0}, Caso{13, -1}})
        EXPECT_EQ(CercaMosto(tabella, c.grado), c.riga) << c.grado;

    std::array<QString, 201> vuota;
    EXPECT_EQ(CercaMosto(vuota, 11), -1);
    // A heading with a blank after it is no heading: the table stays as it was.
    LeggiTabellaMosti(scrivi("[VALORI DENSIMETRICI E RIFRATTOMETRICI DEI MOSTI] \r\nx\r\n" + righe), vuota);
    EXPECT_TRUE(vuota[0].isEmpty());
    // The table is looked for in the folder of the database: the folder part is kept and only the
    // file name is replaced.
    EXPECT_EQ(PercorsoTabellaMosti(QStringLiteral("C:\\VASTRO\\ARCHIVI\\001\\VE001VUO.MDB")),
              QStringLiteral("C:\\VASTRO\\ARCHIVI\\001\\VE___VDR.TXT"));
}

TEST(Cantina, TareIsAPercentageOfTheQuantityCutToCents)
{
    // 95 × 10 / 100 = 9,5. In the next case 33 × 2,5 / 100 = 0,825, which is cut to 0,82; the text
    // expected for it carries three decimals.
    EXPECT_EQ(CalcolaTara(QStringLiteral("95"), QStringLiteral("10")), QStringLiteral("9,5"));
    EXPECT_EQ(CalcolaTara(QStringLiteral("33"), QStringLiteral("2,5")), QStringLiteral("0,820"));
    // Half a percent is a tare too, although its text begins with 0.
    EXPECT_EQ(CalcolaTara(QStringLiteral("1000"), QStringLiteral("0,5")), QStringLiteral("5"));
    // An empty quantity counts as zero and gives the text "0", not an empty one.
    EXPECT_EQ(CalcolaTara(QString(), QStringLiteral("10")), QStringLiteral("0"));
}

// A row event text of kind 0-3 with a quantity, price and packages.
QString riga(const QString& quantita, const QString& prezzo, const QString& colli, const QString& riga2 = {})
{
    QString t(260, u' ');
    poniColonne(t, 16, 13, QStringLiteral("ART1"));
    poniColonne(t, 61, 30, riga2);
    poniColonne(t, 109, 17, quantita.rightJustified(17));
    poniColonne(t, 128, 15, prezzo.rightJustified(15));
    poniColonne(t, 194, 3, colli);
    return t;
}

TEST(Quantita, PackagesAndLitresOnLineTwo)
{
    struct Caso {
        const char* nome;
        QString quantita, colli;
        OpzioniRiga2 opzioni;
        ArticoloRiga articolo;
        QString riga2;
    };
    const OpzioniRiga2 senzaLitri;
    const OpzioniRiga2 litri1{1, QStringLiteral(" x"), true, true};
    const OpzioniRiga2 litri12{12, QStringLiteral(" x"), true, true};
    const OpzioniRiga2 litri9{9, QStringLiteral(" x"), true, true};
    const OpzioniRiga2 confezioniNo{1, QStringLiteral(" x"), true, false};
    const ArticoloRiga vino{0.75f, false, false};
    // 60 pieces in 5 packages are 12 each, and 60 × 0,75 = 45,00 litres. 62 / 5 isn't whole, so no
    // pieces are written. When the litres are those of a package, 5 × 9 = 45,00 is written even
    // though 61 / 5 isn't whole.
    const Caso casi[] = {
        {"5 packages of 12", "60", "5", senzaLitri, vino, "        5 x 12"},
        {"not whole", "62", "5", senzaLitri, vino, ""},
        {"litres after the pieces", "60", "5", litri1, vino, "        5 x 12    45,00"},
        {"litres before the pieces at column 12", "60", "5", litri12, vino, "     45,00         5 x 12"},
        {"column 9 has no room", "60", "5", litri9, vino, "                5 x 12"},
        {"a package article hides its pieces", "60", "5", confezioniNo, {0.75f, true, false}, "                  45,00"},
        {"litres of a package", "61", "5", litri1, {9.0f, false, true}, "                  45,00"},
        {"below one litre", "2", "2", litri1, {0.25f, false, false}, "        2 x  1     0,50"},
    };
    for (const Caso& c : casi) {
        QString t = riga(c.quantita, QStringLiteral("2,00"), c.colli, QStringLiteral("old"));
        EXPECT_TRUE(ScriviPezziRiga2(t, 0, c.opzioni, c.articolo)) << c.nome;
        EXPECT_EQ(colonne(t, 61, 30), c.riga2.leftJustified(30)) << c.nome;
    }
    QString t = riga(QStringLiteral("60"), QStringLiteral("2,00"), QStringLiteral("   "), QStringLiteral("old"));
    EXPECT_FALSE(ScriviPezziRiga2(t, 0, senzaLitri, vino));
    EXPECT_EQ(colonne(t, 61, 3), QStringLiteral("old"));
}

TEST(Quantita, DialogRewritesQuantityAmountPackagesAndLineTwo)
{
    const OpzioniRiga2 o;
    const ArticoloRiga vino{0.75f, false, false};
    QString t = riga(QString(), QStringLiteral("2,00"), QString());
    // Input type 0 takes packages and pieces: 5 × 12 = 60, and 60 × 2,00 = 120,00. The packages
    // are written back with leading zeros, as 005.
    RigaQuantita r{0, 0, false, QStringLiteral("5"), QStringLiteral("12")};
    CreaRigaQuantita(t, r, o, vino);
    EXPECT_EQ(colonne(t, 109, 17), QStringLiteral("60,00000").rightJustified(17));
    EXPECT_EQ(colonne(t, 159, 18), QStringLiteral("120,00").rightJustified(18));
    EXPECT_EQ(colonne(t, 194, 3), QStringLiteral("005"));
    EXPECT_EQ(colonne(t, 61, 30), QStringLiteral("        5 x 12").leftJustified(30));

    struct Vuoto {
        int16_t tipo;
        const char* quantita;
        const char* riga2;
        const char* colli;
    };
    // The sign of the quantity chooses the wording, and kind 2 turns it round: 3 is delivered on
    // kind 0 but returned on kind 2. The packages stay blank on rows of empties.
    const Vuoto vuoti[] = {{0, "3", "Vuoti Consegnati", "   "},
                           {0, "-3", "Vuoti Resi      ", "   "},
                           {2, "3", "Vuoti Resi      ", "   "},
                           {2, "-3", "Vuoti Consegnati", "   "}};
    for (const Vuoto& v : vuoti) {
        QString e = riga(QString(), QStringLiteral("0,10"), QString());
        RigaQuantita rv{0, v.tipo, true, QString::fromLatin1(v.quantita), QStringLiteral("1")};
        CreaRigaQuantita(e, rv, o, vino);
        EXPECT_EQ(colonne(e, 61, 30), QString::fromLatin1(v.riga2).leftJustified(30)) << v.tipo << v.quantita;
        EXPECT_EQ(colonne(e, 194, 3), QString::fromLatin1(v.colli)) << v.tipo << v.quantita;
    }

    // Input type 1 keeps line 2 on a delivery note and blanks it on a document from commitments.
    QString bolla = riga(QString(), QStringLiteral("1,00"), QString(), QStringLiteral("Riserva"));
    // With input type 1 the first text is the quantity itself and the second the packages, so
    // nothing is multiplied: the quantity is 7,5, not 15, and the amount is 7,50.
    RigaQuantita q1{1, 0, false, QStringLiteral("7,5"), QStringLiteral("2")};
    CreaRigaQuantita(bolla, q1, o, vino);
    EXPECT_EQ(colonne(bolla, 61, 7), QStringLiteral("Riserva"));
    EXPECT_EQ(colonne(bolla, 194, 3), QStringLiteral("002"));
    EXPECT_EQ(colonne(bolla, 159, 18).trimmed(), QStringLiteral("7,50"));
    QString impegni(300, u' ');
    poniColonne(impegni, 102, 30, QStringLiteral("Riserva"));
    RigaQuantita q4{1, 4, false, QStringLiteral("7,5"), QStringLiteral("2")};
    CreaRigaQuantita(impegni, q4, o, vino);
    EXPECT_EQ(colonne(impegni, 102, 30), QString(30, u' '));
    EXPECT_EQ(colonne(impegni, 161, 12), QStringLiteral("     7,50000"));
}

TEST(Quantita, AmountIsPriceLessBothDiscountsTimesQuantity)
{
    QString t = riga(QString(), QStringLiteral("10"), QString());
    // The discounts apply one after the other: 10 less 10% is 9, less 5% is 8,55, and 8,55 × 3 =
    // 25,65. Adding them up to 15% would give 25,50.
    poniColonne(t, 144, 7, QStringLiteral("10"));
    poniColonne(t, 152, 6, QStringLiteral("5"));
    ScriviQuantitaImporto(t, ColonneDiTipo(0), 3, 2);
    EXPECT_EQ(colonne(t, 109, 17), QStringLiteral("3,00000").rightJustified(17));
    EXPECT_EQ(colonne(t, 159, 18), QStringLiteral("25,65").rightJustified(18));
    // A second call on the same row starts again from the price, not from the amount just written,
    // and the thousands are parted by a dot.
    ScriviQuantitaImporto(t, ColonneDiTipo(0), 1000, 2);
    EXPECT_EQ(colonne(t, 159, 18), QStringLiteral("8.550,00").rightJustified(18));
}

TEST(Quantita, ContainersTextRefusesInnerSignsAndRepeats)
{
    // One sign may stand at either end of the text, and one comma may part the decimals.
    for (const char* buono : {"5", "-5", "5-", "+5", "2,5"})
        EXPECT_TRUE(CartValido(QString::fromLatin1(buono))) << buono;
    for (const char* cattivo : {"1,2,3", "1-2", "--5", "5+1", "1,,"})
        EXPECT_FALSE(CartValido(QString::fromLatin1(cattivo))) << cattivo;
}

}  // namespace
}  // namespace cellarix::velmadoc
