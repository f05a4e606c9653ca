// The empties position without its form: loading, the balance recompute, the save in one
// transaction with bound values, and the upgrade of an older database in one opening.
#include "VELMEMPT/Posizione.h"

#include "platform/db/Database.h"
#include "vuoti/DbVuoti.h"
#include "vuoti/Servizi.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>

// Sits in the global namespace beside QString, so googletest finds it by argument-dependent lookup
// and prints the text itself when an expectation on a string fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmempt {
namespace {

// Every test gets a fresh company, folder and database holding two empties. The tests rely on
// their order: row 0 is BT (0.5 deposit, 0.8 sale), row 1 is CASSA (2.0 and 3.0).
class Db : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test goes on to use a
        // null db.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_TRUE(dir.isValid());
        percorso = dir.filePath(QStringLiteral("VE001VUO.MDB"));
        servizivuoti::CreaDbVuoti(percorso);
        db = servizivuoti::ApriDbVuoti(percorso);
        for (const auto& [codice, descr, cauz, vend] :
             {std::tuple{"BT", "Bottiglia", 0.5, 0.8}, std::tuple{"CASSA", "Cassa 12", 2.0, 3.0}})
            db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES (?,?,?,?)"),
                        {QString::fromLatin1(codice), QString::fromLatin1(descr), cauz, vend});
    }
    int conta(const QString& sql)
    {
        auto rs = db->openSnapshot(sql);
        return rs->recordCount();
    }

    // A save reads the company's options and numbers its returns in its store: a company of the test's own.
    testing::TempCompany azienda;
    // Declared before db on purpose: members are destroyed in reverse, so the database object is
    // gone before the folder holding its file is removed.
    QTemporaryDir dir;
    QString percorso;
    std::unique_ptr<db::Database> db;
};

TEST_F(Db, ANewCustomerIsSavedWithEveryEmptyAndLoadsBackAsSaved)
{
    // The date only serves a customer not yet stored; the reload below passes 01/01/2000 and still
    // gets the saved 05/03/2024.
    Posizione p = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    EXPECT_FALSE(p.presente);
    ASSERT_EQ(p.righe.size(), 2);
    // The code is padded to five characters before the hyphen: BT gets three blanks, CASSA none.
    EXPECT_EQ(p.righe[0].descr, QStringLiteral("BT   -Bottiglia"));
    EXPECT_EQ(p.righe[1].descr, QStringLiteral("CASSA-Cassa 12"));
    AggiornaRiga(p.righe[1], Colonna::Prec, 30, 0);
    AggiornaRiga(p.righe[1], Colonna::Reso, 12, 0);
    AggiornaRiga(p.righe[1], Colonna::Totresi, 40, 0);
    // The balance is the previous one less the returns, 30 - 12 = 18; the 40 of total returns does
    // not enter it.
    EXPECT_EQ(p.righe[1].totale, 18);
    // An apostrophe in the notes is data, not part of a statement.
    p.testata.rifbolle1 = QStringLiteral("DDT dell'8 marzo");
    p.testata.rifbolle2 = QStringLiteral("x' WHERE 1=1 --");
    p.testata.gestionePremi = true;
    p.testata.importoPremi = QStringLiteral("12,5");
    ASSERT_TRUE(ControllaTestata(p.testata).isEmpty());
    ScriviPosizione(*db, p);
    // Two rows although only CASSA was edited: an empty left at zero is stored as well.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM posvuotivuo")), 2);

    const Posizione q = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("01/01/2000"));
    EXPECT_TRUE(q.presente);
    EXPECT_EQ(q.testata.dataUltimoReso, QStringLiteral("05/03/2024"));
    EXPECT_EQ(q.testata.rifbolle1, QStringLiteral("DDT dell'8 marzo"));
    EXPECT_EQ(q.testata.rifbolle2, QStringLiteral("x' WHERE 1=1 --"));
    EXPECT_TRUE(q.testata.gestionePremi);
    EXPECT_EQ(q.testata.importoPremi, QStringLiteral("12,5"));
    EXPECT_EQ(q.righe[1].prec, 30);
    EXPECT_EQ(q.righe[1].reso, 12);
    EXPECT_EQ(q.righe[1].totale, 18);
    EXPECT_EQ(q.righe[1].totresi, 40);
    // The returns as loaded are kept apart from the row, by the same index; they are the base a
    // later last return is added to.
    EXPECT_EQ(q.resiCaricati[1], 12);
    EXPECT_EQ(q.righe[0].prec, 0);
}

TEST_F(Db, ALastReturnAddsToTheReturnsAsLoadedAndTotalsCoverEveryRow)
{
    Posizione p = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    AggiornaRiga(p.righe[0], Colonna::Prec, 20, 0);
    AggiornaRiga(p.righe[0], Colonna::Reso, 4, 0);
    // The last argument is the returns as loaded: 4 + 6 gives 10 returned, and 20 - 10 leaves a
    // balance of 10.
    AggiornaRiga(p.righe[0], Colonna::Ultreso, 6, 4);
    EXPECT_EQ(p.righe[0].reso, 10);
    EXPECT_EQ(p.righe[0].totale, 10);
    // Starts again from the loaded 4, not from the 10 now in the row: 4 + 2 = 6, and 20 - 6 = 14.
    AggiornaRiga(p.righe[0], Colonna::Ultreso, 2, 4);  // retyping replaces, never adds
    EXPECT_EQ(p.righe[0].reso, 6);
    EXPECT_EQ(p.righe[0].totale, 14);
    AggiornaRiga(p.righe[1], Colonna::Prec, 3, 0);
    const auto v = ValoriPosizione(p.righe);
    // Entries 0 to 3 are at deposit price, 4 to 7 at sale price. Here 10 + 6 = 16, then 16 + 9 =
    // 25 at sale price, and the last return is 2 * 0.5 = 1.
    EXPECT_DOUBLE_EQ(v[0], 20 * 0.5 + 3 * 2.0);
    EXPECT_DOUBLE_EQ(v[4], 20 * 0.8 + 3 * 3.0);
    EXPECT_DOUBLE_EQ(v[1], 2 * 0.5);
}

TEST(Totali, TheValueTotalsAreWrittenWithTheDecimalCommaUnderAnyLocale)
{
    // Builds a row directly, without AggiornaRiga, so the last return is not added to the returns;
    // only the balance is derived, and it may go negative.
    const auto riga = [](double pzcauz, double pzvend, int32_t prec, int32_t ultreso, int32_t reso) {
        RigaVuoto r;
        r.pzcauz = pzcauz;
        r.pzvend = pzvend;
        r.prec = prec;
        r.ultreso = ultreso;
        r.reso = reso;
        r.totale = prec - reso;
        return r;
    };
    // At deposit price prec, ultreso, reso, totale, then the same at sale price.
    const struct {
        QList<RigaVuoto> righe;
        // In the first case the deposit balance is 20 * 0.35 - 5 * 2.05 = 7 - 10.25 = -3.25.
        // Trailing zeros are dropped, so 61.50 is expected as 61,5 and 90.00 as 90.
        std::array<QString, 8> atteso;
    } casi[] = {
        {{riga(0.35, 0.83, 20, 1, 0), riga(2.05, 3, 25, 0, 30)},
         {u"58,25"_qs, u"0,35"_qs, u"61,5"_qs, u"-3,25"_qs, u"91,6"_qs, u"0,83"_qs, u"90"_qs, u"1,6"_qs}},
        {{riga(0.25, 0, 0, 0, 1)}, {u"0"_qs, u"0"_qs, u"0,25"_qs, u"-0,25"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}},
    };
    // The number of decimals is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const int16_t decimali = servizivuoti::NDecValori;
    servizivuoti::NDecValori = 2;
    const QLocale prima;
    for (const char* locale : {"it_IT.UTF-8", "C"}) {
        // Qt's default locale and the C library's are separate settings; both are changed so that
        // neither can alter the decimal comma.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        std::setlocale(LC_ALL, locale);  // where the machine has it
        for (const auto& c : casi)
            EXPECT_EQ(TestiValoriPosizione(c.righe), c.atteso) << locale;
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(prima);
    servizivuoti::NDecValori = decimali;
}

TEST_F(Db, AFailedSaveLeavesBothTablesAsTheyWere)
{
    Posizione p = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    // The first row is valid, so the failure comes after the save has had something to write.
    AggiornaRiga(p.righe[0], Colonna::Prec, 5, 0);
    p.righe[1].codice = QString(20, u'X');  // too long for the key field: the second row fails
    EXPECT_THROW(ScriviPosizione(*db, p), db::DbError);
    // The header must be undone together with the rows, and no transaction may stay open on the
    // connection.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM posvuoticli")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM posvuotivuo")), 0);
    EXPECT_EQ(db->transactionLevel(), 0);
}

TEST_F(Db, ASaveOverAPositionStoredSinceItsLoadWritesNothing)
{
    // Two workstations load one customer; the first saves, the second still holds the old figures.
    auto altra = servizivuoti::ApriDbVuoti(percorso);
    // Both positions are loaded before either save, when the customer is not stored at all; the
    // clash must be noticed even though there was no earlier record to compare with.
    Posizione prima = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    Posizione seconda = CaricaPosizione(*altra, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    const OpzioniResi opzioni;
    int32_t numero = 0;
    AggiornaRiga(prima.righe[1], Colonna::Prec, 10, 0);
    ASSERT_TRUE(SalvaPosizione(*db, prima, QStringLiteral("C"), false, 0, opzioni, numero).scritto);

    AggiornaRiga(seconda.righe[1], Colonna::Prec, 8, 0);
    seconda.testata.rifbolle1 = QStringLiteral("altra");
    const EsitoSalvataggio e = SalvaPosizione(*altra, seconda, QStringLiteral("C"), false, 0, opzioni, numero);
    EXPECT_FALSE(e.scritto);
    // The refusal comes back as one message naming the customer, not as an exception.
    ASSERT_EQ(e.messaggi.size(), 1);
    EXPECT_TRUE(e.messaggi[0].startsWith(QStringLiteral("La Situazione Vuoti del cliente 000012 è stata modificata")))
        << e.messaggi[0].toStdString();
    // The refused save leaves no open transaction, so the same connection can load and save again
    // below.
    EXPECT_EQ(altra->transactionLevel(), 0);
    const Posizione ora = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(ora.righe[1].prec, 10);
    EXPECT_EQ(ora.testata.rifbolle1, QString());

    // Loaded again, the same change is saved; a save right after its own save needs no reload.
    seconda = CaricaPosizione(*altra, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    AggiornaRiga(seconda.righe[1], Colonna::Prec, 8, 0);
    ASSERT_TRUE(SalvaPosizione(*altra, seconda, QStringLiteral("C"), false, 0, opzioni, numero).scritto);
    // Saved without a reload: the previous save must have brought seconda up to date, or its own
    // write would count as somebody else's change.
    AggiornaRiga(seconda.righe[0], Colonna::Prec, 4, 0);
    ASSERT_TRUE(SalvaPosizione(*altra, seconda, QStringLiteral("C"), false, 0, opzioni, numero).scritto);
    const Posizione dopo = CaricaPosizione(*db, QStringLiteral("000012"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(dopo.righe[0].prec, 4);
    EXPECT_EQ(dopo.righe[1].prec, 8);
}

TEST(Controlli, CellsAndHeader)
{
    EXPECT_EQ(ValoreCella(QStringLiteral("  12 ")), 12);
    // An empty cell is a valid zero, not a refusal.
    EXPECT_EQ(ValoreCella(QStringLiteral("")), 0);
    EXPECT_EQ(ValoreCella(QStringLiteral("-3")), -3);
    // Both long numbers have eight characters, the minus sign included; they are refused although
    // they would fit a 32-bit integer.
    for (const char* rifiutato : {"-", "1 2", "12345678", "-1234567", "abc"})
        EXPECT_FALSE(ValoreCella(QString::fromLatin1(rifiutato))) << rifiutato;
    TestataPosizione t;
    t.dataUltimoReso = QStringLiteral("05/03/2024");
    // An empty text means the header is accepted; otherwise the text is the message.
    EXPECT_TRUE(ControllaTestata(t).isEmpty());
    t.importoPremi = QStringLiteral("1.000,5x");
    EXPECT_FALSE(ControllaTestata(t).isEmpty());
    // The amount is made valid again, so the date is the only thing left to refuse: well formed,
    // but February 2024 ends on the 29th.
    t.importoPremi = QStringLiteral("0");
    t.dataUltimoReso = QStringLiteral("31/02/2024");
    EXPECT_EQ(ControllaTestata(t), QStringLiteral("Data ultimo reso errata"));
}

TEST(Apertura, AnOlderDatabaseGainsContractAndPremiumColumnsInOneOpening)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("VE001VUO.MDB"));
    // The older layout is made from the current schema by taking columns out, so it follows later
    // changes to the other fields.
    QList<db::TableDef> vecchio = servizivuoti::SchemaDbVuoti();
    // A reference, not a copy: the erase below must change the list passed to create.
    auto& campi = vecchio[1].fields;
    campi.erase(std::remove_if(campi.begin(), campi.end(),
                               [](const db::FieldDef& f) {
                                   // The ending covers the three premium columns, Gestione, Stampa
                                   // and Importo.
                                   return f.name == QLatin1String("Codice Contratto") ||
                                          f.name.endsWith(QLatin1String("Premi"));
                               }),
                campi.end());
    db::Database::create(percorso, vecchio);
    {
        // The inner block ends this connection before the upgrading one opens. The row it inserts
        // makes the upgrade work on a table that already has data.
        auto d = db::Database::open(percorso);
        d->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1]) VALUES ('000012','nota')"));
    }
    auto d = servizivuoti::ApriDbVuoti(percorso);
    // Naming the added columns is itself a check, as the query needs them to exist.
    auto rs = d->openSnapshot(QStringLiteral(
        "SELECT [Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi],[rifbollereso1] FROM posvuoticli"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("Codice Contratto")).toString(), QString());
    EXPECT_EQ(rs->value(QStringLiteral("Gestione Premi")).toString(), QString());
    EXPECT_EQ(rs->value(QStringLiteral("Importo Premi")).toDouble(), 0.0);
    // The note written before the upgrade must survive it.
    EXPECT_EQ(rs->value(QStringLiteral("rifbollereso1")).toString(), QStringLiteral("nota"));
    rs->close();
    d->close();
    // A database that has every column opens without a change.
    EXPECT_NO_THROW(servizivuoti::ApriDbVuoti(percorso)->close());
}

}  // namespace
}  // namespace cellarix::velmempt
