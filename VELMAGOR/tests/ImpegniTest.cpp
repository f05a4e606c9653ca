// The commitments print's column formatter, working deposit and the reading of the order rows.
#include "VELMAGOR/Impegni.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/Record.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace cellarix::velmagor {
namespace {

// Checks the report's text at three levels: single values formatted into columns, the working
// deposit taken from an INI file, and order rows turned into lines that sort as text. The row
// tests share a fixture that loads a temporary company, opens its files and holds one set of
// selections. A test changes some selections, or first writes more orders inside a transaction,
// and calls leggi() to get the lines.
TEST(FormattaCampo, ColumnsOfTextNumbersAndDates)
{
    // Type 1 is a number, set to the right with a decimal comma; 0 is text, set to the left and
    // cut to the width; 3 is a date. With decimali 0 a fraction keeps its digits but shows at
    // least two, so 6.5 gives 6,50 and 3.14159 stays whole; decimali 2 shortens it to 3,14, yet a
    // whole 7 gets no decimals. For dates the width picks the year: 8 gives 29/11/2016 and 6 gives
    // 29/11/16.
    const struct {
        const char* valore;
        int16_t tipo;
        int16_t larghezza;
        int16_t decimali;
        const char* atteso;
    } casi[] = {
        {" 10", 1, 10, 0, "        10"},
        {" 6.5", 1, 10, 0, "      6,50"},
        {" .5", 1, 10, 0, "       ,50"},
        {" 3.14159", 1, 10, 0, "   3,14159"},
        {"12.5", 1, 8, 2, "   12,50"},
        {"3.14159", 1, 8, 2, "    3,14"},
        {"7", 1, 8, 2, "       7"},
        {"  ART1 ", 0, 6, 0, "ART1  "},
        {"Enoteca del Corso", 0, 7, 0, "Enoteca"},
        {"20161129", 3, 8, 0, "29/11/2016"},
        {"20161129", 3, 6, 0, "29/11/16"},
    };
    for (const auto& c : casi) {
        // FormattaCampo also changes its argument, so it gets a variable: afterwards v must hold
        // the trimmed text.
        QString v = QString::fromLatin1(c.valore);
        EXPECT_EQ(FormattaCampo(v, c.tipo, c.larghezza, c.decimali).toStdString(), c.atteso) << c.valore;
        EXPECT_EQ(v, QString::fromLatin1(c.valore).trimmed());
    }
}

// With no file yet the result is empty, and the argument that came in as "prima" is emptied too.
// With the file, the second line wins over 001: its lower-case key matches, 0a2 becomes 0A2 and
// the word after it is dropped.
TEST(LeggiFileIni, TheLastWorkingDepositLineWinsInCapitals)
{
    testing::TempCompany azienda;
    QString illeggibile = QStringLiteral("prima");
    EXPECT_EQ(LeggiFileIni(illeggibile), QString());
    EXPECT_EQ(illeggibile, QString());
    azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/cantina.ini"),
                       {QStringLiteral("[STAMPA REGISTRI CANTINA]"), QStringLiteral("DEPOSITODILAVOROORDIN 001"),
                        QStringLiteral("depositodilavoroordin 0a2 commento")});
    EXPECT_EQ(LeggiFileIni(illeggibile), QStringLiteral("0A2"));
}

// The selections start wide, with the year 2026, agents 000001 to 999999 and deposit 000, so that
// a test states just what it narrows.
class Lettura : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but googletest still calls TearDown, which ends h
    // however far the set-up came.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMAGOR/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        ASSERT_EQ(host::VBInit(h), 1);
        for (int16_t file : {host::file::ORDINI, host::file::ANGART, host::file::ANAGRA})
            ASSERT_GE(host::AperturaFile(h, file, 2), 0);
        stato.handle = h;
        // Dates are whole numbers in the form yyyymmdd, so the period is a plain numeric range.
        s.DataIniziale = 20260101;
        s.DataFinale = 20261231;
        s.DaAgente = QStringLiteral("000001");
        s.AAgente = QStringLiteral("999999");
        s.CodDepSel = QStringLiteral("000");
    }
    void TearDown() override { host::VBEnd(h); }

    // Empties the lines of the previous reading first, so a test can read several times with
    // different selections. The counter PMovMag must agree with the list after each reading. The
    // result is a copy, which the next call leaves alone.
    QStringList leggi()
    {
        PulisciOrdinamento(stato);
        LetturaImpegni(stato, s, {});
        EXPECT_EQ(stato.PMovMag, stato.OrdMovImp.size());
        return stato.OrdMovImp;
    }

    // A commitments order of series serie and number numero: its head, then one row a code in articoli,
    // numbered as righe gives (from 1 when empty). Inside the caller's transaction.
    void scriviOrdine(const QString& serie, int numero, const QString& cliente, int data, const QString& agente,
                      const QStringList& articoli, const QList<int>& righe = {})
    {
        namespace T = rec::RecOrdineT;
        namespace R = rec::RecOrdineR;
        // Codes have a fixed width: order 7 is stored as "000007".
        const QString n = QString::number(numero).rightJustified(6, u'0');
        rec::Record t(T::type);
        t.set(T::TipoRecOrd, u"T");
        t.set(T::TipoOrd, u"I");
        t.set(T::DepOrd, u"000");
        t.set(T::SerieOrd, serie);
        t.set(T::NumOrd, n);
        t.set(T::CodCliOrd, cliente);
        t.set(T::DepOrdRif, u"000");
        t.set(T::DataOrd, data);
        t.set(T::CodAgenteOrd, agente);
        // A failed ASSERT leaves only this method, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GT(host::ScritturaRec32(h, host::file::ORDINI, t.image()), 0);
        for (qsizetype r = 0; r < articoli.size(); ++r) {
            rec::Record riga(R::type);
            riga.set(R::TipoRecOrd, u"R");
            riga.set(R::TipoOrd, u"I");
            riga.set(R::DepOrd, u"000");
            riga.set(R::SerieOrd, serie);
            riga.set(R::NumOrd, n);
            // When righe is given it needs at least as many numbers as articoli has codes, since
            // it is indexed by the same r.
            riga.set(R::RigaOrd, QString::number(righe.isEmpty() ? int(r) + 1 : righe[r]).rightJustified(3, u'0'));
            riga.set(R::CodArt, articoli[r]);
            riga.set(R::QtaOrdinata, 1.0);
            ASSERT_GT(host::ScritturaRec32(h, host::file::ORDINI, riga.image()), 0);
        }
    }

    testing::TempCompany azienda;
    // registro must be declared before scoped, which is built from it; members are destroyed in
    // reverse, so scoped goes first.
    ui::UiRecorder registro;
    ui::ScopedUi scoped{registro};
    const qintptr h = 4343;
    Stato stato;
    Selezioni s;
};

// A line is agent (6), article (13), customer (6), date (8), deposit (3), series (1), order number
// (6) and row (3). Article comes before row, so row 004 of order 000001, with ART1, stands ahead
// of its row 002, with ART2.
TEST_F(Lettura, RowsAfterAGapAreReadAndTheRowsWithoutGoodsAreLeftOut)
{
    const QString art1 = QStringLiteral("ART1         ");
    const QString art2 = QStringLiteral("ART2         ");
    EXPECT_EQ(leggi(), (QStringList{
                           QStringLiteral("000901") + art1 + QStringLiteral("00001020261105000A000001001"),
                           QStringLiteral("000901") + art1 + QStringLiteral("00001020261105000A000001004"),
                           QStringLiteral("000901") + art2 + QStringLiteral("00001020261105000A000001002"),
                           QStringLiteral("000901") + art2 + QStringLiteral("00001120261110000A000002001"),
                           QStringLiteral("000902") + art2 + QStringLiteral("00001120261120000A000004001"),
                           QStringLiteral("000902") + QStringLiteral("ART9         ") +
                               QStringLiteral("00001120261120000A000004002"),
                       }));
    // The first reading held no line of article "-M"; clearing EscludiFM lets it in.
    s.EscludiFM = false;
    EXPECT_TRUE(leggi().join(u',').contains(QStringLiteral("-M           000010")));
}

// TpOrd 1 puts the customer ahead of the article in the line. For agent 902, tstampa 2 gives three
// lines: the two of order 000004 seen in the test above and the one of order 000003 that tstampa 1
// gives. The agent typed as 902 matches 000902, and the blank before ART1 does not matter.
TEST_F(Lettura, SelectionsOfStateAgentArticleAndWine)
{
    s.tstampa = 1;
    s.TpOrd = 1;
    EXPECT_EQ(leggi(), QStringList{QStringLiteral("000902000010ART1         20261112000A000003001")});
    s.tstampa = 2;
    s.TpOrd = 0;
    s.DaAgente = QStringLiteral("902");
    s.AAgente = QStringLiteral("902");
    EXPECT_EQ(leggi().size(), 3);
    s.Articolo = QStringLiteral(" ART1");
    EXPECT_EQ(leggi().size(), 1);
    // Only ART1 has a wine category; ART9 does not exist and so has none.
    s.Articolo.clear();
    s.DaAgente = QStringLiteral("1");
    s.AAgente = QStringLiteral("999999");
    s.tstampa = 0;
    s.SoloArtVino = true;
    // The two lines are rows 001 and 004 of order 000001. With TpOrd back at 0 the article starts
    // at position 6, right after the agent.
    const QStringList vino = leggi();
    ASSERT_EQ(vino.size(), 2);
    for (const QString& l : vino)
        EXPECT_EQ(l.mid(6, 4), QStringLiteral("ART1"));
}

// A year of many rows: a count that wrapped at 65,536 would tell the form there are none.
TEST_F(Lettura, RowsBeyondSixteenBitsAreCounted)
{
    // 656 orders of 100 rows make 65,600 lines, 64 more than 65,536, so a 16-bit count would show
    // 64.
    constexpr int ordini = 656, righe = 100;
    const QStringList articoli(righe, QStringLiteral("ART2"));
    ASSERT_TRUE(host::IniziaTransazione(h));
    for (int o = 1; o <= ordini; ++o)
        ASSERT_NO_FATAL_FAILURE(
            scriviOrdine(QStringLiteral("Z"), o, QStringLiteral("000010"), 20270301, QStringLiteral("000901"), articoli));
    ASSERT_TRUE(host::ConfermaTransazione(h));
    // The orders are dated 2027 and the period follows them, which keeps the company's own 2026
    // rows out of the count.
    s.DataIniziale = 20270101;
    s.DataFinale = 20271231;
    EXPECT_EQ(leggi().size(), 65600);
    EXPECT_EQ(stato.PMovMag, 65600);
}

// The lines come out in the order of their text whatever order the orders are stored in: lines that
// agree on agent, article and customer, and articles beyond ASCII, whose bytes do not order as their
// characters ("€" is byte 0x80 and sorts after "ÿ").
TEST_F(Lettura, LinesAreInTheOrderOfTheirTextEvenBeyondAscii)
{
    const QStringList articoli{QStringLiteral("ART1"), QStringLiteral("\u20acRT"), QStringLiteral("\u00ffRT"),
                               QStringLiteral("\u00e9RT"), QStringLiteral("ART1X"), QStringLiteral("aRT")};
    ASSERT_TRUE(host::IniziaTransazione(h));
    // 40 orders of 4 rows give the 160 lines expected below.
    for (int o = 1; o <= 40; ++o) {
        QStringList righe;
        for (int r = 1; r <= 4; ++r)
            righe << articoli[(o * 7 + r * 3) % articoli.size()];
        // Rows numbered from the last: the lines' order is not the rows'.
        ASSERT_NO_FATAL_FAILURE(scriviOrdine(o % 2 ? QStringLiteral("Y") : QStringLiteral("X"), o,
                                             o % 3 ? QStringLiteral("000010") : QStringLiteral("000011"), 20270400 - o % 7,
                                             o % 5 ? QStringLiteral("000901") : QStringLiteral("000902"), righe, {4, 3, 2, 1}));
    }
    ASSERT_TRUE(host::ConfermaTransazione(h));
    s.DataIniziale = 20270101;
    s.DataFinale = 20271231;
    for (int ordine : {0, 1}) {
        s.TpOrd = ordine;
        const QStringList linee = leggi();
        ASSERT_EQ(linee.size(), 160);
        QStringList ordinate = linee;
        // The default sort compares UTF-16 code units, where "ÿ" (00FF) comes before "€" (20AC).
        ordinate.sort();
        EXPECT_EQ(linee, ordinate);
        // Being sorted does not show that no line was lost and another repeated; 160 different
        // lines do.
        EXPECT_EQ(QSet<QString>(linee.begin(), linee.end()).size(), 160);
        EXPECT_TRUE(linee.join(u',').contains(QStringLiteral("\u20acRT")));
    }
}

// Many agents, articles and customers and dates over many years: a sort key too wide for one digit
// of the sort, whose every digit must order the lines as their text.
TEST_F(Lettura, ManyCodesAndYearsOfDatesAreInTheOrderOfTheirText)
{
    const auto cifre = [](int n, int larghezza) { return QString::number(n).rightJustified(larghezza, u'0'); };
    ASSERT_TRUE(host::IniziaTransazione(h));
    // Order 1 has customer 000012, agent 000907, date 20310604 and articles A42 and A71. Over the
    // loop there are 61 customers, 13 agents, 150 articles and 17 years; days stop at 28, so each
    // date is a real one. Article numbers are not padded, so A10 sorts before A2.
    for (int o = 1; o <= 400; ++o) {
        QStringList righe;
        for (int r = 1; r <= 2; ++r)
            righe << QStringLiteral("A") + QString::number((o * 13 + r * 29) % 150);
        ASSERT_NO_FATAL_FAILURE(scriviOrdine(QStringLiteral("Z"), o, cifre(1 + o * 11 % 61, 6),
                                             (2030 + o % 17) * 10000 + (1 + o * 5 % 12) * 100 + 1 + o * 3 % 28,
                                             cifre(900 + o * 7 % 13, 6), righe));
    }
    ASSERT_TRUE(host::ConfermaTransazione(h));
    s.DataIniziale = 20300101;
    s.DataFinale = 20491231;
    for (int ordine : {0, 1}) {
        s.TpOrd = ordine;
        const QStringList linee = leggi();
        ASSERT_EQ(linee.size(), 800);
        QStringList ordinate = linee;
        ordinate.sort();
        EXPECT_EQ(linee, ordinate);
        EXPECT_EQ(QSet<QString>(linee.begin(), linee.end()).size(), 800);
    }
}

}  // namespace
}  // namespace cellarix::velmagor
