// The scan and the lines on the test company, in process: the intra-community layout and its
// counterparts (kind "1"/"2" of the movement), the litres per category and deposit column.
#include "VELMRTRA/Regcom.h"
#include "VELMRTRA/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "testing/CambiaMovimento.h"

#include <gtest/gtest.h>

namespace cellarix::velmrtra {
namespace {

class RegcomTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 6161;

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QString errore;
        ASSERT_TRUE(azienda.carica(R"({"type":"RecListino","DepListino":"000","CodArt":"CAT01","CodListino":"97","PrezzoListino":2.5})",
                                   &errore))
            << errore.toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {0, 1, 3, 8, 14, 15, 29})
            host::AperturaFile(H, f, 2);
        r.handle = H;
        r.titolo = QStringLiteral("Registro");
        r.CodDepSel = QStringLiteral("001");
        r.ProgrDep = QStringLiteral("31122015000120");
        r.DataIniziale = 20160101;
        r.DataFinale = 20160131;
        r.NDepositi = 2;
        r.pagina.uscita.riga = [this](QString& l) { righe << l; };
        r.pagina.LunghezzaPagina = 66;
        s.TData = QStringLiteral("01/01/2016");
        s.TDataF = QStringLiteral("31/01/2016");
        s.DepositoScelto = QStringLiteral("001 Cantina Centrale    ");
        s.Depositi = {s.DepositoScelto, QStringLiteral("002 Deposito Porto      ")};
        scoped = std::make_unique<ui::ScopedUi>(recorder);
    }
    void TearDown() override
    {
        scoped.reset();
        host::VBEnd(H);
    }

    // Takes the movement of the article out of the company (the first, in key order).
    void cancellaMovimento(const QString& codArt)
    {
        ASSERT_TRUE(testing::CancellaMovimento(
            H, [&](const rec::Record& m) { return m.get(rec::RecMovmag::CodArt).trimmed() == codArt; }))
            << "no movement of " << codArt.toStdString();
    }
    void aggiungi(const QStringList& movimenti)
    {
        QString errore;
        ASSERT_TRUE(azienda.carica(movimenti.join(u'\n').toUtf8(), &errore)) << errore.toStdString();
    }
    // The register's lines of the document.
    QStringList lineeDi(const QString& documento) const
    {
        QStringList l;
        for (const QString& riga : righe)
            if (riga.contains(documento))
                l << riga;
        return l;
    }

    prova::AziendaRegistro azienda;
    Regcom r;
    Selezioni s;
    QStringList righe;
    ui::UiRecorder recorder;
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(RegcomTest, IntraCommunityLinesOfRegisteredCounterparts)
{
    s.Solo_Intra = true;
    r.InitCatForTap(true);
    r.EsaminaMovMag(s, {});
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
    ASSERT_EQ(righe.size(), 8 + 4);
    EXPECT_TRUE(righe[1].startsWith(QLatin1String("== OPERAZIONI INTRACOMUNITARIE")));
    EXPECT_TRUE(righe[3].endsWith(QLatin1String("(Art.37 del D.L.vo 26/10/1995 n. 504)")));
    // Numbered from 1; a load shows "C" and its excise with "-" in front, an unload "S".
    EXPECT_EQ(righe.mid(8),
              (QStringList{
                  QStringLiteral("     1|05/01/16|000101/A|Vino rosso da tavola          |C    90,000   |     - 225|"
                                 "Acquist|Weinhaus Berlin                      |DE |"),
                  QStringLiteral("      |        |        |Lotto N.: L2016-01            |              |          |"
                                 "       |                                     |   |"),
                  QStringLiteral("     2|10/01/16|000102/ |Vino bianco IGT               |S       15,000|          |"
                                 "Vendita|Enoteca Rossi                        |IT |"),
                  QStringLiteral("     3|12/01/16|000103/ |Vino rosso da tavola          |S        9,000|      22.5|"
                                 "Storno |Weinhaus Berlin                      |DE |"),
              }));
    for (const QString& l : righe.mid(4))
        EXPECT_EQ(l.size(), 132) << l.toStdString();
}

TEST_F(RegcomTest, LitresGoToTheColumnOfTheirDeposit)
{
    s.TuttiIDepositi = true;
    s.Solo_Riepilogo = true;
    r.opzioni.Causale_Raggr = QStringLiteral("050");
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    // Nothing written, but the numbering and the totals advance.
    EXPECT_TRUE(righe.isEmpty()) << righe.join(u'\n').toStdString();
    EXPECT_EQ(r.PMovMag, 120 + 6);
    EXPECT_EQ(r.UltimaData, QStringLiteral("20160120"));
    EXPECT_DOUBLE_EQ(r.LitriCarico[1][0], 90);
    EXPECT_DOUBLE_EQ(r.LitriCarico[1][1], 45);  // 60 bottles of deposit 002
    EXPECT_DOUBLE_EQ(r.LitriScarico[1][0], 9 + 18);
    EXPECT_DOUBLE_EQ(r.LitriScarico[2][0], 15);
}

TEST_F(RegcomTest, TheLastSixDigitLineNumberEndsThePrint)
{
    r.ProgrDep = QStringLiteral("31122015999997");
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    EXPECT_EQ(r.PMovMag, 999999);
    EXPECT_EQ(r.UscitaDaStampa, QStringLiteral("s"));
    QStringList numerate;
    for (const QString& l : righe)
        if (l.size() > 6 && l.at(6) == u'|' && !l.left(6).trimmed().isEmpty())
            numerate << l.left(6);
    EXPECT_EQ(numerate.mid(numerate.size() - 2), QStringList({QStringLiteral("999998"), QStringLiteral("999999")}))
        << righe.join(u'\n').toStdString();
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("riga n. 999999")).size(), 1)
        << recorder.lines().join(u'\n').toStdString();
}

TEST_F(RegcomTest, VerificationCountsTheStockOfEveryDateWithoutPrinting)
{
    s.Tstampa = 2;
    s.TuttiIDepositi = true;
    r.InitCatForTap(false);
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    r.EsaminaMovMag(s, {});
    EXPECT_TRUE(righe.isEmpty());
    EXPECT_EQ(r.PMovMag, 120);
    // Deposit 001, red: +90 -9 (reversal) -18 (grouped) +20 (before the period) -10 (after it).
    EXPECT_DOUBLE_EQ(r.LitriScarico[1][0], 90 - 9 - 18 + 20 - 10);
    EXPECT_DOUBLE_EQ(r.LitriScarico[1][1], 45);
    // White: the sale; the load already marked printed is left out, as in every kind of print.
    EXPECT_DOUBLE_EQ(r.LitriScarico[2][0], -15);
    EXPECT_DOUBLE_EQ(r.LitriCarico[1][0], 0);
}

// The movements are taken in the order of their documents (key 2), not of the store (key 1, the
// article first): where the two orders part, the questions of the scan and lines that differ only
// by case come as the documents do. Without the movement on a category, nothing of the scan asks.
TEST_F(RegcomTest, QuestionsOfTheScanComeInTheOrderOfTheDocuments)
{
    cancellaMovimento(QStringLiteral("CAT01"));
    aggiungi({
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000020", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000401", "RigaMov": "00020", "DepDocOrig": "001", "DataDocOrig": "20160101", "CodCausale": "777", "QtaMov": 12, "CodClFo": 0, "IndClFo": "3"})"),
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000021", "CodArt": "VB150", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000402", "RigaMov": "00021", "DepDocOrig": "001", "DataDocOrig": "20160201", "CodCausale": "888", "QtaMov": 12, "CodClFo": 0, "IndClFo": "3"})"),
    });
    for (int i = 0; i < 3; ++i)
        recorder.queueAnswer(ui::Answer::Yes);
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    const QStringList l = recorder.lines().filter(QStringLiteral("BOX"));
    ASSERT_EQ(l.size(), 3) << recorder.lines().join(u'\n').toStdString();
    EXPECT_TRUE(l[0].contains(QLatin1String("777"))) << l[0].toStdString();
    EXPECT_TRUE(l[1].contains(QLatin1String("888"))) << l[1].toStdString();
    EXPECT_TRUE(l[2].contains(QLatin1String("movimenti con data registrazione"))) << l[2].toStdString();
    EXPECT_TRUE(lineeDi(QStringLiteral("00040")).isEmpty()) << righe.join(u'\n').toStdString();
}

TEST_F(RegcomTest, LinesEqualButForCaseComeInTheOrderOfTheDocuments)
{
    cancellaMovimento(QStringLiteral("CAT01"));
    const QString movimento = QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000020", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "%1", "NumDoc": "000401", "RigaMov": "00020", "DepDocOrig": "001", "DataDocOrig": "%2", "CodCausale": "001", "QtaMov": 12, "CodClFo": 0, "IndClFo": "3"})");
    aggiungi({movimento.arg(QStringLiteral("D"), QStringLiteral("20160201")),
              movimento.arg(QStringLiteral("d"), QStringLiteral("20160101"))});
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("BOX")).size(), 1) << recorder.lines().join(u'\n').toStdString();
    const QStringList l = lineeDi(QStringLiteral("000401/"));
    ASSERT_EQ(l.size(), 2) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(l[0].contains(QLatin1String("000401/d"))) << l[0].toStdString();
    EXPECT_TRUE(l[1].contains(QLatin1String("000401/D"))) << l[1].toStdString();
}

// Read in the store's order, the register is the one read by documents: the same lines, numbers
// and litres.
TEST_F(RegcomTest, WithoutQuestionsTheStoresOrderGivesTheSameRegister)
{
    s.TuttiIDepositi = true;
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    const QStringList perDocumenti = righe;
    const auto carico = r.LitriCarico;
    const auto scarico = r.LitriScarico;
    const int numero = r.PMovMag;
    ASSERT_GT(perDocumenti.size(), 8);

    // The movement on a category is left out of the register either way.
    cancellaMovimento(QStringLiteral("CAT01"));
    righe.clear();
    const qsizetype prima = recorder.lines().size();
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    Regcom altro;
    altro.handle = H;
    altro.titolo = r.titolo;
    altro.CodDepSel = r.CodDepSel;
    altro.ProgrDep = r.ProgrDep;
    altro.DataIniziale = r.DataIniziale;
    altro.DataFinale = r.DataFinale;
    altro.NDepositi = r.NDepositi;
    altro.pagina.uscita.riga = [this](QString& l) { righe << l; };
    altro.pagina.LunghezzaPagina = 66;
    altro.InitCatForTap(false);
    altro.EsaminaMovMag(s, {});
    EXPECT_EQ(recorder.lines().mid(prima).filter(QStringLiteral("BOX")).size(), 1)
        << recorder.lines().join(u'\n').toStdString();
    EXPECT_EQ(righe, perDocumenti);
    EXPECT_EQ(altro.PMovMag, numero);
    EXPECT_EQ(altro.LitriCarico, carico);
    EXPECT_EQ(altro.LitriScarico, scarico);
}

// The lines are written as the fields' Windows-1252 bytes; an output that takes text gets their
// characters.
TEST_F(RegcomTest, LinesCarryTheFieldsCharactersAsTheirBytes)
{
    aggiungi({QString::fromUtf8(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000090", "CodArt": "VR075", "DataReg": "20160125",)"
        R"( "DataDocMov": "20160125", "TipoDocMov": "A", "NumDoc": "000190", "RigaMov": "00090", "CodCausale": "001",)"
        R"( "QtaMov": 6, "DescrMov": "Caffè € ½", "Lotto": "Lötto°7"})")});
    s.St_Des_Art = true;
    QList<QByteArray> byte;
    QStringList tutte;  // what the output got, as text
    r.pagina.uscita.byte = [&](QByteArrayView l) {
        byte << l.toByteArray();
        tutte << cp1252::decode(l);
    };
    r.pagina.uscita.riga = [&tutte](QString& l) { tutte << l; };
    recorder.queueAnswer(ui::Answer::Yes);  // the movement on a category
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    const auto riga = std::find_if(byte.cbegin(), byte.cend(), [](const QByteArray& l) { return l.contains("000190"); });
    ASSERT_NE(riga, byte.cend());
    EXPECT_TRUE(riga->contains("|Caff\xe8 \x80 \xbd                     |")) << riga->toStdString();
    ASSERT_NE(riga + 1, byte.cend());
    EXPECT_EQ(riga[1].mid(25, 20), QByteArray("Lotto N.: L\xf6tto\xb0" "7   "));
    EXPECT_EQ(riga[1].size(), riga->size());

    // Without a byte output the same lines go as text.
    r.pagina.uscita.byte = nullptr;
    r.pagina.uscita.riga = [this](QString& l) { righe << l; };
    r.ReimpostaStampa();
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueAnswer(ui::Answer::Yes);
    r.InitCatForTap(false);
    r.EsaminaMovMag(s, {});
    const QStringList testo = lineeDi(QStringLiteral("000190"));
    ASSERT_EQ(testo.size(), 1);
    EXPECT_TRUE(testo[0].contains(QString::fromUtf8("|Caffè € ½                     |"))) << testo[0].toStdString();
    EXPECT_EQ(righe, tutte);
}

}  // namespace
}  // namespace cellarix::velmrtra
