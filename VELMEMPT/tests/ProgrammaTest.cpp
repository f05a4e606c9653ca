// VELMEMPT run as a user runs it, offscreen through the UI script driver on a small company: the
// start-up refusals, a customer's position edited, confirmed and read back from the empties database.
#include "platform/db/Database.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmempt {
namespace {

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEMPT/tests/data/azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    }
    void creaDb()
    {
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BT','Bottiglia',0.5,0.8)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 12',2,3)"));
        d->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                  "[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                                  "VALUES ('000012','nota',datevalue('01/02/2024'),'','N','N',0)"));
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',40,5,25)"));
        d->close();
    }
    testing::EsitoProgramma esegui(const QStringList& script)
    {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        return e;
    }
    static QString box(const QString& titolo, const QString& icona, const QString& testo,
                       const QString& pulsanti = QStringLiteral("OK"))
    {
        return QStringLiteral("BOX\t") + titolo + u'\t' + icona + u'\t' + pulsanti + u'\t' + testo;
    }
    // One row of posvuotivuo: in charge, returned, running total.
    QList<int> riga(const QString& codcli, const QString& vuoto)
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuotivuo WHERE codcli=? AND codvuoto=?"),
                                  {codcli, vuoto});
        if (rs->eof())
            return {};
        return {rs->value(QStringLiteral("vuoti in carico")).toInt(), rs->value(QStringLiteral("vuoti resi")).toInt(),
                rs->value(QStringLiteral("progressivo resi")).toInt()};
    }

    testing::TempCompany azienda;
};

TEST_F(Programma, StartUpRefusals)
{
    // No empties database: the program ends after saying so.
    auto e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("Tabella Vuoti Inesistente (Errore 3024), Impossibile eseguire il Programma")))
        << e.log.join(u'\n').toStdString();

    // An empty table of empties.
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("Lista Vuoti Vuota, Impossibile eseguire il Programma")));

    // The empties management switched off in the document parameters.
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type": "RecParDocumenti", "CodTabella": "PVN", "CodiceTab": "", "GestioneVuoti": "0"})",
                               &errore))
        << errore.toStdString();
    e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(QStringLiteral("Attenzione"), QStringLiteral("exclamation"),
                                QStringLiteral("La Gestione Vuoti non è attiva, Impossibile eseguire il Programma")));
}

TEST_F(Programma, ABalanceEditedInModeCAndAReturnInModeR)
{
    creaDb();
    auto e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 12"),
                     QStringLiteral("key codice_cliente Tab"), QStringLiteral("set prec_0 7"),
                     QStringLiteral("key prec_0 Tab"), QStringLiteral("set rifbolle2 DDT dell'8 marzo"),
                     QStringLiteral("answer Yes"), QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("BT")), (QList<int>{7, 0, 0}));
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        auto rs = d->openSnapshot(QStringLiteral("SELECT * FROM posvuoticli WHERE codcli='000012'"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso2")).toString(), QStringLiteral("DDT dell'8 marzo"));
        EXPECT_EQ(rs->value(QStringLiteral("rifbollereso1")).toString(), QStringLiteral("nota"));
    }

    // Mode "R" without movements: the last return is counted among the returns on record.
    e = esegui({QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 12"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 10"),
                QStringLiteral("key ultreso_1 Tab"), QStringLiteral("answer Yes"), QStringLiteral("click conferma"),
                QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 15, 25}));

    // A wrong date keeps the customer loaded and writes nothing.
    e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 12"),
                QStringLiteral("key codice_cliente Tab"), QStringLiteral("set prec_1 99"),
                QStringLiteral("key prec_1 Tab"), QStringLiteral("set data_ultimo_reso 31022024"),
                QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Gestione Vuoti"), QStringLiteral("exclamation"),
                                   QStringLiteral("Data ultimo reso errata"))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 15, 25}));
}

TEST_F(Programma, ACustomerWithoutPositionIsSavedWithoutTheQuestion)
{
    creaDb();
    const auto e = esegui({QStringLiteral("click caricamento"), QStringLiteral("set codice_cliente 15"),
                           QStringLiteral("key codice_cliente Tab"), QStringLiteral("set reso_1 3"),
                           QStringLiteral("key reso_1 Tab"), QStringLiteral("click conferma"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("BT")), (QList<int>{0, 0, 0}));
    EXPECT_EQ(riga(QStringLiteral("000015"), QStringLiteral("CASSA")), (QList<int>{0, 3, 0}));
}

TEST_F(Programma, CompactionKeepsEveryRow)
{
    creaDb();
    const auto e = esegui({QStringLiteral("answer Yes"), QStringLiteral("click Compatta"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(riga(QStringLiteral("000012"), QStringLiteral("CASSA")), (QList<int>{40, 5, 25}));
    EXPECT_FALSE(QFileInfo::exists(win::resolvePath(PercorsoDbVuoti()).replace(QStringLiteral("VUO.MDB"), QStringLiteral("BAK.MDB"))));
}

}  // namespace
}  // namespace cellarix::velmempt
