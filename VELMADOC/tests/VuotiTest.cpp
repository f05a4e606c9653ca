// The empties side without a window: the two body-row formats of empties and description rows,
// the per-empty summary and the premium amounts, the customer's lines as loaded from the store,
// and the stored position of a saved document.
#include "VELMADOC/VuotiRighe.h"
#include "VELMADOC/VuotiStore.h"

#include "platform/db/Database.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

// GoogleTest finds this overload by argument lookup, so it stands at global scope beside QString,
// ahead of the tests. The quotes make leading and trailing blanks visible in a failure message,
// which matters because the rows under test are padded to fixed widths.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmadoc {
namespace {

// Sample empty shared by the row tests. Its VAT code is three characters with a leading blank, and
// that first position is the one that turns into 9 when the deposit is not charged.
ArticoloRigaVuoti cassa()
{
    return {QStringLiteral("Cassa 12 bottiglie"), QStringLiteral("PZ"), QStringLiteral(" 20"), QStringLiteral("ABCDEFG")};
}

// Checks that the row ends in a NUL, drops it and cuts the rest at the tabs. Empty parts are kept,
// so an index always means the same column. The check is not fatal: a row without the terminator
// loses its last real character and the test goes on.
QStringList campi(const QString& riga)
{
    EXPECT_TRUE(riga.endsWith(QChar(0)));
    return riga.chopped(1).split(u'\t');
}

TEST(RigheVuoti, DeliveryNoteRowsHaveTheHostsColumns)
{
    ContestoRigheVuoti c;
    // An empty delivered at its deposit price.
    const QString riga = Riga_Vuo_DaBolleFatture(c, cassa(), 1.5, QStringLiteral("CASSA"), 4, QString());
    // 304 characters stand before the terminator, 17 of them the tabs between the 18 fields, so a
    // change in the width of one column shows up here first.
    ASSERT_EQ(riga.indexOf(QChar(0)), 304);
    const QStringList f = campi(riga);
    ASSERT_EQ(f.size(), 18);
    EXPECT_EQ(f[0], QStringLiteral("CASSA        "));
    EXPECT_EQ(f[1], QStringLiteral("Cassa 12 bottiglie            "));
    EXPECT_EQ(f[3], QStringLiteral("          4,00000"));
    EXPECT_EQ(f[4], QStringLiteral(" 20"));
    EXPECT_EQ(f[5], QStringLiteral("             1,5  "));
    // The amount is quantity times price, 4 x 1.5 = 6, written with a decimal comma and two
    // decimals, while the price field above leaves its unused decimals blank.
    EXPECT_EQ(f[8], QStringLiteral("              6,00"));
    EXPECT_EQ(f[9], QStringLiteral("ABCDEFG"));
    EXPECT_EQ(f[10], QStringLiteral("  0,000"));
    EXPECT_EQ(f[17].size(), 84);
    EXPECT_EQ(f[17].mid(19, 1), QStringLiteral("0"));
    EXPECT_EQ(f[17].mid(28, 1), QStringLiteral("1"));

    // A description row: blank quantity, price, discounts and amount; the VAT field as it is.
    ArticoloRigaVuoti d;
    d.DescrArt = QStringLiteral("*******RIEPILOGO  VUOTI*******");
    d.CodIva = QStringLiteral(" 20");
    // The code "-D" makes this a description row: the price of 2 passed here must not appear
    // anywhere, and the last argument comes back in field 12, padded to 30.
    const QStringList g = campi(Riga_Vuo_DaBolleFatture(c, d, 2, QStringLiteral("-D"), 0, QStringLiteral("S.Prec.")));
    EXPECT_EQ(g[3], QString(17, u' '));
    EXPECT_EQ(g[4], QStringLiteral(" 20"));
    EXPECT_EQ(g[5], QString(18, u' '));
    // Discounts, amount and field 10 are joined and compared in one go, so the check covers their
    // total width of 38 blanks and not each width alone.
    EXPECT_EQ(g[6] + g[7] + g[8] + g[10], QString(7 + 6 + 18 + 7, u' '));
    EXPECT_EQ(g[12], QStringLiteral("S.Prec.").leftJustified(30));
}

TEST(RigheVuoti, CommitmentRowsCarryTheAmountAndReferencesInTheTail)
{
    ContestoRigheVuoti c;
    c.NcarQta = 12;
    // The host row starts as 200 blanks so that each piece below overwrites a position that
    // exists; the last one ends at 157.
    c.RigaDoc = QString(200, u' ');
    c.RigaDoc.replace(16, 3, QStringLiteral("001"));  // kind 5: one column further on
    c.RigaDoc.replace(20, 1, QStringLiteral("A"));
    c.RigaDoc.replace(22, 6, QStringLiteral("000077"));
    c.RigaDoc.replace(150, 8, QStringLiteral("20240301"));
    const QString riga = Riga_Vuo_DaBolleDaImpegni(c, cassa(), 2, QStringLiteral("CASSA"), -3, QString(), 1);
    ASSERT_EQ(riga.indexOf(QChar(0)), 324);
    const QStringList f = campi(riga);
    ASSERT_EQ(f.size(), 20);
    // With NcarQta at 12 the quantity takes 12 characters, sign included.
    EXPECT_EQ(f[3], QStringLiteral("    -3,00000"));
    EXPECT_EQ(f[7], QStringLiteral("               2"));
    // From column 270 the tail is read by position: 18 characters of amount (-3 x 2 = -6,00), 12
    // of a zero value, then 24 of references, which end exactly at the terminator, 324.
    EXPECT_EQ(riga.mid(270, 18), QStringLiteral("             -6,00"));
    EXPECT_EQ(riga.mid(288, 12), QStringLiteral("     0,00000"));
    // The 001, A, 000077 and 20240301 written into RigaDoc above come back here packed together,
    // whatever gaps they had in the host row.
    EXPECT_EQ(riga.mid(300, 24), QStringLiteral(" 001A000077   20240301 1"));
}

TEST(RigheVuoti, VatCodeOfDepositsNotCharged)
{
    // One combination of settings and price, with the VAT field expected from the delivery-note
    // row (bolle) and from the commitment row (impegni).
    struct Caso {
        bool addebito;
        QString opzione;
        double prezzo;
        QString bolle, impegni;
    };
    // A charged deposit keeps its VAT code. Otherwise the optional code is used behind a 9 (22
    // gives 922), or without one the article's own (" 20" gives 920). The two formats part only in
    // the last case: at price zero and with no optional code, the delivery-note row keeps " 20"
    // while the commitment row still writes 920.
    const Caso casi[] = {
        {true, QString(), 2, QStringLiteral(" 20"), QStringLiteral(" 20")},
        {false, QStringLiteral("22"), 2, QStringLiteral("922"), QStringLiteral("922")},
        {false, QStringLiteral("22"), 0, QStringLiteral("922"), QStringLiteral("922")},
        {false, QString(), 2, QStringLiteral("920"), QStringLiteral("920")},
        {false, QString(), 0, QStringLiteral(" 20"), QStringLiteral("920")},
    };
    for (const Caso& k : casi) {
        ContestoRigheVuoti c;
        c.AddebitoCauzioni = k.addebito;
        c.CodIvaXNoAddCauz = k.opzione;
        EXPECT_EQ(campi(Riga_Vuo_DaBolleFatture(c, cassa(), k.prezzo, QStringLiteral("CASSA"), 1, {}))[4], k.bolle)
            << k.addebito << k.opzione.toStdString() << k.prezzo;
        c.NcarQta = 12;
        // The VAT code is field 13 in this format, against field 4 in the delivery-note row.
        EXPECT_EQ(campi(Riga_Vuo_DaBolleDaImpegni(c, cassa(), k.prezzo, QStringLiteral("CASSA"), 1, {}, 0))[13],
                  k.impegni)
            << k.addebito << k.opzione.toStdString() << k.prezzo;
    }
}

TEST(RigheVuoti, AutonomousEmptiesSayTakenOrReturnedAndUnitPriceOnDescriptions)
{
    ContestoRigheVuoti c;
    c.TipoInput = 7;
    // The word fills the last five characters of the 30-wide description and follows the sign of
    // the quantity: negative is returned, positive is taken.
    EXPECT_EQ(campi(Riga_Vuo_DaBolleFatture(c, cassa(), 2, QStringLiteral("CASSA"), -3, {}))[1].mid(25),
              QStringLiteral("Resi "));
    EXPECT_EQ(campi(Riga_Vuo_DaBolleFatture(c, cassa(), 2, QStringLiteral("CASSA"), 4, {}))[1].mid(25),
              QStringLiteral("Presi"));
    // The same context is reused, so TipoInput has to go back to 0 before the unit price is
    // tested.
    c.TipoInput = 0;
    c.PrezzoUnitarioSuRiga1 = c.TuttiIVuotiSuCorpoDoc = true;
    // The 18 characters of the description are padded to 21 so that the 9 of "Pz.Un.2.5" end at
    // column 30. The price keeps a decimal point here, unlike the numeric columns.
    EXPECT_EQ(campi(Riga_Vuo_DaBolleFatture(c, cassa(), 2.5, QStringLiteral("-C"), 0, {}))[1],
              QStringLiteral("Cassa 12 bottiglie   Pz.Un.2.5"));
}

TEST(RigheVuoti, SummaryAndPremiumAmounts)
{
    // The last figure is the first plus the second minus the third: 5 + 3 - 2 = 6. A zero in the
    // third place prints as a line of underscores, and the result may go negative.
    EXPECT_EQ(RiepilogoVuoto(5, 3, 2), QStringLiteral("      5      3      2      6 "));
    EXPECT_EQ(RiepilogoVuoto(4, 0, 0), QStringLiteral("      4      0  _____      4 "));
    EXPECT_EQ(RiepilogoVuoto(0, 0, 3), QStringLiteral("      0      0      3     -3 "));
    // Input uses a decimal point and may have a leading blank or no integer part; output has a
    // comma and two decimals.
    const std::pair<const char*, const char*> vl[] = {
        {"12.5", "12,50"}, {" 7", "7,00"}, {".25", "0,25"}, {"3.14159", "3,14"}};
    for (const auto& [dentro, fuori] : vl)
        EXPECT_EQ(Formatta_Vl(QString::fromLatin1(dentro)), QString::fromLatin1(fuori));
    // The amount is right-aligned in 10 characters after the label.
    EXPECT_EQ(RigaImportoPremi(QStringLiteral("Importo Accantonato:"), 40),
              QStringLiteral("Importo Accantonato:     40,00"));
}

// Gives each test its own database in a temporary directory, holding two empties and one known
// customer, 000012, who has a position for CASSA but none for BT.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // directory.
        ASSERT_TRUE(dir.isValid());
        servizivuoti::NDecValori = 2;  // as the empties dialog leaves it
        percorso = dir.filePath(QStringLiteral("VE001VUO.MDB"));
        // The file has to be created first, because opening a missing one throws.
        servizivuoti::CreaDbVuoti(percorso);
        db = ApriFilesVuoti(percorso);
        for (const auto& [codice, descr, cauz] :
             {std::tuple{"BT", "Bottiglia", 0.5}, std::tuple{"CASSA", "Cassa 12", 2.5}})
            db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES (?,?,?,?)"),
                        {QString::fromLatin1(codice), QString::fromLatin1(descr), cauz, cauz * 2});
        // The old note and the premium of 12.5 are there for the save tests: the note must be
        // replaced, the premium added to.
        db->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                   "[addebito cauzioni],[Gestione Premi],[Importo Premi]) "
                                   "VALUES ('000012','vecchia',datevalue('01/02/2024'),'N','S',12.5)"));
        // After the two codes come the balance of 10, the other returns of 3, and a last figure
        // that a save sets to 0.
        db->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',10,3,7)"));
    }
    // Returns the first record's values in the order of the SELECT, or an empty list when nothing
    // matches, which is how the tests check that a row is absent. Further records are ignored.
    QList<QVariant> riga(const QString& sql)
    {
        auto rs = db->openSnapshot(sql);
        QList<QVariant> v;
        if (!rs->eof())
            for (const QString& n : rs->fieldNames())
                v << rs->value(n);
        return v;
    }

    // Members are destroyed in reverse order, so the database object goes before the directory
    // that holds its file is removed.
    QTemporaryDir dir;
    QString percorso;
    std::unique_ptr<db::Database> db;
};

TEST_F(Store, LinesTakeTheDocumentsEmptiesAndTheStoredBalance)
{
    VettoreVuoti v;
    ASSERT_TRUE(v.aggiungi(QStringLiteral("CASSA"), 4));
    // The trailing blank does not make a new empty: the two quantities add up to 6 on one line.
    ASSERT_TRUE(v.aggiungi(QStringLiteral("CASSA "), 2));  // the same empty on another row
    ASSERT_TRUE(v.aggiungi(QStringLiteral("BT"), -6));
    int larghezza = 0;
    QList<RigaVuoti> r = CaricaRigheVuoti(*db, QStringLiteral("000012"), v, 0, 0, &larghezza);
    ASSERT_EQ(r.size(), 2);
    // The width is that of the longest code, CASSA, and shorter codes are padded to it before the
    // dash, hence "BT   -Bottiglia".
    EXPECT_EQ(larghezza, 5);
    EXPECT_EQ(r[0].CodiceDescrizione, QStringLiteral("BT   -Bottiglia"));
    EXPECT_EQ(r[0].codice(), QStringLiteral("BT"));
    // BT has no stored position, so its balance starts from 0, and the -6 counts as 6 returned.
    EXPECT_EQ(std::tuple(r[0].Presi, r[0].Resi, r[0].NuovoSaldo), std::tuple(0, 6, -6));
    // Previous 10, taken 6, other returns 3: 13; on a document being changed the returns are in
    // the stored balance already: 16.
    EXPECT_EQ(std::tuple(r[1].VuotiInCarico, r[1].Presi, r[1].VuotiResi, r[1].NuovoSaldo), std::tuple(10, 6, 3, 13));
    r = CaricaRigheVuoti(*db, QStringLiteral("000012"), v, 0, 2, nullptr);
    EXPECT_EQ(r[1].NuovoSaldo, 16);
    // On a return document the signs swap.
    r = CaricaRigheVuoti(*db, QStringLiteral("000012"), v, 2, 0, nullptr);
    // The same quantities now read the other way: BT's -6 is taken and CASSA's 6 is returned.
    EXPECT_EQ(std::tuple(r[0].Presi, r[0].Resi, r[1].Presi, r[1].Resi), std::tuple(6, 0, 0, 6));
}

TEST_F(Store, SavingANewCustomerStoresTheNotesAsTypedUnderItsSixDigitCode)
{
    CalcoloVuoti c;
    c.CodiceCliente = QStringLiteral("101");
    c.RifBolleReso1 = QStringLiteral("DDT dell'8 marzo");
    c.RifBolleReso2 = QStringLiteral("x' WHERE 1=1 --");
    c.DataUltimoReso = QStringLiteral("05/03/2024");
    c.AddebitoCauzioni = false;
    // The loader is given the padded code, while the save gets "101" and pads it itself. An empty
    // document still yields a line for both empties, so index 1 below is CASSA. The call also
    // fills in the code width that goes with the lines' text.
    c.RigheVuoti = CaricaRigheVuoti(*db, QStringLiteral("000101"), VettoreVuoti{}, 0, 0, &c.LunghezzaCodiceVuoto);
    c.RigheVuoti[1].NuovoSaldo = 9;
    // The premium is passed by reference and the save may change it, so it needs a variable.
    double premi = 3.25;
    aggiorna_db_vuoti(*db, c, 0, premi);
    const QList<QVariant> cli = riga(QStringLiteral("SELECT codcli, rifbollereso1, rifbollereso2, [data ultimo reso], "
                                                    "[addebito cauzioni], [Importo Premi] FROM posvuoticli "
                                                    "WHERE codcli='000101'"));
    // Stops the test before the indexing below if the customer was not stored under the six-digit
    // code.
    ASSERT_EQ(cli.size(), 6);
    EXPECT_EQ(cli[1].toString(), QStringLiteral("DDT dell'8 marzo"));
    EXPECT_EQ(cli[2].toString(), QStringLiteral("x' WHERE 1=1 --"));
    // The date is read day first: 05/03 is 5 March.
    EXPECT_EQ(cli[3].toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(cli[4].toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(cli[5].toDouble(), 3.25);
    EXPECT_EQ(riga(QStringLiteral("SELECT * FROM posvuotivuo WHERE codcli='000101' AND codvuoto='CASSA'")),
              (QList<QVariant>{QStringLiteral("000101"), QStringLiteral("CASSA"), 9, 0, 0}));
    // An empty whose balance is zero gets a row too.
    EXPECT_EQ(riga(QStringLiteral("SELECT [vuoti in carico] FROM posvuotivuo WHERE codcli='000101' AND codvuoto='BT'")),
              (QList<QVariant>{0}));
}

TEST_F(Store, SavingAKnownCustomerAddsThePremiumAndKeepsReturnsOnlyWhenChanged)
{
    CalcoloVuoti c;
    c.CodiceCliente = QStringLiteral("000012");
    c.DataUltimoReso = QStringLiteral("05/03/2024");
    c.RigheVuoti = CaricaRigheVuoti(*db, c.CodiceCliente, VettoreVuoti{}, 0, 2, &c.LunghezzaCodiceVuoto);
    c.RigheVuoti[1].NuovoSaldo = 14;
    double premi = 3.25;
    aggiorna_db_vuoti(*db, c, 2, premi);
    // The stored 12.5 plus 3.25 gives 15.75, handed back through the same variable.
    EXPECT_DOUBLE_EQ(premi, 15.75);
    EXPECT_EQ(riga(QStringLiteral("SELECT [Importo Premi], rifbollereso1 FROM posvuoticli WHERE codcli='000012'")),
              (QList<QVariant>{15.75, QStringLiteral("")}));
    // Saving with mode 2, a changed document, keeps the stored returns of 3; the save with mode 0
    // further down resets them to 0.
    EXPECT_EQ(riga(QStringLiteral("SELECT * FROM posvuotivuo WHERE codcli='000012' AND codvuoto='CASSA'")),
              (QList<QVariant>{QStringLiteral("000012"), QStringLiteral("CASSA"), 14, 3, 0}));
    // The variable now holds the new total, and leaving it there would add 15.75 to the store
    // again.
    premi = 0;
    aggiorna_db_vuoti(*db, c, 0, premi);
    EXPECT_EQ(riga(QStringLiteral("SELECT [vuoti resi] FROM posvuotivuo WHERE codcli='000012' AND codvuoto='CASSA'")),
              (QList<QVariant>{0}));
}

TEST_F(Store, AFailedSaveLeavesNothingAndNoCustomerSavesNothing)
{
    CalcoloVuoti c;
    c.CodiceCliente = QStringLiteral("000077");
    c.DataUltimoReso = QStringLiteral("05/03/2024");
    // The second empty's code is too long for the store: its insert is refused after the others.
    c.LunghezzaCodiceVuoto = 16;
    // Both texts carry a 16-character code before the dash, to agree with LunghezzaCodiceVuoto: BT
    // is padded with 14 blanks, the other code fills the width.
    c.RigheVuoti = {RigaVuoti{QStringLiteral("BT              -Bottiglia")},
                    RigaVuoti{QStringLiteral("CASSA1234567890X-Cassa")}};
    double premi = 1;
    EXPECT_THROW(aggiorna_db_vuoti(*db, c, 0, premi), db::DbError);
    // The customer and the first empty go in before the refused insert, so finding neither shows
    // that the whole save is one transaction. Level 0 shows that it was closed on the error path
    // as well.
    EXPECT_TRUE(riga(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000077'")).isEmpty());
    EXPECT_TRUE(riga(QStringLiteral("SELECT * FROM posvuotivuo WHERE codcli='000077'")).isEmpty());
    EXPECT_EQ(db->transactionLevel(), 0);
    // Code zero means no customer. The lines still hold the refused code, so a save that tried to
    // write them would throw here.
    c.CodiceCliente = QStringLiteral("000000");
    aggiorna_db_vuoti(*db, c, 0, premi);
    EXPECT_TRUE(riga(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000000'")).isEmpty());
}

TEST(StoreApertura, ADamagedFileIsRepairedOnceAndAMissingOneIsReported)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("VE001VUO.MDB"));
    // FAIL makes the test stop if the open succeeds. Only DbError is caught, so an exception of
    // another type fails the test as well.
    try {
        ApriFilesVuoti(percorso);
        FAIL() << "a missing database opened";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), db::err::FileNotFound);
    }
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all");
    // Closing writes the buffered text out and releases the file before the store opens it.
    f.close();
    try {
        ApriFilesVuoti(percorso);
        FAIL() << "garbage opened";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), db::err::Damaged);
    }
}

TEST(CodiceCliente, TheHostFieldIsStoredAsSixDigits)
{
    // Short codes are padded with zeros on the left and six-digit ones stay as they are. A code of
    // zero gives an empty result instead of "000000", so callers can tell that there is no
    // customer.
    EXPECT_EQ(CodiceClienteSeiCifre(QStringLiteral("12")), QStringLiteral("000012"));
    EXPECT_EQ(CodiceClienteSeiCifre(QStringLiteral("000101")), QStringLiteral("000101"));
    EXPECT_EQ(CodiceClienteSeiCifre(QStringLiteral("")), QString());
    EXPECT_EQ(CodiceClienteSeiCifre(QStringLiteral("0")), QString());
}

}  // namespace
}  // namespace cellarix::velmadoc
