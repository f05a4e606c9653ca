// The register's own cell, its options, the stamp table, and the scan's refusals, in process on the
// test company.
#include "VELMRSTP/Regtap.h"
#include "VELMRSTP/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "testing/CambiaMovimento.h"

#include <gtest/gtest.h>

namespace cellarix::velmrstp {
namespace {

TEST(FormattaColonna, CellsOfTheRegister)
{
    struct Caso {
        const char* valore;
        int16_t tipo;
        int16_t larghezza;
        const char* atteso;
    } casi[] = {
        // A whole number keeps the place of its decimal comma as a trailing blank; 0 stays as it is.
        {" 12", 2, 10, "       12 "},
        {"-5", 2, 10, "       -5 "},
        {"1234", 2, 6, " 1234 "},
        {"0", 2, 10, "         0"},
        {"", 2, 4, "    "},
        {"12.6", 2, 6, "   13 "},
        // Too wide: marked, never cut to its last digits.
        {"123456", 2, 6, "******"},
        {"146", 1, 6, "   146"},
        {"Vendita", 0, 4, "Vend"},
        {"20260109", 3, 6, "09/01/26"},
        {"20260109", 3, 8, "09/01/2026"},
        {"31122025", 4, 8, "31/12/2025"},
        {"31122025", 4, 6, "31/12/25"},
    };
    for (const Caso& c : casi) {
        QString v = QString::fromLatin1(c.valore);
        EXPECT_EQ(FormattaColonna(v, c.tipo, c.larghezza, 0), QLatin1String(c.atteso)) << c.valore << " " << c.tipo;
    }
}

TEST(Opzioni, ThreeKeysOfTheOptionsFile)
{
    testing::TempCompany azienda;
    const QString file = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    OpzioniRegtap o = LeggiFileIni(file);
    EXPECT_EQ(o.FlSA, QStringLiteral("SI"));
    EXPECT_EQ(o.DepLav, QString());
    EXPECT_EQ(o.RiStampa, QStringLiteral("NO"));

    ASSERT_TRUE(azienda.scriviFile(file, {QStringLiteral("[STAMPA REGISTRI CANTINA]"),
                                          QStringLiteral("flegga_schedearticoli=no"),
                                          QStringLiteral(";STAMPA_REGISTRICANTIN=SI"),
                                          QStringLiteral("DEPOSITODILAVOROORDIN=001"),
                                          QStringLiteral("DEPOSITODILAVOROORDIN=002xyz"),
                                          QStringLiteral("STAMPA_REGISTRICANTIN=s")}));
    o = LeggiFileIni(file);
    EXPECT_EQ(o.FlSA, QStringLiteral("NO"));
    EXPECT_EQ(o.DepLav, QStringLiteral("002"));
    EXPECT_EQ(o.RiStampa, QStringLiteral("S"));
}

class RegtapTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 7171;

    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {0, 1, 4, 8, 14, 15})
            host::AperturaFile(H, f, 2);
        r.handle = H;
        r.titolo = QStringLiteral("Registro");
        r.DepositoCorrente = QStringLiteral("001");
        r.ProgrDep = QStringLiteral("31122025000145");
        r.DataIniziale = 20260101;
        r.DataFinale = 20260131;
        r.pagina.uscita.riga = [this](QString& l) { righe << l; };
        s.TData = QStringLiteral("01/01/2026");
        s.TdataF = QStringLiteral("31/01/2026");
        s.DepositoScelto = QStringLiteral("001 Cantina Centrale    ");
        scoped = std::make_unique<ui::ScopedUi>(recorder);
    }
    void TearDown() override
    {
        scoped.reset();
        host::VBEnd(H);
    }
    void refusedSaleStamp(const char* causale, const char* coda);
    void aggiungi(const char* json)
    {
        QString errore;
        ASSERT_TRUE(azienda.carica(json, &errore)) << errore.toStdString();
    }

    prova::AziendaContrassegni azienda;
    Regtap r;
    Selezioni s;
    QStringList righe;
    ui::UiRecorder recorder;
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(RegtapTest, StampTableInArticleOrder)
{
    aggiungi(R"({"type":"RecAngart","CodArt":"CIX","GruppoMerc":"tv","SottogruppoMerc":"CIV"})");
    r.InitCatForTap();
    EXPECT_EQ(r.ConIva, (QStringList{QStringLiteral("CIA075       A 22"), QStringLiteral("CIV075       V 10"),
                                     QStringLiteral("CIV150       V 10")}));
    EXPECT_EQ(r.CercaContIva(QStringLiteral("CIV150       ")), QStringLiteral("CIV150       V 10 3"));
    EXPECT_EQ(PosizioneContrassegno(r.CercaContIva(QStringLiteral("CIV150       "))), 2);
    EXPECT_EQ(r.CercaContIva(QStringLiteral("CIX          ")), QString());
    EXPECT_EQ(r.CercaContIva(QStringLiteral("CIV150")), QString());
}

TEST_F(RegtapTest, TheHundredAndFirstStampIsNotLoaded)
{
    QByteArray json;
    for (int i = 0; i < 100; ++i)
        json += QStringLiteral(R"({"type":"RecAngart","CodArt":"CIV9%1","GruppoMerc":"TV","SottogruppoMerc":"CIV"})")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .toLatin1() +
                '\n';
    aggiungi(json.constData());
    r.InitCatForTap();
    EXPECT_EQ(r.PConIva, 100);
    EXPECT_EQ(r.ConIva.last().left(13), QStringLiteral("CIV9096      "));
    EXPECT_EQ(recorder.lines(),
              (QStringList{QStringLiteral("BEEP"),
                           QStringLiteral("BOX\tRegistro\tinformation\tOK\tRaggiunto il numero massimo dei Contrassegni "
                                          "Iva Gestibili")}));
}

// A sale stamp moved by hand: the question names the movement and, for the adjusting causals, asks to
// check it rather than delete it; No ends the scan with nothing printed.
void RegtapTest::refusedSaleStamp(const char* causale, const char* coda)
{
    aggiungi(QStringLiteral(R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000099","CodArt":"CIV075","DataReg":"20260118","DataDocMov":"20260118","TipoDocMov":"T","NumDoc":"999999","RigaMov":"00099","CodCausale":"%1","QtaMov":5})")
                 .arg(QLatin1String(causale))
                 .toLatin1()
                 .constData());
    // The scan's order puts causal 002 (the article with a purchase stamp) between 001 and 261.
    if (QByteArrayView(causale) > "002")
        recorder.queueAnswer(ui::Answer::OK);
    recorder.queueAnswer(ui::Answer::No);
    r.InitCatForTap();
    r.EsaminaMovMag(s, {});
    EXPECT_TRUE(r.interrotta) << recorder.lines().join(u'\n').toStdString();
    EXPECT_TRUE(righe.isEmpty());
    ASSERT_FALSE(recorder.lines().isEmpty());
    EXPECT_EQ(recorder.lines().last(),
              QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tIl movimento di magazzino sottoindicato non è ammesso\\nin "
                             "quanto si riferisce a un Contrassegno Iva Vendite:\\nArticolo          :CIV075\\nDocumento "
                             "n.:999999T del 18/01/26\\nCausale         : ") +
                  QLatin1String(causale) + QLatin1Char(' ') + r.DesCau +
                  QStringLiteral("\\nPrendere nota degli estremi del movimento e provvedere a\\n") + QString::fromUtf8(coda) +
                  QStringLiteral("\\n\\nProsegui nella elaborazione ?"));
}

TEST_F(RegtapTest, ASaleStampAdjustedByHandIsRefused)
{
    refusedSaleStamp("261", "verificarne la coerenza.Il movimento verrà scartato.");
}

TEST_F(RegtapTest, ASaleStampLoadedByHandIsRefused)
{
    refusedSaleStamp("001", "eliminarlo da Movimenti magazzino. Il movimento verrà scartato.");
}

TEST_F(RegtapTest, TestPrintFromKeptMovementsSeesAChangeMadeWhileAQuestionWaits)
{
    // The December movement makes the run ask before its first line; while it asks, the purchase of
    // the 16th triples. What the scan kept no longer stands: the line shows the movement as it is now.
    namespace M = rec::RecMovmag;
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.setLineSink([](const QString& riga) {
        if (!riga.contains(QLatin1String("Ci sono n.0001")))
            return;
        const bool cambiato = testing::MoltiplicaQuantita(
            H, [](const rec::Record& mov) { return mov.get(M::NumDoc) == QLatin1String("000107"); }, 3);
        EXPECT_TRUE(cambiato) << "movement 000107 not rewritten";
    });
    r.InitCatForTap();
    r.tieniImmagini = true;
    r.EsaminaMovMag(s, {});
    EXPECT_TRUE(recorder.lines().join(u'\n').contains(QLatin1String("Ci sono n.0001")));
    const QString corpo = righe.join(u'\n');
    EXPECT_TRUE(corpo.contains(QLatin1String("   146|05/01/26|000101/A|22 |Acquisto            |      600 |"))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QLatin1String("   151|16/01/26|000107/ |10 |Acquisto            |          |          |      108 |")))
        << corpo.toStdString();
}

// The movements are taken in the order of their documents (key 2), not of the store (key 1, the
// article first): lines that differ only by case come as the documents do. Without the article with a
// purchase stamp, whose notice stops the silent scan, nothing of the scan speaks.
TEST_F(RegtapTest, LinesEqualButForCaseComeInTheOrderOfTheDocuments)
{
    ASSERT_TRUE(testing::CancellaMovimento(H, [](const rec::Record& m) {
        return m.get(rec::RecMovmag::CodArt).trimmed() == QLatin1String("VA075");
    }));
    const QString movimento = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"001","ProgrMov":"000401","CodArt":"VR075","DataReg":"20260125","DataDocMov":"20260125","TipoDocMov":"%1","NumDoc":"000401","RigaMov":"00401","DepDocOrig":"001","DataDocOrig":"%2","CodCausale":"001","QtaMov":%3})");
    aggiungi((movimento.arg(QStringLiteral("D"), QStringLiteral("20260201"), QStringLiteral("1")) + u'\n' +
              movimento.arg(QStringLiteral("d"), QStringLiteral("20260101"), QStringLiteral("2")))
                 .toUtf8()
                 .constData());
    recorder.queueAnswer(ui::Answer::Yes);  // the movement before the period
    r.InitCatForTap();
    r.EsaminaMovMag(s, {});
    EXPECT_FALSE(recorder.lines().join(u'\n').contains(QLatin1String("non ammesso"))) << recorder.lines().join(u'\n').toStdString();
    QStringList linee;
    for (const QString& riga : righe)
        if (riga.contains(QLatin1String("000401/")))
            linee << riga;
    ASSERT_EQ(linee.size(), 2) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(linee[0].contains(QLatin1String("000401/d"))) << linee[0].toStdString();
    EXPECT_TRUE(linee[1].contains(QLatin1String("000401/D"))) << linee[1].toStdString();
}

}  // namespace
}  // namespace cellarix::velmrstp
