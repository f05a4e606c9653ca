// The assignments form of one workstation while another acts on the same agents' database: the
// agent-product statistic run to its end while the form waits with its rows read, and the database
// held by another program when the form stores.
#include "VELMSTAT/tests/Programma.h"
#include "platform/db/Database.h"
#include "testing/Danni.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <thread>

namespace cellarix::velmstat {
namespace {

const QString kVelmstat = QStringLiteral(CELLARIX_BIN_DIR "/VELMSTAT");

// The form with agent 12 and article VINO1 read, then waiting at a question answered No.
const QStringList kFormLetto = {
    QStringLiteral("click CmdAgenti"),    QStringLiteral("set Cod_Agente 12"), QStringLiteral("set Articolo VINO1"),
    QStringLiteral("key Articolo Tab"),   QStringLiteral("answer No"),         QStringLiteral("click Command1"),
};

// The agent-product statistic of July 2024 to June 2025, compared with the year before: it stores the
// committed and sold quantities of both years.
void Statistica(const testing::TempCompany& azienda)
{
    const QString file = azienda.root() + QStringLiteral("/altra.txt");
    const testing::EsitoProgramma e = testing::EseguiProgramma(
        kVelmstat, azienda,
        {QStringLiteral("set TData_0 01072024"), QStringLiteral("set TDataF_0 30062025"),
         QStringLiteral("set TData_1 01072023"), QStringLiteral("set TDataF_1 30062024"),
         QStringLiteral("key TDataF_1 Tab"), QStringLiteral("option tstampa 4"), QStringLiteral("option dstampa 2"),
         QStringLiteral("savefile ") + file, QStringLiteral("click CmdOK"), QStringLiteral("close")},
        {}, QStringLiteral("altra"));
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
}

// The form waits at its question while the statistic runs, then the user changes the 2024 row and
// confirms: the stored rows equal the statistic and the form one after the other. A figure the user
// typed over one the statistic changed meanwhile is refused, told and shown as stored; typed again
// over what is shown, it is stored.
TEST(AssegnazioniInAttesa, TheFormThatWaitedStoresOnlyWhatTheUserChanged)
{
    const QString rifiuto = QStringLiteral("un'altra postazione ha cambiato");
    const struct {
        const char* caso;
        QStringList modifiche;
        bool rifiutata;
        bool comeInFila = true;  // the end equals the two one after the other
    } casi[] = {
        {"variazione", {QStringLiteral("set Variazioni_1 5"), QStringLiteral("key Variazioni_1 Tab")}, false},
        {"data", {QStringLiteral("set DataUltAg_1 01082024"), QStringLiteral("key DataUltAg_1 Tab")}, true, false},
        {"impegnato",
         {QStringLiteral("set Impegnato_1 7"), QStringLiteral("key Impegnato_1 Tab"), QStringLiteral("click Conferma"),
          QStringLiteral("set Impegnato_1 7"), QStringLiteral("key Impegnato_1 Tab")},
         true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QStringList script = QStringList(kFormLetto) << c.modifiche << QStringLiteral("click Conferma")
                                                           << QStringLiteral("click Fine") << QStringLiteral("close");

        prova::AziendaStatistiche dopo;
        prova::ProgrammaAnni(dopo);
        Statistica(dopo);
        const testing::EsitoProgramma inFila = prova::EseguiVelmstat(dopo, script);
        ASSERT_EQ(inFila.stato, 0) << inFila.log.join(u'\n').toStdString();
        EXPECT_TRUE(inFila.log.filter(rifiuto).isEmpty()) << inFila.log.join(u'\n').toStdString();

        prova::AziendaStatistiche attesa;
        prova::ProgrammaAnni(attesa);
        bool tenuto = false;
        QStringList statistica;
        const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
            kVelmstat, attesa, script, QStringLiteral("finestra:1"),
            [&] {
                Statistica(attesa);
                statistica = prova::RigheAgenti(attesa);
            },
            &tenuto);
        ASSERT_TRUE(tenuto);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(e.log.filter(rifiuto).size(), c.rifiutata ? 1 : 0) << e.log.join(u'\n').toStdString();
        // Refused and not typed again, the date leaves the rows as the statistic stored them.
        EXPECT_EQ(prova::RigheAgenti(attesa), c.comeInFila ? prova::RigheAgenti(dopo) : statistica);
    }
}

// Another workstation's form stores the 2024 variation (9 over -10) while this form waits with the row
// read. A variation typed over it is refused, told and shown as stored, as an assigned quantity is; a
// figure the other form did not touch is stored, with the other's variation kept.
TEST(AssegnazioniInAttesa, AVariationTypedOverAnotherFormsIsRefusedNotAddedUp)
{
    const struct {
        const char* caso;
        QString campo;
        QString valore;
        QString rifiuto;    // empty: stored
        QString riga2024;
    } casi[] = {
        {"variazione", QStringLiteral("Variazioni_1"), QStringLiteral("-30"), QStringLiteral("(anno 2024: Variazioni)"),
         QStringLiteral("2024 000012 VINO1 100 9 0 0 109 01/07/2024")},
        {"assegnato", QStringLiteral("Assegnato_1"), QStringLiteral("120"), QString(),
         QStringLiteral("2024 000012 VINO1 120 9 0 0 129 01/07/2024")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        prova::AziendaStatistiche azienda;
        prova::ProgrammaAnni(azienda);
        bool tenuto = false;
        const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
            kVelmstat, azienda,
            QStringList(kFormLetto) << QStringLiteral("set ") + c.campo + u' ' + c.valore
                                    << QStringLiteral("key ") + c.campo + QStringLiteral(" Tab")
                                    << QStringLiteral("click Conferma") << QStringLiteral("click Fine")
                                    << QStringLiteral("close"),
            QStringLiteral("finestra:1"),
            [&] {
                const testing::EsitoProgramma altro = testing::EseguiProgramma(
                    kVelmstat, azienda,
                    {QStringLiteral("click CmdAgenti"), QStringLiteral("set Cod_Agente 12"),
                     QStringLiteral("set Articolo VINO1"), QStringLiteral("key Articolo Tab"),
                     QStringLiteral("set Variazioni_1 9"), QStringLiteral("key Variazioni_1 Tab"),
                     QStringLiteral("click Conferma"), QStringLiteral("click Fine"), QStringLiteral("close")},
                    {}, QStringLiteral("altro"));
                EXPECT_EQ(altro.stato, 0) << altro.log.join(u'\n').toStdString() << altro.errori.toStdString();
            },
            &tenuto);
        ASSERT_TRUE(tenuto);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList rifiuti = e.log.filter(QStringLiteral("un'altra postazione ha cambiato"));
        if (c.rifiuto.isEmpty()) {
            EXPECT_TRUE(rifiuti.isEmpty()) << e.log.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(rifiuti.size(), 1) << e.log.join(u'\n').toStdString();
            EXPECT_TRUE(rifiuti[0].contains(c.rifiuto)) << rifiuti[0].toStdString();
        }
        EXPECT_EQ(prova::RigheAgenti(azienda),
                  (QStringList{QStringLiteral("2023 000012 VINO1 50 5 0 0 55 01/07/2023"), c.riga2024}));
    }
}

// Another program repairs the agents' database, losing the assignments, while this form waits with the
// rows read: its Conferma stores nothing over them, and says why, naming the file.
TEST(AssegnazioniInAttesa, AFormStartedBeforeARepairThatLostRowsStoresNothing)
{
    prova::AziendaStatistiche azienda;
    prova::ProgrammaAnni(azienda);
    bool tenuto = false;
    db::RepairReport riparazione;
    const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        kVelmstat, azienda,
        QStringList(kFormLetto) << QStringLiteral("set Assegnato_1 120") << QStringLiteral("key Assegnato_1 Tab")
                                << QStringLiteral("click Conferma") << QStringLiteral("click Fine")
                                << QStringLiteral("close"),
        QStringLiteral("finestra:1"),
        [&] {
            ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
            riparazione = db::repairDatabase(azienda.percorsoAgenti());
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    ASSERT_FALSE(riparazione.complete());
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList rifiuti = e.log.filter(QStringLiteral("La Situazione dell'agente NON è stata aggiornata: l'archivio ") +
                                             azienda.percorsoAgenti() +
                                             QStringLiteral(" è stato riparato e non è stato possibile recuperare tutti "
                                                            "i record."));
    EXPECT_EQ(rifiuti.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(prova::RigheAgenti(azienda).isEmpty());
}

// The same repair while the statistics window is open: the agent-product statistic, which prints and
// stores the assignments, neither prints nor stores, and says why.
TEST(AssegnazioniInAttesa, AnAgentProductStatisticAfterARepairThatLostRowsIsRefused)
{
    prova::AziendaStatistiche azienda;
    prova::ProgrammaAnni(azienda);
    bool tenuto = false;
    db::RepairReport riparazione;
    const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        kVelmstat, azienda,
        {QStringLiteral("click CmdAgenti"), QStringLiteral("answer No"), QStringLiteral("click Command1"),
         QStringLiteral("click Fine"), QStringLiteral("set TData_0 01072024"), QStringLiteral("set TDataF_0 30062025"),
         QStringLiteral("set TData_1 01072023"), QStringLiteral("set TDataF_1 30062024"),
         QStringLiteral("key TDataF_1 Tab"), QStringLiteral("option tstampa 4"), QStringLiteral("option dstampa 2"),
         QStringLiteral("click CmdOK"), QStringLiteral("close")},
        QStringLiteral("finestra:1"),
        [&] {
            ASSERT_TRUE(testing::AzzeraRadice(azienda.percorsoAgenti(), QStringLiteral("ASSEGNAZIONI")));
            riparazione = db::repairDatabase(azienda.percorsoAgenti());
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    ASSERT_FALSE(riparazione.complete());
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("La statistica Agente-Prodotto non è stata stampata: l'archivio ") +
                           azienda.percorsoAgenti() +
                           QStringLiteral(" è stato riparato e non è stato possibile recuperare tutti i record."))
                  .size(),
              1)
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(prova::RigheAgenti(azienda).isEmpty());
}

// The agents' database held by another program when the user confirms, past the wait (shortened for the
// test): the form waits under the hourglass, then tells it as a warning, stores nothing and keeps what was
// typed, which a second Conferma stores once the other program has let it go.
TEST(AssegnazioniInAttesa, ADatabaseHeldAtConfermaIsToldAndTheTypedRowsStay)
{
    prova::AziendaStatistiche azienda;
    prova::ProgrammaAnni(azienda);
    const QStringList prima = prova::RigheAgenti(azienda);
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(azienda.percorsoAgenti()).constData(), &altro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QStringList durante;
    bool tenuto = false;
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        kVelmstat, azienda,
        {QStringLiteral("click CmdAgenti"), QStringLiteral("set Cod_Agente 12"), QStringLiteral("set Articolo VINO1"),
         QStringLiteral("key Articolo Tab"), QStringLiteral("set Variazioni_1 5"), QStringLiteral("key Variazioni_1 Tab"),
         QStringLiteral("set Evaso_0 3"), QStringLiteral("key Evaso_0 Tab"), QStringLiteral("click Conferma"),
         QStringLiteral("click Conferma"), QStringLiteral("click Fine"), QStringLiteral("close")},
        QStringLiteral("finestra:1"),
        [&] {
            durante = prova::RigheAgenti(azienda);
            sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(altro);
            altro = nullptr;
        },
        &tenuto);
    qunsetenv("CELLARIX_ATTESA_PROVA");
    if (altro)
        sqlite3_close(altro);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(durante, prima);
    const QString atteso = QStringLiteral("BOX\tVELMSTAT\texclamation\tOK\tLa Situazione dell'agente NON è stata aggiornata "
                                          "in quanto si è verificato l'errore 3218: l'archivio agenti ") +
                           azienda.percorsoAgenti() +
                           QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla: i dati inseriti "
                                          "sono rimasti nella maschera, riprovare quando l'altro programma ha terminato.");
    // The wait under the hourglass, its line in the statistic's window behind the form.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."),
                                  QStringLiteral("BEEP"), atteso}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(prova::RigheAgenti(azienda), (QStringList{QStringLiteral("2023 000012 VINO1 50 5 0 3 52 01/07/2023"),
                                                        QStringLiteral("2024 000012 VINO1 100 5 0 0 105 01/07/2024")}));
}

// The agent-product statistic with the agents' database held by another program past the wait: it is
// refused before anything is printed or stored, in words, as a warning.
TEST(AssegnazioniInAttesa, TheStatisticWithTheDatabaseHeldIsRefusedInWords)
{
    prova::AziendaStatistiche azienda;
    prova::ProgrammaAnni(azienda);
    const QStringList prima = prova::RigheAgenti(azienda);
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(azienda.percorsoAgenti()).constData(), &altro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString file = azienda.root() + QStringLiteral("/statistica.txt");
    QElapsedTimer t;
    t.start();
    const testing::EsitoProgramma e = testing::EseguiProgramma(
        kVelmstat, azienda,
        {QStringLiteral("set TData_0 01072024"), QStringLiteral("set TDataF_0 30062025"),
         QStringLiteral("set TData_1 01072023"), QStringLiteral("set TDataF_1 30062024"),
         QStringLiteral("key TDataF_1 Tab"), QStringLiteral("option tstampa 4"), QStringLiteral("option dstampa 2"),
         QStringLiteral("savefile ") + file, QStringLiteral("click CmdOK"), QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    const qint64 durata = t.elapsed();
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("BOX")),
              QStringList{QStringLiteral("BOX\tStampa  Statistiche\texclamation\tOK\tLa statistica non è stata stampata e le "
                                         "assegnazioni degli agenti non sono state aggiornate: il file ") +
                          azienda.percorsoAgenti() +
                          QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla: il lavoro si può "
                                         "ripetere quando l'altro programma ha terminato.")})
        << e.log.join(u'\n').toStdString();
    // One wait, not one per row.
    EXPECT_LT(durata, 5000);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(prova::RigheAgenti(azienda), prima);
}

}  // namespace
}  // namespace cellarix::velmstat
