// VELMTOOL run offscreen on small companies through the UI script driver: the menu, the year change
// and the movement clean-up, checked on the store afterwards and on their listings.
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "platform/host/RecordManager.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"
#include "shared/records/Record.h"
#include "testing/AltroUtente.h"
#include "testing/Interruzioni.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <functional>
#include <memory>
#include <thread>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmtool {
namespace {

const QString kStrumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");

// A record as the data tool loads it, byte for byte: a damaged number has no JSON of its own.
QByteArray immagine(const char* tipo, const rec::Record& r)
{
    return QByteArray("{\"type\": \"") + tipo + "\", \"_image\": \"" + r.image().toHex() + "\"}\n";
}

void caricaDati(testing::TempCompany& azienda, const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/") + QLatin1String(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
}

// The company of the tests: movements, the register program in the host menu, the PDF printer.
void preparaAzienda(testing::TempCompany& azienda)
{
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    caricaDati(azienda, "movimenti.jsonl");
    const QString ini = azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI");
    ScriviStringaIni(QStringLiteral("MENU2"), QStringLiteral("Eseguibile"), QStringLiteral("C:\\VASTRO\\VELMRTRA"), ini);
    azienda.stampantePdf({.lunghezza = 66, .alto = std::nullopt, .basso = std::nullopt, .compresso = false});
}

QString fileParametri(const testing::TempCompany& azienda)
{
    return azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT");
}

// A model article with managed lists 01 (all managed deposits) and 02 (deposit 002 only) in the
// company's parameter file, beside a section of another program.
void preparaArticoli(testing::TempCompany& azienda)
{
    caricaDati(azienda, "articoli.jsonl");
    ASSERT_TRUE(azienda.scriviFile(fileParametri(azienda), {QStringLiteral("[GESTIONE REGISTRI ACCISE]"),
                                                          QStringLiteral("001 01  R1  0000000000"),
                                                          QStringLiteral("[VELMTOOL TABELLA LISTINI GESTITI]"),
                                                          QStringLiteral("Listino_00=|01| 30,00| 5,00| 0,00|   |2|"),
                                                          QStringLiteral("Listino_01=|02| 50,00| 0,00| 0,00|002|2|"),
                                                          QStringLiteral("[VELMTOOL TABELLA DEPOSITI GESTITI]"),
                                                          QStringLiteral("Deposito00=|001|"), QStringLiteral("Deposito01=|002|")}));
}

class Programma : public ::testing::Test {
protected:
    void SetUp() override { preparaAzienda(azienda); }

    void carica(const char* nome) { caricaDati(azienda, nome); }

    testing::EsitoProgramma esegui(const QStringList& script, const QStringList& ambiente = {})
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), azienda, script, ambiente);
    }

    // What a save refused with the store held by another program past the wait ends with.
    QString inUso() const
    {
        return QStringLiteral("i dati dell'azienda sono in uso da un altro programma (archivio ") +
               win::displayPath(azienda.cartellaArchivi() + QStringLiteral("/host.db")) +
               QStringLiteral("). Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha "
                              "terminato.");
    }

    // The script run with the store held by another program (the wait shortened) until the run comes
    // to punto ("name:k", a kill point), where the other program lets it go; fermata says it came there.
    testing::EsitoProgramma eseguiFinoALiberare(const QStringList& script, const QString& punto, bool* fermata)
    {
        const QString libero = QDir(azienda.root()).filePath(QStringLiteral("libero"));
        testing::AltroUtente altro(azienda.cartellaWindows());
        EXPECT_EQ(altro.tieniArchivio(), "1 0");
        std::atomic<bool> finita{false};
        testing::EsitoProgramma e;
        std::thread corsa([&] {
            e = esegui(script, {QStringLiteral("CELLARIX_ATTESA_PROVA=300"), QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:") + punto,
                                QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + libero});
            finita = true;
        });
        // Bounded by the run itself: it ends within the driver's wait.
        while (!QFile::exists(libero) && !finita)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        *fermata = QFile::exists(libero);
        EXPECT_EQ(altro.lasciaArchivio(), "1 0");
        QFile::remove(libero);
        corsa.join();
        return e;
    }

    QList<QJsonObject> dump(int file)
    {
        QString errore;
        const auto r = testing::DumpFile(kStrumento, azienda, file, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    // The documents numbers of the movements left, in key order.
    QStringList movimenti()
    {
        QStringList n;
        for (const QJsonObject& m : dump(8))
            n << m.value(QStringLiteral("CodArt")).toString().trimmed() + u'/' + m.value(QStringLiteral("NumDoc")).toString();
        n.sort();
        return n;
    }

    QJsonObject conart(const QString& deposito, const QString& articolo)
    {
        for (const QJsonObject& c : dump(4))
            if (c.value(QStringLiteral("CodDep")).toString() == deposito &&
                c.value(QStringLiteral("CodArt")).toString().trimmed() == articolo)
                return c;
        return {};
    }

    testing::TempCompany azienda;
};

TEST_F(Programma, TheYearChangeDeletesTheCategoryAndFormatMovementsUpToTheLimit)
{
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_6"),
                           QStringLiteral("check AzzPrRiga 1"), QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QLatin1String("Sono stati annullati n.  5 Movimenti di magazzino"))) << e.log[1].toStdString();

    EXPECT_EQ(movimenti(), QStringList({QStringLiteral("ART1/000006"), QStringLiteral("CAT1/000003"), QStringLiteral("CAT1/000007")}));
    const QJsonObject c = conart(QStringLiteral("001"), QStringLiteral("CAT1"));
    EXPECT_EQ(c.value(QStringLiteral("AltriCarichi")).toDouble(), 90);
    EXPECT_EQ(c.value(QStringLiteral("ValCarichi")).toDouble(), 900);
    // The reversed load on 1 June is taken out of the unloads.
    EXPECT_EQ(c.value(QStringLiteral("AltriScarichi")).toDouble(), 42);
    EXPECT_EQ(c.value(QStringLiteral("ValVenduto")).toDouble(), 420);
    EXPECT_EQ(conart(QStringLiteral("001"), QStringLiteral("ART1")).value(QStringLiteral("AltriCarichi")).toDouble(), 100);

    for (const QJsonObject& d : dump(14)) {
        if (d.value(QStringLiteral("CodTabella")).toString() != QLatin1String("DP "))
            continue;
        EXPECT_EQ(d.value(QStringLiteral("UltStampaReg")).toString(), QStringLiteral("Rc31122024Ri31122024Rt31122024"));
        EXPECT_EQ(d.value(QStringLiteral("UltRigaReg")).toString(), QStringLiteral(" PR.000000 Pr.000000 Pr.000000"));
    }
}


// The movement clean-up in one mode, on the dates given, listing to the printer; the extra lines stand
// before OK.
class Pulizia : public Programma {
protected:
    void SetUp() override
    {
        Programma::SetUp();
        carica("pulizia.jsonl");
    }

    testing::EsitoProgramma pulizia(int bottone, const QStringList& selezioni, const QString& da = QStringLiteral("01/01/2025"),
                                    const QString& a = QStringLiteral("31/12/2025"))
    {
        QStringList script = {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_%1").arg(bottone),
                              QStringLiteral("set DaData ") + da, QStringLiteral("set AData ") + a};
        script << selezioni;
        if (!selezioni.join(u' ').contains(QLatin1String("dstampa")))
            script << QStringLiteral("option dstampa 0");
        script << QStringLiteral("click CmdOK") << QStringLiteral("click CmdExit") << QStringLiteral("close");
        const auto e = esegui(script);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    // The text of the lines printed.
    static QStringList stampate(const testing::EsitoProgramma& e)
    {
        QStringList righe;
        for (const QString& l : e.stampa) {
            const qsizetype i = l.indexOf(u'|');
            if (i >= 0)
                righe << l.mid(i + 1);
        }
        return righe;
    }

    void progressivi(const char* articolo, double carichi, double valCarichi, double scarichi, double valScarichi)
    {
        const QJsonObject c = conart(QStringLiteral("003"), QLatin1String(articolo));
        EXPECT_EQ(c.value(QStringLiteral("AltriCarichi")).toDouble(), carichi);
        EXPECT_EQ(c.value(QStringLiteral("ValCarichi")).toDouble(), valCarichi);
        EXPECT_EQ(c.value(QStringLiteral("AltriScarichi")).toDouble(), scarichi);
        EXPECT_EQ(c.value(QStringLiteral("ValVenduto")).toDouble(), valScarichi);
    }

    QStringList righeDi(const char* articolo)
    {
        QStringList r;
        for (const QJsonObject& m : dump(8))
            if (m.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String(articolo))
                r << m.value(QStringLiteral("NumDoc")).toString() + u'/' + m.value(QStringLiteral("RigaMov")).toString();
        r.sort();
        return r;
    }
};

TEST_F(Pulizia, DuplicatesLeaveTheLastOfEachGroupAndTakeTheOthersOutOfTheProgressives)
{
    const auto e = pulizia(3, {QStringLiteral("set Deposito_0 003")});
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Sono stati annullati n.  2 Movimenti di magazzino")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeDi("ART2"), QStringList({QStringLiteral("000010/00013"), QStringLiteral("000020/00021"),
                                            QStringLiteral("000020/00022"), QStringLiteral("000020/00023")}));
    progressivi("ART2", 38, 380, 20, 200);
    const QStringList righe = stampate(e);
    ASSERT_EQ(righe.size(), 3) << righe.join(u'\n').toStdString();
    EXPECT_EQ(righe[0], QStringLiteral("|DEP|COD. ARTICOLO|DT  REG.|N. DOC|A|DT  DOC.|CAU|CODCLI|QUANTITA' |VALORE MOV|AGENTE|"));
    EXPECT_EQ(righe[1], QStringLiteral("|003|ART2         |20250301|000010| |20250301|001|     0|         6|        60|000901|"));
}

TEST_F(Pulizia, ReversalPairsGoTogetherAndEachSideLeavesItsOwnProgressives)
{
    const auto e = pulizia(4, {QStringLiteral("set Causale 5"), QStringLiteral("key Causale Tab")});
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Sono stati annullati n.  2 Movimenti di magazzino")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeDi("ART2"), QStringList({QStringLiteral("000010/00011"), QStringLiteral("000010/00012"),
                                            QStringLiteral("000010/00013"), QStringLiteral("000020/00023")}));
    // The row loaded, its reversal unloaded: each is taken back from its own side.
    progressivi("ART2", 48, 480, 18, 180);
    EXPECT_EQ(stampate(e).size(), 3);
}

TEST_F(Pulizia, ACausalWithoutTheReversalFlagsIsRefusedForReversalPairs)
{
    const auto e = pulizia(4, {QStringLiteral("set Causale 001"), QStringLiteral("key Causale Tab")});
    EXPECT_TRUE(e.log.join(u'\n').contains(QString::fromUtf8("Attenzione, la Causale richiamata (001) non è ammessa.")))
        << e.log.join(u'\n').toStdString();
}

TEST_F(Pulizia, EverySelectedMovementWithoutListingWhenNoStampa)
{
    const auto e = pulizia(3, {QStringLiteral("set Deposito_0 003"), QStringLiteral("check Doppi 0"),
                               QStringLiteral("option dstampa 2")},
                           QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Sono stati annullati n.  3 Movimenti di magazzino")))
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Elaborazione terminata")));
    EXPECT_TRUE(e.stampa.isEmpty());
    EXPECT_EQ(righeDi("ART2").size(), 3);
    progressivi("ART2", 32, 320, 20, 200);
}

// With no printer set up the clean-up opens the printer choice: a script that goes on filling in the
// form behind it does what no user can, and the run fails there with nothing deleted.
TEST_F(Pulizia, AScriptThatClicksBehindThePrinterChoiceFails)
{
    ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QString(),
                     azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
    const qsizetype prima = righeDi("ART2").size();
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_3"),
                           QStringLiteral("set DaData 01/01/2025"), QStringLiteral("set AData 31/12/2025"),
                           QStringLiteral("set Deposito_0 003"), QStringLiteral("option dstampa 0"),
                           QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 2) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), QStringLiteral("ERROR\tset DaData 01/01/2025\tDaData lies in the window Form1, behind the "
                                           "open dialog Frmlstamp"))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeDi("ART2").size(), prima);
}

TEST_F(Pulizia, KilledRightAfterItsCommitTheListingIsWhole)
{
    // The deletions stored, the listing must be on the disk already: it is all the user has of them.
    const qsizetype prima = righeDi("ART2").size();
    const QStringList script = {QStringLiteral("answer Yes"),       QStringLiteral("click SceltaLAvoro_3"),
                                QStringLiteral("set DaData 01/01/2025"), QStringLiteral("set AData 31/12/2025"),
                                QStringLiteral("set Deposito_0 003"),    QStringLiteral("option dstampa 0"),
                                QStringLiteral("click CmdOK"),           QStringLiteral("close")};
    const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), azienda, script,
                                            {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
    ASSERT_NE(e.stato, 0) << "not killed: " << e.log.join(u'\n').toStdString();
    EXPECT_LT(righeDi("ART2").size(), prima);  // the run is stored
    const QFileInfoList pdf = QDir(azienda.root() + QStringLiteral("/stampe")).entryInfoList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdf.size(), 1);
    QFile f(pdf.first().filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().trimmed().endsWith("%%EOF"));
}

TEST_F(Pulizia, AnArticleSubstitutionMovesTheMovementToItsNewKey)
{
    const auto e = pulizia(5, {QStringLiteral("option Cambia 3"), QStringLiteral("set Old_Val ART1"),
                               QStringLiteral("set New_Val ART9")},
                           QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"));
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Sono stati variati n.  1 Movimenti di magazzino")))
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(righeDi("ART1").isEmpty());
    EXPECT_EQ(righeDi("ART9"), QStringList({QStringLiteral("000006/00006")}));
    const QStringList righe = stampate(e);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe[1].startsWith(QLatin1String("|001|ART9         |20240601|")));
}

TEST_F(Pulizia, IndicatorsTakeTheNewValueWhereverTheOldOneMatches)
{
    pulizia(5, {QStringLiteral("option Cambia 4"), QStringLiteral("set Old_Val #"), QStringLiteral("set New_Val S"),
                QStringLiteral("set Deposito_0 003")});
    for (const QJsonObject& m : dump(8))
        if (m.value(QStringLiteral("CodDep")).toString() == QLatin1String("003")) {
            EXPECT_EQ(m.value(QStringLiteral("FlagRegistri")).toString(), QStringLiteral("S"));
        }
}

TEST_F(Pulizia, RefusalsOfTheSelections)
{
    const struct {
        int bottone;
        QStringList righe;
        const char* testo;
    } casi[] = {
        {3, {QStringLiteral("set Causale2 002")}, "Attenzione, la Causale 2 opera esclusivamente abbinata alla causale 1."},
        {3, {QStringLiteral("set Causale 002"), QStringLiteral("set Causale2 002")}, "Le due causali non possono essere uguali."},
        {4, {}, "Attenzione, la Causale è obbligatoria."},
        {5, {}, "Attenzione, Occorre selezionare un campo da variare."},
        {5, {QStringLiteral("option Cambia 0"), QStringLiteral("set Old_Val 1"), QStringLiteral("set New_Val 001")},
         "I due valori non possono essere uguali"},
        {5, {QStringLiteral("option Cambia 4"), QStringLiteral("set Old_Val S"), QStringLiteral("set New_Val *N")},
         "I due valori non sono coerenti"},
    };
    for (const auto& c : casi) {
        const auto e = pulizia(c.bottone, c.righe);
        EXPECT_TRUE(e.log.join(u'\n').contains(QString::fromUtf8(c.testo))) << c.testo << "\n" << e.log.join(u'\n').toStdString();
        EXPECT_FALSE(e.log.join(u'\n').contains(QLatin1String("Movimenti di magazzino"))) << c.testo;
    }
    // A date that is no date stops the run before anything is deleted.
    const auto e = pulizia(3, {}, QStringLiteral("01/01/2025"), QStringLiteral("31/02/2025"));
    EXPECT_TRUE(e.log.join(u'\n').contains(QString::fromUtf8("non è valida"))) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeDi("ART2").size(), 6);
}

// Another program holds the company's store as the clean-up starts: let go while the clean-up waits,
// the clean-up does all it does alone; held past the wait, it deletes nothing and says why.
TEST_F(Pulizia, AStoreHeldElsewhereIsWaitedForOrTheCleanUpStopsAndSaysWhy)
{
    const QStringList script{QStringLiteral("answer Yes"),     QStringLiteral("click SceltaLAvoro_3"),
                             QStringLiteral("set DaData 01/01/2025"), QStringLiteral("set AData 31/12/2025"),
                             QStringLiteral("set Deposito_0 003"),    QStringLiteral("option dstampa 0"),
                             QStringLiteral("click CmdOK"),           QStringLiteral("click CmdExit"),
                             QStringLiteral("close")};
    {
        cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
        ASSERT_EQ(altro.tieniArchivio(), "1 0");
        const auto e = esegui(script, {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
        const QString log = e.log.join(u'\n');
        EXPECT_EQ(e.stato, 0) << log.toStdString() << e.errori.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(
            "I dati dell'azienda sono in uso da un altro programma (archivio ")) &&
                    log.contains(QString::fromUtf8(
                        "). Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha terminato.")))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("Movimenti di magazzino"))) << log.toStdString();
        EXPECT_EQ(righeDi("ART2").size(), 6);
        EXPECT_TRUE(stampate(e).isEmpty());
    }

    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    const QString inAttesa = QDir(azienda.root()).filePath(QStringLiteral("in-attesa"));
    std::atomic<bool> finita{false};
    testing::EsitoProgramma e;
    std::thread pulizia([&] {
        e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), azienda, script,
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1"),
                                      QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + inAttesa});
        finita = true;
    });
    // Bounded by the run itself: it ends within the driver's wait.
    while (!QFile::exists(inAttesa) && !finita)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool atteso = QFile::exists(inAttesa);
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    pulizia.join();
    EXPECT_TRUE(atteso);
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Sono stati annullati n.  2 Movimenti di magazzino")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeDi("ART2"), QStringList({QStringLiteral("000010/00013"), QStringLiteral("000020/00021"),
                                            QStringLiteral("000020/00022"), QStringLiteral("000020/00023")}));
    progressivi("ART2", 38, 380, 20, 200);
}

TEST_F(Pulizia, AMovementWhoseProgressivesCannotBeCorrectedStaysWithThem)
{
    // Another user holds the article's progressives: its movements cannot leave them behind.
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    rec::Record chiave(rec::RecConart::type);
    chiave.set(rec::RecConart::CodDep, u"003");
    chiave.set(rec::RecConart::CodArt, u"ART2");
    chiave.set(rec::RecConart::ChiaveAgg, u"000000");
    ASSERT_EQ(altro.blocca(4, chiave.image()), "1 0");

    const auto e = pulizia(3, {QStringLiteral("set Deposito_0 003")});
    altro.termina();
    const QString log = e.log.join(u'\n');
    EXPECT_EQ(log.count(QStringLiteral("il movimento resta in archivio")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("Non Ci Sono Movimenti da annullare"))) << log.toStdString();
    EXPECT_EQ(righeDi("ART2").size(), 6);
    progressivi("ART2", 50, 500, 20, 200);
    // The listing names only what was deleted: nothing.
    EXPECT_TRUE(stampate(e).isEmpty());
}


// The article window on the model article.
class Articoli : public Programma {
protected:
    void SetUp() override
    {
        Programma::SetUp();
        preparaArticoli(azienda);
    }

    QString parametri() const { return fileParametri(azienda); }

    QJsonObject articolo(const char* codice)
    {
        for (const QJsonObject& a : dump(1))
            if (a.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String(codice))
                return a;
        return {};
    }

    // Deposit, list and price of the article's list prices, in key order.
    QStringList prezzi(const char* codice)
    {
        QStringList p;
        for (const QJsonObject& l : dump(29))
            if (l.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String(codice))
                p << QStringLiteral("%1 %2 %3 %4")
                         .arg(l.value(QStringLiteral("DepListino")).toString(), l.value(QStringLiteral("CodListino")).toString())
                         .arg(l.value(QStringLiteral("PrezzoListino")).toDouble())
                         .arg(l.value(QStringLiteral("ScontoListino1")).toDouble());
        return p;
    }

    QStringList nuovoArticolo(const QStringList& righe)
    {
        return QStringList{QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("set Articolo MODEL"),
                           QStringLiteral("key Articolo Tab")}
               << righe << QStringLiteral("click Esci") << QStringLiteral("close");
    }
};

TEST_F(Articoli, ANewArticleTakesTheModelItsBarcodeAndItsListPrices)
{
    const auto e = esegui(nuovoArticolo({QStringLiteral("set NewArtico NEW1"), QStringLiteral("key NewArtico Tab"),
                                         QStringLiteral("set ArtFor 8009999999999"), QStringLiteral("set CostoStd 10"),
                                         QStringLiteral("key CostoStd Tab"), QStringLiteral("click Crea")}));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();

    const QJsonObject a = articolo("NEW1");
    ASSERT_FALSE(a.isEmpty());
    const QJsonObject modello = articolo("MODEL");
    for (const char* campo : {"DescrArt", "DescrArt2", "UnMisPrinc", "GruppoMerc", "SottogruppoMerc", "CodIvaArt",
                              "NazioneOrigine", "Capacita", "CodFornitore"})
        EXPECT_EQ(QJsonDocument(QJsonArray{a.value(QLatin1String(campo))}).toJson(),
                  QJsonDocument(QJsonArray{modello.value(QLatin1String(campo))}).toJson())
            << campo;
    EXPECT_EQ(a.value(QStringLiteral("DescrScontrino")).toString(), QStringLiteral("Rosso modello 0,75"));
    // The model's progressives and counters are not the new article's: the one-character ones start at "0".
    EXPECT_EQ(a.value(QStringLiteral("GestioneLotti")).toString(), QStringLiteral("0"));
    EXPECT_EQ(a.value(QStringLiteral("CostoStandard")).toDouble(), 10);
    EXPECT_EQ(a.value(QStringLiteral("UltimoCostoAcq")).toDouble(), 10);

    QStringList codici;
    for (const QJsonObject& c : dump(51))
        codici << c.value(QStringLiteral("CodAggiuntivo")).toString().trimmed() + u' ' +
                      c.value(QStringLiteral("TipoCodAgg")).toString() + u' ' +
                      c.value(QStringLiteral("CodArt")).toString().trimmed();
    EXPECT_EQ(codici, QStringList({QStringLiteral("8001234567890 05 MODEL"), QStringLiteral("8009999999999 05 NEW1")}));
    // List 01 on both managed deposits at cost + 30 %, list 02 on its own deposit at cost + 50 %.
    EXPECT_EQ(prezzi("NEW1"), QStringList({QStringLiteral("001 01 13 5"), QStringLiteral("002 01 13 5"),
                                           QStringLiteral("002 02 15 0")}));
}

TEST_F(Articoli, TheSaveRefusesWhatWouldDuplicateOrLackARequiredField)
{
    const struct {
        QStringList righe;
        const char* testo;
    } casi[] = {
        {{QStringLiteral("click Crea")}, "Impossibile ricreare un articolo già esistente !"},
        {{QStringLiteral("set NewArtico NEW2"), QStringLiteral("click Crea")}, "L'articolo aggiuntivo è già esistente in archivio !"},
        {{QStringLiteral("set NewArtico NEW3"), QStringLiteral("set ArtFor 3"), QStringLiteral("set UdiM X"),
          QStringLiteral("key UdiM Backspace"), QStringLiteral("click Crea")},
         "La 1° unità di misura è obbligatoria"},
        {{QStringLiteral("set NewArtico NEW4"), QStringLiteral("set ArtFor 4"), QStringLiteral("set Formato 1,2,3"),
          QStringLiteral("click Crea")},
         "Il valore 1,2,3 del campo \"Formato\" non è un numero."},
        {{QStringLiteral("set NewArtico NEW5"), QStringLiteral("set ArtFor 5"), QStringLiteral("select TipoCodagg 02"),
          QStringLiteral("set Fornitore 1"), QStringLiteral("key Fornitore Backspace"), QStringLiteral("click Crea")},
         "Il fornitore è obbligatorio con il Tipo Codice uguale a '02 - Fornitore'"},
    };
    for (const auto& c : casi) {
        const auto e = esegui(nuovoArticolo(c.righe));
        EXPECT_TRUE(e.log.join(u'\n').contains(QString::fromUtf8(c.testo))) << c.testo << '\n' << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    }
    EXPECT_EQ(dump(1).size(), 4);
    EXPECT_EQ(dump(51).size(), 1);
}

// A model whose stored numbers are damaged (blanks where a weight is, no number at all) tells it once,
// by the fields' names, and a new article made from it saves them as 0.
TEST_F(Articoli, AModelsDamagedNumbersAreToldOnceByTheirFields)
{
    namespace Angart = rec::RecAngart;
    rec::Record a(Angart::type);
    a.set(Angart::CodArt, u"DANNO");
    a.set(Angart::DescrArt, u"Rosso danneggiato");
    a.set(Angart::UnMisPrinc, u"BT");
    a.set(Angart::Capacita, 0.75f);
    a.set(Angart::CostoStandard, 10);
    a.set(Angart::PesoLordo, std::numeric_limits<float>::quiet_NaN());
    a.image().replace(88, 4, "    ");  // PesoNetto
    QString errore;
    ASSERT_TRUE(azienda.carica(immagine("RecAngart", a), &errore)) << errore.toStdString();

    const auto e = esegui({QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("set Articolo DANNO"),
                           QStringLiteral("key Articolo Tab"), QStringLiteral("set NewArtico NEW9"),
                           QStringLiteral("click Crea"), QStringLiteral("click Esci"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{QStringLiteral(
                         "BOX\tCreazione articoli di magazzino\texclamation\tOK\tI valori registrati nei campi \"Peso Netto\", "
                         "\"Peso Lordo\" dell'articolo DANNO sono danneggiati: i campi sono lasciati vuoti e, se non vengono "
                         "corretti, saranno salvati come 0.")});
    const QJsonObject nuovo = articolo("NEW9");
    ASSERT_FALSE(nuovo.isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(nuovo.value(QStringLiteral("PesoNetto")).toDouble(), 0);
    EXPECT_EQ(nuovo.value(QStringLiteral("PesoLordo")).toDouble(), 0);
    EXPECT_EQ(nuovo.value(QStringLiteral("Capacita")).toDouble(), 0.75);
}

TEST_F(Articoli, TheAdditionalCodesListOffersTheCodesOfTheTypeThatBeginWithTheText)
{
    const auto e = esegui(nuovoArticolo({QStringLiteral("set NewArtico NEW1"), QStringLiteral("set ArtFor 800"),
                                         QStringLiteral("key ArtFor F4"), QStringLiteral("key Lista Enter"),
                                         QStringLiteral("click Crea"), QStringLiteral("set ArtFor 9"),
                                         QStringLiteral("key ArtFor F4")}));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    // The code chosen is the model's, which the save refuses for the new article.
    EXPECT_TRUE(e.log[0].endsWith(QString::fromUtf8("L'articolo aggiuntivo è già esistente in archivio !"))) << e.log[0].toStdString();
    EXPECT_TRUE(e.log[1].endsWith(QLatin1String("Nessun Articolo trovato !"))) << e.log[1].toStdString();
}

TEST_F(Articoli, TheListPriceChangeShowsTheMarkUpAndRewritesThePrices)
{
    const auto e = esegui({QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                           QStringLiteral("key Articolo Tab"), QStringLiteral("set CostoStd 11"), QStringLiteral("key CostoStd Tab"),
                           QStringLiteral("set PrzLis_0 14"), QStringLiteral("click Crea"), QStringLiteral("click Esci"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
    // List 01 shows price 12 over cost 10 as a mark-up of 20 and takes the price typed on every managed
    // deposit; the changed cost prices list 02 at its default mark-up.
    EXPECT_EQ(prezzi("MODEL"), QStringList({QStringLiteral("001 01 14 5"), QStringLiteral("002 01 14 5"),
                                            QStringLiteral("002 02 16.5 0")}))
        << e.errori.toStdString();
    EXPECT_EQ(articolo("MODEL").value(QStringLiteral("CostoStandard")).toDouble(), 11);
    EXPECT_EQ(dump(1).size(), 4);
}

// The store held by another program past the wait (shortened for the test): the save waits showing it,
// then says as a warning what was not stored, why in words, and that it can be done again.
TEST_F(Articoli, TheListPriceChangeWithTheStoreHeldElsewhereSaysWhyInWords)
{
    const QStringList prima = prezzi("MODEL");
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    const auto e = esegui({QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                           QStringLiteral("key Articolo Tab"), QStringLiteral("set PrzLis_0 14"), QStringLiteral("click Crea"),
                           QStringLiteral("click Esci"), QStringLiteral("close")},
                          {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                                  QStringLiteral("BOX\tCreazione articoli di magazzino\texclamation\tOK\tImpossibile salvare l'articolo "
                                                 "MODEL: ") +
                                      inUso()}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(prezzi("MODEL"), prima);
}

// A save refused with the store held past the wait stored nothing and keeps what was typed: the same
// Salva again, the store free, stores it, the cost with the prices it gave.
struct SalvaRipetuta {
    const char* nome;
    QStringList righe;
    QStringList prezzi;
    double costo;
};

void PrintTo(const SalvaRipetuta& c, std::ostream* os)
{
    *os << c.nome;
}

class ListiniDopoUnRifiuto : public Articoli, public ::testing::WithParamInterface<SalvaRipetuta> {};

TEST_P(ListiniDopoUnRifiuto, AreStoredBySavingAgainOnceTheStoreIsFree)
{
    const SalvaRipetuta& c = GetParam();
    // The first Salva waits and is refused; the second is held at its start while the other program
    // lets the store go.
    bool fermata = false;
    const auto e = eseguiFinoALiberare(QStringList{QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                                                   QStringLiteral("key Articolo Tab")}
                                           << c.righe << QStringLiteral("click Crea") << QStringLiteral("click Crea")
                                           << QStringLiteral("click Esci") << QStringLiteral("close"),
                                       QStringLiteral("salva:2"), &fermata);
    ASSERT_TRUE(fermata);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                                  QStringLiteral("BOX\tCreazione articoli di magazzino\texclamation\tOK\tImpossibile salvare "
                                                 "l'articolo MODEL: ") +
                                      inUso()}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(prezzi("MODEL"), c.prezzi);
    EXPECT_EQ(articolo("MODEL").value(QStringLiteral("CostoStandard")).toDouble(), c.costo);
}

INSTANTIATE_TEST_SUITE_P(
    Salvataggi, ListiniDopoUnRifiuto,
    ::testing::Values(SalvaRipetuta{"Prezzo", {QStringLiteral("set PrzLis_0 8,30")},
                                    {QStringLiteral("001 01 8.3 5"), QStringLiteral("002 01 8.3 5")}, 10},
                      SalvaRipetuta{"Costo", {QStringLiteral("set CostoStd 15"), QStringLiteral("key CostoStd Tab")},
                                    {QStringLiteral("001 01 18 5"), QStringLiteral("002 01 18 5"), QStringLiteral("002 02 22.5 0")},
                                    15}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Articoli, TheListPriceChangeKeepsATypedPriceUntilTheCostOrAMarkUpChanges)
{
    const QStringList apri{QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                           QStringLiteral("key Articolo Tab")};
    const QStringList fine{QStringLiteral("click Crea"), QStringLiteral("click Esci"), QStringLiteral("close")};
    // The price typed, then the mark-up and the cost passed through unchanged on the way to "Salva".
    auto e = esegui(QStringList(apri) << QStringLiteral("set PrzLis_0 8,20") << QStringLiteral("key PrzLis_0 Tab")
                                      << QStringLiteral("key CostoStd Tab") << QStringLiteral("key PrzLis_0 Tab") << fine);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(prezzi("MODEL"), QStringList({QStringLiteral("001 01 8.2 5"), QStringLiteral("002 01 8.2 5")}));
    // Below the cost the price shows the table's mark-up (30); a new mark-up prices every list again.
    e = esegui(QStringList(apri) << QStringLiteral("set PrL_0 50") << QStringLiteral("key PrL_0 Tab") << fine);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(prezzi("MODEL"), QStringList({QStringLiteral("001 01 15 5"), QStringLiteral("002 01 15 5"),
                                            QStringLiteral("002 02 15 0")}));
}

TEST_F(Articoli, APriceThatWouldReachNoDepositIsRefusedAndTheFormKept)
{
    // List 01 has no deposit of its own and no deposit is managed.
    ASSERT_TRUE(azienda.scriviFile(parametri(), {QStringLiteral("[VELMTOOL TABELLA LISTINI GESTITI]"),
                                                 QStringLiteral("Listino_00=|01| 30,00| 5,00| 0,00|   |2|")}));
    const QStringList prima = prezzi("MODEL");
    const auto e = esegui({QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                           QStringLiteral("key Articolo Tab"), QStringLiteral("set PrzLis_0 14"), QStringLiteral("click Crea"),
                           // Still on screen: the same save is refused again, not taken for an empty form.
                           QStringLiteral("click Crea"), QStringLiteral("click Esci"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString rifiuto = QStringLiteral("Il prezzo del listino 01 non può essere salvato: il listino non ha un "
                                           "deposito e non ci sono depositi gestiti.");
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    for (const QString& riga : e.log)
        EXPECT_TRUE(riga.endsWith(rifiuto)) << riga.toStdString();
    EXPECT_EQ(prezzi("MODEL"), prima);
}

// Another program removes a list price while the price change waits with that price typed over: the
// save does not make it again without a word. Nothing is stored, the box says why, and the article is
// shown as it is stored.
TEST_F(Articoli, AListPriceRemovedMeanwhileIsNotMadeAgain)
{
    bool tenuto = false;
    const auto e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), azienda,
        {QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"), QStringLiteral("key Articolo Tab"),
         QStringLiteral("set PrzLis_0 14"), QStringLiteral("key PrzLis_0 Tab"), QStringLiteral("click Crea"),
         QStringLiteral("click Esci"), QStringLiteral("close")},
        QStringLiteral("salva:1"),
        [] {
            // The other workstation: a session of the test's own process.
            constexpr qintptr h = 0x7e5a;
            ASSERT_EQ(host::VBInit(h), 1);
            ASSERT_GE(host::AperturaFile(h, 29, 0), 0);
            rec::Record l(rec::RecListino::type);
            l.set(rec::RecListino::DepListino, QStringLiteral("001"));
            l.set(rec::RecListino::CodArt, QStringLiteral("MODEL"));
            l.set(rec::RecListino::CodListino, QStringLiteral("01"));
            EXPECT_GT(host::LetturaEqRec32(h, 29, 1, l.image(), 0), 0) << host::SpGetErcode();
            EXPECT_GT(host::CancellazioneRec32(h, 29, 1, l.image(), 0), 0) << host::SpGetErcode();
            host::VBEnd(h);
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(prezzi("MODEL"), QStringList());
    EXPECT_EQ(e.log.filter(QStringLiteral("BOX")),
              QStringList{QStringLiteral("BOX\tCreazione articoli di magazzino\tcritical\tOK\tImpossibile salvare l'articolo "
                                         "MODEL: nel frattempo un altro programma ha cancellato il prezzo del listino 01, "
                                         "modificato anche qui. Non è stato scritto nulla: l'articolo è ora mostrato come è "
                                         "in archivio.")});
}

TEST_F(Articoli, TheManagedListsAreWrittenColumnByColumn)
{
    const auto e = esegui({QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("click Configura"),
                           QStringLiteral("set Ricarico_1 12.5"), QStringLiteral("set Listino_2 3"),
                           QStringLiteral("set Ricarico_2 1000"), QStringLiteral("click Comferma"),
                           QStringLiteral("set Ricarico_2 -5"), QStringLiteral("set Deposito_2 3"),
                           QStringLiteral("set Dp_Ges_3 9"), QStringLiteral("click Comferma"), QStringLiteral("click Esci"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QString::fromUtf8("Il valore 1000 del campo \"% Ricarico\" del listino 3 è fuori dai limiti ammessi"))) << e.log[1].toStdString();

    QFile f(parametri());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList atteso = {QStringLiteral("[GESTIONE REGISTRI ACCISE]"), QStringLiteral("001 01  R1  0000000000"),
                          QStringLiteral("[VELMTOOL TABELLA LISTINI GESTITI]"),
                          QStringLiteral("Listino_00=|01| 30,00| 5,00| 0,00|   |2|"),
                          QStringLiteral("Listino_01=|02| 12,50| 0,00| 0,00|002|2|"),
                          QStringLiteral("Listino_02=|3 | -5,00| 0,00| 0,00|3  |2|")};
    for (int i = 3; i < 15; ++i)
        atteso << QStringLiteral("Listino_%1=|  |  0,00| 0,00| 0,00|   |2|").arg(i, 2, 10, QLatin1Char('0'));
    atteso << QStringLiteral("[VELMTOOL TABELLA DEPOSITI GESTITI]") << QStringLiteral("Deposito00=|001|")
           << QStringLiteral("Deposito01=|002|") << QStringLiteral("Deposito02=|   |") << QStringLiteral("Deposito03=|9  |");
    EXPECT_EQ(QString::fromLatin1(f.readAll()), atteso.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}


TEST_F(Programma, TheYearChangeRunsOnlyOnTheLimitTheFieldShows)
{
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_6"),
                           QStringLiteral("set FData 31/02/2025"), QStringLiteral("click CmdOK"),
                           QStringLiteral("click CmdExit"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QString::fromUtf8("La data limite non è valida."))) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(dump(8).size(), 8);
}

TEST_F(Programma, HistoricalValuesAreCreatedChangedAndDeleted)
{
    const QStringList apri = {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_2")};
    const auto storico = [this] {
        QStringList r;
        for (const QJsonObject& c : dump(5))
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(c.value(QStringLiteral("CodDep")).toString(), c.value(QStringLiteral("CodArt")).toString().trimmed())
                     .arg(c.value(QStringLiteral("GiacenzaIniziale")).toDouble())
                     .arg(c.value(QStringLiteral("ValVenduto")).toDouble())
                     .arg(c.value(QStringLiteral("DataUltVendita")).toInt());
        return r;
    };
    // A new record for the category on deposit 002: written at "Nuovo" without a question.
    auto e = esegui(apri + QStringList{QStringLiteral("select ComboDepositi 002"), QStringLiteral("set Articolo CAT1"),
                                       QStringLiteral("key Articolo Tab"), QStringLiteral("set Valore_0 12.5"),
                                       QStringLiteral("key Valore_0 Tab"), QStringLiteral("click Nuovo"),
                                       QStringLiteral("click annulla"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(storico(), QStringList({QStringLiteral("001 ART1 5 1234.5 20240315"), QStringLiteral("002 CAT1 12.5 0 0")}));

    // The existing record changed: "Nuovo" asks, Yes saves.
    e = esegui(apri + QStringList{QStringLiteral("set Articolo ART1"), QStringLiteral("key Articolo Tab"),
                                  QStringLiteral("set Valore_9 99,9"), QStringLiteral("key Valore_9 Tab"),
                                  QStringLiteral("answer Yes"), QStringLiteral("click Nuovo"), QStringLiteral("click annulla"),
                                  QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("I dati sono stati modificati."))) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(storico(), QStringList({QStringLiteral("001 ART1 5 99.9 20240315"), QStringLiteral("002 CAT1 12.5 0 0")}));

    // Another deposit reads the article again: deleting there deletes that deposit's record only.
    e = esegui(apri + QStringList{QStringLiteral("set Articolo CAT1"), QStringLiteral("key Articolo Tab"),
                                  QStringLiteral("select ComboDepositi 002"), QStringLiteral("answer Yes"),
                                  QStringLiteral("click Elimina"), QStringLiteral("click annulla"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(storico(), QStringList({QStringLiteral("001 ART1 5 99.9 20240315")}));
}


// The store held by another program past the wait (shortened): a changed record, a new one and a
// deletion are each refused in words, as a warning; nothing is written.
TEST_F(Programma, HistoricalValuesWithTheStoreHeldElsewhereAreRefusedInWords)
{
    const QStringList apri = {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_2")};
    const struct {
        QStringList righe;
        QString cosa;
        QString verbo = QStringLiteral("salvare");
    } casi[] = {
        {{QStringLiteral("set Articolo ART1"), QStringLiteral("key Articolo Tab"), QStringLiteral("set Valore_9 99,9"),
          QStringLiteral("key Valore_9 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click Nuovo")},
         QStringLiteral("ART1 sul deposito 001")},
        {{QStringLiteral("select ComboDepositi 002"), QStringLiteral("set Articolo CAT1"), QStringLiteral("key Articolo Tab"),
          QStringLiteral("set Valore_0 12.5"), QStringLiteral("key Valore_0 Tab"), QStringLiteral("click Nuovo")},
         QStringLiteral("CAT1 sul deposito 002")},
        {{QStringLiteral("set Articolo ART1"), QStringLiteral("key Articolo Tab"), QStringLiteral("answer Yes"),
          QStringLiteral("click Elimina")},
         QStringLiteral("ART1 sul deposito 001"),
         QStringLiteral("cancellare")},
    };
    const QList<QJsonObject> prima = dump(5);
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    for (const auto& c : casi) {
        const auto e = esegui(apri + c.righe + QStringList{QStringLiteral("click annulla"), QStringLiteral("close")},
                              {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList box = e.log.filter(QStringLiteral("Impossibile ") + c.verbo);
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].contains(QStringLiteral("\texclamation\tOK\tImpossibile ") + c.verbo +
                                    QStringLiteral(" i dati contabili dell'articolo ") + c.cosa + QStringLiteral(": ") + inUso()))
            << box[0].toStdString();
        // The window has no status panel: a window of the wait's own says it.
        EXPECT_TRUE(e.log.contains(QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")))
            << e.log.join(u'\n').toStdString();
    }
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    EXPECT_EQ(dump(5), prima);
}

// Refused with the store held past the wait, the values stay as typed: "Nuovo" again, the store free,
// stores them, a changed record and a new one alike.
TEST_F(Programma, HistoricalValuesRefusedWhileTheStoreWasHeldAreStoredBySavingAgain)
{
    const struct {
        const char* caso;
        QStringList righe;
        const char* punto;  // the refusal's box
        QString atteso;
    } casi[] = {
        {"cambiato",
         {QStringLiteral("set Articolo ART1"), QStringLiteral("key Articolo Tab"), QStringLiteral("set Valore_9 99,9"),
          QStringLiteral("key Valore_9 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click Nuovo"),
          QStringLiteral("answer Yes"), QStringLiteral("click Nuovo")},
         "finestra:3", QStringLiteral("001 ART1 5 99.9")},
        {"nuovo",
         {QStringLiteral("select ComboDepositi 002"), QStringLiteral("set Articolo CAT1"), QStringLiteral("key Articolo Tab"),
          QStringLiteral("set Valore_0 12.5"), QStringLiteral("key Valore_0 Tab"), QStringLiteral("click Nuovo"),
          QStringLiteral("click Nuovo")},
         "finestra:2", QStringLiteral("002 CAT1 12.5 0")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        bool fermata = false;
        const auto e = eseguiFinoALiberare(QStringList{QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_2")}
                                               << c.righe << QStringLiteral("click annulla") << QStringLiteral("close"),
                                           QLatin1String(c.punto), &fermata);
        ASSERT_TRUE(fermata);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("Impossibile salvare")).size(), 1) << e.log.join(u'\n').toStdString();
        QStringList storico;
        for (const QJsonObject& r : dump(5))
            storico << QStringLiteral("%1 %2 %3 %4")
                           .arg(r.value(QStringLiteral("CodDep")).toString(), r.value(QStringLiteral("CodArt")).toString().trimmed())
                           .arg(r.value(QStringLiteral("GiacenzaIniziale")).toDouble())
                           .arg(r.value(QStringLiteral("ValVenduto")).toDouble());
        EXPECT_TRUE(storico.contains(c.atteso)) << storico.join(u'\n').toStdString();
    }
}

TEST_F(Programma, AHistoricalValueThatIsNoNumberIsToldByItsFieldAndSavedAsZero)
{
    namespace Conbak = rec::RecConbak;
    rec::Record c(Conbak::type);
    c.set(Conbak::CodDep, u"002");
    c.set(Conbak::CodArt, u"ART1");
    c.set(Conbak::ChiaveAgg, u"000000");
    c.set(Conbak::GiacenzaIniziale, -std::numeric_limits<double>::quiet_NaN());
    c.set(Conbak::ValVenduto, 3);
    QString errore;
    ASSERT_TRUE(azienda.carica(immagine("RecConbak", c), &errore)) << errore.toStdString();

    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_2"),
                           QStringLiteral("select ComboDepositi 002"), QStringLiteral("set Articolo ART1"),
                           QStringLiteral("key Articolo Tab"), QStringLiteral("set Valore_9 7"), QStringLiteral("key Valore_9 Tab"),
                           QStringLiteral("answer Yes"), QStringLiteral("click Nuovo"), QStringLiteral("click annulla"),
                           QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList box = e.log.filter(QStringLiteral("BOX\t"));
    ASSERT_EQ(box.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(box[1].endsWith(QStringLiteral(
        "\tIl valore registrato nel campo \"Giacenza Iniziale\" dei dati contabili dell'articolo ART1 sul deposito 002 "
        "è danneggiato: il campo è lasciato vuoto e, se non viene corretto, sarà salvato come 0.")))
        << box[1].toStdString();
    EXPECT_TRUE(box[2].contains(QLatin1String("I dati sono stati modificati."))) << box[2].toStdString();
    QStringList storico;
    for (const QJsonObject& r : dump(5))
        storico << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.value(QStringLiteral("CodDep")).toString(), r.value(QStringLiteral("CodArt")).toString().trimmed())
                       .arg(r.value(QStringLiteral("GiacenzaIniziale")).toDouble())
                       .arg(r.value(QStringLiteral("ValVenduto")).toDouble());
    EXPECT_EQ(storico, QStringList({QStringLiteral("001 ART1 5 1234.5"), QStringLiteral("002 ART1 0 7")}));
}

// A company of the movements of every test and the records given.
std::unique_ptr<testing::TempCompany> aziendaCon(const QByteArray& altre)
{
    auto a = std::make_unique<testing::TempCompany>();
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/movimenti.jsonl"));
    if (!a->isValid() || !f.open(QIODevice::ReadOnly))
        return a;
    QString errore;
    a->carica(f.readAll() + altre, &errore);
    ScriviStringaIni(QStringLiteral("MENU2"), QStringLiteral("Eseguibile"), QStringLiteral("C:\\VASTRO\\VELMRTRA"),
                     a->cartellaWindows() + QStringLiteral("/VASTRO.INI"));
    a->stampantePdf({.lunghezza = 66, .alto = std::nullopt, .basso = std::nullopt, .compresso = false});
    return a;
}

// A company whose year change deletes many category movements on two deposits: the loads and unloads
// taken out of the progressives must leave each category's progressives at what its movements still
// on file add up to.
std::unique_ptr<testing::TempCompany> aziendaCambioEsercizio(int movimenti)
{
    QByteArray righe;
    for (int c = 2; c < 8; ++c) {
        righe += QStringLiteral(R"({"type": "RecAngart", "CodArt": "CAT%1", "GruppoMerc": "TV", "SottogruppoMerc": "CAT"})"
                                "\n").arg(c).toUtf8();
        for (const char* d : {"001", "002"})
            righe += QStringLiteral(R"({"type": "RecConart", "CodDep": "%1", "CodArt": "CAT%2", "ChiaveAgg": "000000", "AltriCarichi": %3, "ValCarichi": %4, "AltriScarichi": %5, "ValVenduto": %6})"
                                    "\n").arg(QLatin1String(d)).arg(c).arg(movimenti).arg(10 * movimenti).arg(movimenti).arg(10 * movimenti).toUtf8();
    }
    // Movements of the same day share key 2: only key 1 tells them apart.
    for (int i = 0; i < movimenti; ++i)
        righe += QStringLiteral(R"({"type": "RecMovmag", "CodDep": "%1", "ProgrMov": "000000", "CodArt": "CAT%2", "DataReg": "2024%3", "DataDocMov": "2024%3", "NumDoc": "%4", "RigaMov": "%5", "StornoMov": "0", "CodCausale": "00%6", "QtaMov": 1, "ValoreMov": 10})"
                                "\n").arg(i % 2 ? QLatin1String("002") : QLatin1String("001")).arg(2 + i % 6)
                     .arg(i % 3 ? QLatin1String("0301") : QLatin1String("0302")).arg(i % 50, 6, 10, QLatin1Char('0'))
                     .arg(i % 100000, 5, 10, QLatin1Char('0')).arg(1 + (i / 6) % 2).toUtf8();
    return aziendaCon(righe);
}

// A run of the program that hands nothing over but what it stores in the host files given, each time
// on a fresh company.
testing::ProvaInterruzioni provaVelmtool(std::function<std::unique_ptr<testing::TempCompany>()> azienda,
                                         const QStringList& script, QList<int> file)
{
    testing::ProvaInterruzioni p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL");
    p.strumento = kStrumento;
    p.azienda = std::move(azienda);
    p.script = [script](const QString&) { return script; };
    p.fileArchivio = std::move(file);
    return p;
}

testing::ProvaInterruzioni provaCambioEsercizio(int movimenti)
{
    return provaVelmtool([movimenti] { return aziendaCambioEsercizio(movimenti); },
                         {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_6"),
                          QStringLiteral("check AzzPrRiga 1"), QStringLiteral("click CmdOK"),
                          QStringLiteral("click CmdExit"), QStringLiteral("close")},
                         {8, 4, 14});
}

TEST(CambioEsercizio, TwoYearChangesAtOnceTheSecondWaitsForTheFirst)
{
    const QStringList guasti = testing::VerificaDueInsieme(provaCambioEsercizio(600));
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

TEST(CambioEsercizio, AKilledYearChangeLeavesNothingAndTheRerunDoesAll)
{
    // At the unit's start, with half of its movements deleted, once all is done before the commit, at
    // the commit's sync and after it; and where a second unit would begin, which a run split in two
    // (the deletions committed, then the deposits' reset) would leave half done.
    const QStringList guasti = testing::VerificaInterruzioni(
        provaCambioEsercizio(3000),
        {QStringLiteral("inizio:1"), QStringLiteral("cancellazione:1500"), QStringLiteral("completata:1"),
         QStringLiteral("sincronia:1"), QStringLiteral("conferma:1"), QStringLiteral("inizio:2?")});
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

TEST_F(Programma, AKilledCleanUpLeavesEachMovementDeletedWithItsCorrectionOrUntouched)
{
    // 1,500 movements of one article keyed three times each, every one a load of 1 worth 2: the
    // duplicates clean-up deletes 3,000 of them and takes each out of the progressives.
    constexpr int kGruppi = 1500;
    QByteArray righe = R"({"type": "RecDeposito", "CodTabella": "DP ", "CodDeposito": "009", "DescrDeposito": "Prova"})"
                       "\n";
    righe += QStringLiteral(R"({"type": "RecConart", "CodDep": "009", "CodArt": "ART1", "ChiaveAgg": "000000", "AltriCarichi": %1, "ValCarichi": %2})")
                 .arg(3 * kGruppi)
                 .arg(6 * kGruppi)
                 .toUtf8() +
             '\n';
    for (int g = 0; g < kGruppi; ++g)
        for (int r = 0; r < 3; ++r)
            righe += QStringLiteral(R"({"type": "RecMovmag", "CodDep": "009", "ProgrMov": "000000", "CodArt": "ART1", "DataReg": "20250505", "DataDocMov": "20250505", "NumDoc": "%1", "RigaMov": "%2", "StornoMov": "0", "CodCausale": "001", "QtaMov": 1, "ValoreMov": 2})")
                         .arg(g, 6, 10, QLatin1Char('0'))
                         .arg(3 * g + r, 5, 10, QLatin1Char('0'))
                         .toUtf8() +
                     '\n';
    const testing::ProvaInterruzioni p = provaVelmtool(
        [righe] { return aziendaCon(righe); },
        {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_3"), QStringLiteral("set DaData 01/01/2025"),
         QStringLiteral("set AData 31/12/2025"), QStringLiteral("set Deposito_0 009"), QStringLiteral("option dstampa 2"),
         QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"), QStringLiteral("close")},
        {8, 4});
    // Killed at the unit's start or midway through its deletions the store keeps all it had; at its
    // commit's sync or after the commit, it has all the run does.
    const QStringList guasti = testing::VerificaInterruzioni(
        p, {QStringLiteral("inizio:1"), QStringLiteral("cancellazione:1500"), QStringLiteral("sincronia:1"),
            QStringLiteral("conferma:1")});
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// A box of a run that holds the company alone is never shown under the store's lock: held at it,
// another program takes the store for a write and gives it back, and the run then ends as the same run
// nobody waited on (a second company): the same boxes in the same order, the same listing and store.
class BoxInAttesa : public ::testing::Test {
protected:
    static QList<QJsonObject> archivio(const testing::TempCompany& a, int file)
    {
        QString errore;
        const auto r = testing::DumpFile(kStrumento, a, file, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    // Runs the script on a, held at the k-th box it shows while another program writes.
    static testing::EsitoProgramma fermato(const testing::TempCompany& a, const QStringList& script, const char* punto)
    {
        QList<QByteArray> scritture;
        bool tenuto = false;
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), a, script, QLatin1String(punto),
            [&] {
                testing::AltroUtente altro(a.cartellaWindows());
                scritture << altro.avvio() << altro.tieniArchivio() << altro.lasciaArchivio();
            },
            &tenuto);
        EXPECT_TRUE(tenuto);
        EXPECT_EQ(scritture, (QList<QByteArray>{"ready 1", "1 0", "1 0"}));
        return e;
    }

    static void uguali(const testing::EsitoProgramma& e, const testing::TempCompany& a,
                       const testing::EsitoProgramma& solo, const testing::TempCompany& b, QList<int> file)
    {
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(e.log, solo.log) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.stampa, solo.stampa);
        for (int f : file)
            EXPECT_EQ(archivio(a, f), archivio(b, f)) << "file " << f;
    }

    // Another user's lock on the progressives of the article on the deposit: its start and the lock's reply.
    static QByteArray blocca(testing::AltroUtente& altro, QStringView deposito, QStringView articolo)
    {
        rec::Record chiave(rec::RecConart::type);
        chiave.set(rec::RecConart::CodDep, deposito);
        chiave.set(rec::RecConart::CodArt, articolo);
        chiave.set(rec::RecConart::ChiaveAgg, u"000000");
        return altro.avvio() + ' ' + altro.blocca(4, chiave.image());
    }

    struct Corsa {
        std::unique_ptr<testing::TempCompany> azienda;
        testing::EsitoProgramma esito;
    };
    // The script run on a company of dati while another user holds the progressives of articolo on
    // deposito; when punto is given, held at that box while another program writes.
    static Corsa conProgressiviTenuti(const QByteArray& dati, QStringView deposito, QStringView articolo,
                                      const QStringList& script, const char* punto = nullptr)
    {
        Corsa c{aziendaCon(dati), {}};
        EXPECT_TRUE(c.azienda->isValid());
        testing::AltroUtente altro(c.azienda->cartellaWindows());
        EXPECT_EQ(blocca(altro, deposito, articolo), "ready 1 1 0");
        c.esito = punto ? fermato(*c.azienda, script, punto)
                        : testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), *c.azienda, script);
        return c;
    }

    // The article and document number of each movement left, in key order.
    static QStringList movimenti(const testing::TempCompany& a)
    {
        QStringList n;
        for (const QJsonObject& m : archivio(a, 8))
            n << m.value(QStringLiteral("CodArt")).toString().trimmed() + u'/' + m.value(QStringLiteral("NumDoc")).toString();
        n.sort();
        return n;
    }
};

TEST_F(BoxInAttesa, TheCleanUpsWarningsAreToldWithTheStoreFree)
{
    // Another user holds the progressives of ART2, whose two duplicates stay with a warning each;
    // the duplicate of ART3 is deleted and listed.
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMTOOL/tests/data/pulizia.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray dati = f.readAll();
    dati += R"({"type": "RecAngart", "CodArt": "ART3", "DescrArt": "Rosato della casa"})" "\n"
            R"({"type": "RecConart", "CodDep": "003", "CodArt": "ART3", "ChiaveAgg": "000000", "AltriCarichi": 8, "ValCarichi": 80})" "\n";
    for (const char* riga : {"00031", "00032"})
        dati += QStringLiteral(R"({"type": "RecMovmag", "CodDep": "003", "ProgrMov": "000000", "CodArt": "ART3", "DataReg": "20250310", "DataDocMov": "20250310", "NumDoc": "000030", "RigaMov": "%1", "StornoMov": "0", "CodCausale": "001", "QtaMov": 4, "ValoreMov": 40})"
                                "\n").arg(QLatin1String(riga)).toUtf8();
    const QStringList script = {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_3"),
                                QStringLiteral("set DaData 01/01/2025"), QStringLiteral("set AData 31/12/2025"),
                                QStringLiteral("set Deposito_0 003"), QStringLiteral("option dstampa 0"),
                                QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"), QStringLiteral("close")};

    const Corsa solo = conProgressiviTenuti(dati, u"003", u"ART2", script);
    const testing::EsitoProgramma& attesa = solo.esito;
    ASSERT_EQ(attesa.stato, 0) << attesa.log.join(u'\n').toStdString() << attesa.errori.toStdString();
    const QStringList box = attesa.log.filter(QStringLiteral("BOX\t"));
    ASSERT_GE(box.size(), 4) << attesa.log.join(u'\n').toStdString();
    EXPECT_TRUE(box[1].contains(QLatin1String("Impossibile cancellare il movimento |003|ART2"))) << box[1].toStdString();
    EXPECT_TRUE(box[2].contains(QLatin1String("Impossibile cancellare il movimento |003|ART2"))) << box[2].toStdString();
    EXPECT_TRUE(box[3].contains(QLatin1String("Sono stati annullati n.  1 Movimenti di magazzino"))) << box[3].toStdString();
    EXPECT_EQ(movimenti(*solo.azienda).filter(QStringLiteral("ART3/")).size(), 1);
    EXPECT_EQ(attesa.stampa.filter(QStringLiteral("|003|ART3")).size(), 1) << attesa.stampa.join(u'\n').toStdString();

    for (const char* punto : {"finestra:2", "finestra:3"}) {
        SCOPED_TRACE(punto);
        const Corsa e = conProgressiviTenuti(dati, u"003", u"ART2", script, punto);
        uguali(e.esito, *e.azienda, attesa, *solo.azienda, {8, 4});
    }
}

// A causal the company lacks stops the year change's scan with a question: Yes leaves that movement and
// goes on, No ends the scan and stores what it deleted before it. The question is asked with the store
// free and the run made again with the answer; the warning told before it is not told twice.
TEST_F(BoxInAttesa, TheYearChangesQuestionOnAMissingCausalIsAskedWithTheStoreFree)
{
    // In key 2 order the movement of causal 099 comes after those of causals 001 to 003 and before the
    // reversed load (CAT1/000004).
    const QByteArray dati =
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000000", "CodArt": "CAT1", "DataReg": "20240901", "DataDocMov": "20240901", "NumDoc": "000009", "RigaMov": "00009", "StornoMov": "0", "CodCausale": "099", "QtaMov": 1, "ValoreMov": 10})"
        "\n"
        R"({"type": "RecConart", "CodDep": "002", "CodArt": "CAT1", "ChiaveAgg": "000000", "AltriCarichi": 7, "ValCarichi": 70})"
        "\n";
    const struct {
        const char* risposta;
        const char* annullati;
        QStringList restano;
        double carichi, scarichi;  // CAT1's on deposit 001, each unit worth 10
    } casi[] = {
        {"Yes", "4", {"ART1/000006", "CAT1/000003", "CAT1/000007", "CAT1/000008", "CAT1/000009"}, 90, 42},
        {"No", "3", {"ART1/000006", "CAT1/000003", "CAT1/000004", "CAT1/000007", "CAT1/000008", "CAT1/000009"}, 90, 45},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.risposta);
        const QStringList script = {QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_6"),
                                    QStringLiteral("check AzzPrRiga 1"), QStringLiteral("answer OK"),
                                    QStringLiteral("answer ") + QLatin1String(c.risposta),
                                    QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit"), QStringLiteral("close")};
        // Another user holds the progressives of CAT1 on deposit 002: its movement stays, with a warning.
        const Corsa solo = conProgressiviTenuti(dati, u"002", u"CAT1", script);
        const testing::EsitoProgramma& attesa = solo.esito;
        ASSERT_EQ(attesa.stato, 0) << attesa.log.join(u'\n').toStdString() << attesa.errori.toStdString();
        EXPECT_EQ(attesa.log.mid(1),
                  (QStringList{QStringLiteral("BOX\tAzzeramento Movimenti di Cellarix\tinformation\tOK\tImpossibile "
                                              "cancellare il movimento della Categoria CAT1          del 20240101: il "
                                              "movimento resta in archivio."),
                               QStringLiteral("BEEP"),
                               QStringLiteral("BOX\tCausale Mancante\tnone\tYesNo\tAttenzione, la Causale 099 non esiste; "
                                              "il movimento verra' scartato\\nVuoi Continuare ?"),
                               QStringLiteral("BOX\tAzzeramento Movimenti di Cellarix\tinformation\tOK\tSono stati "
                                              "annullati n.  %1 Movimenti di magazzino")
                                   .arg(QLatin1String(c.annullati))}))
            << attesa.log.join(u'\n').toStdString();
        EXPECT_EQ(movimenti(*solo.azienda), c.restano);
        // Each deleted movement taken out once, whatever attempts the run made.
        const QList<QJsonObject> progressivi = archivio(*solo.azienda, 4);
        const auto p = std::find_if(progressivi.begin(), progressivi.end(), [](const QJsonObject& r) {
            return r.value(QStringLiteral("CodDep")).toString() == QLatin1String("001") &&
                   r.value(QStringLiteral("CodArt")).toString().trimmed() == QLatin1String("CAT1");
        });
        ASSERT_NE(p, progressivi.end());
        EXPECT_EQ(p->value(QStringLiteral("AltriCarichi")).toDouble(), c.carichi);
        EXPECT_EQ(p->value(QStringLiteral("ValCarichi")).toDouble(), 10 * c.carichi);
        EXPECT_EQ(p->value(QStringLiteral("AltriScarichi")).toDouble(), c.scarichi);
        EXPECT_EQ(p->value(QStringLiteral("ValVenduto")).toDouble(), 10 * c.scarichi);

        for (const char* punto : {"finestra:2", "finestra:3"}) {
            SCOPED_TRACE(punto);
            const Corsa e = conProgressiviTenuti(dati, u"002", u"CAT1", script, punto);
            uguali(e.esito, *e.azienda, attesa, *solo.azienda, {8, 4, 14});
        }
    }
}

// Another workstation changes the article while its list prices wait to be saved: what it changed stays,
// a figure typed here over one it changed stores nothing and says so.
// What a save that waited stored: as after the other workstation's job, before it, or nothing.
enum class Ordine { AltroPrima, ModuloPrima, Nulla };

TEST(DuePostazioni, TheListPriceChangeKeepsTheOtherWorkstationsChangeOrStoresNothing)
{
    const struct {
        const char* nome;
        int operazione;
        QString valore;
        QStringList righe;  // what is typed
        Ordine esito;
    } casi[] = {
        // The inventory flag, which the window does not show, set meanwhile.
        {"flag", 10, QString(), {QStringLiteral("set PrzLis_0 14"), QStringLiteral("key PrzLis_0 Tab")},
         Ordine::AltroPrima},
        // The standard cost raised meanwhile, a price typed: the cost raised stays.
        {"costo", 6, QStringLiteral("2,5"), {QStringLiteral("set PrzLis_0 14"), QStringLiteral("key PrzLis_0 Tab")},
         Ordine::ModuloPrima},
        // The standard cost raised meanwhile and typed here too.
        {"costo digitato", 6, QStringLiteral("2,5"), {QStringLiteral("set CostoStd 11"), QStringLiteral("key CostoStd Tab")},
         Ordine::Nulla},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        testing::DuePostazioni d;
        d.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL");
        d.strumento = kStrumento;
        d.file = {1, 29, 51};
        d.punto = QStringLiteral("salva:1");
        d.script = QStringList{QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo MODEL"),
                               QStringLiteral("key Articolo Tab")}
                   << c.righe << QStringLiteral("click Crea") << QStringLiteral("click Esci") << QStringLiteral("close");
        d.altro = testing::ManutenzioneArticoli(c.operazione, QStringLiteral("MODEL"), c.valore);
        d.azienda = [] {
            auto a = std::make_unique<testing::TempCompany>();
            preparaAzienda(*a);
            preparaArticoli(*a);
            return a;
        };
        const testing::EsitoDuePostazioni e = testing::ConfrontaDuePostazioni(d);
        ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        switch (c.esito) {
        case Ordine::AltroPrima:
            EXPECT_EQ(e.attesa, e.altroPrima);
            EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
            break;
        case Ordine::ModuloPrima:
            EXPECT_EQ(e.attesa, e.moduloPrima);
            EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
            break;
        case Ordine::Nulla:
            EXPECT_EQ(e.attesa, e.soloAltro);
            EXPECT_EQ(e.log, QStringList{QStringLiteral(
                                 "BOX\tCreazione articoli di magazzino\tcritical\tOK\tImpossibile salvare l'articolo MODEL: "
                                 "nel frattempo un altro programma ha cambiato i dati dell'articolo, modificato anche qui. "
                                 "Non è stato scritto nulla: l'articolo è ora mostrato come è in archivio.")});
            break;
        }
    }
}

// VELMLART's correction replaces the article's 12-digit barcode with its 13-digit form while the list
// price change waits to be saved: the save, which leaves the code as shown, does not write the 12-digit
// code back beside the new one.
TEST(DuePostazioni, TheListPriceChangeNeverBringsBackACodeRemovedMeanwhile)
{
    testing::DuePostazioni d;
    d.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL");
    d.strumento = kStrumento;
    d.file = {1, 29, 51};
    d.punto = QStringLiteral("salva:1");
    d.script = {QStringLiteral("click SceltaLAvoro_1"), QStringLiteral("set Articolo BIANCO075"), QStringLiteral("key Articolo Tab"),
                QStringLiteral("set PrzLis_0 14"),      QStringLiteral("key PrzLis_0 Tab"),        QStringLiteral("click Crea"),
                QStringLiteral("click Esci"),           QStringLiteral("close")};
    // The correction asks nothing before it runs.
    d.altro = [](const testing::TempCompany& a) {
        const auto e = testing::EseguiProgramma(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMLART"), a,
            {QStringLiteral("set Da_Cod_articolo BIANCO075"), QStringLiteral("set Selezioni TORVALE11****"),
             QStringLiteral("key Selezioni Tab"), QStringLiteral("click CmdOK"), QStringLiteral("close")},
            {}, QStringLiteral("manutenzione"));
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_TRUE(e.log.join(u'\n').contains(QStringLiteral("Sono Stati Aggiornati n. 1 Barcode."))) << e.log.join(u'\n').toStdString();
    };
    d.azienda = [] {
        auto a = std::make_unique<testing::TempCompany>();
        preparaAzienda(*a);
        preparaArticoli(*a);
        QString errore;
        EXPECT_TRUE(a->carica(
            R"({"type": "RecAngart", "CodArt": "BIANCO075", "DescrArt": "Bianco 0,75", "UnMisPrinc": "BT", "CostoStandard": 4, "CodIvaArt": "22 "}
{"type": "RecCodAgg", "CodAggiuntivo": "800123456789", "TipoCodAgg": "05", "ClFoCodAgg": " ", "CodArt": "BIANCO075", "CodArt2": "BIANCO075", "TipoCodAgg2": "05", "ClFoCodAgg2": " ", "CodAggiuntivo2": "800123456789", "TipoCodAgg3": "05", "ClFoCodAgg3": " ", "CodAggiuntivo3": "800123456789", "CodArt3": "BIANCO075"}
{"type": "RecListino", "DepListino": "001", "CodArt": "BIANCO075", "CodListino": "01", "CodArt2": "BIANCO075", "DepListino2": "001", "CodListino2": "01", "CodListino3": "01", "DepListino3": "001", "CodArt3": "BIANCO075", "PrezzoListino": 6}
)",
            &errore))
            << errore.toStdString();
        return a;
    };
    const testing::EsitoDuePostazioni e = testing::ConfrontaDuePostazioni(d);
    ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    EXPECT_EQ(e.attesa, e.altroPrima);
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.attesa.filter(QStringLiteral("BIANCO075")).filter(QStringLiteral("\"8001234567")).size(), 1)
        << e.attesa.join(u'\n').toStdString();
}

// Two workstations on one company, each with VELMTOOL: the first runs script and waits at punto while
// the second runs altro to its end; beside them the two one after the other.
testing::EsitoDuePostazioni dueVelmtool(const QStringList& script, const QString& punto, const QStringList& altro,
                                        bool articoli, const QList<int>& file)
{
    testing::DuePostazioni d;
    d.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL");
    d.strumento = kStrumento;
    d.file = file;
    d.punto = punto;
    d.script = script;
    d.altro = [altro](const testing::TempCompany& a) {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMTOOL"), a, altro, {}, QStringLiteral("altra"));
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    };
    d.azienda = [articoli] {
        auto a = std::make_unique<testing::TempCompany>();
        preparaAzienda(*a);
        if (articoli)
            preparaArticoli(*a);
        return a;
    };
    if (articoli)
        d.altriFile = [](const testing::TempCompany& a) { return QStringList{fileParametri(a)}; };
    return testing::ConfrontaDuePostazioni(d);
}

// Another workstation changes the historical values of the article while the save question waits.
TEST(DuePostazioni, HistoricalValuesKeepTheOtherWorkstationsChangeOrStoreNothing)
{
    const auto valore = [](int indice, const char* testo) {
        return QStringList{QStringLiteral("answer Yes"), QStringLiteral("click SceltaLAvoro_2"),
                           QStringLiteral("set Articolo ART1"), QStringLiteral("key Articolo Tab"),
                           QStringLiteral("set Valore_%1 %2").arg(indice).arg(QLatin1String(testo)),
                           QStringLiteral("key Valore_%1 Tab").arg(indice), QStringLiteral("answer Yes"),
                           QStringLiteral("click Nuovo"), QStringLiteral("click annulla"), QStringLiteral("close")};
    };
    const struct {
        const char* nome;
        int indice;  // the value the other workstation changes; the form changes value 0
        Ordine esito;
    } casi[] = {{"altro valore", 9, Ordine::AltroPrima}, {"stesso valore", 0, Ordine::Nulla}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const testing::EsitoDuePostazioni e =
            dueVelmtool(valore(0, "7"), QStringLiteral("finestra:2"), valore(c.indice, "8"), false, {5});
        ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        if (c.esito == Ordine::AltroPrima) {
            EXPECT_EQ(e.attesa, e.altroPrima);
            continue;
        }
        EXPECT_EQ(e.attesa, e.soloAltro);
        EXPECT_EQ(e.log.mid(2), QStringList{QStringLiteral(
                                    "BOX\tVariazione Contabile Articoli su Storico\texclamation\tOK\tImpossibile salvare i dati "
                                    "contabili dell'articolo ART1 sul deposito 001: nel frattempo un altro programma ha cambiato "
                                    "Giacenza Iniziale, modificato anche qui. Non è stato scritto nulla: i valori sono ora "
                                    "mostrati come sono in archivio.")})
            << e.log.join(u'\n').toStdString();
    }
}

// Another workstation changes the table of the managed lists while it waits to be confirmed.
TEST(DuePostazioni, TheManagedListsKeepTheOtherWorkstationsRowOrStoreNothing)
{
    const auto ricarico = [](int riga, const char* testo) {
        return QStringList{QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("click Configura"),
                           QStringLiteral("set Ricarico_%1 %2").arg(riga).arg(QLatin1String(testo)),
                           QStringLiteral("click Comferma"), QStringLiteral("click Esci"), QStringLiteral("close")};
    };
    const struct {
        const char* nome;
        int riga;  // the row the other workstation changes; the form changes row 1
        Ordine esito;
    } casi[] = {{"altra riga", 0, Ordine::AltroPrima}, {"stessa riga", 1, Ordine::Nulla}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const testing::EsitoDuePostazioni e =
            dueVelmtool(ricarico(1, "12,5"), QStringLiteral("salva:1"), ricarico(c.riga, "40"), true, {});
        ASSERT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        if (c.esito == Ordine::AltroPrima) {
            EXPECT_EQ(e.attesa, e.altroPrima);
            continue;
        }
        EXPECT_EQ(e.attesa, e.soloAltro);
        ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log[1].startsWith(QStringLiteral("BOX\tTabella dei Ricarichi su Listini\texclamation\tOK\tLa tabella "
                                                        "non è stata salvata: nel frattempo un altro programma ha cambiato "
                                                        "nel file ")))
            << e.log[1].toStdString();
        EXPECT_TRUE(e.log[1].endsWith(QStringLiteral(" la riga 2 dei listini, modificata anche qui. Non è stato scritto nulla: "
                                                     "riaprire la tabella per vederla come è ora nel file.")))
            << e.log[1].toStdString();
    }
}

}  // namespace
}  // namespace cellarix::velmtool
