// VELMRTRA's definitive print as a user runs it, through the UI script driver: the register file, then
// the next start going on from the stored date with nothing left to print.
#include "VELMRTRA/tests/Azienda.h"
#include "registers/tests/NelFrattempo.h"
#include "registers/tests/Sessione.h"
#include "shared/codec/Cp1252.h"
#include "testing/Interruzioni.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace cellarix::velmrtra {
namespace {

QStringList righe(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString testo = cp1252::decode(f.readAll());
    if (testo.endsWith(QLatin1String("\r\n")))
        testo.chop(2);
    return testo.split(QStringLiteral("\r\n"));
}

TEST(ProgrammaDefinitiva, PrintsThenGoesOnFromTheStoredDate)
{
    prova::AziendaRegistro azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("definitiva.txt"));
    const QStringList definitiva{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                                 QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                                 QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                                 QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                                 QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK"),
                                 QStringLiteral("close")};
    testing::EsitoProgramma e = testing::EseguiProgramma(eseguibile, azienda, definitiva);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Stampa Definitiva")).size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.last().endsWith(QLatin1String("Elaborazione terminata"))) << e.log.join(u'\n').toStdString();
    prova::aggiornaAtteso("definitiva.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("definitiva.txt"));

    // What the print wrote, as the data tool shows it: the marks, the category movements, the deposit.
    const QString strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    QString errore;
    QStringList movimenti;
    for (const QJsonObject& o : testing::DumpFile(strumento, azienda, 8, &errore))
        movimenti << o.value(QStringLiteral("RigaMov")).toString() + u'|' + o.value(QStringLiteral("CodArt")).toString() +
                         u'|' + o.value(QStringLiteral("CodCausale")).toString() + u'|' +
                         QString::number(o.value(QStringLiteral("QtaMov")).toDouble()) + u'|' +
                         o.value(QStringLiteral("FlagRegistri")).toString();
    ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
    movimenti.sort();
    EXPECT_EQ(movimenti, (QStringList{
                             QStringLiteral("00001|CAT01|261|90|SNN   c"), QStringLiteral("00001|VR075|001|120|S     C"),
                             QStringLiteral("00002|CAT01|262|27|SNN   c"), QStringLiteral("00002|VB150|002|10|S     C"),
                             QStringLiteral("00003|CAT02|262|15|SNN   c"), QStringLiteral("00003|VR075|001|12|S     C"),
                             QStringLiteral("00004|VR075|050|6|S     C"),  QStringLiteral("00005|VR075|050|12|S     C"),
                             QStringLiteral("00006|VR075|050|6|S     C"),  QStringLiteral("00007|-C|002|30|S     C"),
                             QStringLiteral("00008|VR5|001|4|"),           QStringLiteral("00009|VR075|001|60|"),
                             QStringLiteral("00010|VB150|001|8|      C"),  QStringLiteral("00011|CAT01|261|100|"),
                             QStringLiteral("00012|OE1|001|50|"),          QStringLiteral("00013|VR5|002|2|"),
                         }))
        << movimenti.join(u'\n').toStdString();
    for (const QJsonObject& o : testing::DumpFile(strumento, azienda, 14))
        if (o.value(QStringLiteral("CodDeposito")).toString() == QLatin1String("001")) {
            EXPECT_EQ(o.value(QStringLiteral("UltStampaReg")).toString().left(10) +
                          o.value(QStringLiteral("UltRigaReg")).toString().left(10),
                      QStringLiteral("  20012016    000125"));
        }

    // The next start proposes the day after the last registration date printed; nothing is left.
    const QStringList ancora{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                             QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                             QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                             QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                             QStringLiteral("click CmdOK"),           QStringLiteral("close")};
    e = testing::EseguiProgramma(eseguibile, azienda, ancora);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(
        QLatin1String("Non Ci Sono Movimenti da trattare per il periodo selezionato ma ci sono n.0001 movimenti con "
                      "data registrazione \\nminore del 21/01/2016")))
        << e.log.join(u'\n').toStdString();
}

// A definitive print that prints nothing, answered No at a question of its scan or finding nothing left
// to print, leaves the file chosen as it was: the older printout in it stays whole, its time too.
TEST(ProgrammaDefinitiva, APrintThatPrintsNothingLeavesTheChosenFileAsItWas)
{
    prova::AziendaRegistro azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("registro.txt"));
    const QDateTime ieri = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("registro di ieri\r\n");
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(ieri, QFileDevice::FileModificationTime));
    }
    const auto definitiva = [](const QString& file, const QStringList& risposte) {
        return QStringList{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("savefile ") + file}
               << risposte << QStringLiteral("click CmdOK") << QStringLiteral("close");
    };
    const auto intatto = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("registro di ieri\r\n"));
        EXPECT_EQ(QFileInfo(file).lastModified(), ieri);
        EXPECT_EQ(QDir(azienda.root()).entryList({QStringLiteral(".registro.txt*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    };
    testing::EsitoProgramma e = testing::EseguiProgramma(eseguibile, azienda, definitiva(file, {QStringLiteral("answer No")}));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    intatto();

    const QString stampato = QDir(azienda.root()).filePath(QStringLiteral("stampato.txt"));
    e = testing::EseguiProgramma(eseguibile, azienda,
                                 definitiva(stampato, {QStringLiteral("answer Yes"), QStringLiteral("answer Yes")}));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(righe(stampato), prova::atteso("definitiva.txt"));
    e = testing::EseguiProgramma(eseguibile, azienda, definitiva(file, {QStringLiteral("answer Yes")}));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Non Ci Sono Movimenti da trattare per il periodo selezionato")))
        << e.log.join(u'\n').toStdString();
    intatto();
}

// A definitive print whose file cannot begin (a folder chosen as the file; a read-only file; no room
// beside the file for the printout to be put in its place whole) is refused in one box that names the
// file and the cause, and says that nothing was registered; nothing is.
TEST(ProgrammaDefinitiva, AFileThatCannotBeginRefusesThePrintSayingNothingWasRegistered)
{
    prova::AziendaRegistro azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QString eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    const QString strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    const QDir cartella(azienda.root());
    QDir().mkpath(cartella.filePath(QStringLiteral("cartella.txt")));
    const auto prepara = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("registro di ieri\r\n") == 18;
    };
    const QString sola = cartella.filePath(QStringLiteral("sola.txt"));
    ASSERT_TRUE(prepara(sola));
    QFile::setPermissions(sola, QFileDevice::ReadOwner);
    const QString lungo = cartella.filePath(QString(240, u'r') + QStringLiteral(".txt"));
    ASSERT_TRUE(prepara(lungo));
    const auto stato = [&] {
        QString errore;
        QStringList righe;
        for (const int numero : {8, 14})
            for (const QJsonObject& o : testing::DumpFile(strumento, azienda, numero, &errore))
                righe << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return righe;
    };
    const QStringList prima = stato();
    ASSERT_FALSE(prima.isEmpty());
    const struct {
        QString file;
        QString causa;
    } casi[] = {
        {cartella.filePath(QStringLiteral("cartella.txt")), QStringLiteral("al suo posto c'è una cartella")},
        {sola, QStringLiteral("il file è in sola lettura")},
        {lungo, QStringLiteral("nella sua cartella non si può creare il file provvisorio (il nome del file è troppo lungo)")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file.toStdString());
        const testing::EsitoProgramma e = testing::EseguiProgramma(
            eseguibile, azienda,
            {QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"), QStringLiteral("option Tstampa 1"),
             QStringLiteral("option dstampa 2"), QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
             QStringLiteral("savefile ") + c.file, QStringLiteral("click CmdOK"), QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        ASSERT_FALSE(e.log.isEmpty());
        EXPECT_TRUE(e.log.last().endsWith(
            QStringLiteral("\tcritical\tOK\tImpossibile scrivere il file ") + c.file + QStringLiteral(": ") + c.causa +
            QStringLiteral(".\\nLa stampa definitiva non è stata registrata: nessun movimento è stato segnato come "
                           "stampato e i progressivi sono rimasti invariati. Ripetere la stampa.")))
            << e.log.join(u'\n').toStdString();
        EXPECT_EQ(stato(), prima);
    }
    for (const QString& file : {sola, lungo}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "registro di ieri\r\n");
    }
}

testing::ProvaInterruzioni definitivaDaInterrompere()
{
    testing::ProvaInterruzioni p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    p.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    p.azienda = [] { return std::make_unique<prova::AziendaRegistro>(); };
    p.script = [](const QString& file) {
        return QStringList{QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                           QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK"),
                           QStringLiteral("close")};
    };
    p.fileArchivio = {4, 8, 14};
    p.interrottaDetta = true;
    return p;
}

// Killed at any of its points, the definitive print leaves nothing behind: the rerun prints the same
// period with the same numbering and stores what one whole run stores. One case a point: a run of them
// all takes longer than a test's time limit on a busy machine.
class ProgrammaDefinitivaUccisa : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgrammaDefinitivaUccisa, AKilledPrintIsCompletedExactlyByARerun)
{
    const QStringList guasti = testing::VerificaInterruzione(definitivaDaInterrompere(), QString::fromLatin1(GetParam()));
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Punti, ProgrammaDefinitivaUccisa,
                         ::testing::Values("marca:1", "marca:4", "marca:7", "registrazione:1", "registrazione:3",
                                           "progressivo:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Killed a while after it took the store, wherever that falls, the same; a run may outlive the times.
TEST(ProgrammaDefinitiva, AKilledPrintIsCompletedExactlyByARerun)
{
    int uccisi = 0;
    const QStringList guasti = testing::VerificaInterruzioni(
        definitivaDaInterrompere(), {QStringLiteral("tempo:0"), QStringLiteral("tempo:3"), QStringLiteral("tempo:15")},
        &uccisi);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    EXPECT_GE(uccisi, 1);
}

// Killed just before, during and right after its commit, the print has written every line of its
// printout: once stored, a rerun has nothing more to print.
INSTANTIATE_TEST_SUITE_P(AlCommit, ProgrammaDefinitivaUccisa, ::testing::Values("completata:1", "sincronia:1", "conferma:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Another program takes the store between the print's note and its unit: the print is refused, says
// so, and is never told as interrupted.
TEST(ProgrammaDefinitiva, APrintRefusedAfterItsNoteIsNeverToldAsInterrupted)
{
    const QStringList guasti = testing::VerificaStampaRifiutata(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// Other programs open, read and write the company all through the print.
TEST(ProgrammaDefinitiva, OtherProgramsAtWorkNeitherStopNorChangeThePrint)
{
    const QStringList guasti = testing::VerificaConAltriProgrammi(
        definitivaDaInterrompere(),
        R"({"CodDep":"002","CodArt":"VR075","datdoc":"20170105","DatReg":"20170105","CodCausale":"001","QtaMov":"1"})");
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

TEST(ProgrammaDefinitiva, TwoPrintsAtOnceTheSecondWaitsForTheFirst)
{
    const QStringList guasti = testing::VerificaDueInsieme(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// A second definitive print in one sitting goes on from the line and date the first one stored, as
// it does after a start of its own.
TEST(ProgrammaDefinitiva, PrintsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    const auto definitiva = [](const char* fine) {
        return [=](const QString& file) {
            return QStringList{QStringLiteral("set TDataF ") + QLatin1String(fine), QStringLiteral("key TDataF Tab"),
                               QStringLiteral("option Tstampa 1"),  QStringLiteral("option dstampa 2"),
                               QStringLiteral("answer Yes"),        QStringLiteral("answer Yes"),
                               QStringLiteral("savefile ") + file,  QStringLiteral("answer Yes"),
                               QStringLiteral("answer Yes"),        QStringLiteral("click CmdOK")};
        };
    };
    registri::prova::Sessione s;
    s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    s.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    s.azienda = [] { return std::make_unique<prova::AziendaRegistro>(); };
    s.corse = {definitiva("31/01/2016"), definitiva("29/02/2016")};
    s.fileArchivio = {4, 8, 14};
    QList<QByteArray> stampe;
    const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
    // January ended on line 125 and its last date, 20/01/2016.
    const QString febbraio = cp1252::decode(stampe.value(1));
    EXPECT_TRUE(febbraio.contains(QLatin1String("Da Data: 21/01/2016"))) << febbraio.toStdString();
    EXPECT_TRUE(febbraio.contains(QLatin1String("\r\n   126|"))) << febbraio.toStdString();
}

// Two workstations, one deposit. A's definitive print of January waits for the user: on its question
// about a movement of a category, asked with the store free, or in its form, on its first question.
// Meanwhile B prints the first days of the same period. Answered, A numbers from the line B stored:
// printouts and store as if B had printed first and A after it; and A says, at its end, from which
// line it went on.
TEST(NelFrattempo, APrintThatWaitedNumbersFromWhatIsStoredWhenItTakesTheCompany)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    const auto stampa = [](const char* al, const QString& file) {
        return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF ") + QLatin1String(al), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
                           QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                           QStringLiteral("savefile ") + file, QStringLiteral("answer Yes"),
                           QStringLiteral("answer Yes"), QStringLiteral("click CmdOK")};
    };
    for (const char* punto : {"finestra:3", "finestra:1"}) {
        SCOPED_TRACE(punto);
        registri::prova::NelFrattempo n;
        n.eseguibile = programma;
        n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
        n.azienda = [] { return std::make_unique<prova::AziendaRegistro>(); };
        n.stampa = [&](const QString& file) { return stampa("31/01/2016", file); };
        n.punto = QLatin1String(punto);
        n.altro = registri::prova::AltraStampa(programma, [&](const QString& file) { return stampa("10/01/2016", file); });
        n.fileArchivio = {4, 8, 14};
        const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaNelFrattempo(n);
        EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        EXPECT_EQ(e.avvisi, QStringList{QStringLiteral(
                                "BOX\tRegistro di Commercializzazione Vino\tinformation\tOK\tNel frattempo un'altra "
                                "stampa definitiva ha registrato righe del deposito 001 Cantina Centrale, o ne sono stati variati i "
                                "progressivi: la stampa è proseguita dall'ultima riga registrata, la n. 122 del "
                                "10/01/2016, e non dalla n. 120 del 31/12/2015 letta in precedenza.")})
            << e.avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(cp1252::decode(e.stampa).contains(QLatin1String("\r\n   123|"))) << cp1252::decode(e.stampa).toStdString();
    }
}

// A's register parameters form shows the deposit's progressives as read when the deposit was chosen,
// line 120 of 31/12/2015; while A waits on the question before the form, B prints up to 10/01/2016.
// A changes the date alone and confirms: nothing is stored over B's line 122, A is told and shown
// what is stored, and confirms that unchanged; the company is as B alone left it.
TEST(NelFrattempo, TheParametersFormStoresNothingOverProgressivesAPrintStoredMeanwhile)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMRTRA");
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] { return std::make_unique<prova::AziendaRegistro>(); };
    n.stampa = [](const QString&) {
        return QStringList{QStringLiteral("answer Yes"), QStringLiteral("click Par_Reg"),
                           QStringLiteral("set Parametri_Input_1 15012016"), QStringLiteral("click OkOpzioni"),
                           QStringLiteral("click OkOpzioni")};
    };
    n.punto = QStringLiteral("finestra:1");
    n.altro = registri::prova::AltraStampa(programma, [](const QString& file) {
        return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF 10/01/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                           QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK")};
    });
    n.fileArchivio = {8, 14};
    registri::prova::ControllaParametriNonSalvati(n, QStringLiteral("001 Cantina Centrale"),
                                                  QStringLiteral("Progressivo Riga del Registro da 000120 a 000122; "
                                                                 "Data Ultima Stampa bollato da 31/12/2015 a 10/01/2016"));
}

}  // namespace
}  // namespace cellarix::velmrtra
