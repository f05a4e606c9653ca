// "Crea Saldo Vuoti" run as a user runs it, offscreen through the statements program's UI script
// driver: the opening movements posted and read back with the data tool, a second run that finds
// them, and runs killed midway that leave nothing behind.
#include "VELMPEMP/saldo/tests/AziendaSaldo.h"
#include "platform/db/Database.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <algorithm>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpemp {
namespace {

using namespace Qt::StringLiterals;

class SaldoProgramma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CaricaAziendaSaldo(azienda));
        ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + u"/CANTINA.INI"_s,
                                       {u"[GESTIONE VUOTI]"_s, u"CAUS_X_SALDO_INIZIALE=105"_s}));
        // A printer configured: the start-up asks for none.
        ScriviStringaIni(u"Stampe Cellarix"_s, u"printer"_s, u"PDF,PDF,FILE:"_s,
                         azienda.cartellaWindows() + u"/VASTRO.INI"_s);
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(u"INSERT INTO tabvuoti VALUES ('CASSA','Cassa 12',2,3)"_s);
        d->execute(u"INSERT INTO tabvuoti VALUES ('VUO1','Bottiglia a rendere',0.1,0.25)"_s);
        d->close();
    }

    // Option 6 on the history of 2024, opening on 01/01/2025, run volte times to a text file.
    QStringList script(int volte) const
    {
        QStringList s{u"option tstampa 6"_s,   u"set TData 01/01/2024"_s,      u"key TData Tab"_s,
                      u"set TDataF 31/12/2024"_s, u"key TDataF Tab"_s,         u"set Dt_Apertura 01/01/2025"_s,
                      u"key Dt_Apertura Tab"_s,   u"option dstampa 2"_s};
        for (int i = 0; i < volte; ++i)
            s << u"savefile "_s + QDir(azienda.root()).filePath(u"saldo%1.txt"_s.arg(i)) << u"answer Yes"_s
              << u"click CmdOK"_s;
        s << u"close"_s;
        return s;
    }

    testing::EsitoProgramma esegui(const QStringList& righe, const QStringList& ambiente = {})
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda, righe, ambiente);
    }

    // The movements as "customer article quantity reversal value number type date causal".
    QStringList movimenti()
    {
        QString errore;
        QList<QJsonObject> m = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 8, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        std::sort(m.begin(), m.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"RigaMov").toString() < b.value(u"RigaMov").toString();
        });
        QStringList r;
        for (const QJsonObject& o : m)
            r << u"%1 %2 %3 %4 %5 %6%7 %8 %9"_s.arg(o.value(u"CodClFo").toInt())
                     .arg(o.value(u"CodArt").toString())
                     .arg(o.value(u"QtaMov").toDouble())
                     .arg(o.value(u"StornoMov").toString())
                     .arg(o.value(u"ValoreMov").toDouble())
                     .arg(o.value(u"NumDoc").toString(), o.value(u"TipoDocMov").toString(),
                          o.value(u"DataReg").toString(), o.value(u"CodCausale").toString());
        return r;
    }

    testing::TempCompany azienda;
};

const QStringList aperture{u"12 CASSA 2 1 1  1A 20250101 105"_s, u"12 VUO1 6 0 7.25  2A 20250101 105"_s,
                           u"15 FUSTO 2 0 60  3A 20250101 105"_s, u"15 VUO1 5 0 2.5  4A 20250101 105"_s};

TEST_F(SaldoProgramma, OpeningBalancesPostedOnceThroughTheWindow)
{
    const auto e = esegui(script(2));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(movimenti(), aperture) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(u"Generazione Saldo Vuoti Clienti"_s).size(), 2);
    const QStringList esistono = e.log.filter(u"esistono già"_s);
    ASSERT_EQ(esistono.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(esistono.first(), u"BOX\tStampa/Manutenzione  Vuoti\texclamation\tOK\tI movimenti di apertura dei vuoti "
                                u"del 01/01/2025 con causale 105 esistono già (4 su 4). Nessun movimento di apertura "
                                u"è stato registrato."_s);
}

TEST_F(SaldoProgramma, ARunKilledMidwayPostsNothingAndARerunPostsAll)
{
    for (const QString& punto : {u"inizio:1"_s, u"registrazione:1"_s, u"registrazione:4"_s}) {
        const auto e = esegui(script(1), {u"CELLARIX_ARRESTO_PROVA="_s + punto});
        EXPECT_EQ(e.stato, -1) << punto.toStdString() << " was not killed: " << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(movimenti().isEmpty()) << punto.toStdString();
    }
    const auto e = esegui(script(1));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(movimenti(), aperture);
}

// Killed with its printout handed over and before its movements were stored, the run posts nothing:
// the next start says so, once, and a rerun posts every movement. It prints nothing: no file is made.
TEST_F(SaldoProgramma, ARunKilledBeforeItsCommitIsToldByTheNextStart)
{
    auto e = esegui(script(1), {u"CELLARIX_ARRESTO_PROVA=completata:1"_s});
    ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(QDir(azienda.root()).filePath(u"saldo0.txt"_s)));
    EXPECT_TRUE(movimenti().isEmpty());

    e = esegui({u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QStringList detto = e.log.filter(u"interrotta"_s);
    ASSERT_EQ(detto.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(detto[0].startsWith(u"BOX\tStampa/Manutenzione  Vuoti\tinformation\tOK\tLa generazione del saldo "
                                    u"vuoti al 01/01/2025 iniziata il "_s))
        << detto[0].toStdString();

    e = esegui(script(1));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.filter(u"interrotta"_s).isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(movimenti(), aperture);
}

// The run prints nothing: the file chosen is left as it was, and every movement is posted.
TEST_F(SaldoProgramma, ARunThatPrintsNothingLeavesTheChosenFileAndPostsAll)
{
    const QString file = QDir(azienda.root()).filePath(u"saldo0.txt"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stampa di ieri\r\n");
    }
    const auto e = esegui(script(1));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("stampa di ieri\r\n"));
    EXPECT_EQ(movimenti(), aperture) << e.log.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmpemp
