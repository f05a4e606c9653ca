// The listing itself: headings, columns, the scan of the article master, pages and totals, and what a
// read error does to it.
#include "VELMLART/Elenco.h"
#include "VELMLART/tests/Archivio.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"

#include <gtest/gtest.h>

namespace cellarix::velmlart {
namespace {

// The lines a listing writes, with "<NUOVA PAGINA>" where the printer starts a page.
class Cattura : public Uscita {
public:
    // The defaults stand for a preview on a 66-line page with 2 lines of margin at each end. A
    // test that wants the printer or the text file sets opzioneScelta before its run starts.
    int opzioneScelta = Video;
    int16_t lunghezza = 66;
    int16_t alto = 2;
    int16_t basso = 2;
    QStringList righe;

    int opzione() const override { return opzioneScelta; }
    void output_riga(QString& riga) override { righe << riga; }
    void nuovaPagina() override { righe << QStringLiteral("<NUOVA PAGINA>"); }
    int16_t LunghezzaPagina() const override { return lunghezza; }
    int16_t MargineAlto() const override { return alto; }
    int16_t MargineBasso() const override { return basso; }
};

// Runs Elenco against the archive prepared by AziendaProva, with Cattura in place of the device
// and UiRecorder in place of the dialogs. Both keep accumulating, so a second run in the same test
// has to clear righe itself.
class ElencoTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 4242;

    // The order matters: the archive must be valid before the session opens, and the files and
    // LeggiDescPar work on that session's handle. A failed ASSERT here skips the test body but not
    // TearDown, which must therefore cope with a ui that is still null, as reset() does.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        // File 1 is the article master and file 4 holds the accounting figures. File 2 has to stay
        // out of this list, because the read-error test reads it to provoke error 9503.
        for (int16_t f : {1, 4, 14, 15, 28, 29})
            host::AperturaFile(H, f, 2);
        stato.handle = H;
        LeggiDescPar(H, stato.EtichetteLibere);
        stato.DepositoLavoro = QStringLiteral("000");
        ui = std::make_unique<cellarix::ui::ScopedUi>(recorder);
    }
    void TearDown() override
    {
        ui.reset();
        host::VBEnd(H);
    }

    // A run's layout and scan, as the listing run makes them.
    QStringList elenca(int16_t W = 14)
    {
        Elenco e(stato, sel, uscita);
        e.azienda = [] { return QStringLiteral("Cantina Sociale di Prova"); };
        e.PreparaIntestazione(W);
        // Copied out because e ends with this method, and before the scan, so the tests see the
        // headings as they were prepared.
        intestazioni = e.Intestazioni;
        completo = e.EsaminaArticoli(W);
        return uscita.righe;
    }

    // colonne lists the columns as two-digit codes in printing order: "352324" puts the price
    // lists of code 35 before 23 and 24. The rest does not depend on it: flags 0 and 35 are on,
    // lists 01 and 02 are in use and two of the four slots stay empty.
    void sceltaListini(const QString& colonne)
    {
        stato.CampiAltriDati = colonne;
        stato.CampiContabili.fill(QStringLiteral("0"));
        for (int i : {0, 35})
            stato.CampiContabili[i] = QStringLiteral("1");
        stato.CodiciListino = {QStringLiteral("01"), QStringLiteral("02"), QString(), QString()};
    }

    // Members are destroyed in reverse order, so azienda outlives the others, and recorder has to
    // be declared before the ui built on it.
    prova::AziendaProva azienda;
    cellarix::ui::UiRecorder recorder;
    std::unique_ptr<cellarix::ui::ScopedUi> ui;
    Stato stato;
    Selezioni sel;
    Cattura uscita;
    std::array<QString, 11> intestazioni;
    bool completo = false;
};

// One Elenco is laid out three times: W at 14, then 10, then 14 with discounts. The checks after
// each call show that headings and widths are worked out afresh, not carried over.
TEST_F(ElencoTest, PageHeadingsOnThePrinter)
{
    uscita.opzioneScelta = Uscita::Stampante;
    stato.CampiInStampa = QStringLiteral("0918");
    sceltaListini(QStringLiteral("0035"));
    sel.Da_Cod_articolo = QStringLiteral("A100");
    sel.gruppo = QStringLiteral("01");
    sel.Cod_Stat = QStringLiteral("S1");
    int16_t W = 14;
    Elenco e(stato, sel, uscita);
    e.azienda = [] { return QStringLiteral("Cantina Sociale di Prova"); };
    e.PreparaIntestazione(W);
    const auto& I = e.Intestazioni;

    EXPECT_EQ(I[1], QString(132, u'='));
    // The company name has a field of 40: its 24 characters get 16 blanks, which keeps the line at
    // 132. The line ends in the eight characters "0000 ===", so the page number starts at position
    // 124, where other tests read it with mid(124, 4).
    EXPECT_EQ(I[2], QStringLiteral("===  S T A M P A  DI  CONTROLLO ARTICOLI               Societa': ") +
                        QStringLiteral("Cantina Sociale di Prova").leftJustified(40) +
                        QStringLiteral("         Foglio n. 0000 ==="));
    EXPECT_EQ(I[2].size(), 132);
    EXPECT_EQ(I[4], QStringLiteral(" Da Cod.: A100 Gruppo Merc.: 01/ -Deposito: 000 Cod.Stat.: S1"));
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(I[i].size(), 132) << i;
    EXPECT_TRUE(I[6].startsWith(QStringLiteral("Progr.|Codice       |Descrizione Articolo          |Costo Standard|"
                                               "Esistenza     |Listino 01    |Listino 02    |")))
        << I[6].toStdString();
    EXPECT_TRUE(I[7].startsWith(QStringLiteral("Riga  |Articolo     |                              |              |"
                                               "              |Listino Ingros|Listino Dettag|")))
        << I[7].toStdString();
    EXPECT_EQ(I[5].left(22), QStringLiteral("------|-------------|-"));
    EXPECT_EQ(I[9], QString(I[8]).replace(u'-', u' '));
    EXPECT_EQ(e.LarghezzeAltriDati[35], 29);  // two lists and the separator between them
    EXPECT_EQ(e.LarghezzeArticolo[9], 30);
    // The progressive number takes 6 characters and the article code 13, each followed by a bar: 6
    // + 1 + 13 + 1 = 21, the zero-based start of a description that comes first.
    EXPECT_EQ(e.PosDescrizione, 21);

    // Narrowed numeric columns cut their headings.
    W = 10;
    e.PreparaIntestazione(W);
    EXPECT_TRUE(e.Intestazioni[6].contains(QStringLiteral("|Costo Stan|Esistenza |Listino 01|")));
    EXPECT_EQ(e.LarghezzeAltriDati[35], 21);

    // The discounts add two parts a list, uncounted in the width.
    stato.ConSconti = 1;
    W = 14;
    e.PreparaIntestazione(W);
    EXPECT_TRUE(e.Intestazioni[6].contains(QStringLiteral("|  1°  |  2°  |Listino 01    |  1°  |  2°  |Listino 02    |")));
    // Still 14 + 1 + 14, although four discount cells of 6 characters and their bars add 28 to the
    // printed line.
    EXPECT_EQ(e.LarghezzeAltriDati[35], 29);
}

TEST_F(ElencoTest, TextFileGetsTheHeadingRowOnceAndNoTotals)
{
    uscita.opzioneScelta = Uscita::File;
    stato.CampiInStampa = QStringLiteral("0923");
    stato.CampiAltriDati = QStringLiteral("00");
    sel.Ndec_qta = QStringLiteral("2");
    sel.A_Cod_articolo = QStringLiteral("C100");
    const QStringList righe = elenca();
    EXPECT_TRUE(completo);
    // Counts articles, not lines: the six lines below are one heading, four articles and the
    // second description of A100.
    EXPECT_EQ(stato.NumElaborati, 4);  // B100 is obsolete
    const QStringList attese{
        QStringLiteral("Progr.|Codice       |Descrizione Articolo          |Esistenza     |"),
        QStringLiteral("     1|A100         |Barbera d'Asti DOCG           |        120,00|"),
        QStringLiteral("      |             |Superiore                     |              |"),
        QStringLiteral("     2|A200         |Dolcetto d'Alba               |         15,00|"),
        QStringLiteral("     3|B200         |Moscato spumante              |             0|"),
        QStringLiteral("     4|C100         |Vino sfuso                    |             0|"),
    };
    EXPECT_EQ(righe, attese);
}

TEST_F(ElencoTest, PreviewLinesArePaddedToTheRecordWidth)
{
    sel.Stampa_Progr = false;
    sel.A_Cod_articolo = QStringLiteral("A100");
    const QStringList righe = elenca();
    // 2 top lines, heading lines 1-8, the article, then the totals block.
    ASSERT_EQ(righe.size(), 2 + 8 + 1 + 3) << righe.join(u'\n').toStdString();
    // Two top lines take indexes 0 and 1, so heading line n is found at n + 1. The article is then
    // at 10 and the totals block at 11 to 13.
    EXPECT_EQ(righe[2], QString(132, u'='));
    EXPECT_EQ(righe[3].mid(124, 4), QStringLiteral("0001"));
    EXPECT_EQ(righe[5], QStringLiteral("  a Cod.: A100"));
    EXPECT_EQ(righe[10], QStringLiteral("|A100         |").leftJustified(131) + QLatin1Char('|'));
    EXPECT_EQ(righe[12], QStringLiteral("|TOTALE VALORE|").leftJustified(131) + QLatin1Char('|'));
    EXPECT_EQ(righe[11], righe[13]);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
}

TEST_F(ElencoTest, TotalsOfValuesAndQuantities)
{
    uscita.opzioneScelta = Uscita::Stampante;
    // The order of the codes is the order of the columns: 18, the standard cost, is printed before
    // 09, the description, and 16 gives the NO|NO pair.
    stato.CampiInStampa = QStringLiteral("180916");
    stato.CampiAltriDati = QStringLiteral("000217");
    sel.Ndec = QStringLiteral("2");
    sel.A_Cod_articolo = QStringLiteral("B200");
    const QStringList righe = elenca();
    ASSERT_TRUE(completo);
    const QString totali = righe[righe.size() - 2];
    // Stock values at standard cost: 120 x 2,50 + 15 x 1,80; sale prices times stock: 15 x 120 + 12 x 15.
    const QString atteso = QStringLiteral(" T O T A L E  VALORE|        327,00|") + QString(30, u' ') +
                           QStringLiteral("|") + QString(5, u' ') + QStringLiteral("|        135,00|       1980,00|") +
                           QStringLiteral("         0|");
    // The label fills the progressive number and code columns, 20 characters and a bar.
    // Description and NO|NO columns stay blank, 30 and 5 wide, while the date column shows 0. B200
    // is inside the range but has no stock, so it adds nothing.
    EXPECT_EQ(totali, atteso.leftJustified(131) + QLatin1Char('|'));
    EXPECT_EQ(righe.last(), intestazioni[5]);
    // The article line carries the last-sale date and the average price.
    const QString a100 = righe[10];
    EXPECT_TRUE(a100.startsWith(QStringLiteral("     1|A100         |          2,50|Barbera d'Asti DOCG           |NO|NO|")))
        << a100.toStdString();
    EXPECT_TRUE(a100.contains(QStringLiteral("|           120|         15,00|15/03/2024|"))) << a100.toStdString();
}

TEST_F(ElencoTest, PagesHoldWhatTheConfigurationLeavesFree)
{
    // Both sessions use handle H, so the first is closed before the one on the new archive opens.
    // The VBEnd in TearDown then closes the second.
    host::VBEnd(H);
    prova::AziendaProva vuota(false);
    ASSERT_EQ(host::VBInit(H), 1);
    for (int16_t f : {1, 4, 14})
        host::AperturaFile(H, f, 2);
    // Three padded digits make the order of the codes match the order of the loop; unpadded, X10
    // would sort before X2.
    for (int i = 0; i < 120; ++i)
        vuota.scrivi(1, vuota.articolo(QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Articolo"),
                                       {}, {}, [i](rec::Record& r) {
                                           if (i == 49)
                                               r.set(rec::RecAngart::DescrArt2, u"seconda riga");
                                       }));
    uscita.opzioneScelta = Uscita::Stampante;
    stato.CampiInStampa = QStringLiteral("0923");
    sel.Da_Cod_articolo = QStringLiteral("X000");
    const QStringList righe = elenca();
    ASSERT_TRUE(completo);

    // Starts with one empty page, because the first page has no mark before it: two marks make
    // three pages.
    QList<QStringList> pagine{{}};
    for (const QString& r : righe) {
        if (r == QLatin1String("<NUOVA PAGINA>"))
            pagine.append(QStringList());
        else
            pagine.last() << r;
    }
    // 66 lines: 2 at the top, 8 of heading, 2 at the foot and 4 kept free leave 50 for articles. The
    // 50th article has a second line that does not fit: it starts page 2.
    ASSERT_EQ(pagine.size(), 3);
    EXPECT_EQ(pagine[0].size(), 2 + 8 + 49);
    EXPECT_EQ(pagine[0][3].mid(124, 4), QStringLiteral("0001"));
    EXPECT_TRUE(pagine[1][10].startsWith(QStringLiteral("    50|X049"))) << pagine[1][10].toStdString();
    EXPECT_TRUE(pagine[1][11].contains(QStringLiteral("seconda riga")));
    EXPECT_EQ(pagine[1][3].mid(124, 4), QStringLiteral("0002"));
    // Articles 50 to 98 are 49 articles, and the second line of the 50th brings them to the full
    // 50 lines.
    EXPECT_EQ(pagine[1].size(), 2 + 8 + 50);
    // Articles 99 to 120, then border, totals and border.
    EXPECT_EQ(pagine[2].size(), 2 + 8 + 22 + 3);
    EXPECT_EQ(pagine[2][3].mid(124, 4), QStringLiteral("0003"));
}

TEST_F(ElencoTest, AReadErrorIsNeverTheEndOfTheMaster)
{
    uscita.opzioneScelta = Uscita::Stampante;
    // Counts the steps after the first read. The lambda holds it by reference, so the copy given
    // to each Elenco shares it, and it must go back to 0 before the second run or the error would
    // not come again.
    int chiamate = 0;
    const auto lettura = [&](QByteArray& record, bool primo) -> int16_t {
        if (primo)
            return host::LetturaFirstRec32(H, 1, 1, record);
        // The second step fails once: a read of a file nobody opened.
        if (++chiamate == 2) {
            // The failing read has its own buffer and its own file, so the caller's record is left
            // alone and the next step can resume on file 1.
            QByteArray altro(687, ' ');
            return host::LetturaNextRec32(H, 2, altro, 1);
        }
        return host::LetturaNextRec32(H, 1, record, 1);
    };

    {  // Going on after the error lists every article.
        recorder.queueAnswer(cellarix::ui::Answer::Yes);
        Elenco e(stato, sel, uscita);
        e.letturaArticoli = lettura;
        int16_t W = 14;
        e.PreparaIntestazione(W);
        EXPECT_TRUE(e.EsaminaArticoli(W));
        EXPECT_EQ(stato.NumElaborati, 8);
        ASSERT_EQ(recorder.lines().size(), 1);
        EXPECT_EQ(recorder.lines()[0], QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tErrore  9503 nel ciclo di "
                                                      "lettura degli articoli Vuoi Continuare?"));
    }
    {  // Stopping leaves an incomplete listing that says so and has no totals.
        uscita.righe.clear();
        chiamate = 0;
        recorder.queueAnswer(cellarix::ui::Answer::No);
        Elenco e(stato, sel, uscita);
        e.letturaArticoli = lettura;
        int16_t W = 14;
        e.PreparaIntestazione(W);
        EXPECT_FALSE(e.EsaminaArticoli(W));
        // The first read and the first step gave two articles before the second step failed.
        EXPECT_EQ(stato.NumElaborati, 2);
        EXPECT_EQ(uscita.righe.last(),
                  QStringLiteral("*** STAMPA INCOMPLETA: lettura degli articoli interrotta per l'errore 9503 ***"));
        EXPECT_FALSE(uscita.righe.join(u'\n').contains(QStringLiteral("T O T A L E")));
    }
    {  // A master that cannot be read at all is not an empty one.
        uscita.righe.clear();
        // No letturaArticoli is set on this Elenco, so its own reading meets the closed master at
        // the very first record.
        host::ChiusuraFile(H, 1);
        Elenco e(stato, sel, uscita);
        int16_t W = 14;
        e.PreparaIntestazione(W);
        EXPECT_FALSE(e.EsaminaArticoli(W));
        // The text tells the two failures apart: "nella lettura" for the first read, "nel ciclo di
        // lettura" for a later step. The recorder still holds the earlier questions, hence last().
        EXPECT_TRUE(recorder.lines().last().contains(QStringLiteral("Errore  9503 nella lettura degli articoli")));
        EXPECT_TRUE(uscita.righe.last().startsWith(QStringLiteral("*** STAMPA INCOMPLETA")));
    }
}

TEST_F(ElencoTest, AccountingFiguresNeverComeFromAnotherArticle)
{
    uscita.opzioneScelta = Uscita::File;
    stato.CampiAltriDati = QStringLiteral("000125");
    sel.A_Cod_articolo = QStringLiteral("C100");
    int chiamate = 0;
    Elenco e(stato, sel, uscita);
    int16_t W = 14;
    e.PreparaIntestazione(W);
    ASSERT_TRUE(e.EsaminaArticoli(W));
    const QStringList& r = uscita.righe;
    ASSERT_EQ(r.size(), 5);
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("     1|A100         |           120|           110|             5|")))
        << r[1].toStdString();
    // C100 has no record of its own: B200's free progressive must not show for it.
    EXPECT_EQ(r[3], QStringLiteral("     3|B200         |") + QStringLiteral("             0|").repeated(2) +
                        QStringLiteral("             3|"));
    // C100 comes straight after B200, whose 3 is not zero, so a figure left over from the previous
    // article would be visible here.
    EXPECT_EQ(r[4], QStringLiteral("     4|C100         |") + QStringLiteral("             0|").repeated(3));
    // An article without accounting figures is a normal case and prints zeros silently; the closed
    // file below is an error and gives a message.
    ASSERT_EQ(recorder.lines().size(), 0);

    // The file closed before A200: a message, and zeros rather than A100's figures.
    uscita.righe.clear();
    chiamate = 0;
    Elenco f(stato, sel, uscita);
    f.letturaArticoli = [&](QByteArray& record, bool primo) -> int16_t {
        if (primo)
            return host::LetturaFirstRec32(H, 1, 1, record);
        // The first step comes after A100 has been handled, so its figures were read while file 4
        // was still open.
        if (++chiamate == 1)
            host::ChiusuraFile(H, 4);
        return host::LetturaNextRec32(H, 1, record, 1);
    };
    f.PreparaIntestazione(W);
    // Losing file 4 does not make the listing incomplete; an interrupted read of the master does.
    ASSERT_TRUE(f.EsaminaArticoli(W));
    EXPECT_EQ(uscita.righe[2], QStringLiteral("     2|A200         |") + QStringLiteral("             0|").repeated(3));
    // Later articles may meet the same closed file, so the count is left open and the first
    // message alone is compared.
    ASSERT_GE(recorder.lines().size(), 1);
    EXPECT_EQ(recorder.lines()[0], QStringLiteral("BOX\tStampe Parametriche da Articoli\tinformation\tOK\t"
                                                  "Errore nella lettura dei Dati Contabili della Categoria A200         "));
}

TEST_F(ElencoTest, PriceListColumnsAndMarkUps)
{
    uscita.opzioneScelta = Uscita::File;
    sceltaListini(QStringLiteral("352324"));
    stato.ConSconti = 1;
    sel.Ndec = QStringLiteral("2");
    sel.A_Cod_articolo = QStringLiteral("A200");
    const QStringList r = elenca();
    ASSERT_EQ(r.size(), 3);
    // Field 35 opens into three cells a list when discounts are on: two of 6 characters, then the
    // price. Each mark-up column is 6 wide, enough for "650,00".
    EXPECT_EQ(r[0], QStringLiteral("Progr.|Codice       |  1°  |  2°  |Listino 01    |  1°  |  2°  |Listino 02    |"
                                   "% Ric.|% Ric.|"));
    // A100: load price (200 + 100) / 150 = 2, sale price 15: mark-up 650%; from list 01, 5,50 against
    // a last cost of 2,20: 150%.
    EXPECT_EQ(r[1], QStringLiteral("     1|A100         | 10,00|  5,00|          5,50|     0|     0|          6,00|"
                                   "650,00|150,00|"));
    // A200 has no price in list 02, and no last cost.
    EXPECT_EQ(r[2], QStringLiteral("     2|A200         |     0|     0|          4,25|     0|     0|             0|"
                                   "     0|     0|"));
}

}  // namespace
}  // namespace cellarix::velmlart
