// The generator's code stepping and article mask, and a test run on a small company.
#include "Barmaker/Generatore.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMultiMap>

namespace cellarix::barmaker {
namespace {

// The code is stepped as a number and padded back to the given width. "099" gives "100", but "999"
// plus 1 needs four digits in a width of 3, so no code follows. "0998" plus 900 is "1898". A
// result below zero, as 5 minus 10, gives none either, and "12AB" counts as 12 and becomes "0013".
TEST(Passi, NumericSteppingKeepsTheWidthAndStopsWhenTheCodeOutgrowsIt)
{
    const struct {
        const char* codice;
        int passo;
        int larghezza;
        const char* atteso;  // nullptr: no code follows
    } casi[] = {
        {"098", 1, 3, "099"},
        {"099", 1, 3, "100"},
        {"999", 1, 3, nullptr},
        {"800123450009", 1, 12, "800123450010"},
        {"0000000000000000000000009", 1, 25, "0000000000000000000000010"},
        {"0998", 900, 4, "1898"},
        {"5", -10, 1, nullptr},
        {"12AB", 1, 4, "0013"},
        {"17", 0, 2, "17"},
    };
    // The failure text of the second check reads through the optional. That holds because gtest
    // evaluates the streamed message when the check fails, which here means a value is present.
    for (const auto& c : casi) {
        const auto dopo = AvanzaNumerico(QString::fromLatin1(c.codice), c.passo, c.larghezza);
        if (c.atteso)
            EXPECT_EQ(dopo.value_or(QStringLiteral("(nothing)")).toStdString(), c.atteso) << c.codice;
        else
            EXPECT_FALSE(dopo.has_value()) << c.codice << " -> " << dopo->toStdString();
    }
}

// The last character is stepped and nothing is carried to the one before it. Kind 7 jumps over
// characters outside Code 39, so "9" goes to "A". Kind 1 takes the next character code instead, so
// "Z" (90) goes to "[" (91), and ends at 255.
TEST(Passi, AlphabeticSteppingEndsAtTheLastValidCharacter)
{
    EXPECT_EQ(AvanzaAlfabetico(7, QStringLiteral("A9")), QStringLiteral("AA"));
    EXPECT_EQ(AvanzaAlfabetico(7, QStringLiteral("A-")), QStringLiteral("A."));
    // Nothing after "Z" belongs to Code 39: the stepping ends instead of coming round again.
    EXPECT_FALSE(AvanzaAlfabetico(7, QStringLiteral("AZ")).has_value());
    EXPECT_EQ(AvanzaAlfabetico(8, QStringLiteral("a1")), QStringLiteral("a2"));
    EXPECT_EQ(AvanzaAlfabetico(1, QStringLiteral("AZ")), QStringLiteral("A["));
    EXPECT_FALSE(AvanzaAlfabetico(1, QStringLiteral("A") + QChar(255)).has_value());
}

// The sign of the result is what counts. As text "999" would come after "1000"; as numbers it
// comes first, and leading zeros make no difference. "A9" and "A10" are not all digits, so they
// compare as text and "9" beats "1".
TEST(Passi, CodesCompareByNumberWhenBothAreDigits)
{
    EXPECT_LT(ConfrontaCodici(QStringLiteral("999"), QStringLiteral("1000")), 0);
    EXPECT_EQ(ConfrontaCodici(QStringLiteral("0999"), QStringLiteral("999")), 0);
    EXPECT_GT(ConfrontaCodici(QStringLiteral("1001"), QStringLiteral("1000")), 0);
    EXPECT_GT(ConfrontaCodici(QStringLiteral("A9"), QStringLiteral("A10")), 0);
}

TEST(Maschera, StarsTakeAnyCharacterAndAShortMaskNothing)
{
    const QString codice = QStringLiteral("A001         ");
    EXPECT_TRUE(ConfrontaMaschera(codice, kMascheraTutti));
    EXPECT_TRUE(ConfrontaMaschera(codice, QStringLiteral("A************")));
    EXPECT_TRUE(ConfrontaMaschera(codice, QStringLiteral("**01*********")));
    EXPECT_FALSE(ConfrontaMaschera(codice, QStringLiteral("B************")));
    // The mask must cover the full 13 characters of the padded code: this one fits the first three
    // and is still refused.
    EXPECT_FALSE(ConfrontaMaschera(codice, QStringLiteral("A**")));
}

// Each test gets a company of its own loaded from the same data, so codes written by one test are
// not seen by the next.
class Generazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/Barmaker/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        // The session must be open before the files are. A failed ASSERT in SetUp skips the test
        // body, but gtest still calls TearDown.
        ASSERT_EQ(host::VBInit(h), 1);
        for (int16_t file : {host::file::ANGART, host::file::CODAGG, host::file::CLIFOR, host::file::ANAGRA})
            ASSERT_GE(host::AperturaFile(h, file, 2), 0);
    }
    void TearDown() override { host::VBEnd(h); }

    int codici() { return int(articoliPerCodice().size()); }

    // The article of each additional code, by code.
    QMultiMap<QString, QString> articoliPerCodice()
    {
        // One record buffer serves the whole walk: each read overwrites it, so the values are
        // copied into the map before the next read. The walk ends at the first result that is not
        // positive. A multimap keeps a code found twice as two entries, which lets the tests
        // notice duplicates.
        rec::Record r(rec::RecCodAgg::type);
        QMultiMap<QString, QString> m;
        for (int16_t e = host::LetturaFirstRec32(h, host::file::CODAGG, 1, r.image()); e > 0;
             e = host::LetturaNextRec32(h, host::file::CODAGG, r.image(), 1))
            m.insert(r.get(rec::RecCodAgg::CodAggiuntivo).trimmed(), r.get(rec::RecCodAgg::CodArt).trimmed());
        return m;
    }
    static void ogniCodiceUnArticolo(const QMultiMap<QString, QString>& m)
    {
        for (const QString& codice : m.uniqueKeys())
            EXPECT_EQ(m.count(codice), 1) << codice.toStdString();
    }

    testing::TempCompany azienda;
    ui::UiRecorder registro;
    // Declared after registro because it takes a reference to it; members are destroyed in reverse
    // order, so the recorder outlives its use here.
    ui::ScopedUi scoped{registro};
    const qintptr h = 4242;
};

TEST_F(Generazione, ATestRunCountsWhatADefinitiveRunWouldWriteAndWritesNothing)
{
    Selezioni s;
    s.daCodArt = QStringLiteral("A001");
    s.aCodArt = QStringLiteral("B002");
    s.daGrMerc = QStringLiteral("01");
    s.Primobcode = QStringLiteral("800123450100");
    QList<long> letti;
    const Esito e = Genera(h, s, [&](const Avanzamento& a) { letti << a.ArtLetti; });
    EXPECT_TRUE(e.avviato);
    EXPECT_TRUE(e.completo);
    // A001, A002 (which has its code already), B001 and B002; A003 is of another group.
    EXPECT_EQ(e.conteggi.ArtLetti, 4);
    EXPECT_EQ(e.conteggi.CodaggIns, 3);
    // Progress is reported once before the first article, with 0, and then after each article
    // read, including A002, which gets no code.
    EXPECT_EQ(letti, (QList<long>{0, 1, 2, 3, 4}));
    EXPECT_EQ(codici(), 1);
    EXPECT_TRUE(registro.lines().isEmpty()) << registro.lines().join(u'\n').toStdString();
}

// A definitive run stopped part-way (here by its last code) and run again from the same first code:
// the articles that got a code keep it, the others get codes nobody holds.
TEST_F(Generazione, ARerunFromTheSameFirstCodeGivesNoCodeTwice)
{
    Selezioni s;
    s.daCodArt = QStringLiteral("A001");
    s.aCodArt = QStringLiteral("B002");
    s.daGrMerc = QStringLiteral("01");
    s.Primobcode = QStringLiteral("800123450100");
    // The limit leaves room for two codes, 100 and 101 at the end, which go to A001 and B001. B002
    // is left without one.
    s.Ultbcode = QStringLiteral("800123450101");
    s.Definitivo = true;
    ASSERT_TRUE(Genera(h, s).avviato);
    EXPECT_EQ(codici(), 3);  // A002's own, A001's and B001's
    s.Ultbcode.clear();
    // The second run starts at 100 again. A001, A002 and B001 are passed over as they have a code,
    // and B002 finds 100 and 101 taken and gets 102, stored with its check digit 0.
    const Esito e = Genera(h, s);
    EXPECT_TRUE(e.completo) << registro.lines().join(u'\n').toStdString();
    const auto m = articoliPerCodice();
    ogniCodiceUnArticolo(m);
    for (const char* articolo : {"A001", "A002", "B001", "B002"})
        EXPECT_EQ(m.keys(QString::fromLatin1(articolo)).size(), 1) << articolo;
    EXPECT_EQ(m.value(QStringLiteral("8001234501020")), QStringLiteral("B002"));
}

// A code held under another kind or party is taken too: the article gets the next free one.
TEST_F(Generazione, ACodeOfAnotherKindOrPartyIsPassedOver)
{
    QString errore;
    // The code loaded here is the first body, 800123450100, with its check digit 6, so it collides
    // with the first code the run builds.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecCodAgg", "CodAggiuntivo": "8001234501006", "TipoCodAgg": "01", "ClFoCodAgg": "000012", "CodArt": "C001", "CodArt2": "C001", "TipoCodAgg2": "01", "ClFoCodAgg2": "000012", "CodAggiuntivo2": "8001234501006", "TipoCodAgg3": "01", "ClFoCodAgg3": "000012", "CodAggiuntivo3": "8001234501006", "CodArt3": "C001"})",
                               &errore))
        << errore.toStdString();
    // Both passes use the same company. The definitive one comes first and gives A001 a code; the
    // second still counts one insertion, since with Unico off an article that has a code is not
    // passed over.
    for (bool unico : {true, false}) {
        SCOPED_TRACE(unico);
        Selezioni s;
        s.daCodArt = s.aCodArt = QStringLiteral("A001");
        s.Primobcode = QStringLiteral("800123450100");
        s.Unico = unico;
        s.Definitivo = unico;  // the test run passes over it as well
        const Esito e = Genera(h, s);
        EXPECT_TRUE(e.completo);
        EXPECT_EQ(e.conteggi.CodaggIns, 1);
    }
    const auto m = articoliPerCodice();
    ogniCodiceUnArticolo(m);
    EXPECT_EQ(m.value(QStringLiteral("8001234501013")), QStringLiteral("A001"));
}

}  // namespace
}  // namespace cellarix::barmaker
