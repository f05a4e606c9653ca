// The statistics without a window, on a company of records written for each case: rows that never
// run out, shares of a year that sums to zero, filters judged on every movement, and the customer
// reader's three modes.
#include "VELMSTAT/Statistiche.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <string>
#include <tuple>
#include <utility>

namespace cellarix::velmstat {
namespace {

constexpr qintptr H = 4242;

class Statistica : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        carica({R"({"type": "RecCaum", "CodTabella": "CM ", "CodCaum": "VEN", "Controp": "1", "SegnoCausale": "2"})",
                R"({"type": "RecCaum", "CodTabella": "CM ", "CodCaum": "RES", "Controp": "1", "SegnoCausale": "1"})",
                R"({"type": "RecAnagra", "CodClienteAna": "000101", "RagioneSociale": "Primo", "IndirizzoAna": "Via Roma 1", "CapAna": "10100", "LocalitaAna": "Torino", "ProvinciaAna": "TO"})",
                R"({"type": "RecAnagra", "CodClienteAna": "000102", "RagioneSociale": "Secondo"})"});
        ASSERT_EQ(host::VBInit(H), 1);
        for (int16_t f : {0, 1, 3, 8, 14, 15, 64})
            host::AperturaFile(H, f, 2);
    }
    void TearDown() override { host::VBEnd(H); }

    void carica(const QList<QByteArray>& righe)
    {
        QString errore;
        ASSERT_TRUE(azienda.carica(righe.join('\n'), &errore)) << errore.toStdString();
    }

    QByteArray movimento(int n, const QString& articolo, const QString& data, const char* causale, double valore,
                         const char* agente = "")
    {
        return QJsonDocument(QJsonObject{{"type", "RecMovmag"}, {"CodDep", "000"}, {"CodArt", articolo},
                                         {"DataReg", data}, {"NumDoc", QString::number(n).rightJustified(6, u'0')},
                                         {"CodCausale", causale}, {"IndClFo", "1"}, {"CodClFo", 101},
                                         {"AgenteMov", agente}, {"QtaMov", 1}, {"ValoreMov", valore}})
            .toJson(QJsonDocument::Compact);
    }

    // The statistic's lines and the boxes it showed.
    QStringList stampa(int16_t statistica, QStringList* boxes = nullptr, int16_t lunghezza = 66)
    {
        ui::UiRecorder recorder;
        ui::ScopedUi servizio(recorder);
        Selezioni sel = scelte;
        sel.tstampa = statistica;
        sel.DataIniziale = {20250101, 20240101};
        sel.DataFinale = {20251231, 20241231};
        QStringList righe;
        Uscita uscita;
        uscita.output_riga = [&righe](QString& r) { righe << r; };
        uscita.stampante = [] { return false; };
        uscita.nuovaPagina = [] {};
        uscita.LunghezzaPagina = lunghezza;
        Stato stato;
        stato.handle = H;
        stato.CodDepSel = QStringLiteral("000");
        Statistiche statistiche(stato, sel, uscita, nullptr);
        statistiche.PreparaIntestazione(QStringLiteral("Azienda"));
        statistiche.EsaminaMovMag();
        if (stato.PMovMag > 0)
            statistiche.FineStampa();
        if (boxes)
            *boxes = recorder.lines();
        return righe;
    }

    testing::TempCompany azienda;
    Selezioni scelte;  // what stampa() starts from
};

TEST_F(Statistica, OgniArticoloHaUnaRigaSuaAncheOltreMille)
{
    QList<QByteArray> righe;
    for (int i = 0; i < 1003; ++i) {
        const QString codice = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
        righe << QJsonDocument(QJsonObject{{"type", "RecAngart"}, {"CodArt", codice}}).toJson(QJsonDocument::Compact)
              << movimento(i + 1, codice, QStringLiteral("20250310"), "VEN", 10);
    }
    carica(righe);
    QStringList boxes;
    const QStringList stampate = stampa(Prodotti, &boxes);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    const QStringList articoli = stampate.filter(QRegularExpression(QStringLiteral("^\\|A\\d{5} ")));
    ASSERT_EQ(articoli.size(), 1003);
    EXPECT_TRUE(articoli.last().startsWith(QStringLiteral("|A01002       |       1|       0|")));
    EXPECT_TRUE(stampate.filter(QStringLiteral("|TOTALE       |    1003|")).size() == 1);
}

// Three sales of one article that the store (by movement number) meets the other way round from
// their documents: whatever the kind of quantities, each sum is the one the documents' order gives,
// where the small quantities after the large one are lost one by one in single precision.
class SommeInOrdine : public Statistica, public ::testing::WithParamInterface<std::tuple<std::string, double, double, double, std::string>> {};

TEST_P(SommeInOrdine, ComeLOrdineDeiDocumenti)
{
    const auto [nome, grande, piccola, valore, attesa] = GetParam();
    const auto vendita = [](const char* progressivo, const char* documento, double qta, double v) {
        return QJsonDocument(QJsonObject{{"type", "RecMovmag"}, {"CodDep", "000"}, {"ProgrMov", progressivo},
                                         {"CodArt", "SOMMA"}, {"DataReg", "20250310"}, {"DataDocMov", "20250310"},
                                         {"NumDoc", documento}, {"DepDocOrig", "000"}, {"DataDocOrig", "20250310"},
                                         {"NumDocOrig", documento}, {"CodCausale", "VEN"}, {"IndClFo", "1"},
                                         {"CodClFo", 101}, {"QtaMov", qta}, {"ValoreMov", v}})
            .toJson(QJsonDocument::Compact);
    };
    carica({R"({"type": "RecAngart", "CodArt": "SOMMA"})", vendita("000003", "000001", grande, valore),
            vendita("000001", "000002", piccola, 0), vendita("000002", "000003", piccola, 0)});
    const QStringList righe = stampa(Prodotti).filter(QStringLiteral("|SOMMA "));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_TRUE(righe[0].contains(QString::fromStdString(attesa))) << nome << ": " << righe[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Statistica, SommeInOrdine,
    ::testing::Values(std::tuple(std::string("meta"), 8388608.0, 0.5, 1.0, std::string("|SOMMA        | 8388608|")),
                      // Whole units beyond single precision: the average price shows the quantity where
                      // its cell cannot, 1407374883553 / 16777216 (by the store's order / 16777218, 83886,07).
                      std::tuple(std::string("unita"), 16777216.0, 1.0, 1407374883553.0, std::string("|83886,08|"))),
    [](const auto& info) { return std::get<0>(info.param); });

// A document date that Val reads as zero takes the registration date; one of other bytes is no
// date: refused as a registration date that is no date, and the read by documents ends either way.
class DataDelDocumento : public Statistica, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(DataDelDocumento, LaLetturaFinisce)
{
    const auto [data, rifiutata] = GetParam();
    QJsonObject m = QJsonDocument::fromJson(movimento(1, QStringLiteral("VINO1"), QStringLiteral("20250310"), "VEN", 10)).object();
    m.insert("DataDocMov", QString::fromUtf8(data));
    carica({R"({"type": "RecAngart", "CodArt": "VINO1"})", QJsonDocument(m).toJson(QJsonDocument::Compact),
            movimento(2, QStringLiteral("VINO1"), QStringLiteral("20250311"), "VEN", 20)});
    QStringList boxes;
    const QStringList totale = stampa(CategorieClienti, &boxes).filter(QStringLiteral("TOTALE  |"));
    if (rifiutata) {
        EXPECT_EQ(boxes.filter(QStringLiteral("Errore 13 su EsaminaMovMag.")).size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(totale.isEmpty());
    } else {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_EQ(totale.size(), 1);
        EXPECT_TRUE(totale[0].contains(QStringLiteral("|       2|       0|       %| 100,00%|             30|")))
            << totale[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Statistica, DataDelDocumento,
                         ::testing::Values(std::pair("\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff", true),
                                           std::pair("AAAAAAAA", true), std::pair("        ", false),
                                           std::pair("00000000", false), std::pair("99999999", false),
                                           std::pair("20241399", false)));

TEST_F(Statistica, AgenteProdottoStampaOgniRigaUnaVoltaAncheOltreDiecimila)
{
    QList<QByteArray> righe;
    constexpr int n = 10003;
    for (int i = 0; i < n; ++i) {
        const QString codice = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
        righe << QJsonDocument(QJsonObject{{"type", "RecAngart"}, {"CodArt", codice}}).toJson(QJsonDocument::Compact)
              << movimento(i + 1, codice, QStringLiteral("20250310"), "VEN", 10, "000101");
    }
    carica(righe);
    const QStringList articoli = stampa(AgenteProdotto)
                                     .join(u'\n')
                                     .split(u'\n')
                                     .filter(QRegularExpression(QStringLiteral("\\|A\\d{5} ")));
    ASSERT_EQ(articoli.size(), n);
    // In key order, each once: a row number cut to four digits printed row 10,002 for row 2.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(articoli[i].contains(QStringLiteral("|A%1 ").arg(i, 5, 10, QLatin1Char('0')))) << i;
}

// The product rows print in the order of their key's text, whatever the code page made of its
// bytes: "Š" (byte 0x8A) follows "ÿ" (byte 0xFF) as text, not as bytes.
TEST_F(Statistica, RigheProdottoInOrdineDelTestoDellaChiave)
{
    const QStringList articoli{u"A\u0160"_qs, u"AB"_qs, u"A\u00ff"_qs, u"A1"_qs};
    QList<QByteArray> righe;
    for (int i = 0; i < articoli.size(); ++i)
        righe << QJsonDocument(QJsonObject{{"type", "RecAngart"}, {"CodArt", articoli[i]}}).toJson(QJsonDocument::Compact)
              << movimento(i + 1, articoli[i], QStringLiteral("20250310"), "VEN", 10, "000101");
    carica(righe);
    for (const int16_t statistica : {AgenteProdotto, CategoriaProdotto}) {
        QStringList ordine;
        for (const QString& riga : stampa(statistica)) {
            for (const QString& articolo : articoli)
                if (riga.contains(u'|' + articolo.leftJustified(13) + u'|') ||
                    riga.contains(u"|      |"_qs + articolo.leftJustified(13)))
                    ordine << articolo;
        }
        EXPECT_EQ(ordine, (QStringList{u"A1"_qs, u"AB"_qs, u"A\u00ff"_qs, u"A\u0160"_qs})) << statistica;
    }
}

TEST_F(Statistica, AnnoCheSiAnnullaLasciaVuoteLeQuote)
{
    carica({R"({"type": "RecAngart", "CodArt": "VINO1"})", movimento(1, QStringLiteral("VINO1"), QStringLiteral("20250310"), "VEN", 10),
            movimento(2, QStringLiteral("VINO1"), QStringLiteral("20250420"), "RES", 10)});
    QStringList boxes;
    const QStringList righe = stampa(Mensile, &boxes);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    const QStringList marzo = righe.filter(QStringLiteral("|Marzo    |"));
    ASSERT_EQ(marzo.size(), 1);
    EXPECT_TRUE(marzo[0].startsWith(QStringLiteral("|Marzo    |      1|             10|      %|"))) << marzo[0].toStdString();
    const QStringList aprile = righe.filter(QStringLiteral("|Aprile   |"));
    ASSERT_EQ(aprile.size(), 1);
    EXPECT_TRUE(aprile[0].startsWith(QStringLiteral("|Aprile   |     -1|            -10|      %|")));
}

TEST_F(Statistica, PagineConIntestazioneRipetuta)
{
    carica({R"({"type": "RecAngart", "CodArt": "VINO1"})", movimento(1, QStringLiteral("VINO1"), QStringLiteral("20250310"), "VEN", 10)});
    // 25 lines a page leave 11 under the ten heading lines: the monthly statistic takes two pages, the
    // rule before the total counts as a line, and the end of the report fills what is left.
    const QStringList righe = stampa(Mensile, nullptr, 25);
    ASSERT_EQ(righe.size(), 10 + 11 + 10 + 3 + 1 + 7);
    EXPECT_TRUE(righe[1].endsWith(QStringLiteral("Foglio n. 0001 ===")));
    EXPECT_TRUE(righe[20].startsWith(QStringLiteral("|Novembre |")));
    EXPECT_TRUE(righe[21].startsWith(QString(132, u'=')));
    EXPECT_TRUE(righe[22].endsWith(QStringLiteral("Foglio n. 0002 ===")));
    EXPECT_TRUE(righe[31].startsWith(QStringLiteral("|Dicembre |")));
    EXPECT_TRUE(righe[33].startsWith(QStringLiteral("|Totale   |")));
    EXPECT_EQ(righe[34], QString(132, u'*'));
    EXPECT_EQ(righe.last(), QStringLiteral("             ***"));
}

TEST_F(Statistica, AgenteMancanteNonPrendeIlNomeDelPrecedente)
{
    carica({R"({"type": "RecAngart", "CodArt": "VINO1"})",
            movimento(1, QStringLiteral("VINO1"), QStringLiteral("20250310"), "VEN", 10, "000101"),
            movimento(2, QStringLiteral("VINO1"), QStringLiteral("20250311"), "VEN", 10, "000999")});
    const QStringList righe = stampa(Agenti);
    ASSERT_EQ(righe.filter(QStringLiteral("|0001|")).size(), 1);
    EXPECT_TRUE(righe.filter(QStringLiteral("|0001|"))[0].startsWith(QStringLiteral("|0001|Primo ")));
    ASSERT_EQ(righe.filter(QStringLiteral("|0002|")).size(), 1);
    EXPECT_TRUE(righe.filter(QStringLiteral("|0002|"))[0].startsWith(QStringLiteral("|0002|") + QString(40, u' ') + u'|'));
}

// An article or a customer is judged once per scan, what a movement carries of its own on every
// movement: a supplier's movement of an article leaves it to the customers' movements after it, and
// the zone filter looks at each movement of the same customer.
TEST_F(Statistica, OgniMovimentoGiudicatoPerCioCheHaDiSuo)
{
    const auto conZona = [this](int n, const char* tipo, const char* zona, double valore) {
        QJsonObject m = QJsonDocument::fromJson(movimento(n, QStringLiteral("VINO1"), QStringLiteral("2025030%1").arg(n), "VEN", valore)).object();
        m.insert("IndClFo", tipo);
        m.insert("ZonaMov", zona);
        return QJsonDocument(m).toJson(QJsonDocument::Compact);
    };
    carica({R"({"type": "RecAngart", "CodArt": "VINO1"})", conZona(1, "2", "N1", 100), conZona(2, "1", "n1", 10),
            conZona(3, "1", "S2", 20), conZona(4, "C", "N1", 5)});
    scelte.Filtro[0] = QStringLiteral("N1");
    QStringList boxes;
    const QStringList marzo = stampa(Mensile, &boxes).filter(QStringLiteral("|Marzo    |"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(marzo.size(), 1);
    EXPECT_TRUE(marzo[0].startsWith(QStringLiteral("|Marzo    |      2|             15|")))
        << marzo[0].toStdString();
}

// An article counts when its record is there, is no bottle ("TV") and, for wines only, has a
// category; a code of the code page's own letters is looked up as its record holds it.
TEST_F(Statistica, OgniArticoloGiudicatoDalSuoRecord)
{
    // With their documents' dates: nothing to write into a movement, so no scan by documents is needed.
    const auto movimento = [this](int n, const char* articolo, double valore) {
        const QString data = QStringLiteral("2025030%1").arg(n);
        QJsonObject m = QJsonDocument::fromJson(this->movimento(n, QString::fromUtf8(articolo), data, "VEN", valore)).object();
        m.insert("DataDocMov", data);
        return QJsonDocument(m).toJson(QJsonDocument::Compact);
    };
    carica({R"({"type": "RecAngart", "CodArt": "VINO1", "CodCategoria": "ROSSO"})",
            R"({"type": "RecAngart", "CodArt": "BOTT", "GruppoMerc": "TV", "CodCategoria": "VETRO"})",
            R"({"type": "RecAngart", "CodArt": "SENZA"})",
            QStringLiteral(R"({"type": "RecAngart", "CodArt": "VINÒ", "CodCategoria": "BIANCO"})").toUtf8(),
            movimento(1, "VINO1", 1), movimento(2, "BOTT", 2), movimento(3, "SENZA", 4), movimento(4, "NESSUNO", 8),
            movimento(5, "VINÒ", 16)});
    for (const auto& [soloVino, atteso] : {std::pair{false, "|Marzo    |      3|             21|"},
                                           std::pair{true, "|Marzo    |      2|             17|"}}) {
        scelte.SoloArtVino = soloVino;
        QStringList boxes;
        const QStringList marzo = stampa(Mensile, &boxes).filter(QStringLiteral("|Marzo    |"));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_EQ(marzo.size(), 1);
        EXPECT_TRUE(marzo[0].startsWith(QString::fromLatin1(atteso))) << soloVino << ' ' << marzo[0].toStdString();
    }
}

TEST_F(Statistica, LeggiCliForPerChiavePrimoESuccessivo)
{
    Selezioni sel;
    Uscita uscita;
    Stato stato;
    stato.handle = H;
    Statistiche statistiche(stato, sel, uscita, nullptr);
    stato.TipoLettura = 1;
    const QString primo = statistiche.LeggiCliFor(QStringLiteral("000102"));
    EXPECT_EQ(primo.size(), 107);
    EXPECT_TRUE(primo.startsWith(QStringLiteral("Primo")));
    EXPECT_EQ(primo.mid(40, 10), QStringLiteral("Via Roma 1"));
    EXPECT_EQ(primo.mid(75, 5) + primo.mid(80, 6) + primo.mid(105, 2), QStringLiteral("10100TorinoTO"));
    EXPECT_EQ(stato.TipoLettura, 0);
    stato.TipoLettura = 2;
    EXPECT_TRUE(statistiche.LeggiCliFor(QString()).startsWith(QStringLiteral("Secondo")));
    EXPECT_TRUE(statistiche.LeggiCliFor(QStringLiteral("000101")).startsWith(QStringLiteral("Primo")));
    EXPECT_EQ(statistiche.LeggiCliFor(QStringLiteral("000999")), QStringLiteral("Cliente non presente in anagrafica"));
}

}  // namespace
}  // namespace cellarix::velmstat
