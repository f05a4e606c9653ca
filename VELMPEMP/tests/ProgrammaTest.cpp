// VELMPEMP run as a user runs it, offscreen through the UI script driver on a small company: the four
// statements written to text files and compared with reviewed expected files, the operations on the
// positions read back with the data tool, and the start-up refusals.
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/win/Windows.h"
#include "VELMPEMP/Prospetti.h"
#include "registers/tests/Sessione.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "testing/Danni.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QProcess>

#include <memory>

#include <sqlite3.h>

#include <sys/stat.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpemp {
namespace {

using namespace Qt::StringLiterals;

QStringList righe(QString testo)
{
    testo.replace(u"\r\n"_s, u"\n"_s);
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    QStringList r = testo.split(u'\n');
    for (QString& riga : r)
        while (riga.endsWith(u' '))
            riga.chop(1);
    return r;
}

QStringList Atteso(const QString& nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMPEMP/tests/data/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return righe(QString::fromUtf8(f.readAll()));
}

QStringList Scritto(const QString& percorso)
{
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
    return righe(cp1252::decode(f.readAll()));
}

// The company's records, and short pages, so that the statements show their paging.
void preparaAzienda(testing::TempCompany& azienda)
{
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMPEMP/tests/data/azienda.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
    const QString ini = azienda.cartellaWindows() + u"/VASTRO.INI"_s;
    ScriviStringaIni(u"Stampe Cellarix"_s, u"printer"_s, u"PDF,PDF,FILE:"_s, ini);
    ScriviStringaIni(u"PDF,FILE:"_s, u"Lunghezza"_s, u"20"_s, ini);
    ScriviStringaIni(u"PDF,FILE:"_s, u"Top"_s, u"0"_s, ini);
    ScriviStringaIni(u"PDF,FILE:"_s, u"Bottom"_s, u"0"_s, ini);
}

// The empties and three positions: 000012 holds both empties, 000015 has returned some and has no
// row for the bottle (whose figures must not be 000012's), 000020 holds nothing; 000014 and 000030
// have no position.
void creaDb()
{
    servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
    auto d = db::Database::open(PercorsoDbVuoti());
    d->execute(u"INSERT INTO tabvuoti VALUES ('BT','Bottiglia 0,75',0.1,0.25)"_s);
    d->execute(u"INSERT INTO tabvuoti VALUES ('CASSA','Cassa 6 bottiglie',2.345,3)"_s);
    const QString cliente = u"INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                            u"[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                            u"VALUES (?,?,'',datevalue('15/03/2024'),?,'',?,?,?)"_s;
    d->execute(cliente, {u"000012"_s, u"DDT 12 del 15/03/2024"_s, u"S"_s, u"S"_s, u"S"_s, 12.5});
    d->execute(cliente, {u"000015"_s, QString(), u"N"_s, u"N"_s, u"N"_s, 0});
    d->execute(cliente, {u"000020"_s, QString(), u"s"_s, u"N"_s, u"N"_s, 0});
    const QString riga = u"INSERT INTO posvuotivuo VALUES (?,?,?,?,?)"_s;
    d->execute(riga, {u"000012"_s, u"BT"_s, 20, 4, 9});
    d->execute(riga, {u"000012"_s, u"CASSA"_s, 5, 0, 0});
    d->execute(riga, {u"000015"_s, u"CASSA"_s, 3, 2, 2});
    d->execute(riga, {u"000020"_s, u"BT"_s, 0, 0, 0});
    d->close();
}

// A table of the empties database as the data tool dumps it.
QStringList tabella(const QString& nome)
{
    QProcess p;
    p.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), {u"db-dump"_s, PercorsoDbVuoti(), nome});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class Programma : public ::testing::Test {
protected:
    void SetUp() override { preparaAzienda(azienda); }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        return e;
    }

    // The statement of option opzione written to a text file.
    QStringList suFile(int opzione, const QStringList& selezioni, const QStringList& risposte = {})
    {
        const QString file = QDir(azienda.root()).filePath(u"stampa.txt"_s);
        QFile::remove(file);
        QStringList script{u"option tstampa %1"_s.arg(opzione)};
        script << selezioni << u"option dstampa 2"_s << u"savefile "_s + file << risposte << u"click CmdOK"_s
               << u"close"_s;
        const auto e = esegui(script);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        // A run that printed nothing makes no file.
        return QFile::exists(file) ? Scritto(file) : QStringList();
    }

    static QString box(const QString& titolo, const QString& icona, const QString& testo,
                       const QString& pulsanti = u"OK"_s)
    {
        return u"BOX\t"_s + titolo + u'\t' + icona + u'\t' + pulsanti + u'\t' + testo;
    }

    testing::TempCompany azienda;
};

const QStringList kPeriodo2024{u"set TData 01/01/2024"_s, u"key TData Tab"_s, u"set TDataF 31/12/2024"_s,
                               u"key TDataF Tab"_s};

TEST_F(Programma, TheFourStatementsAsReviewed)
{
    creaDb();
    EXPECT_EQ(suFile(0, kPeriodo2024, {u"answer Yes"_s}), Atteso(u"movimenti.txt"_s));
    EXPECT_EQ(suFile(1, {}), Atteso(u"situazione.txt"_s));
    EXPECT_EQ(suFile(2, {}), Atteso(u"saldo.txt"_s));
    EXPECT_EQ(suFile(3, {}), Atteso(u"premi.txt"_s));
}

// The movements are taken in the order of their documents (key 2), not of the store (key 1, the
// empty first): where the two orders part, the questions of the scan and lines that differ only by
// case come as the documents do.
TEST_F(Programma, QuestionsOfTheScanComeInTheOrderOfTheDocuments)
{
    creaDb();
    const QString movimento =
        uR"({"type": "RecMovmag", "CodDep": "000", "ProgrMov": "%1", "CodArt": "%2", "DataReg": "20240301", "DataDocMov": "20240301", "TipoDocMov": "B", "NumDoc": "000401", "RigaMov": "00001", "StornoMov": "0", "CodCausale": "%3", "IndClFo": "C", "CodClFo": 12, "DepDocOrig": "000", "DataDocOrig": "%4", "QtaMov": 1, "ValoreMov": 1})"_s;
    QString errore;
    ASSERT_TRUE(azienda.carica((movimento.arg(u"000901"_s, u"CASSA"_s, u"777"_s, u"20240101"_s) + u'\n' +
                                movimento.arg(u"000902"_s, u"BT"_s, u"888"_s, u"20240201"_s))
                                   .toUtf8(),
                               &errore))
        << errore.toStdString();
    const QString file = QDir(azienda.root()).filePath(u"stampa.txt"_s);
    const auto e = esegui(QStringList{u"option tstampa 0"_s} + kPeriodo2024 +
                          QStringList{u"option dstampa 2"_s, u"savefile "_s + file, u"answer Yes"_s, u"answer Yes"_s,
                                      u"answer Yes"_s, u"click CmdOK"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QStringList causali = e.log.filter(u"non esiste"_s);
    ASSERT_EQ(causali.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(causali[0].contains(u"Causale 777"_s)) << causali[0].toStdString();
    EXPECT_TRUE(causali[1].contains(u"Causale 888"_s)) << causali[1].toStdString();
    EXPECT_EQ(Scritto(file), Atteso(u"movimenti.txt"_s));
}

TEST_F(Programma, LinesEqualButForCaseComeInTheOrderOfTheDocuments)
{
    creaDb();
    const QString movimento =
        uR"({"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000901", "CodArt": "BT", "DataReg": "20240301", "DataDocMov": "20240301", "TipoDocMov": "%1", "NumDoc": "000401", "RigaMov": "00001", "StornoMov": "0", "CodCausale": "VEN", "IndClFo": "C", "CodClFo": 12, "DepDocOrig": "000", "DataDocOrig": "%2", "QtaMov": %3, "ValoreMov": 1})"_s;
    QString errore;
    ASSERT_TRUE(azienda.carica((movimento.arg(u"D"_s, u"20240201"_s, u"1"_s) + u'\n' +
                                movimento.arg(u"d"_s, u"20240101"_s, u"2"_s))
                                   .toUtf8(),
                               &errore))
        << errore.toStdString();
    QStringList linee = suFile(0, kPeriodo2024, {u"answer Yes"_s}).filter(u"000401/"_s);
    ASSERT_EQ(linee.size(), 2);
    EXPECT_TRUE(linee[0].contains(u"000401/d"_s)) << linee[0].toStdString();
    EXPECT_TRUE(linee[1].contains(u"000401/D"_s)) << linee[1].toStdString();
}

// A customer's lines go by the empty's code without regard to case: codes equal but for case sort
// as one, their movements by date between each other; so too once a code has a letter beyond ASCII.
TEST_F(Programma, EmptiesSortByTheirCodesWithoutRegardToCase)
{
    creaDb();
    const QString articolo =
        uR"({"type": "RecAngart", "CodArt": "%1", "DescrArt": "Vuoto", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"})"_s;
    const QString movimento =
        uR"({"type": "RecMovmag", "CodDep": "000", "ProgrMov": "%1", "CodArt": "%2", "DataReg": "%3", "DataDocMov": "%3", "TipoDocMov": "B", "NumDoc": "%1", "RigaMov": "00001", "StornoMov": "0", "CodCausale": "VEN", "IndClFo": "C", "CodClFo": 40, "DescrMov2": "", "QtaMov": 1, "ValoreMov": 1})"_s;
    QString errore;
    ASSERT_TRUE(azienda.carica((QStringList{articolo.arg(u"Ba"_s), articolo.arg(u"bt"_s),
                                            movimento.arg(u"000901"_s, u"BT"_s, u"20240110"_s),
                                            movimento.arg(u"000902"_s, u"bt"_s, u"20240105"_s),
                                            movimento.arg(u"000903"_s, u"BT"_s, u"20240101"_s),
                                            movimento.arg(u"000904"_s, u"Ba"_s, u"20240301"_s)})
                                   .join(u'\n')
                                   .toUtf8(),
                               &errore))
        << errore.toStdString();
    const auto documenti = [&] {
        QStringList d;
        for (const QString& riga : suFile(0, kPeriodo2024, {u"answer Yes"_s}))
            if (riga.contains(u"/B|VEN"_s) && riga.contains(u"|00090"_s))
                d << riga;
        return d;
    };
    QStringList righe = documenti();
    ASSERT_EQ(righe.size(), 4);
    EXPECT_TRUE(righe[0].startsWith(u"|Ba           |01/03/24|000904/B|"_s)) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].startsWith(u"|BT           |01/01/24|000903/B|"_s)) << righe[1].toStdString();
    EXPECT_TRUE(righe[2].startsWith(u"|bt           |05/01/24|000902/B|"_s)) << righe[2].toStdString();
    EXPECT_TRUE(righe[3].startsWith(u"|BT           |10/01/24|000901/B|"_s)) << righe[3].toStdString();

    ASSERT_TRUE(azienda.carica((articolo.arg(u"Bè"_s) + u'\n' + movimento.arg(u"000905"_s, u"Bè"_s, u"20240102"_s)).toUtf8(),
                               &errore))
        << errore.toStdString();
    righe = documenti();
    ASSERT_EQ(righe.size(), 5);
    EXPECT_TRUE(righe[2].startsWith(u"|bt           |05/01/24|000902/B|"_s)) << righe[2].toStdString();
    EXPECT_TRUE(righe[4].startsWith(u"|Bè           |02/01/24|000905/B|"_s)) << righe[4].toStdString();
}

TEST_F(Programma, OneEmptyGivesOneLinePerCustomerAndATotal)
{
    creaDb();
    const QStringList cassa = suFile(1, {u"set codice_vuoto CASSA"_s, u"key codice_vuoto Tab"_s, u"set TClFi 999999"_s});
    EXPECT_EQ(cassa, Atteso(u"situazione-cassa.txt"_s));
}

TEST_F(Programma, RebuildWritesHeldEmptiesAndResetClearsTheRange)
{
    creaDb();
    // An empty of the store that the article master does not know sorts first: the totals still
    // go to the empties they belong to.
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(u"INSERT INTO tabvuoti VALUES ('AB','Vecchio fusto',1,1)"_s);
    }
    // The rebuild creates the position of 000014, which has movements but none, and writes its
    // empties there: they reach neither 000015 nor anyone else.
    const QStringList ricostruzione = suFile(4, kPeriodo2024, {u"answer Yes"_s, u"answer Yes"_s});
    EXPECT_EQ(ricostruzione, Atteso(u"ricostruzione.txt"_s));
    EXPECT_EQ(tabella(u"posvuotivuo"_s),
              (QStringList{
                  uR"({"codcli":"000012","codvuoto":"AB","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000012","codvuoto":"BT","vuoti in carico":4,"vuoti resi":4,"progressivo resi":9})"_s,
                  uR"({"codcli":"000012","codvuoto":"CASSA","vuoti in carico":5,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000014","codvuoto":"AB","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000014","codvuoto":"BT","vuoti in carico":7,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000014","codvuoto":"CASSA","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000015","codvuoto":"AB","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000015","codvuoto":"BT","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
                  uR"({"codcli":"000015","codvuoto":"CASSA","vuoti in carico":-2,"vuoti resi":2,"progressivo resi":2})"_s,
                  uR"({"codcli":"000020","codvuoto":"BT","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s,
              }));

    // The reset of one empty from a code no customer has: the range starts at the next customer.
    const QString file = QDir(azienda.root()).filePath(u"azzera.txt"_s);
    const auto e = esegui({u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"set TClIn 13"_s,
                           u"key TClIn Tab"_s, u"set TClFi 15"_s, u"key TClFi Tab"_s, u"option dstampa 2"_s,
                           u"savefile "_s + file, u"answer Yes"_s, u"click CmdOK"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(e.log.join(u'\n').contains(u"Non Ci Sono"_s));
    const QStringList dopo = tabella(u"posvuotivuo"_s);
    ASSERT_EQ(dopo.size(), 10);
    EXPECT_EQ(dopo[1], uR"({"codcli":"000012","codvuoto":"BT","vuoti in carico":4,"vuoti resi":4,"progressivo resi":9})"_s);
    EXPECT_EQ(dopo[4], uR"({"codcli":"000014","codvuoto":"BT","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s);
    EXPECT_EQ(dopo[8],
              uR"({"codcli":"000015","codvuoto":"CASSA","vuoti in carico":-2,"vuoti resi":2,"progressivo resi":2})"_s);
}

// A rebuild over a period without movements rewrites no customer: its closing box says so, and the
// positions stay as they were.
TEST_F(Programma, ARebuildThatReadNoMovementSaysItChangedNothing)
{
    creaDb();
    const QStringList prima = tabella(u"posvuotivuo"_s);
    const auto e = esegui({u"option tstampa 4"_s, u"set TData 01/01/2030"_s, u"key TData Tab"_s, u"set TDataF 31/12/2030"_s,
                           u"key TDataF Tab"_s, u"answer Yes"_s, u"click CmdOK"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList riquadri = e.log.filter(u"BOX"_s);
    ASSERT_FALSE(riquadri.isEmpty());
    EXPECT_EQ(riquadri.last(), box(velmpemp::kCaption, u"information"_s,
                                   u"Ricostruzione non eseguita: per le selezioni indicate non è stato letto alcun movimento "
                                   u"di vuoti, il saldo vuoti dei clienti è rimasto invariato."_s))
        << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(e.log.join(u'\n').contains(u"terminata"_s)) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(tabella(u"posvuotivuo"_s), prima);
}

// The empties database held by another program past the wait (shortened for the test): the reset and
// the rebuild say as a warning what was not stored, the file, the cause and that they can be done again;
// nothing is written, no printout is made.
TEST_F(Programma, ARunThatFindsTheDatabaseHeldSaysSoAndStoresNothing)
{
    creaDb();
    const QStringList prima = tabella(u"posvuotivuo"_s);
    const QString file = QDir(azienda.root()).filePath(u"tenuto.txt"_s);
    const struct {
        QStringList righe;
        QString cosa;
    } casi[] = {
        {{u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"set TClIn 13"_s, u"key TClIn Tab"_s,
          u"set TClFi 15"_s, u"key TClFi Tab"_s},
         u"L'azzeramento dei progressivi vuoti non è stato registrato."_s},
        {QStringList{u"option tstampa 4"_s} + kPeriodo2024, u"La ricostruzione del saldo vuoti non è stata registrata."_s},
    };
    sqlite3* altro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(win::resolvePath(PercorsoDbVuoti())).constData(), &altro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(altro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa.toStdString());
        const auto e = testing::EseguiProgramma(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda,
            c.righe + QStringList{u"option dstampa 2"_s, u"savefile "_s + file, u"answer Yes"_s, u"click CmdOK"_s, u"close"_s},
            {u"CELLARIX_ATTESA_PROVA=300"_s});
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_TRUE(e.log.contains(box(velmpemp::kCaption, u"exclamation"_s,
                                       c.cosa + u" Il file "_s + win::displayPath(PercorsoDbVuoti()) +
                                           u" è in uso da un altro programma. Non è stato registrato nulla: il lavoro si "
                                           u"può ripetere quando l'altro programma ha terminato."_s)))
            << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.contains(u"WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ..."_s))
            << e.log.join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(altro);
    EXPECT_EQ(tabella(u"posvuotivuo"_s), prima);
}

// Counts of empties add up in 64 bits: the total of one empty over its customers shows what they
// hold together with every digit, and held empties rebuilt past the 32-bit field are told and not
// written.
TEST_F(Programma, CountsOfEmptiesAddUpPast32Bits)
{
    creaDb();
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(u"UPDATE posvuotivuo SET [vuoti in carico] = 2000000000 WHERE [codvuoto] = 'BT'"_s);
    }
    const QStringList bt = suFile(1, {u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"set TClFi 999999"_s});
    EXPECT_TRUE(bt.contains(u"|      |                                        |             |                         "
                            u"TOTALE| 4000000000|          4| 3999999996|"_s))
        << bt.join(u'\n').toStdString();

    // 000014's two deliveries of one and a half billion bottles, beside its 7.
    const QString movimento =
        uR"({"type": "RecMovmag", "CodDep": "000", "ProgrMov": "%1", "CodArt": "BT", "DataReg": "20240206", "DataDocMov": "20240206", "TipoDocMov": "B", "NumDoc": "%1", "RigaMov": "00001", "StornoMov": "0", "CodCausale": "VEN", "IndClFo": "1", "CodClFo": 14, "DescrMov2": "", "QtaMov": 1500000000, "ValoreMov": 1})"_s;
    QString errore;
    ASSERT_TRUE(azienda.carica((movimento.arg(u"000901"_s) + u'\n' + movimento.arg(u"000902"_s)).toUtf8(), &errore))
        << errore.toStdString();
    const QString file = QDir(azienda.root()).filePath(u"ricostruzione.txt"_s);
    const auto e = esegui(QStringList{u"option tstampa 4"_s} + kPeriodo2024 +
                          QStringList{u"option dstampa 2"_s, u"savefile "_s + file, u"answer Yes"_s, u"answer Yes"_s,
                                      u"click CmdOK"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(u"non sono stati ricostruiti"_s),
              QStringList{box(u"Attenzione!"_s, u"exclamation"_s,
                              u"I Vuoti in carico del Cliente 000014 per il Vuoto BT non sono stati ricostruiti: il "
                              u"valore 3000000007 non entra nel campo \"vuoti in carico\", che va da -2147483648 a "
                              u"2147483647. Il valore memorizzato è rimasto invariato."_s)})
        << e.log.join(u'\n').toStdString();
    const QStringList posizioni = tabella(u"posvuotivuo"_s);
    EXPECT_TRUE(posizioni.contains(
        uR"({"codcli":"000014","codvuoto":"BT","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s))
        << posizioni.join(u'\n').toStdString();
    EXPECT_TRUE(posizioni.contains(
        uR"({"codcli":"000012","codvuoto":"BT","vuoti in carico":4,"vuoti resi":4,"progressivo resi":9})"_s))
        << posizioni.join(u'\n').toStdString();
    const QStringList stampa = Scritto(file);
    // Too wide for their columns, the customer's totals are not shown with digits lost.
    EXPECT_TRUE(stampa.contains(u"|                                                         |Totale  BT           |********|"
                                u"*********|        0|*********|       5,50|"_s))
        << stampa.join(u'\n').toStdString();
}

TEST_F(Programma, UpdatingTheListCreatesTheMissingPositions)
{
    creaDb();
    const QString file = QDir(azienda.root()).filePath(u"lista.txt"_s);
    const auto e = esegui({u"option tstampa 1"_s, u"check Aggiorna_Lista 1"_s, u"option dstampa 2"_s, u"savefile "_s + file,
                           u"answer Yes"_s, u"click CmdOK"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QStringList clienti = tabella(u"posvuoticli"_s);
    ASSERT_EQ(clienti.size(), 5) << clienti.join(u'\n').toStdString();
    const QString oggi = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    for (int i : {1, 4}) {
        EXPECT_TRUE(clienti[i].contains(u"\"addebito cauzioni\":\"S\""_s)) << clienti[i].toStdString();
        EXPECT_TRUE(clienti[i].contains(u"\"Gestione Premi\":\"N\""_s)) << clienti[i].toStdString();
        EXPECT_TRUE(clienti[i].contains(oggi)) << clienti[i].toStdString();
    }
    const QStringList posizioni = tabella(u"posvuotivuo"_s);
    EXPECT_EQ(posizioni.size(), 10) << posizioni.join(u'\n').toStdString();
    EXPECT_TRUE(posizioni.contains(
        uR"({"codcli":"000020","codvuoto":"CASSA","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s));
    EXPECT_TRUE(posizioni.contains(
        uR"({"codcli":"000030","codvuoto":"BT","vuoti in carico":0,"vuoti resi":0,"progressivo resi":0})"_s));
}

// Another program's repair loses the positions while the window is open: the list update that follows
// creates no position over them, and says why, naming the file.
TEST_F(Programma, AListUpdateAfterARepairThatLostPositionsCreatesNone)
{
    creaDb();
    const QString db = win::resolvePath(PercorsoDbVuoti());
    db::RepairReport riparazione;
    bool tenuto = false;
    const auto e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda,
        {u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"answer No"_s, u"click CmdOK"_s,
         u"option tstampa 1"_s, u"check Aggiorna_Lista 1"_s, u"set TClIn 1"_s, u"key TClIn Tab"_s,
         u"set TClFi 999999"_s, u"key TClFi Tab"_s, u"option dstampa 2"_s, u"answer Yes"_s, u"click CmdOK"_s,
         u"close"_s},
        u"finestra:1"_s,
        [&] {
            ASSERT_TRUE(testing::AzzeraRadice(db, u"posvuotivuo"_s));
            riparazione = db::repairDatabase(db);
        },
        &tenuto);
    ASSERT_TRUE(tenuto);
    ASSERT_FALSE(riparazione.complete());
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(u"L'aggiornamento della lista clienti non è stato registrato: l'archivio "_s + win::displayPath(db) +
                           u" è stato riparato e non è stato possibile recuperare tutti i record."_s)
                  .size(),
              1)
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(tabella(u"posvuotivuo"_s).isEmpty());
}

// Another program's repair puts a new file in the database's place while the window is open: the reset,
// the list update and the rebuild that follow write nothing and say, in words, that the program must start
// again.
TEST_F(Programma, ARunAfterARepairReplacedTheDatabaseAsksForANewStart)
{
    creaDb();
    const QString db = win::resolvePath(PercorsoDbVuoti());
    const QString file = QDir(azienda.root()).filePath(u"sostituito.txt"_s);
    const QStringList casi[] = {
        {u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"set TClIn 1"_s, u"key TClIn Tab"_s,
         u"set TClFi 999999"_s, u"key TClFi Tab"_s, u"answer Yes"_s},
        {u"option tstampa 1"_s, u"check Aggiorna_Lista 1"_s, u"set TClIn 1"_s, u"key TClIn Tab"_s, u"set TClFi 999999"_s,
         u"key TClFi Tab"_s, u"answer Yes"_s},
        QStringList{u"option tstampa 4"_s, u"set TClIn 1"_s, u"key TClIn Tab"_s, u"set TClFi 999999"_s, u"key TClFi Tab"_s} +
            kPeriodo2024 + QStringList{u"answer Yes"_s},
    };
    for (const QStringList& run : casi) {
        SCOPED_TRACE(run.join(u' ').toStdString());
        QStringList dopo;
        bool tenuto = false;
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda,
            QStringList{u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"answer No"_s,
                        u"click CmdOK"_s} +
                run + QStringList{u"option dstampa 2"_s, u"savefile "_s + file, u"click CmdOK"_s, u"close"_s},
            u"finestra:1"_s,
            [&] {
                db::repairDatabase(db);
                dopo = tabella(u"posvuotivuo"_s) + tabella(u"posvuoticli"_s);
            },
            &tenuto);
        ASSERT_TRUE(tenuto);
        const QStringList box = e.log.filter(u"è stato riparato o compattato da un altro programma mentre questo lo "
                                             u"teneva aperto: chiudere il programma e avviarlo di nuovo"_s);
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        // The cause in words, naming the file as the system reads it: never the engine's own text.
        EXPECT_TRUE(box[0].contains(u"CmdOK_Click :\\n3051-Il file "_s + win::displayPath(db) +
                                    u" è stato riparato o compattato"_s))
            << box[0].toStdString();
        EXPECT_FALSE(box[0].contains(u"5-3051"_s) || box[0].contains(u"'"_s + db)) << box[0].toStdString();
        EXPECT_EQ(tabella(u"posvuotivuo"_s) + tabella(u"posvuoticli"_s), dopo);
    }
}

TEST_F(Programma, TheDispatchAsksAndRefusesBeforeAnythingRuns)
{
    creaDb();
    const QString file = QDir(azienda.root()).filePath(u"vuoto.txt"_s);
    const auto e = esegui({
        // A reset answered No.
        u"option tstampa 5"_s, u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"answer No"_s, u"click CmdOK"_s,
        // The opening balances without their causal.
        u"option tstampa 6"_s, u"click CmdOK"_s,
        // A range the wrong way round.
        u"option tstampa 2"_s, u"set TClIn 20"_s, u"key TClIn Tab"_s, u"set TClFi 10"_s, u"key TClFi Tab"_s,
        u"click CmdOK"_s,
        // A period without movements.
        u"set TClIn 1"_s, u"key TClIn Tab"_s, u"set TClFi 999999"_s, u"key TClFi Tab"_s, u"option tstampa 0"_s,
        u"set TData 01/01/2025"_s, u"key TData Tab"_s, u"set TDataF 31/12/2025"_s, u"key TDataF Tab"_s,
        u"option dstampa 2"_s, u"savefile "_s + file, u"click CmdOK"_s,
        // An empty that is no empty.
        u"set codice_vuoto VINO1"_s, u"key codice_vuoto Tab"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(e.log.contains(box(u"Azzeramento Situazione Vuoti Sui Clienti"_s, u"none"_s,
                                   u"Questa operazione Azzera per i clienti selezioanti i progressivi del Vuoto <BT>.\\n"
                                   u"Prima di procedere si consiglia di eseguire le copie degli archivi.\\n"
                                   u"Per il corretto funzionamento di questa operazione è necessario che gli archivi\\n"
                                   u"non siano utilizzati da nessun altro utente.\\nVuoi Continuare ?"_s,
                                   u"YesNo"_s)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"<Caus_x_Saldo_Iniziale>"_s)) << log.toStdString();
    EXPECT_TRUE(e.log.contains(box(u"Stampa/Manutenzione  Vuoti"_s, u"information"_s,
                                   u"Il Cliente Finale deve essere superiore al cliente Iniziale"_s)));
    EXPECT_TRUE(e.log.contains(box(u"Stampa/Manutenzione  Vuoti"_s, u"information"_s,
                                   u"Non Ci Sono Movimenti da stampare per il periodo selezionato"_s)));
    EXPECT_TRUE(e.log.contains(box(u"Vuoti"_s, u"exclamation"_s, u"Codice vuoto inesistente."_s)));
    // Nothing was reset.
    EXPECT_TRUE(tabella(u"posvuotivuo"_s).contains(
        uR"({"codcli":"000012","codvuoto":"BT","vuoti in carico":20,"vuoti resi":4,"progressivo resi":9})"_s));
}

// The index of the empties' table dropped by another hand: the start names the file and the cause and
// says what the clerk can do about it.
TEST_F(Programma, ADroppedIndexIsToldWithTheWayOn)
{
    creaDb();
    {
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(u"DROP TABLE tabvuoti"_s);
        d->execute(u"CREATE TABLE tabvuoti (codart text(13), descrizione text(30), [prezzo a cauzione] double, "
                   u"[prezzo di vendita] double)"_s);
    }
    const auto e = esegui({});
    EXPECT_EQ(e.stato, 1);
    EXPECT_EQ(e.log, QStringList{box(u"Attenzione"_s, u"exclamation"_s,
                                     u"Impossibile aprire l'archivio dei vuoti: il file "_s +
                                         win::displayPath(PercorsoDbVuoti()) +
                                         u": 'ind_vuoti' non è un indice della tabella 'tabvuoti' (errore 3800).\\n"
                                         u"Per proseguire riparare l'archivio con il pulsante Ripara della Gestione "
                                         u"Vuoti, oppure ripristinarlo da una copia di sicurezza."_s)});
}

TEST_F(Programma, StartUpRefusals)
{
    // No empties database.
    auto e = esegui({});
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(u"Attenzione"_s, u"exclamation"_s,
                                u"Tabella Vuoti Inesistente (Errore 3024), Impossibile eseguire il Programma"_s));

    // A file that is no database: one repair, then the program ends instead of repairing for ever.
    ASSERT_TRUE(azienda.scriviFile(win::resolvePath(PercorsoDbVuoti()), {u"non un archivio"_s}));
    e = esegui({});
    EXPECT_EQ(e.stato, 1);
    const QString nome = win::displayPath(PercorsoDbVuoti());
    EXPECT_EQ(e.log, (QStringList{box(u"Attenzione"_s, u"exclamation"_s,
                                      u"Archivio dei vuoti "_s + nome +
                                          u" Danneggiato (Errore 3049). Segue la riparazione del Data Base"_s),
                                  box(u"Attenzione"_s, u"exclamation"_s,
                                      u"Impossibile aprire l'archivio dei vuoti: il file "_s + nome +
                                          u" è danneggiato (errore 3049).\\nPer proseguire ripristinare l'archivio da "
                                          u"una copia di sicurezza."_s)}));

    // The empties management switched off in the document parameters.
    testing::TempCompany spenta;
    QString errore;
    ASSERT_TRUE(spenta.carica(R"({"type": "RecParDocumenti", "CodTabella": "PVN", "CodiceTab": "", "GestioneVuoti": "0"})",
                              &errore))
        << errore.toStdString();
    e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), spenta, {}, {}, u"spenta"_s);
    EXPECT_EQ(e.stato, 1);
    ASSERT_FALSE(e.log.isEmpty());
    EXPECT_EQ(e.log.last(), box(u"Attenzione"_s, u"exclamation"_s,
                                u"La Gestione Vuoti non è attiva, Impossibile eseguire il Programma"_s));
}

// The positions' table unreadable: the start that repairs, and every start after it until the user
// chooses, asks about the records lost (the file, the table, the kept damaged file); No ends the
// program before a rebuild or a list update could store positions from zero.
TEST_F(Programma, ARepairThatLostPositionsIsAskedAboutAtEveryStart)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, u"posvuotivuo"_s));
    for (int avvio = 0; avvio < 2; ++avvio) {
        const auto e = esegui({u"startanswer No"_s, u"close"_s});
        EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
        const QStringList copie = testing::CopieAccanto(file);
        ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
        ASSERT_EQ(e.log.size(), avvio == 0 ? 2 : 1) << e.log.join(u'\n').toStdString();
        if (avvio == 0) {
            EXPECT_EQ(e.log[0], box(u"Attenzione"_s, u"exclamation"_s,
                                    u"Tabella Posizioni Vuoti Danneggiata (Errore 3049) nell'archivio "_s +
                                        win::displayPath(file) + u". Segue la riparazione del Data Base"_s));
        }
        const QString& domanda = e.log.last();
        EXPECT_TRUE(domanda.startsWith(u"BOX\tAttenzione\texclamation\tYesNo\tL'archivio "_s + win::displayPath(file) +
                                       u" è stato riparato il "_s))
            << domanda.toStdString();
        EXPECT_TRUE(domanda.contains(u", ma non è stato possibile recuperare tutti i record.\\nRecord persi: tabella "
                                     u"Posizioni Vuoti: tutti i record (4).\\nIl file danneggiato è stato conservato come "_s +
                                     QFileInfo(file).absolutePath() + u'/' + copie[0] + u". Non è una copia"_s))
            << domanda.toStdString();
        EXPECT_TRUE(domanda.endsWith(u"(No: il programma termina senza registrare nulla)"_s)) << domanda.toStdString();
        EXPECT_TRUE(tabella(u"posvuotivuo"_s).isEmpty());
    }
}

// The repair of all three tables of the database, followed as its question says: the empties reloaded,
// then the rebuild over the dates the question gives. Every customer's empties held come back; what
// differs is only what the question said no menu brings back, for the customers it named.
TEST_F(Programma, TheWayBackTheQuestionGivesBringsBackEveryEmptyHeld)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    // Positions as the movements make them, before the damage.
    const QStringList periodo{u"set TData 20/12/2023"_s, u"key TData Tab"_s, u"set TDataF 31/12/2024"_s,
                              u"key TDataF Tab"_s};
    ASSERT_FALSE(suFile(4, periodo, {u"answer Yes"_s}).isEmpty());
    const auto leggi = [](const QString& nome, const QStringList& chiavi) {
        QMap<QString, QJsonObject> righe;
        for (const QString& r : tabella(nome)) {
            const QJsonObject o = QJsonDocument::fromJson(r.toUtf8()).object();
            QStringList k;
            for (const QString& c : chiavi)
                k << o.value(c).toString();
            righe.insert(k.join(u' '), o);
        }
        return righe;
    };
    const QStringList chiaviPosizione{u"codcli"_s, u"codvuoto"_s};
    const auto posizioniPrima = leggi(u"posvuotivuo"_s, chiaviPosizione);
    const auto clientiPrima = leggi(u"posvuoticli"_s, {u"codcli"_s});
    ASSERT_EQ(posizioniPrima.size(), 7);

    for (const QString& t : {u"tabvuoti"_s, u"posvuoticli"_s, u"posvuotivuo"_s})
        ASSERT_TRUE(testing::AzzeraRadice(file, t));
    auto e = esegui({u"startanswer Yes"_s, u"close"_s});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 2) << e.log.join(u'\n').toStdString();
    const QString domanda = e.log[1];
    const QRegularExpression date(u"eseguirla su tutti i clienti, con Data Iniziale (\\S+) \\(il primo movimento dei "
                                  u"vuoti della ditta\\) e Data Finale non anteriore al (\\S+) \\(l'ultimo\\)"_s);
    const QRegularExpressionMatch m = date.match(domanda);
    ASSERT_TRUE(m.hasMatch()) << domanda.toStdString();
    EXPECT_EQ(m.captured(1), u"20/12/2023"_s);
    EXPECT_EQ(m.captured(2), u"02/03/2024"_s);
    EXPECT_TRUE(domanda.contains(u"Nessun menu riporta i vuoti resi e il progressivo resi: vanno inseriti di nuovo in "
                                 u"\"Gestione Vuoti\" per i clienti 000012, 000014, 000015, 000020."_s))
        << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(u"codice contratto, gestione, stampa e importo dei premi): la \"Ricostruzione Saldo "
                                 u"Vuoti\" ne crea le righe vuote, e vanno inseriti di nuovo in \"Gestione Vuoti\" per i "
                                 u"clienti 000012, 000014, 000015, 000020."_s))
        << domanda.toStdString();

    // The empties reloaded from the articles as the question says, then the rebuild with its dates.
    const auto articoli = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEDIT"), azienda,
                                                   {u"click AggiornaTabVuo"_s, u"close"_s});
    ASSERT_EQ(articoli.stato, 0) << articoli.log.join(u'\n').toStdString() << articoli.errori.toStdString();
    QStringList vuotiDopo;
    for (const QString& r : tabella(u"tabvuoti"_s))
        vuotiDopo << QJsonDocument::fromJson(r.toUtf8()).object().value(u"codart"_s).toString().trimmed();
    ASSERT_EQ(vuotiDopo, (QStringList{u"BT"_s, u"CASSA"_s}));
    ASSERT_FALSE(suFile(4,
                        {u"set TData "_s + m.captured(1), u"key TData Tab"_s, u"set TDataF "_s + m.captured(2),
                         u"key TDataF Tab"_s},
                        {u"answer Yes"_s})
                     .isEmpty());

    // A lost row the rebuild does not make again holds nothing: its customer has no empties movement,
    // and its figures are zero or named as lost for good.
    const QStringList nominati{u"000012"_s, u"000014"_s, u"000015"_s, u"000020"_s};
    const auto posizioniDopo = leggi(u"posvuotivuo"_s, chiaviPosizione);
    for (auto p = posizioniPrima.begin(); p != posizioniPrima.end(); ++p) {
        SCOPED_TRACE(p.key().toStdString());
        QJsonObject atteso = *p;
        atteso[u"vuoti resi"_s] = 0;
        atteso[u"progressivo resi"_s] = 0;
        const QJsonObject dopo = posizioniDopo.value(p.key(), atteso);
        EXPECT_EQ(dopo.value(u"vuoti in carico"_s).toInt(), p->value(u"vuoti in carico"_s).toInt());
        // Only what the question named as lost for good differs, and only for the customers it named.
        EXPECT_EQ(dopo, atteso);
        if (dopo != *p) {
            EXPECT_TRUE(nominati.contains(p->value(u"codcli"_s).toString()));
        }
    }
    const auto clientiDopo = leggi(u"posvuoticli"_s, {u"codcli"_s});
    for (auto c = clientiPrima.begin(); c != clientiPrima.end(); ++c) {
        SCOPED_TRACE(c.key().toStdString());
        QJsonObject prima = *c, dopo = clientiDopo.value(c.key(), prima);
        if (dopo != prima) {
            EXPECT_TRUE(nominati.contains(c.key()));
        }
        for (const QString& detto : {u"rifbollereso1"_s, u"rifbollereso2"_s, u"data ultimo reso"_s,
                                     u"data scarico progresi"_s, u"addebito cauzioni"_s, u"Codice Contratto"_s,
                                     u"Gestione Premi"_s, u"Stampa Premi"_s, u"Importo Premi"_s}) {
            prima.remove(detto);
            dopo.remove(detto);
        }
        EXPECT_EQ(dopo, prima);
    }
    // Nobody gained a position the movements do not give.
    for (const QString& k : posizioniDopo.keys())
        EXPECT_TRUE(posizioniPrima.contains(k)) << k.toStdString();
}

// The kept copy's index lost too: the customers the question names are those the movements tell.
TEST_F(Programma, WhenTheKeptCopyTellsNoCustomerTheMovementsDo)
{
    creaDb();
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, u"posvuotivuo"_s));
    ASSERT_TRUE(testing::AzzeraRadice(file, u"posvuotivuo:ind_posvuo_vuoti"_s));
    const auto e = esegui({u"startanswer No"_s, u"close"_s});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    ASSERT_FALSE(e.log.isEmpty());
    // 000020 held nothing and was never moved: nothing tells of it.
    EXPECT_TRUE(e.log.last().contains(u"Nessun menu riporta i vuoti resi e il progressivo resi: vanno inseriti di nuovo "
                                      u"in \"Gestione Vuoti\" per i clienti 000012, 000014, 000015.\\n"_s))
        << e.log.last().toStdString();
}

// A position's column missing: the box keeps its words and names the file, the table and the field.
TEST_F(Programma, AMissingColumnIsNamedWithItsTableAndFile)
{
    creaDb();
    sqlite3* db = db::detail::openFile(win::resolvePath(PercorsoDbVuoti()), false);
    EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE posvuotivuo RENAME COLUMN \"vuoti resi\" TO resi", nullptr, nullptr, nullptr),
              SQLITE_OK);
    db::detail::closeFile(db);
    const QString file = QDir(azienda.root()).filePath(u"stampa.txt"_s);
    const auto e = esegui({u"option tstampa 1"_s, u"set TClFi 999999"_s, u"option dstampa 2"_s, u"savefile "_s + file,
                           u"click CmdOK"_s});
    EXPECT_TRUE(e.log.contains(box(u"VELMPEMP"_s, u"critical"_s,
                                   u"Alcuni campi da valorizzare non esistono nel data base. Si consiglia di lanciare "
                                   u"Gestione Vuoti per la generazione dei campi mancanti. - errore 3265 - il file "_s +
                                       win::displayPath(PercorsoDbVuoti()) +
                                       u": il campo 'vuoti resi' non esiste nella tabella 'posvuotivuo'."_s)))
        << e.log.join(u'\n').toStdString();
}

TEST_F(Programma, TheWorkingDepositOfTheOptionsChoosesTheDepositOnlyWhenItIsOne)
{
    creaDb();
    const QString opzioni = azienda.cartellaWindows() + u"/CANTINA.INI"_s;
    const struct {
        const char* valore;
        const char* deposito;
        bool anteriori;  // the deposit has a movement before the period
    } casi[] = {
        {"001", "Deposito:001 Magazzino Nord", false},
        // Beyond the deposits of the company: the first stays chosen and the program starts.
        {"009", "Deposito:000 Deposito Centrale", true},
        {"abc", "Deposito:000 Deposito Centrale", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        ASSERT_TRUE(azienda.scriviFile(opzioni, {u"DepositoDiLavoroOrdin="_s + QString::fromLatin1(c.valore)}));
        const QStringList stampa = suFile(0, kPeriodo2024, c.anteriori ? QStringList{u"answer Yes"_s} : QStringList{});
        ASSERT_GT(stampa.size(), 3);
        EXPECT_TRUE(stampa[3].contains(QString::fromLatin1(c.deposito))) << stampa[3].toStdString();
    }
}

// An options file that is there and is no plain file is named, and the program stops before the
// working deposit or the opening balances' causal could be taken for unset.
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    creaDb();
    const QString opzioni = azienda.cartellaWindows() + u"/CANTINA.INI"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    const auto e = esegui({u"close"_s});
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, QStringList{box(u"Stampa/Manutenzione  Vuoti"_s, u"information"_s,
                                     u"Il file "_s + opzioni +
                                         u" non può essere letto: non è un file ordinario: è una pipe. "
                                         u"Impossibile proseguire."_s)});
}

// Killed with its printout whole and before its commit, a rebuild or a reset leaves a printout of
// changes that were not stored and the database as it was: the next start says so, once, and the
// run done again prints what the killed one printed.
TEST_F(Programma, ARunKilledBeforeItsCommitIsToldByTheNextStart)
{
    creaDb();
    const auto tabelle = [] {
        auto d = db::Database::open(PercorsoDbVuoti());
        QStringList nomi;
        for (auto rs = d->openSnapshot(u"SELECT name FROM sqlite_master ORDER BY name"_s); !rs->eof(); rs->moveNext())
            nomi << rs->value(u"name"_s).toString();
        return nomi;
    };
    const QStringList schema = tabelle();
    const struct {
        int opzione;
        QStringList selezioni;  // with the answers to its questions
        QString detto;
    } casi[] = {
        {4, QStringList(kPeriodo2024) << u"answer Yes"_s << u"answer Yes"_s,
         u"La ricostruzione del saldo vuoti iniziata il "_s},
        {5, {u"answer Yes"_s}, u"L'azzeramento dei progressivi vuoti iniziato il "_s},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.opzione);
        const QStringList prima = tabella(u"posvuotivuo"_s);
        const QString file = QDir(azienda.root()).filePath(u"interrotta.txt"_s);
        QFile::remove(file);
        const QStringList script = QStringList{u"option tstampa %1"_s.arg(c.opzione)}
                                   << u"option dstampa 2"_s << u"savefile "_s + file << c.selezioni << u"click CmdOK"_s
                                   << u"close"_s;
        auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP"), azienda, script,
                                          {u"CELLARIX_ARRESTO_PROVA=completata:1"_s});
        ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
        // A reset prints nothing: no file is made.
        const QStringList stampata = QFile::exists(file) ? Scritto(file) : QStringList();
        EXPECT_EQ(tabella(u"posvuotivuo"_s), prima);

        e = esegui({u"close"_s});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QStringList detto = e.log.filter(u"interrott"_s);
        ASSERT_EQ(detto.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(detto[0].startsWith(box(u"Stampa/Manutenzione  Vuoti"_s, u"information"_s, c.detto))) << detto[0].toStdString();
        e = esegui({u"close"_s});
        EXPECT_TRUE(e.log.filter(u"interrott"_s).isEmpty()) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(tabelle(), schema);

        EXPECT_EQ(suFile(c.opzione, c.selezioni), stampata);
        EXPECT_NE(tabella(u"posvuotivuo"_s), prima);
    }
}

// A statement whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file, the file as it was and nothing beside it; a rebuild whose
// printout cannot be completed stores nothing, and its box says so.
TEST_F(Programma, APrintoutThatCannotBeCompletedIsToldAndStoresNothing)
{
    creaDb();
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP");
    p.azienda = &azienda;
    p.script = [](const QString& file) {
        return QStringList{u"option tstampa 1"_s, u"option dstampa 2"_s, u"savefile "_s + file, u"click CmdOK"_s};
    };
    QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();

    // A reset prints nothing: no file it cannot replace stops it (it replaces none).
    const QStringList prima = tabella(u"posvuotivuo"_s);
    const struct {
        int opzione;
        QStringList selezioni;  // with the answers to its questions
        QString nonRegistrato;
    } casi[] = {
        {4, QStringList(kPeriodo2024) << u"answer Yes"_s << u"answer Yes"_s,
         u"La ricostruzione del saldo vuoti non è stata registrata."_s},
    };
    for (const auto& c : casi) {
        p.nonSostituibile = true;
        p.script = [&c](const QString& file) {
            return QStringList{u"option tstampa %1"_s.arg(c.opzione)}
                   << u"option dstampa 2"_s << u"savefile "_s + file << c.selezioni << u"click CmdOK"_s;
        };
        testing::EsitoProgramma e;
        errori = testing::VerificaStampaFallita(p, &e);
        EXPECT_TRUE(errori.isEmpty()) << c.opzione << ": " << errori.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.join(u'\n').contains(c.nonRegistrato)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(tabella(u"posvuotivuo"_s), prima) << c.opzione;
    }
}

// The statements and the operations on the positions one after the other in one sitting do what
// they do each after a start of its own: the program keeps no copy of the positions it rewrote.
TEST(Sessione, RunsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    const auto corsa = [](int opzione, const QStringList& selezioni, const QStringList& risposte) {
        return [=](const QString& file) {
            return QStringList{u"option tstampa %1"_s.arg(opzione)}
                   << selezioni << u"option dstampa 2"_s << u"savefile "_s + file << risposte << u"click CmdOK"_s;
        };
    };
    const auto situazione = corsa(1, {}, {});
    // The bottles of customers 12 to 15, for their reset and the statement after it.
    const QStringList bottiglie{u"set codice_vuoto BT"_s, u"key codice_vuoto Tab"_s, u"set TClIn 12"_s,
                                u"key TClIn Tab"_s,       u"set TClFi 15"_s,          u"key TClFi Tab"_s};
    registri::prova::Sessione s;
    s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMPEMP");
    s.azienda = [] {
        auto azienda = std::make_unique<testing::TempCompany>();
        preparaAzienda(*azienda);
        creaDb();
        return azienda;
    };
    s.corse = {situazione, corsa(4, kPeriodo2024, {u"answer Yes"_s, u"answer Yes"_s}), situazione,
               corsa(5, bottiglie, {u"answer Yes"_s}), corsa(1, bottiglie, {})};
    s.altroStato = [](const testing::TempCompany&) { return tabella(u"posvuoticli"_s) + tabella(u"posvuotivuo"_s); };
    QList<QByteArray> stampe;
    const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    // The statement after the rebuild shows what it wrote.
    ASSERT_EQ(stampe.size(), 5);
    EXPECT_NE(stampe[0], stampe[2]);
}

}  // namespace
}  // namespace cellarix::velmpemp
