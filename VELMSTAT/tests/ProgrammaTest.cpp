// The VELMSTAT executable run offscreen through the UI script driver on the test company: each
// statistic written to a text file and compared with a reviewed expected file, the agent-product
// statistic bringing the agents' database up to date and reprinting it from there, the refusals of
// the selections, and the assignments form.
#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/tests/Programma.h"
#include "testing/Danni.h"
#include "testing/StampaFallita.h"
#include "platform/db/Database.h"
#include "platform/db/SegnoRiparazione.h"
#include "platform/db/Sqlite.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <sqlite3.h>
#include <sys/stat.h>

namespace cellarix::velmstat {
namespace {

using prova::Atteso;
using prova::Esito;
using prova::Scritto;

// A current period from July to June, across two calendar years, and the year before it.
const QStringList kPeriodi = {
    QStringLiteral("set TData_0 01072024"),  QStringLiteral("set TDataF_0 30062025"),
    QStringLiteral("set TData_1 01072023"),  QStringLiteral("set TDataF_1 30062024"),
    QStringLiteral("key TDataF_1 Tab"),
};

class Programma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    Esito esegui(const QStringList& script) { return prova::EseguiVelmstat(azienda, script); }

    // The statistic to a text file: its lines, after the run ended normally with its closing box.
    QStringList suFile(const QStringList& selezioni, const QString& nome)
    {
        const QString file = azienda.file(nome);
        QStringList script = kPeriodi;
        script << selezioni << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
               << QStringLiteral("click CmdOK") << QStringLiteral("close");
        const Esito e = esegui(script);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_TRUE(e.log.endsWith(QStringLiteral("BOX\tStampa  Statistiche\tinformation\tOK\tElaborazione terminata")))
            << e.log.join(u'\n').toStdString();
        return Scritto(file);
    }

    void programmaAnni() { prova::ProgrammaAnni(azienda); }
    QStringList righeAgenti() { return prova::RigheAgenti(azienda); }

    prova::AziendaStatistiche azienda;
};

TEST_F(Programma, OgniStatisticaSuFileComeAttesa)
{
    const struct {
        QStringList selezioni;
        const char* atteso;
    } casi[] = {
        {{QStringLiteral("option tstampa 0")}, "mensile.txt"},
        {{QStringLiteral("option tstampa 0"), QStringLiteral("set Filtro_0 TO"), QStringLiteral("key Filtro_0 Tab")},
         "mensile-zona.txt"},
        {{QStringLiteral("option tstampa 1")}, "agenti.txt"},
        {{QStringLiteral("option tstampa 2")}, "categorie.txt"},
        {{QStringLiteral("option tstampa 3"), QStringLiteral("check StampaDesArt 1"), QStringLiteral("check EscludiFM 0")},
         "prodotti.txt"},
        {{QStringLiteral("option tstampa 3"), QStringLiteral("check SoloArtVino 1")}, "prodotti-vino.txt"},
        {{QStringLiteral("option tstampa 5")}, "categorie-prodotti.txt"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.atteso);
        EXPECT_EQ(suFile(c.selezioni, QString::fromLatin1(c.atteso)), Atteso(QString::fromLatin1(c.atteso)));
    }
}

TEST_F(Programma, AgenteProdottoAggiornaLeAssegnazioniEPoiLeRistampa)
{
    programmaAnni();
    EXPECT_EQ(suFile({QStringLiteral("option tstampa 4")}, QStringLiteral("agente-prodotto.txt")),
              Atteso(QStringLiteral("agente-prodotto.txt")));
    // Each agent and article of the report now has its rows of the two programmed years; sales without
    // agent are never stored. The article code with a quote is stored as any other.
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(righeAgenti(), (QStringList{
                                 QStringLiteral("2023 000012 VINO1 50 5 0 10 45 15/09/2023"),
                                 QStringLiteral("2023 000012 VINO2 0 0 0 0 0 ") + oggi,
                                 QStringLiteral("2023 000015 D'ALBA 0 0 0 0 0 ") + oggi,
                                 QStringLiteral("2023 000015 OLIO1 0 0 0 0 0 ") + oggi,
                                 QStringLiteral("2023 000015 VINO2 0 0 0 5 -5 10/01/2024"),
                                 QStringLiteral("2024 000012 VINO1 100 -10 20 12 58 10/03/2025"),
                                 QStringLiteral("2024 000012 VINO2 0 0 0 -2 2 10/02/2025"),
                                 QStringLiteral("2024 000015 D'ALBA 0 0 0 3 -3 06/04/2025"),
                                 QStringLiteral("2024 000015 OLIO1 0 0 0 4 -4 05/03/2025"),
                                 QStringLiteral("2024 000015 VINO2 0 0 0 6.5 -6.5 20/11/2024"),
                             }));

    // "Valori da ultima Stampa" prints what the database holds, without reading a movement.
    // Rows without a movement were stored with the day of the run.
    QStringList ristampa = suFile({QStringLiteral("option tstampa 4"), QStringLiteral("check DaUltima 1")},
                                  QStringLiteral("da-ultima.txt"));
    ristampa.replaceInStrings(oggi, QStringLiteral("<oggi>"));
    EXPECT_EQ(ristampa, Atteso(QStringLiteral("da-ultima.txt")));
}

// Keys another program stored as blobs, a year and an agent: the statistic from the last print reads
// every row once and ends.
TEST_F(Programma, ChiaviMemorizzateComeBlobSonoRifiutateAllAvvio)
{
    // A year and an agent stored as blobs: no seek finds them, so they are refused at the start, the
    // first table named, rather than read as no assignment or printed under a blank heading.
    programmaAnni();
    {
        auto db = db::Database::open(azienda.percorsoAgenti());
        db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (x'00ff')"));
        db->execute(QStringLiteral("Update ASSEGNAZIONI set [CodAgente] = x'00ff' where [Anno] = '2023'"));
    }
    const QString file = azienda.file(QStringLiteral("blob.txt"));
    QStringList script = kPeriodi;
    script << QStringLiteral("option tstampa 4") << QStringLiteral("check DaUltima 1")
           << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
    const Esito e = esegui(script);
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tSi è verificato l'errore 3421.\\n"
                                                "Archivio: ") +
                                 azienda.percorsoAgenti() +
                                 QStringLiteral("\\nCausa: La tabella 'esercizi' contiene valori non validi nel campo "
                                                "'Anno' (1 record).\\nImpossibile eseguire il Programma.")});
    EXPECT_FALSE(QFile::exists(file));
}

// An assignment too large for the statistic's figures is never printed as "INF": its cell is
// filled with "*", as a figure too wide for it.
TEST_F(Programma, UnaQuantitaSenzaCifreNonEStampataComeInf)
{
    programmaAnni();
    {
        auto db = db::Database::open(azienda.percorsoAgenti());
        db->execute(QStringLiteral("Update ASSEGNAZIONI set [Assegnato] = 1e308 where [Anno] = '2024'"));
    }
    const QStringList stampa = suFile({QStringLiteral("option tstampa 4"), QStringLiteral("check DaUltima 1")},
                                      QStringLiteral("inf.txt"));
    const QString testo = stampa.join(u'\n');
    EXPECT_FALSE(testo.contains(QRegularExpression(QStringLiteral("\\b(INF|NAN)\\b")))) << testo.toStdString();
    EXPECT_EQ(stampa.filter(QStringLiteral("|VINO1        |*********|")).size(), 1) << testo.toStdString();
}

// A statistic whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, AStatisticThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT");
    p.azienda = &azienda;
    p.script = [](const QString& file) {
        return QStringList(kPeriodi) << QStringLiteral("option tstampa 0") << QStringLiteral("option dstampa 2")
                                     << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

// The agent-product statistic stores in the agents' database what it prints: one whose printout
// cannot be completed stores nothing, and its box says so.
TEST_F(Programma, AnAgentProductStatisticThatCannotBeCompletedStoresNothing)
{
    programmaAnni();
    const QStringList prima = righeAgenti();
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT");
    p.azienda = &azienda;
    p.nonSostituibile = true;
    p.script = [](const QString& file) {
        return QStringList(kPeriodi) << QStringLiteral("option tstampa 4") << QStringLiteral("option dstampa 2")
                                     << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
    };
    testing::EsitoProgramma e;
    const QStringList errori = testing::VerificaStampaFallita(p, &e);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(
        QStringLiteral("L'aggiornamento delle assegnazioni degli agenti non è stato registrato.")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(righeAgenti(), prima);
}

// Killed with its printout whole and before the agents' database took the run, the agent-product
// statistic leaves a printout of assignments that were not stored: the next start says so, once, and
// a rerun prints and stores what one whole run does.
TEST_F(Programma, AnAgentProductStatisticKilledBeforeItsCommitIsToldByTheNextStart)
{
    programmaAnni();
    const QStringList prima = righeAgenti();
    const QString file = azienda.file(QStringLiteral("interrotta.txt"));
    const QStringList script = QStringList(kPeriodi) << QStringLiteral("option tstampa 4") << QStringLiteral("option dstampa 2")
                                                     << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
                                                     << QStringLiteral("close");
    Esito e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT"), azienda, script,
                                       {QStringLiteral("CELLARIX_ARRESTO_PROVA=completata:1")});
    ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(Scritto(file), Atteso(QStringLiteral("agente-prodotto.txt")));
    EXPECT_EQ(righeAgenti(), prima);

    e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QStringList detto = e.log.filter(QStringLiteral("interrotta"));
    ASSERT_EQ(detto.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(detto[0].startsWith(QStringLiteral("BOX\tStampa  Statistiche\tinformation\tOK\tLa stampa della "
                                                   "statistica \"Agente-Prodotto\" iniziata il ")))
        << detto[0].toStdString();
    e = esegui({QStringLiteral("close")});
    EXPECT_TRUE(e.log.filter(QStringLiteral("interrotta")).isEmpty()) << e.log.join(u'\n').toStdString();

    EXPECT_EQ(suFile({QStringLiteral("option tstampa 4")}, QStringLiteral("rifatta.txt")),
              Atteso(QStringLiteral("agente-prodotto.txt")));
    EXPECT_NE(righeAgenti(), prima);
}

}  // namespace
}  // namespace cellarix::velmstat

namespace cellarix::velmstat {
namespace {

const QString kBeep = QStringLiteral("BEEP");
QString box(const char* titolo, const char* icona, const char* pulsanti, const char* testo)
{
    return QStringLiteral("BOX\t%1\t%2\t%3\t%4")
        .arg(QString::fromUtf8(titolo), QString::fromLatin1(icona), QString::fromLatin1(pulsanti), QString::fromUtf8(testo));
}

TEST_F(Programma, RifiutiDelleSelezioni)
{
    const Esito e = esegui({
        // An end before the start sends the user back to the start.
        QStringLiteral("set TData_0 01072025"), QStringLiteral("set TDataF_0 30062025"), QStringLiteral("key TDataF_0 Tab"),
        // A reversed period is refused at OK.
        QStringLiteral("click CmdOK"),
        // A previous period that does not come first is only a warning.
        QStringLiteral("set TData_0 01072024"), QStringLiteral("set TData_1 01072024"), QStringLiteral("key TData_1 Tab"),
        QStringLiteral("set TData_1 01072023"), QStringLiteral("set TDataF_1 30062024"), QStringLiteral("key TDataF_1 Tab"),
        // Without programmed years the stored values cannot be printed.
        QStringLiteral("option tstampa 4"), QStringLiteral("check DaUltima 1"),
        // Nothing qualified on the preview: one box, no preview. The missing causal is asked about before
        // the period is looked at; Yes goes on.
        QStringLiteral("option tstampa 0"), QStringLiteral("select ComboDepositi 001"), QStringLiteral("set TData_0 01012026"),
        QStringLiteral("set TDataF_0 31122026"), QStringLiteral("set TData_1 01012024"), QStringLiteral("set TDataF_1 31122024"),
        QStringLiteral("key TDataF_1 Tab"), QStringLiteral("option dstampa 1"), QStringLiteral("answer Yes"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{
                         kBeep,
                         box("Stampa  Statistiche", "information", "OK", "La Data Finale deve essere superiore alla data Iniziale"),
                         kBeep,
                         box("Stampa  Statistiche", "information", "OK", "Il Periodo di Stampa richiesto e' incoerente"),
                         kBeep,
                         box("ERRORE", "none", "OK", "La data deve essere precedente alla data dell'anno in corso."),
                         // The previous period's end, left as proposed (after the current one's end), warns too.
                         kBeep,
                         box("ERRORE", "none", "OK", "La data deve essere precedente alla data dell'anno in corso."),
                         box("Valori da ultima stampa", "exclamation", "OK",
                             "Non esistono anni programmati. Impossibile eseguire la stampa da ultima elaborazione "),
                         kBeep,
                         box("Causale Mancante", "none", "YesNo",
                             "Attenzione, la Causale ZZZ non esiste; il movimento verra' scartato\\nVuoi Continuare ?"),
                         kBeep,
                         box("Stampa  Statistiche", "information", "OK",
                             "Non Ci Sono Movimenti da stampare per il periodo selezionato"),
                     }))
        << e.log.join(u'\n').toStdString();
}

// OK (and the assignments' "Conferma") reads every date field again: a date its field could not
// complete is refused there with its text; nothing is printed or stored, today's date takes no place.
TEST_F(Programma, UnaDataInesistenteERifiutataAllaConferma)
{
    const QStringList assegnazioni = {QStringLiteral("click CmdAgenti"), QStringLiteral("set Cod_Agente 12"),
                                      QStringLiteral("set Articolo VINO1"), QStringLiteral("key Articolo Tab"),
                                      QStringLiteral("set Anno_0 2025"), QStringLiteral("set Assegnato_0 100")};
    const struct {
        QStringList prima;
        const char* campo;
        const char* digitato;
        const char* mostrato;
        const char* pulsante;
        const char* titolo;
    } casi[] = {
        {kPeriodi, "TData_0", "31022025", "31/02/2025", "CmdOK", "Stampa  Statistiche"},
        {kPeriodi, "TDataF_0", "29022025", "29/02/2025", "CmdOK", "Stampa  Statistiche"},
        {kPeriodi, "TData_1", "00132023", "00/13/2023", "CmdOK", "Stampa  Statistiche"},
        {kPeriodi, "TDataF_1", "1", "1_/__/____", "CmdOK", "Stampa  Statistiche"},
        {assegnazioni, "DataUltAg_0", "31022025", "31/02/2025", "Conferma", "Situazione Assegnazioni Agenti"},
        {assegnazioni, "DataUltAg_0", "1", "1 /  /    ", "Conferma", "Situazione Assegnazioni Agenti"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitato);
        QStringList script = c.prima;
        script << QStringLiteral("set %1 %2").arg(QLatin1String(c.campo), QLatin1String(c.digitato))
               << QStringLiteral("option dstampa 2") << QStringLiteral("click %1").arg(QLatin1String(c.pulsante))
               << QStringLiteral("close");
        if (c.pulsante == std::string("Conferma")) {
            script.removeAll(QStringLiteral("option dstampa 2"));
            // The assignments form is left before the program closes.
            script.insert(script.size() - 1, QStringLiteral("click Fine"));
        }
        const Esito e = esegui(script);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList box = e.log.filter(QStringLiteral("BOX\t"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].startsWith(QStringLiteral("BOX\t%1\tinformation\tOK\tData non valida: %2")
                                          .arg(QLatin1String(c.titolo), QLatin1String(c.mostrato))))
            << box[0].toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("SAVE\t")).isEmpty());
        EXPECT_TRUE(righeAgenti().isEmpty());
    }
}

TEST_F(Programma, CausaleMancanteChiedeSeContinuare)
{
    // Deposit 001 holds a movement whose causal does not exist, met before its other movement.
    const QString file = azienda.file(QStringLiteral("causale.txt"));
    QStringList script = kPeriodi;
    script << QStringLiteral("select ComboDepositi 001") << QStringLiteral("option dstampa 2")
           << QStringLiteral("savefile ") + file << QStringLiteral("answer No") << QStringLiteral("click CmdOK")
           << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
           << QStringLiteral("close");
    const Esito e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString domanda = box("Causale Mancante", "none", "YesNo",
                                "Attenzione, la Causale ZZZ non esiste; il movimento verra' scartato\\nVuoi Continuare ?");
    QStringList senzaSalvataggi = e.log.filter(QRegularExpression(QStringLiteral("^(?!SAVE)")));
    // No stops before anything is counted; Yes drops the movement and prints the other.
    EXPECT_EQ(senzaSalvataggi,
              (QStringList{kBeep, domanda, kBeep,
                           box("Stampa  Statistiche", "information", "OK",
                               "Non Ci Sono Movimenti da stampare per il periodo selezionato"),
                           kBeep, domanda, kBeep,
                           box("Stampa  Statistiche", "information", "OK", "Elaborazione terminata")}))
        << e.log.join(u'\n').toStdString();
    const QStringList stampa = Scritto(file);
    ASSERT_GT(stampa.size(), 22);
    EXPECT_EQ(stampa[13], QStringLiteral("|Aprile   |      7|             70|100,00%|      0|              0|      %|      7|"
                                         "             70|      7|             70|        |"));
}

// Three sales of one article, in the store (by article and movement number) the other way round from
// their documents: the quantity sold adds up in the documents' order, where the two halves are lost
// one by one against the large quantity (single precision), as the statistic always added them.
TEST_F(Programma, LeSommeSeguonoLOrdineDeiDocumenti)
{
    const QString vendita = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"000","ProgrMov":"%1","CodArt":"SOMMA","DataReg":"20240901","DataDocMov":"20240901","TipoDocMov":"B","NumDoc":"%2","RigaMov":"00001","DepDocOrig":"000","DataDocOrig":"20240901","TipoDocOrig":"B","NumDocOrig":"%2","StornoMov":"0","CodCausale":"VEN","IndClFo":"1","CodClFo":101,"AgenteMov":"000012","QtaMov":%3,"ValoreMov":1})");
    QString errore;
    ASSERT_TRUE(azienda.carica(
        (QStringLiteral(R"({"type":"RecAngart","CodArt":"SOMMA","DescrArt":"Sfuso","CodCategoria":"CATBAR","GruppoMerc":"VI"})") +
         u'\n' + vendita.arg(QStringLiteral("000003"), QStringLiteral("000001"), QStringLiteral("8388608")) + u'\n' +
         vendita.arg(QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("0.5")) + u'\n' +
         vendita.arg(QStringLiteral("000002"), QStringLiteral("000003"), QStringLiteral("0.5")))
            .toUtf8(),
        &errore))
        << errore.toStdString();
    const QStringList righe =
        suFile({QStringLiteral("option tstampa 3")}, QStringLiteral("somme.txt")).filter(QStringLiteral("|SOMMA"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_TRUE(righe[0].startsWith(QStringLiteral("|SOMMA        | 8388608|"))) << righe[0].toStdString();
}

// Two customers' categories written two ways ("000007" and "7") are one row of the statistic by
// customer category: its sum takes the movements of both in the documents' order, here the one
// order whose single-precision sum is 8388608, not 8388609.
TEST_F(Programma, UnaRigaDiDueChiaviSommaNellOrdineDeiDocumenti)
{
    const QString vendita = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"000","ProgrMov":"%1","CodArt":"VINO1","DataReg":"20240901","DataDocMov":"20240901","TipoDocMov":"B","NumDoc":"%2","RigaMov":"00001","DepDocOrig":"000","DataDocOrig":"20240901","TipoDocOrig":"B","NumDocOrig":"%2","StornoMov":"0","CodCausale":"VEN","IndClFo":"1","CodClFo":%3,"AgenteMov":"000012","QtaMov":%4,"ValoreMov":1})");
    QString errore;
    ASSERT_TRUE(azienda.carica(
        (QStringLiteral(R"({"type": "RecClifor", "TipoClFo": "C", "CodClienteAna": "000201", "CodGruppoClFo": "000007"})") +
         u'\n' +
         QStringLiteral(R"({"type": "RecClifor", "TipoClFo": "C", "CodClienteAna": "000202", "CodGruppoClFo": "7"})") +
         u'\n' + vendita.arg(QStringLiteral("000002"), QStringLiteral("000011"), QStringLiteral("202"), QStringLiteral("0.5")) + u'\n' +
         vendita.arg(QStringLiteral("000001"), QStringLiteral("000012"), QStringLiteral("201"), QStringLiteral("8388608")) + u'\n' +
         vendita.arg(QStringLiteral("000003"), QStringLiteral("000013"), QStringLiteral("202"), QStringLiteral("0.5")))
            .toUtf8(),
        &errore))
        << errore.toStdString();
    const QStringList stampa = suFile({QStringLiteral("option tstampa 2")}, QStringLiteral("categorie.txt"));
    // The fixture's three categories come first.
    const QStringList righe = stampa.filter(QStringLiteral("|000003|"));
    ASSERT_EQ(righe.size(), 1) << stampa.join(u'\n').toStdString();
    EXPECT_TRUE(righe[0].contains(QStringLiteral("| 8388608|"))) << righe[0].toStdString();
}

// Two movements whose causals do not exist, the first in the store the second by documents: the
// questions come in the documents' order.
TEST_F(Programma, LeDomandeDelleCausaliSeguonoLOrdineDeiDocumenti)
{
    const QString movimento = QStringLiteral(
        R"({"type":"RecMovmag","CodDep":"000","ProgrMov":"%1","CodArt":"VINO1","DataReg":"20240901","DataDocMov":"20240901","TipoDocMov":"B","NumDoc":"%2","RigaMov":"00001","DepDocOrig":"000","DataDocOrig":"20240901","TipoDocOrig":"B","NumDocOrig":"%2","StornoMov":"0","CodCausale":"%3","IndClFo":"1","CodClFo":101,"QtaMov":1,"ValoreMov":1})");
    QString errore;
    ASSERT_TRUE(azienda.carica((movimento.arg(QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("ZZ2")) +
                                u'\n' + movimento.arg(QStringLiteral("000002"), QStringLiteral("000001"), QStringLiteral("ZZ1")))
                                   .toUtf8(),
                               &errore))
        << errore.toStdString();
    QStringList script = kPeriodi;
    script << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + azienda.file(QStringLiteral("domande.txt"))
           << QStringLiteral("answer Yes") << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
           << QStringLiteral("close");
    const Esito e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    QStringList causali;
    for (const QString& riga : e.log)
        if (riga.contains(QLatin1String("Causale Mancante")))
            causali << riga.mid(riga.indexOf(QLatin1String("la Causale ")) + 11, 3);
    EXPECT_EQ(causali, (QStringList{QStringLiteral("ZZ1"), QStringLiteral("ZZ2")})) << e.log.join(u'\n').toStdString();
}

TEST_F(Programma, DepositoDiLavoroDelleOpzioni)
{
    // The key is found in small letters; its number is the deposit's position in the list.
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                                   {QStringLiteral("; opzioni"), QStringLiteral("depositodilavoroordin=001")}));
    const QString file = azienda.file(QStringLiteral("deposito.txt"));
    QStringList script = kPeriodi;
    // The company's movements name a causal that does not exist: the run is asked to go on.
    script << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes")
           << QStringLiteral("click CmdOK") << QStringLiteral("close");
    const Esito e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList stampa = Scritto(file);
    ASSERT_GT(stampa.size(), 4);
    EXPECT_TRUE(stampa[3].endsWith(QStringLiteral("- Deposito:001 Magazzino Nord       -"))) << stampa[3].toStdString();
}

// An options file that is there and is no plain file is named, and the program stops before it
// chooses a working deposit or opens the agents' database.
TEST_F(Programma, UnFileDiOpzioniCheNonEUnFileFermaLAvvio)
{
    const QString opzioni = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    const Esito e = esegui({QStringLiteral("close")});
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BOX\tStampa  Statistiche\tinformation\tOK\tIl file ") + opzioni +
                                  QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                 "Impossibile proseguire.")}));
    EXPECT_FALSE(QFileInfo::exists(azienda.percorsoAgenti()));
}

TEST_F(Programma, MascheraDelCodiceArticolo)
{
    // A short mask is completed with asterisks when the box is left.
    const QString file = azienda.file(QStringLiteral("maschera.txt"));
    QStringList script = kPeriodi;
    script << QStringLiteral("option tstampa 3") << QStringLiteral("set Filtro_3 VINO") << QStringLiteral("key Filtro_3 Tab")
           << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
           << QStringLiteral("close");
    const Esito e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.first(), kBeep);
    const QStringList stampa = Scritto(file);
    ASSERT_GT(stampa.size(), 14);
    EXPECT_TRUE(stampa[4].startsWith(QStringLiteral("Fatturato Totale Selezione su codice: VINO********* ")));
    EXPECT_TRUE(stampa[10].startsWith(QStringLiteral("|VINO1        |")));
    EXPECT_TRUE(stampa[11].startsWith(QStringLiteral("|VINO2        |")));
    EXPECT_TRUE(stampa[13].startsWith(QStringLiteral("|TOTALE       |   18,50|"))) << stampa[13].toStdString();
}

}  // namespace
}  // namespace cellarix::velmstat

namespace cellarix::velmstat {
namespace {

TEST_F(Programma, SituazioneAssegnazioniAgenti)
{
    const Esito e = esegui({
        QStringLiteral("click CmdAgenti"),
        // Confirming needs an agent; an agent code must exist in the company tables.
        QStringLiteral("click Conferma"),
        QStringLiteral("set Cod_Agente 99"), QStringLiteral("key Cod_Agente Tab"),
        // Agent 12 and an article, then a new year in the first free row.
        QStringLiteral("set Cod_Agente 12"), QStringLiteral("set Articolo VINO1"), QStringLiteral("key Articolo Tab"),
        QStringLiteral("click Conferma"),
        QStringLiteral("set Anno_0 2025"), QStringLiteral("set Assegnato_0 100"),
        QStringLiteral("set Variazioni_0 -150"), QStringLiteral("key Variazioni_0 Tab"),
        QStringLiteral("set Variazioni_0 -20"), QStringLiteral("set Impegnato_0 30"), QStringLiteral("set Evaso_0 25,5"),
        QStringLiteral("set DataUltAg_0 01022025"), QStringLiteral("click Conferma"),
        // A second agent with a row whose quantities are left blank.
        QStringLiteral("set Cod_Agente 15"), QStringLiteral("set Articolo D'ALBA"), QStringLiteral("key Articolo Tab"),
        QStringLiteral("set Anno_1 2026"), QStringLiteral("key Anno_1 Tab"), QStringLiteral("click Conferma"),
        // The compaction keeps the data and leaves no other file behind.
        QStringLiteral("answer Yes"), QStringLiteral("click Command1"),
        QStringLiteral("click Fine"),
        QStringLiteral("close"),
    });
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString titolo = QStringLiteral("Situazione Assegnazioni Agenti");
    EXPECT_EQ(e.log, (QStringList{
                         kBeep,
                         box("Situazione Assegnazioni Agenti", "information", "OK", "Occorre Selezionare l'agente da trattare"),
                         kBeep,
                         box("Situazione Assegnazioni Agenti", "information", "OK", "l'AGENTE Selezionato Non Esiste"),
                         kBeep,
                         box("VELMSTAT", "none", "OK", "Occorre inserire almeno una riga "),
                         box("Controllo Input", "exclamation", "OK", "La variazione non può superare l'assegnazione."),
                         box("Gestione Vuoti", "none", "YesNo",
                             "Questa operazione compatta l'archivio <Vuoti> potenzialmente frammentato.\\nPer il corretto "
                             "funzionamento di questa operazione e' necessario che gli archivi\\nnon siano utilizzati da "
                             "nessun altro utente.\\nVuoi Compattare ?"),
                         box("Situazione Assegnazioni Agenti", "information", "OK", "Operazione Terminata"),
                     }))
        << e.log.join(u'\n').toStdString();

    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(righeAgenti(), (QStringList{
                                 QStringLiteral("2025 000012 VINO1 100 -20 30 25.5 24.5 01/02/2025"),
                                 // The year typed, stored blank; the year 2025 agent 15 had no row for,
                                 // shown at zero and not touched, stores none.
                                 QStringLiteral("2026 000015 D'ALBA 0 0 0 0 0 ") + oggi,
                             }));
    const QStringList file = QDir(azienda.cartellaArchivi()).entryList(QDir::Files);
    EXPECT_EQ(file.filter(QStringLiteral("AGE"), Qt::CaseInsensitive), QStringList{QStringLiteral("VE001AGE.MDB")});
    EXPECT_TRUE(file.filter(QStringLiteral("BAK"), Qt::CaseInsensitive).isEmpty()) << file.join(u' ').toStdString();
}

}  // namespace
}  // namespace cellarix::velmstat

namespace cellarix::velmstat {
namespace {

TEST_F(Programma, AvvioConArchivioAgentiDanneggiato)
{
    // A file that is no database: repaired once, and when it is still unreadable the program ends with
    // the number, the file and the engine's words.
    QFile file(azienda.percorsoAgenti());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const Esito e = esegui({});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box("Attenzione", "exclamation", "OK",
                            "Archivio agenti %1 Danneggiato (Errore 3049). Segue la riparazione del Data Base")
                            .arg(azienda.percorsoAgenti()));
    const QString fine = box("Attenzione", "exclamation", "OK", "Si è verificato l'errore 3049.\\nArchivio: ") +
                         azienda.percorsoAgenti() + QStringLiteral("\\nCausa: ");
    EXPECT_TRUE(e.log[1].startsWith(fine)) << e.log[1].toStdString();
    EXPECT_TRUE(e.log[1].mid(fine.size()).contains(QLatin1String("danneggiato"))) << e.log[1].toStdString();
    EXPECT_TRUE(e.log[1].endsWith(QLatin1String("\\nImpossibile eseguire il Programma."))) << e.log[1].toStdString();
}

// What the question says of the assignments lost by the company's years: the agent whose rows the kept
// copy still names, and the whole years to give "Agente-Prodotto" for them.
const QString kAgenteProdotto = QStringLiteral(
    "Dopo la conferma le assegnazioni perse valgono zero (agente 000012): la statistica \"Agente-Prodotto\" ricalcola "
    "dai movimenti le quantità impegnate e vendute dell'anno del suo \"Anno In Corso\" e di quello del suo \"Periodo "
    "Precedente\", sulle vendite di quei periodi: va eseguita per anni interi (con le date proposte riscrive le vendite "
    "di un anno con quelle di una sua parte), qui con \"Anno In Corso\" dal 01/01/2024 al 31/12/2024 e \"Periodo "
    "Precedente\" dal 01/01/2023 al 31/12/2023. Le quantità assegnate e le variazioni vanno inserite di nuovo in "
    "\"Situazione Assegnazioni Agenti\".");

TEST_F(Programma, AvvioConAssegnazioniPerseDallaRiparazione)
{
    // The assignments' table unreadable: the start that repairs, and every start after it until the user
    // chooses, asks naming the file, the table, the records lost and the kept damaged file; No ends the
    // program before a statistic could print or store the lost assignments as zero. Yes goes on from
    // what the repair kept, and is asked no more.
    programmaAnni();
    ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
    // The table by the name of the box before the repair; what Yes leaves and what brings it back; the kept
    // file told for the damaged one it is.
    const auto domanda = [&](const QString& testo, const QString& copia) {
        return testo.startsWith(box("Attenzione", "exclamation", "YesNo", "L'archivio ") + azienda.percorsoAgenti() +
                                QStringLiteral(" è stato riparato il ")) &&
               testo.endsWith(
                   QStringLiteral(", ma non è stato possibile recuperare tutti i record.\\nRecord persi: tabella "
                                  "Assegnazioni: tutti i record (2).\\nIl file danneggiato è stato conservato come ") +
                   copia +
                   QStringLiteral(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima della "
                                  "riparazione, con il danno.\\n\\nFinché non si sceglie, nessun programma registra nelle "
                                  "tabelle elencate: i record persi sarebbero presi per record a zero. Si può rimettere al "
                                  "suo posto una copia di sicurezza dell'archivio, oppure confermare qui che le tabelle "
                                  "elencate ripartono da quello che la riparazione ha recuperato.\\n") +
                   kAgenteProdotto +
                   QStringLiteral("\\nConfermi che ripartono da quello che è stato recuperato?\\n(No: il programma "
                                  "termina senza stampare né registrare nulla)"));
    };
    for (int avvio = 0; avvio < 3; ++avvio) {
        const Esito e = esegui({avvio < 2 ? QStringLiteral("startanswer No") : QStringLiteral("startanswer Yes")});
        EXPECT_EQ(e.stato, avvio < 2 ? 1 : 0) << e.errori.toStdString();
        const QStringList copie = testing::CopieAccanto(azienda.percorsoAgenti());
        ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
        ASSERT_EQ(e.log.size(), avvio == 0 ? 2 : 1) << e.log.join(u'\n').toStdString();
        if (avvio == 0) {
            EXPECT_EQ(e.log[0], box("Attenzione", "exclamation", "OK",
                                    "Tabella Assegnazioni Danneggiata (Errore 3049) nell'archivio %1. Segue la "
                                    "riparazione del Data Base")
                                    .arg(azienda.percorsoAgenti()));
        }
        EXPECT_TRUE(domanda(e.log.last(), QFileInfo(azienda.percorsoAgenti()).absolutePath() + u'/' + copie[0]))
            << e.log.last().toStdString();
    }
    const Esito e = esegui({});
    EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();
}

// Two starts on one damaged agents' database, the first held at each point of its repair: the second waits
// for it, then opens the file it repaired and is asked about the same losses. The years stay, one damaged
// copy is kept, one mark names it, and nothing else is left beside the database.
TEST_F(Programma, DueAvviiSuUnArchivioDanneggiatoLoRiparanoUnaVolta)
{
    const QString file = azienda.percorsoAgenti();
    const QFileInfo info(file);
    for (const char* punto : {"copia:1", "sostituzione:1", "conservata:1"}) {
        SCOPED_TRACE(punto);
        for (const QString& f : info.dir().entryList({info.fileName() + u'*', u'.' + info.fileName() + u'*'},
                                                     QDir::Files | QDir::Hidden))
            ASSERT_TRUE(info.dir().remove(f));
        programmaAnni();
        ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("ASSEGNAZIONI")));
        const auto d = testing::DueAvviiInsieme(QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT"), azienda,
                                                {QStringLiteral("startanswer No")}, QLatin1String(punto));
        ASSERT_TRUE(d.tenuto) << d.primo.log.join(u'\n').toStdString();
        EXPECT_TRUE(d.atteso) << d.secondo.log.join(u'\n').toStdString();
        EXPECT_EQ(d.primo.stato, 1) << d.primo.errori.toStdString();
        EXPECT_EQ(d.secondo.stato, 1) << d.secondo.errori.toStdString();
        ASSERT_EQ(d.primo.log.size(), 2) << d.primo.log.join(u'\n').toStdString();
        EXPECT_TRUE(d.primo.log[1].contains(QStringLiteral("Record persi: tabella Assegnazioni: tutti i record (2).")))
            << d.primo.log[1].toStdString();
        QStringList secondo = d.secondo.log;
        secondo.removeIf([](const QString& riga) { return riga.startsWith(QLatin1String("WAIT\t")); });
        EXPECT_EQ(secondo, QStringList{d.primo.log[1]}) << d.secondo.log.join(u'\n').toStdString();

        auto db = db::Database::open(file);
        EXPECT_EQ(db->openSnapshot(QStringLiteral("SELECT * FROM ESERCIZI"))->recordCount(), 2);
        db->close();
        EXPECT_EQ(testing::CopieAccanto(file).size(), 1) << testing::CopieAccanto(file).join(u' ').toStdString();
        const auto segno = db::segnoRiparazione(file);
        ASSERT_TRUE(segno.has_value());
        EXPECT_EQ(segno->copie.size(), 1);
        EXPECT_EQ(info.dir().entryList({u'.' + info.fileName() + u'*'}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
}

// A statement on the database file as another hand would run it, the tables' own checks set aside.
int manomette(const QString& percorso, const char* sql)
{
    sqlite3* db = db::detail::openFile(percorso, false);
    int rc = sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    db::detail::closeFile(db);
    return rc;
}

int contaRighe(const QString& percorso)
{
    sqlite3* db = db::detail::openFile(percorso, false);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ASSEGNAZIONI", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    db::detail::closeFile(db);
    return n;
}

// The statistic from the last print, to a file, after a start that answers No.
QStringList StampaDaUltima(const QString& file)
{
    QStringList script{QStringLiteral("startanswer No")};
    script << kPeriodi << QStringLiteral("option tstampa 4") << QStringLiteral("check DaUltima 1")
           << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
           << QStringLiteral("close");
    return script;
}

TEST_F(Programma, AvvioSuUnArchivioSegnatoRiparatoDiNuovoSenzaPerdite)
{
    // Answered No, then an index's page spoilt: the repair brings every record back, the file is still the
    // one that lost the assignments, and the start asks again before anything is printed.
    programmaAnni();
    ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
    ASSERT_EQ(esegui({QStringLiteral("startanswer No")}).stato, 1);
    ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("esercizi:Ind_anno")));
    const QString file = azienda.file(QStringLiteral("da-ultima.txt"));
    const Esito e = esegui(StampaDaUltima(file));
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box("Attenzione", "exclamation", "OK",
                            "Tabella Esercizi Danneggiata (Errore 3049) nell'archivio %1. Segue la riparazione del "
                            "Data Base")
                            .arg(azienda.percorsoAgenti()));
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Assegnazioni: tutti i record (2).")))
        << e.log[1].toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Programma, AvvioConUnSegnoCheNonSiPuoLeggere)
{
    // A mark gone, a link, garbled or a folder, or a file whose identity is not the mark's: the start asks
    // about every table, names the damaged copy and says that the record of the repair cannot be read;
    // No prints nothing.
    const QString agenti = azienda.percorsoAgenti();
    const QString segno = agenti + QStringLiteral("-riparazione");
    struct Caso {
        const char* caso;
        const char* perche;
        std::function<void()> guasta;
    };
    const Caso casi[] = {
        {"eliminato", "manca", [&] { ASSERT_TRUE(QFile::remove(segno)); }},
        {"collegamento", "non è un file ordinario: è un collegamento",
         [&] {
             const QString altrove = azienda.file(QStringLiteral("segno"));
             QFile::remove(altrove);
             ASSERT_TRUE(QFile::rename(segno, altrove));
             ASSERT_TRUE(QFile::link(altrove, segno));
         }},
        {"alterato", "è incompleto o alterato",
         [&] {
             QFile f(segno);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("versione=2\nidentita=1\n");
         }},
        {"cartella", "non è un file ordinario: è una cartella",
         [&] {
             ASSERT_TRUE(QFile::remove(segno));
             ASSERT_TRUE(QDir().mkpath(segno));
         }},
        {"identità cambiata", "non corrisponde a questo archivio",
         [&] { ASSERT_EQ(manomette(agenti, "PRAGMA user_version = 4242"), SQLITE_OK); }},
    };
    // Each case is told on its own: a failing one does not hide the others.
    const auto prova = [&](const Caso& c) {
        QDir(segno).removeRecursively();
        QFile::remove(segno);
        QFile::remove(agenti);
        for (const QString& k : testing::CopieAccanto(agenti))
            QFile::remove(QFileInfo(agenti).absolutePath() + u'/' + k);
        programmaAnni();
        ASSERT_TRUE(testing::AzzeraRadice(agenti, QStringLiteral("ASSEGNAZIONI")));
        ASSERT_FALSE(db::repairDatabase(agenti).complete());
        const QStringList copie = testing::CopieAccanto(agenti);
        ASSERT_EQ(copie.size(), 1);
        c.guasta();
        const QString file = azienda.file(QStringLiteral("da-ultima.txt"));
        const Esito e = esegui(StampaDaUltima(file));
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log[0],
                  box("Attenzione", "exclamation", "YesNo", "L'archivio ") + agenti +
                      QStringLiteral(" è stato riparato, ma non è stato possibile recuperare tutti i record.\\nLa "
                                     "registrazione della riparazione non può essere letta: il file ") +
                      segno + QStringLiteral(" che registra i record persi ") + QString::fromUtf8(c.perche) +
                      QStringLiteral(". Non si sa quali record siano stati persi: possono mancarne in ogni tabella "
                                     "(Esercizi, Assegnazioni).\\nIl file danneggiato è stato conservato come ") +
                      QFileInfo(agenti).absolutePath() + u'/' + copie[0] +
                      QStringLiteral(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima della "
                                     "riparazione, con il danno.\\n\\nFinché non si sceglie, nessun programma registra "
                                     "nelle tabelle elencate: i record persi sarebbero presi per record a zero. Si può "
                                     "rimettere al suo posto una copia di sicurezza dell'archivio, oppure confermare qui "
                                     "che le tabelle elencate ripartono da quello che la riparazione ha recuperato.\\nGli "
                                     "anni programmati persi vanno inseriti di nuovo in \"Situazione Assegnazioni "
                                     "Agenti\".\\n") +
                      kAgenteProdotto +
                      QStringLiteral("\\nConfermi che ripartono da quello che è stato recuperato?\\n(No: il programma "
                                     "termina senza stampare né registrare nulla)"));
        EXPECT_FALSE(QFile::exists(file));
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        prova(c);
    }
}

TEST_F(Programma, LaRiparazioneNonScriveIlSegnoAttraversoUnCollegamento)
{
    // A link under the mark's name: the repair at the start replaces it, and the user's file stays as it was.
    programmaAnni();
    const QString nota = azienda.file(QStringLiteral("nota.txt"));
    {
        QFile f(nota);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("del cliente\n");
    }
    ASSERT_TRUE(QFile::link(nota, azienda.percorsoAgenti() + QStringLiteral("-riparazione")));
    ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
    const Esito e = esegui({QStringLiteral("startanswer No")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Assegnazioni: tutti i record (2).")))
        << e.log[1].toStdString();
    QFile f(nota);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("del cliente\n"));
    EXPECT_FALSE(QFileInfo(azienda.percorsoAgenti() + QStringLiteral("-riparazione")).isSymLink());
}

TEST_F(Programma, AvvioConChiaveDiUnAltroAnnoEIndicePerso)
{
    // The 2023 row's year changed by a byte into 2024's and the index that told them apart lost: neither
    // is kept as the 2024 assignment, both are counted lost, and the damaged file is kept as it was.
    programmaAnni();
    ASSERT_TRUE(testing::CambiaChiave(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI"),
                                      QStringLiteral("ASSEGNAZIONI:Ind_Agente"), "2023000012VINO1", 3, '4'));
    QFile f(azienda.percorsoAgenti());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray danneggiato = f.readAll();
    f.close();
    const Esito e = esegui({QStringLiteral("startanswer No")});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    const QStringList copie = testing::CopieAccanto(azienda.percorsoAgenti());
    ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
    const QString copia = QFileInfo(azienda.percorsoAgenti()).absolutePath() + u'/' + copie[0];
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], box("Attenzione", "exclamation", "OK",
                            "Tabella Assegnazioni Danneggiata (Errore 3049) nell'archivio %1. Segue la riparazione "
                            "del Data Base")
                            .arg(azienda.percorsoAgenti()));
    EXPECT_TRUE(e.log[1].startsWith(box("Attenzione", "exclamation", "YesNo", "L'archivio %1 è stato riparato il ")
                                        .arg(azienda.percorsoAgenti())))
        << e.log[1].toStdString();
    EXPECT_TRUE(e.log[1].contains(QStringLiteral("Record persi: tabella Assegnazioni: tutti i record (2).\\nIl file "
                                                 "danneggiato è stato conservato come ") +
                                  copia + QStringLiteral(". Non è una copia")))
        << e.log[1].toStdString();
    QFile k(copia);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_TRUE(k.readAll() == danneggiato);
}

TEST_F(Programma, AvvioDopoUnaRiparazioneCheContaSoloIlDanno)
{
    // What the question says was lost is true. An assignment whose article code holds a TAB (as the host
    // keeps it), on pages the damage did not touch, is no loss when the years' table is lost; a file cut
    // inside the assignments' page, with the index that counted them, says that how many were lost is not
    // known rather than a number lower than the truth. Answered No, nothing is stored or printed.
    const struct {
        const char* nome;
        bool taglio;  // else the years' table is lost
        int righe;    // assignments after the repair
        const char* persi;
    } casi[] = {
        {"years lost", false, 43, "Record persi: tabella Esercizi: tutti i record (2).\\nIl file"},
        // The row the cut goes through is read partly from zeros: it is not one of them.
        {"cut inside the assignments' page", true, 21,
         "Record persi: tabella Assegnazioni: un numero non noto di record (recuperati 21).\\nIl file"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(azienda.percorsoAgenti());
        for (const QString& copia : testing::CopieAccanto(azienda.percorsoAgenti()))
            QFile::remove(QFileInfo(azienda.percorsoAgenti()).absolutePath() + u'/' + copia);
        programmaAnni();
        {
            auto db = db::Database::open(azienda.percorsoAgenti());
            db->beginTrans();
            for (int i = 0; i < 41; ++i)
                db->execute(QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato]) "
                                           "values ('2024', ?, ?, ?)"),
                            {QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0')), QStringLiteral("VINO\t2"), i});
            db->commitTrans();
        }
        if (c.taglio)
            ASSERT_TRUE(testing::TagliaTraIRecord(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
        else
            ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("esercizi")));
        const Esito e = esegui({QStringLiteral("startanswer No")});
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        ASSERT_FALSE(e.log.isEmpty());
        EXPECT_TRUE(e.log.last().contains(QLatin1String(c.persi))) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.last().endsWith(QStringLiteral("(No: il programma termina senza stampare né registrare nulla)")))
            << e.log.last().toStdString();
        EXPECT_EQ(contaRighe(azienda.percorsoAgenti()), c.righe);
    }
}

TEST_F(Programma, AvvioConTabelleAgentiDanneggiate)
{
    // A field or an index the program reads that is gone, or a row whose key or quantity is of another
    // kind (never found by a seek, so read as no assignment and stored a second time): told at the start
    // by the file and what is wrong, with no repair that could not give it back, and the program ends
    // before it reads or stores anything.
    const struct {
        const char* sql;
        const char* testo;
        bool riparato = false;  // told as damaged: one repair is tried first, and refused
    } casi[] = {
        {"ALTER TABLE esercizi RENAME COLUMN Anno TO Annata",
         "Si è verificato l'errore 3265.\\nArchivio: %1\\nCausa: Il campo 'Anno' non esiste nella tabella 'esercizi'."},
        {"UPDATE ASSEGNAZIONI SET CodAgente = CAST(CodAgente AS BLOB) WHERE Anno = '2024'",
         "Si è verificato l'errore 3421.\\nArchivio: %1\\nCausa: La tabella 'ASSEGNAZIONI' contiene valori non validi "
         "nel campo 'CodAgente' (1 record)."},
        {"UPDATE ASSEGNAZIONI SET Anno = CAST(Anno AS BLOB), CodArticolo = x'00'",
         "Si è verificato l'errore 3421.\\nArchivio: %1\\nCausa: La tabella 'ASSEGNAZIONI' contiene valori non validi "
         "nei campi 'Anno' (2 record), 'CodArticolo' (2 record)."},
        {"UPDATE ASSEGNAZIONI SET Assegnato = 'cento' WHERE Anno = '2024'",
         "Si è verificato l'errore 3049.\\nArchivio: %1\\nCausa: Riparazione non eseguita: record con valori non "
         "validi nella tabella 'ASSEGNAZIONI' (1 record). L'archivio è rimasto com'era.",
         true},
        {"DROP INDEX \"esercizi:Ind_anno\"",
         "Si è verificato l'errore 3800.\\nArchivio: %1\\nCausa: 'Ind_anno' non è un indice della tabella 'esercizi'."},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.sql);
        QFile::remove(azienda.percorsoAgenti());
        programmaAnni();
        ASSERT_EQ(manomette(azienda.percorsoAgenti(), c.sql), SQLITE_OK);
        const Esito e = esegui({QStringLiteral("option tstampa 4"), QStringLiteral("click CmdOK")});
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        QStringList atteso;
        if (c.riparato)
            atteso << box("Attenzione", "exclamation", "OK",
                          "Tabella Assegnazioni Danneggiata (Errore 3049) nell'archivio %1. Segue la riparazione del "
                          "Data Base")
                          .arg(azienda.percorsoAgenti());
        atteso << box("Attenzione", "exclamation", "OK", c.testo).arg(azienda.percorsoAgenti()) +
                      QStringLiteral("\\nImpossibile eseguire il Programma.");
        EXPECT_EQ(e.log, atteso);
        EXPECT_EQ(contaRighe(azienda.percorsoAgenti()), 2);
    }
}

TEST_F(Programma, AvvioConUnaCartellaAlPostoDellArchivioAgenti)
{
    ASSERT_TRUE(QDir().mkpath(azienda.percorsoAgenti()));
    const Esito e = esegui({});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{box("Attenzione", "exclamation", "OK", "L'archivio agenti ") +
                                  QDir(azienda.percorsoAgenti()).absolutePath() +
                                  QStringLiteral(" è una cartella e non un file di dati. Impossibile eseguire il "
                                                 "Programma.")}));
    EXPECT_TRUE(QFileInfo(azienda.percorsoAgenti()).isDir());
}

TEST_F(Programma, PiuDiOttoAnniProgrammati)
{
    Assegnazioni::CreaDbAssegnazioni(azienda.percorsoAgenti());
    {
        auto db = db::Database::open(azienda.percorsoAgenti());
        for (int anno = 2016; anno <= 2024; ++anno)
            db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QString::number(anno)});
    }
    const Esito e = esegui({QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{box("Stampa  Statistiche", "exclamation", "OK",
                                      "L'archivio agenti contiene più di 8 anni programmati: sono considerati solo i "
                                      "primi 8.")}));
}

}  // namespace
}  // namespace cellarix::velmstat
