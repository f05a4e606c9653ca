// The tool kit's rules that need no window: the year-change offer, the managed-list values and the
// columns of the clean-up's ordering line.
#include "VELMTOOL/Articoli.h"
#include "VELMTOOL/EsaminaMov.h"
#include "VELMTOOL/Listini.h"
#include "VELMTOOL/Programma.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "testing/TempCompany.h"

#include <QFile>

#include <gtest/gtest.h>

// gtest finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace, where QString is declared. Moved into cellarix::velmtool, it would be passed over for
// the generic printing.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmtool {
namespace {

TEST(Menu, TheYearChangeNeedsTheTradeRegisterAsTheSecondEntry)
{
    EXPECT_TRUE(OffriCambioEsercizio(QStringLiteral("C:\\VASTRO\\VELMRTRA")));
    EXPECT_TRUE(OffriCambioEsercizio(QStringLiteral("VELMRTRA")));
    // The match is exact: a lower-case name, an added extension, a mere tail of the name and an
    // empty entry each withhold the offer.
    for (const char* v : {"C:\\VASTRO\\velmrtra", "C:\\VASTRO\\VELMRTRA.EXE", "RTRA", ""})
        EXPECT_FALSE(OffriCambioEsercizio(QString::fromLatin1(v))) << v;
}

TEST(Listini, ValuesKeepTheirColumns)
{
    // The columns are 2, 6, 5, 5, 3 and 1 characters wide. Percentages are right-aligned with two
    // decimals, an empty one becoming 0,00; codes are left-aligned and cut, so "0012" gives 001
    // and "24" gives 2.
    const struct {
        RigaListino riga;
        const char* valore;
    } casi[] = {
        {{}, "|  |  0,00| 0,00| 0,00|   | |"},
        {{"01", "30", "5", "", "", "2"}, "|01| 30,00| 5,00| 0,00|   |2|"},
        {{"1", "-99,99", "12,5", "5", "1", "3"}, "|1 |-99,99|12,50| 5,00|1  |3|"},
        {{"AB", "999,99", "-9,99", "99,99", "0012", "24"}, "|AB|999,99|-9,99|99,99|001|2|"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ValoreListino(c.riga), QString::fromLatin1(c.valore)) << c.valore;
    EXPECT_EQ(ValoreDeposito(QStringLiteral("1")), QStringLiteral("|1  |"));
}

TEST(Listini, NumbersThatAreNoNumbersOrDoNotFitAreRefused)
{
    // The first three and "abc" do not parse. The other two parse but overflow the six-character
    // column: 1000 would need the seven of "1000,00", and -100 those of "-100,00".
    for (const char* r : {"+", ",", "-", "1,2,3", "1000", "-100", "abc"}) {
        QString errore;
        EXPECT_FALSE(ValoreListino({"01", QString::fromLatin1(r), "", "", "", "2"}, &errore)) << r;
        // Named by its column and list.
        EXPECT_TRUE(errore.startsWith(QStringLiteral("Il valore ") + QLatin1String(r) +
                                      QStringLiteral(" del campo \"% Ricarico\" del listino 01 ")))
            << errore.toStdString();
    }
    // These columns hold five characters, one less than the mark-up's, so 100,00 and -10,00 are
    // already too long.
    EXPECT_FALSE(ValoreListino({"01", "", "100", "", "", "2"}));
    EXPECT_FALSE(ValoreListino({"01", "", "", "-10", "", "2"}));
}

TEST(Pulizia, TheOrderingLineCutsLongNumbersToTheirColumn)
{
    namespace M = rec::RecMovmag;
    rec::Record m(M::type);
    m.set(M::CodDep, u"001");
    m.set(M::ProgrMov, u"  12");
    m.set(M::CodArt, u"ART1");
    m.set(M::DataReg, u"20250102");
    m.set(M::DataDocMov, u"20250101");
    m.set(M::NumDoc, u"000007");
    m.set(M::TipoDocMov, u"A");
    m.set(M::RigaMov, u"00003");
    m.set(M::StornoMov, u"1");
    m.set(M::CodCausale, u"002");
    m.set(M::CodClFo, 42);
    m.set(M::QtaMov, 1234567890.5);
    m.set(M::ValoreMov, -12.25);
    SelezioniPulizia s;
    const QString riga = EsaminaMov(0, s).RigaOrdinamento(m.image());
    // The quantity keeps its last ten characters, 1234567890.5 becoming 34567890.5, right after
    // the customer number 42 padded to six. Cutting from the left keeps the later columns in place
    // and the line at 80.
    EXPECT_EQ(riga, QStringLiteral("001ART1         20250101000007A002    4234567890.5    -12.2500003120250102000012"));
    EXPECT_EQ(riga.size(), 80);
    s.Causale = QStringLiteral("002");
    s.Causale2 = QStringLiteral("003");
    // Offset 31 follows deposit 3, article 13, document date 8, number 6 and type 1. With two
    // causals selected the column holds zeros, so it no longer separates their movements.
    EXPECT_EQ(EsaminaMov(0, s).RigaOrdinamento(m.image()).mid(31, 3), QStringLiteral("000"));
}

}  // namespace
}  // namespace cellarix::velmtool

namespace cellarix::velmtool {
namespace {

TEST(Articoli, AdditionalCodesAreFoundByCodeAndByArticle)
{
    testing::TempCompany azienda;
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/articoli.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    ASSERT_TRUE(host::ApriArchivio(azienda.cartellaArchivi()));
    host::AperturaFile(0, host::file::CODAGG, 2);
    EXPECT_TRUE(EsisteCodiceAggiuntivo(0, QStringLiteral("8001234567890")));
    // A lookup that stopped at the nearest following key would accept this 12-digit beginning of
    // the stored code; "MODE" below checks the same for articles.
    EXPECT_FALSE(EsisteCodiceAggiuntivo(0, QStringLiteral("800123456789")));
    EXPECT_FALSE(EsisteCodiceAggiuntivo(0, QStringLiteral("9")));
    EXPECT_EQ(CodiceAggiuntivoArticolo(0, QStringLiteral("MODEL")).value_or(QString()).trimmed(), QStringLiteral("8001234567890"));
    EXPECT_FALSE(CodiceAggiuntivoArticolo(0, QStringLiteral("MODE")));
    host::ChiudiArchivio();
}

}  // namespace
}  // namespace cellarix::velmtool
