// VELMREXC run as a user runs it, offscreen through the UI script driver, on the test company: the
// test print to a text file, the definitive print with its marks and progressives, the restore of a
// period, the coherence questions and the document-return form.
#include "VELMREXC/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "registers/tests/NelFrattempo.h"
#include "registers/tests/Sessione.h"
#include "regparams/FileRighe.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "testing/Interruzioni.h"
#include "testing/Programma.h"
#include "testing/CambiaMovimento.h"
#include "testing/SenzaPrivilegi.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::velmrexc {
namespace {

using testing::EsitoProgramma;

const QString kTitolo = QStringLiteral("Registro merci  in sospensione di Accisa");

class Programma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString(); }

    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }
    EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(azienda, QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"), script);
    }
    static QStringList righe(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString testo = cp1252::decode(f.readAll());
        if (testo.endsWith(QLatin1String("\r\n")))
            testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }
    static QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo)
    {
        return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
    }
    static QString log(const EsitoProgramma& e) { return e.log.join(u'\n') + u'\n' + e.errori; }
    // The register marks of MOVMAG as "vastro-data dump" shows them, by document number and causal.
    QMap<QString, QString> marche()
    {
        QProcess strumento;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CELLARIX_WINDIR"), azienda.cartellaWindows());
        strumento.setProcessEnvironment(env);
        strumento.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), {QStringLiteral("dump"), QStringLiteral("8")});
        EXPECT_TRUE(strumento.waitForFinished(60000));
        EXPECT_EQ(strumento.exitCode(), 0) << strumento.readAllStandardError().toStdString();
        QMap<QString, QString> m;
        for (const QByteArray& riga : strumento.readAllStandardOutput().split('\n')) {
            if (riga.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(riga).object();
            m[o.value(QStringLiteral("NumDoc")).toString() + o.value(QStringLiteral("CodCausale")).toString()] =
                o.value(QStringLiteral("FlagRegistri")).toString().leftJustified(8).mid(5, 1);
        }
        return m;
    }
    static QStringList gennaio()
    {
        return {QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab")};
    }

    prova::AziendaAccise azienda;
};

TEST_F(Programma, TestPrintToATextFileCarriesTheBalanceOverPages)
{
    // Six more shipments to Italy: the register runs over three pages of seven lines.
    QStringList altre;
    for (int i = 0; i < 6; ++i)
        altre << QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "0001%1", "CodArt": "VR075", "DataReg": "201601%2", "DataDocMov": "201601%2", "TipoDocMov": "X", "NumDoc": "0004%1", "RigaMov": "001%1", "CodCausale": "002", "QtaMov": %3, "CodClFo": 10, "IndClFo": "C"})")
                     .arg(10 + i)
                     .arg(21 + i)
                     .arg(1000 * (i + 1));
    azienda.aggiungi(altre);
    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    ASSERT_EQ(e.log.size(), 3) << log(e).toStdString();
    EXPECT_TRUE(e.log[0].endsWith(QStringLiteral("\tRAcc.txt\tTXT\t") + file + QStringLiteral("\t*.txt"))) << e.log[0].toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"),
                                         box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}));
    prova::aggiornaAtteso("registro.txt", righe(file));
    EXPECT_EQ(righe(file), prova::atteso("registro.txt"));
    // A test print stores nothing.
    EXPECT_EQ(azienda.parametri(), prova::ParametriPredefiniti());
}

TEST_F(Programma, DefinitivePrintMarksAndStoresThenRestoreOfThePeriod)
{
    const QString file = percorso(QStringLiteral("definitiva.txt"));
    EsitoProgramma e = esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("option dstampa 2")
                                        << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                        << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
                                        << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(righe(file).value(4).contains(QLatin1String("STAMPA DEFINITIVA"))) << righe(file).join(u'\n').toStdString();
    QMap<QString, QString> m = marche();
    EXPECT_EQ(m.value(QStringLiteral("000201002")), QStringLiteral("1"));
    EXPECT_EQ(m.value(QStringLiteral("000202002")), QStringLiteral("1"));
    EXPECT_EQ(m.value(QStringLiteral("000203002")), QStringLiteral("1"));
    EXPECT_EQ(m.value(QStringLiteral("000201264")), QStringLiteral("2"));
    EXPECT_EQ(m.value(QStringLiteral("000204002")), QStringLiteral(" "));
    QStringList attese = prova::ParametriPredefiniti();
    attese[2] = QStringLiteral("Val_Depos_UltimaSt001=0000047000");
    attese[3] = QStringLiteral("Progr_RigaDeposito001=000014");
    attese[4] = QStringLiteral("Data_Ultima_Stampa001=20012016");
    EXPECT_EQ(azienda.parametri(), attese);

    // The next start: the day after the last print; nothing new to print in the same period.
    e = esegui({QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                QStringLiteral("set TDataF 20/01/2016"), QStringLiteral("key TDataF Tab"),
                QStringLiteral("check Ripristina_Stampa 1"), QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                QStringLiteral("answer Yes"), QStringLiteral("answer OK"), QStringLiteral("click CmdOK"),
                QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(e.log.contains(box(kTitolo, "information", "OK",
                                   QStringLiteral("Elaborazione Terminata.\\nOccorre ripristinare manualmente il valore "
                                                  "dei progressivi in Cantina.ini."))))
        << log(e).toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Ripristino Stampa Movimenti"), "none", "YesNo",
                                   QStringLiteral("Questa procedura esegue sui movimenti del periodo selezionato le "
                                                  "seguenti operazioni:\\n- Ripristina la stampa dei movimenti sul "
                                                  "Registro delle Accise\\nVuoi Continuare ?"))))
        << log(e).toStdString();
    m = marche();
    for (const QString& k : {QStringLiteral("000201002"), QStringLiteral("000202002"), QStringLiteral("000203002"),
                             QStringLiteral("000201264")})
        EXPECT_EQ(m.value(k), QStringLiteral(" ")) << k.toStdString();
}

// Progressives the parameter file does not hold readably: said before the definitive print, which
// goes on only on the user's word, from the values shown.
TEST_F(Programma, UnreadableProgressivesAreConfirmedBeforeADefinitivePrint)
{
    QStringList guaste = prova::ParametriPredefiniti();
    guaste[3] = QStringLiteral("Progr_RigaDeposito001=00x014");
    struct Caso {
        const char* nome;
        QStringList righe;
        const char* motivo;
    };
    for (const Caso& caso : {Caso{"vuoto", {}, "il file è vuoto"},
                             Caso{"senza sezione", {QStringLiteral("[ALTRO]"), QStringLiteral("x=1")}, "manca la sezione"},
                             Caso{"riga illeggibile", guaste, "valori non leggibili del deposito 001 (riga)"}}) {
        SCOPED_TRACE(caso.nome);
        azienda.scriviParametri(caso.righe);
        const QString file = percorso(QStringLiteral("definitiva.txt"));
        QFile::remove(file);
        const QStringList script{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                                 QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                                 QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                                 QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                                 QStringLiteral("answer No"),             QStringLiteral("click CmdOK"),
                                 QStringLiteral("close")};
        const EsitoProgramma e = esegui(script);
        ASSERT_EQ(e.stato, 0) << log(e).toStdString();
        const QStringList domande = e.log.filter(QStringLiteral("i progressivi del deposito <001> non sono leggibili"));
        ASSERT_EQ(domande.size(), 1) << log(e).toStdString();
        EXPECT_TRUE(domande[0].contains(QString::fromUtf8(caso.motivo))) << domande[0].toStdString();
        // The file as the system has it, with one kind of separator.
        EXPECT_TRUE(domande[0].contains(QStringLiteral("Il file ") +
                                        QDir(azienda.cartellaArchivi()).filePath(QStringLiteral("VE___PRW.TXT")) +
                                        QStringLiteral(": ")))
            << domande[0].toStdString();
        EXPECT_TRUE(domande[0].contains(QLatin1String("YesNo")));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(azienda.parametri(), caso.righe);
        EXPECT_EQ(marche().value(QStringLiteral("000201002")), QStringLiteral(" "));
    }
    // Confirmed, it prints from the values shown (line 0) and stores its own.
    azienda.scriviParametri(guaste);
    const QString file = percorso(QStringLiteral("confermata.txt"));
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                              << QStringLiteral("answer Yes") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(righe(file).value(4).contains(QLatin1String("STAMPA DEFINITIVA")));
    EXPECT_EQ(marche().value(QStringLiteral("000201002")), QStringLiteral("1"));
    EXPECT_TRUE(azienda.parametri().contains(QStringLiteral("Progr_RigaDeposito001=000004")))
        << azienda.parametri().join(u'\n').toStdString();
}

// A pipe under the parameter file's name would hold the program in its open for ever, before any
// window: the file is refused by its name and kind, as a file that cannot be read, and left as it is.
TEST_F(Programma, AParameterFileThatIsAPipeIsRefusedByName)
{
    QFile::remove(azienda.fileParametri());
    ASSERT_EQ(::mkfifo(QFile::encodeName(azienda.fileParametri()).constData(), 0600), 0);
    // The runner kills a program that hangs after its bound: a guard, not a measure of time.
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") +
                                                                                           percorso(QStringLiteral("r.txt"))
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_FALSE(testing::CorsaMancata(e)) << "the program did not end: " << log(e).toStdString();
    EXPECT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_EQ(e.log.value(0), box(kTitolo, "information", "OK",
                                  QStringLiteral("Impossibile leggere i parametri del registro: ") +
                                      azienda.fileParametri() + QStringLiteral(": non è un file ordinario: è una pipe")))
        << log(e).toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(azienda.fileParametri()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Programma, CoherenceQuestionsOfTheReturns)
{
    azienda.aggiungi({QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000009", "CodArt": "VR075", "DataReg": "20160118", "DataDocMov": "20160101", "TipoDocMov": "D", "NumDoc": "000299", "RigaMov": "00009", "CodCausale": "264", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})")});
    const EsitoProgramma e = esegui(gennaio() << QStringLiteral("option dstampa 2")
                                              << QStringLiteral("savefile ") + percorso(QStringLiteral("r.txt"))
                                              << QStringLiteral("answer No") << QStringLiteral("click CmdOK")
                                              << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_EQ(e.log.mid(1), (QStringList{QStringLiteral("BEEP"),
                                         box(QStringLiteral("Verifica Coerenza Movimenti Accisa"), "none", "YesNo",
                                             QStringLiteral("Il rientro con Documento n. 000299/D del 20160101\\nnon ha "
                                                            "il riscontro con il documento emesso di pari numero\\nVuoi "
                                                            "Continuare ?")),
                                         QStringLiteral("BEEP"),
                                         box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata"))}))
        << log(e).toStdString();
}

TEST_F(Programma, ReturnFormPostsAReturnAndRefusesBadDates)
{
    // Refused dates; the return of the German shipment; at the next opening the two left, confirmed
    // in turn until the list is empty.
    EsitoProgramma e = esegui({QStringLiteral("click Command1"), QStringLiteral("select ListaDAA 10/01/2016"),
                               QStringLiteral("set DataRicezione 32/01/2016"), QStringLiteral("answer OK"),
                               QStringLiteral("key DataRicezione Tab"), QStringLiteral("set DataRicezione 09/01/2016"),
                               QStringLiteral("answer OK"), QStringLiteral("key DataRicezione Tab"),
                               QStringLiteral("set DataRicezione 20/01/2016"), QStringLiteral("click Conferma"),
                               QStringLiteral("click CmdExit"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QLatin1String("Data Ricezione errata"))) << log(e).toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(
        QStringLiteral("La Data di Ricezione non può essere precedente alla data del documento")))
        << log(e).toStdString();
    EXPECT_EQ(marche().value(QStringLiteral("000202264")), QStringLiteral(" "));

    e = esegui({QStringLiteral("click Command1"), QStringLiteral("set DataRicezione 25/02/2016"),
                QStringLiteral("click Conferma"), QStringLiteral("answer OK"), QStringLiteral("click Conferma"),
                QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("ATTENZIONE"), "none", "OK",
                                   QStringLiteral("Non Ci sono altri DAA o documenti equipollenti da trattare."))))
        << log(e).toStdString();
    const QMap<QString, QString> m = marche();
    EXPECT_TRUE(m.contains(QStringLiteral("000203264")));
    EXPECT_TRUE(m.contains(QStringLiteral("000204264")));
}


// "Ok" checks the receipt date itself and says why it refuses it each time, also after the field's
// own check said it once; nothing is posted.
TEST_F(Programma, ReturnFormOkRefusesADateThatIsNoRealDate)
{
    const QString errata = box(QStringLiteral("VELMREXC"), "none", "OK", QStringLiteral("Data Ricezione errata"));
    const struct {
        QStringList script;
        int rifiuti;
    } casi[] = {
        {{QStringLiteral("set DataRicezione 31/02/2016"), QStringLiteral("click Conferma")}, 1},
        {{QStringLiteral("set DataRicezione 29/02/2015"), QStringLiteral("key DataRicezione Tab"),
          QStringLiteral("click Conferma")},
         2},
        {{QStringLiteral("set DataRicezione 1"), QStringLiteral("click Conferma"), QStringLiteral("click Conferma")}, 2},
    };
    const QMap<QString, QString> prima = marche();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.script.join(u' ').toStdString());
        const EsitoProgramma e = esegui(QStringList{QStringLiteral("click Command1"),
                                                    QStringLiteral("select ListaDAA 10/01/2016")}
                                        << c.script << QStringLiteral("click CmdExit") << QStringLiteral("close"));
        ASSERT_EQ(e.stato, 0) << log(e).toStdString();
        EXPECT_EQ(e.log, QStringList(qsizetype(c.rifiuti), errata)) << log(e).toStdString();
        EXPECT_EQ(marche(), prima);
    }
}

// A number its column cannot hold, the litres of a shipment or the guarantee balance after it: the
// definitive print stores nothing and ends saying which movement and why; the test print says the
// same and prints on.
struct Eccesso {
    const char* nome;
    const char* movimento;      // added to the company, when given
    const char* saldoIniziale;  // the deposit's stored guarantee balance, when given
    const char* colonna;
    int larghezza;
};

void PrintTo(const Eccesso& e, std::ostream* os)
{
    *os << e.nome;
}

class Colonne : public Programma, public ::testing::WithParamInterface<Eccesso> {};

TEST_P(Colonne, AValueItsColumnCannotHoldStopsTheDefinitivePrintAndIsToldByTheTestPrint)
{
    const Eccesso& c = GetParam();
    if (c.movimento)
        azienda.aggiungi({QString::fromUtf8(c.movimento)});
    if (c.saldoIniziale) {
        QStringList parametri = prova::ParametriPredefiniti();
        parametri.replaceInStrings(QStringLiteral("Val_Depos_UltimaSt001=0000050000"),
                                   QStringLiteral("Val_Depos_UltimaSt001=") + QLatin1String(c.saldoIniziale));
        azienda.scriviParametri(parametri);
    }
    const QString motivo = QStringLiteral(" non può essere stampato: non entra nei %1 caratteri della colonna \"%2\".")
                               .arg(c.larghezza)
                               .arg(QLatin1String(c.colonna));
    const QMap<QString, QString> marcate = marche();
    const QStringList parametri = azienda.parametri();

    // The file chosen for it is not made.
    const QString definitiva = percorso(QStringLiteral("definitiva.txt"));
    const EsitoProgramma e =
        esegui(gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("option dstampa 2")
                         << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                         << QStringLiteral("savefile ") + definitiva << QStringLiteral("click CmdOK")
                         << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    const QString ultimo = e.log.last();
    EXPECT_TRUE(ultimo.startsWith(box(kTitolo, "information", "OK", QStringLiteral("Il movimento doc. n. "))))
        << log(e).toStdString();
    EXPECT_TRUE(ultimo.contains(motivo + QStringLiteral("\\nLa stampa definitiva non è stata registrata")))
        << ultimo.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("non può essere")).size(), 1) << log(e).toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Elaborazione terminata")), QStringList()) << log(e).toStdString();
    EXPECT_FALSE(QFileInfo::exists(definitiva));
    EXPECT_EQ(marche(), marcate);
    EXPECT_EQ(azienda.parametri(), parametri);

    const QString file = percorso(QStringLiteral("registro.txt"));
    const EsitoProgramma p = esegui(gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                              << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    ASSERT_EQ(p.stato, 0) << log(p).toStdString();
    const QStringList detti = p.log.filter(QStringLiteral("non può essere"));
    ASSERT_EQ(detti.size(), 1) << log(p).toStdString();
    EXPECT_EQ(detti[0], ultimo.left(ultimo.indexOf(QStringLiteral("\\nLa stampa definitiva"))));
    EXPECT_EQ(p.log.last(), box(kTitolo, "information", "OK", QStringLiteral("Elaborazione terminata")));
    // Every line of January, the one that does not fit with "*" in its column.
    const QString stampato = righe(file).join(u'\n');
    EXPECT_TRUE(stampato.contains(QLatin1String("000203"))) << stampato.toStdString();
    EXPECT_TRUE(stampato.contains(QString(c.larghezza, u'*'))) << stampato.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programma, Colonne,
    ::testing::Values(
        Eccesso{"TheLitres",
                R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000009", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000299", "RigaMov": "00009", "CodCausale": "002", "QtaMov": 1e12, "CodClFo": 30, "IndClFo": "C"})",
                nullptr, "Litri", 9},
        Eccesso{"TheBalance", nullptr, "-999999999", "Saldo", 10}),
    [](const ::testing::TestParamInfo<Eccesso>& i) { return std::string(i.param.nome); });

// Killed at any moment, the definitive print leaves nothing behind: the rerun prints the same period
// with the same numbering and stores what one whole run stores. Two at once: the second waits for the first.
testing::ProvaInterruzioni definitivaDaInterrompere()
{
    testing::ProvaInterruzioni p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    p.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    p.azienda = [] { return std::make_unique<prova::AziendaAccise>(); };
    p.script = [](const QString& file) { return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                                               QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                                               QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
                                               QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
                                               QStringLiteral("savefile ") + file, QStringLiteral("click CmdOK"),
                                               QStringLiteral("close")}; };
    p.fileArchivio = {4, 8, 14};
    p.interrottaDetta = true;
    // The progressives live in the parameter file, written beside the store and put in place after it.
    p.altriFile = [](const testing::TempCompany& a) {
        return QStringList{static_cast<const prova::AziendaAccise&>(a).fileParametri()};
    };
    p.fileDopoLaConferma = true;
    return p;
}

// Killed at any of its points, the definitive print is completed exactly by a rerun. One case a point:
// a run of them all takes longer than a test's time limit on a busy machine.
class InterruzioneAUnPunto : public ::testing::TestWithParam<const char*> {};

TEST_P(InterruzioneAUnPunto, AKilledDefinitivePrintIsCompletedExactlyByARerun)
{
    const QStringList guasti = testing::VerificaInterruzione(definitivaDaInterrompere(), QString::fromLatin1(GetParam()));
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Punti, InterruzioneAUnPunto,
                         ::testing::Values("marca:1", "marca:3", "progressivo:1", "conferma:1", "nuovo:1", "sostituzione:1", "applicata:1", "dimenticata:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Killed a while after it took the store, wherever that falls, the same; a run may outlive the times.
TEST(Interruzioni, AKilledDefinitivePrintIsCompletedExactlyByARerun)
{
    const QStringList guasti =
        testing::VerificaInterruzioni(definitivaDaInterrompere(), {QStringLiteral("tempo:0"), QStringLiteral("tempo:5")});
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// Killed just before, during and right after its commit, the print has written every line of its
// printout: once stored, a rerun has nothing more to print.
INSTANTIATE_TEST_SUITE_P(AlCommit, InterruzioneAUnPunto, ::testing::Values("completata:1", "sincronia:1", "conferma:1"),
                         [](const auto& i) { return testing::NomeMomento(i.param); });

// Another program takes the store between the print's note and its unit: the print is refused, says
// so, and is never told as interrupted.
TEST(Interruzioni, APrintRefusedAfterItsNoteIsNeverToldAsInterrupted)
{
    const QStringList guasti = testing::VerificaStampaRifiutata(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// Killed after its commit, the print leaves its progressives for the next start; meanwhile another
// program writes its own lines into the same file. The start applies the deposit's lines only: the
// other program's lines stay, in its own section and in the register's.
TEST(Interruzioni, TheNextStartKeepsWhatOthersWroteIntoTheParameterFile)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto intera = p.azienda();
    const auto interrotta = p.azienda();
    const auto& a = static_cast<const prova::AziendaAccise&>(*intera);
    auto& b = static_cast<prova::AziendaAccise&>(*interrotta);
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, a, p.script(QDir(a.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))),
                                 {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
    ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();

    const QStringList altre{QStringLiteral("Percent_CalcoloAccisa=12")};
    const QStringList preferenze{QStringLiteral("[SELEZIONI SU STAMPE CLIENTI CELLARIX]"),
                                 QStringLiteral("Su_Anagrafe_Cli=2512")};
    // The other program's line in the register's section goes where such a program puts it: last.
    QStringList righe = b.parametri();
    const auto inSezione = [](QStringList r, const QStringList& nuove) {
        qsizetype i = r.indexOf(QStringLiteral("[GESTIONE REGISTRI ACCISE]")) + 1;
        while (i < r.size() && !r[i].trimmed().startsWith(u'['))
            ++i;
        for (const QString& n : nuove)
            r.insert(i++, n);
        return r;
    };
    b.scriviParametri(inSezione(righe, altre) + preferenze);

    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_FALSE(e.log.filter(QStringLiteral("è stato completato")).isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), inSezione(a.parametri(), altre) + preferenze);
}

// The start that completes a print killed after its commit is killed in turn at each step of its
// replacement of the parameter file; meanwhile the user edits the deposit's lines. The next start
// never puts the print's lines over the edit: when the killed start had not replaced the file yet,
// it gives the change up and says what it would have written and what the file holds; when it had,
// it says the file was completed. Once, and nothing is left beside the file.
TEST(Interruzioni, AStartKilledWhileCompletingTheParameterFileAppliesThePrintOnceAndNeverOverAnEdit)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto intera = p.azienda();
    const auto& a = static_cast<const prova::AziendaAccise&>(*intera);
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, a, p.script(QDir(a.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QString riga = QStringLiteral("Progr_RigaDeposito001=");
    const auto modifica = [&](QStringList righe) {
        for (QString& r : righe)
            if (r.startsWith(riga))
                r = riga + QStringLiteral("000099");
        return righe;
    };
    ASSERT_NE(modifica(a.parametri()), a.parametri());

    const struct {
        const char* punto;
        bool sostituito;  // the killed start had put the print's lines in
    } casi[] = {{"nuovo:1", false}, {"sostituzione:1", false}, {"applicata:1", true}, {"dimenticata:1", true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.punto);
        prova::AziendaAccise b;
        e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))),
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
        ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
        e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")},
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(c.punto)});
        ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(b.parametri() == a.parametri(), c.sostituito) << b.parametri().join(u'\n').toStdString();
        const QStringList modificati = modifica(b.parametri());
        b.scriviParametri(modificati);

        e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(c.sostituito ? QStringLiteral("è stato completato")
                                            : QStringLiteral("non è stato aggiornato: è stato modificato dopo la stampa. "
                                                             "Righe della stampa non applicate: "))
                      .size(),
                  1)
            << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("stampa definitiva interrotta")).size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(b.parametri(), modificati);
        const QFileInfo file(b.fileParametri());
        EXPECT_EQ(file.dir().entryList({file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());

        e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("stampa definitiva interrotta")).isEmpty()) << e.log.join(u'\n').toStdString();
    }
}

// The files a print left beside the parameter file.
QStringList accanto(const prova::AziendaAccise& a)
{
    const QFileInfo file(a.fileParametri());
    return file.dir().entryList({file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// A run whose replacement of the parameter file fails at its rename: held at its first changed file,
// which goes before the rename.
EsitoProgramma senzaRinomina(const QString& eseguibile, const prova::AziendaAccise& b, const QStringList& script)
{
    bool tenuta = false;
    const EsitoProgramma e = testing::EseguiProgrammaFermato(
        eseguibile, b, script, QStringLiteral("nuovo:1"),
        [&] {
            const QDir cartella = QFileInfo(b.fileParametri()).dir();
            for (const QString& nuovo : cartella.entryList({QStringLiteral("*.nuovo")}, QDir::Files))
                QFile::remove(cartella.filePath(nuovo));
        },
        &tenuta);
    EXPECT_TRUE(tenuta) << e.log.join(u'\n').toStdString();
    return e;
}

// A definitive print whose change of the parameter file could not be put in place, nor by the next
// start: a definitive print of the deposit is refused while the change waits, naming it; the file
// stays as it was and nothing more waits. The user then edits the deposit's lines: the next start
// does not put the print's lines over them and says what it would have written and what the file
// holds; nothing waits any more.
TEST(Interruzioni, APrintWhoseParameterChangeWaitsRefusesTheNextAndIsNeverAppliedOverAnEdit)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    prova::AziendaAccise b;
    const QStringList prima = b.parametri();
    EsitoProgramma e = senzaRinomina(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.log.filter(QStringLiteral("Il prossimo avvio del programma lo completerà.")).size(), 1)
        << e.log.join(u'\n').toStdString();
    ASSERT_EQ(b.parametri(), prima);

    const QString attesa = QStringLiteral("(deposito 001: ultima riga 14, saldo 47000, data 20/01/2016)");
    e = senzaRinomina(p.eseguibile, b,
                      {QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                       QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                       QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
                       QStringLiteral("answer Yes"), QStringLiteral("answer Yes"), QStringLiteral("click CmdOK"),
                       QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.log.filter(QStringLiteral("Il prossimo avvio del programma riproverà.")).size(), 1)
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.last(),
              QStringLiteral("BOX\t") + kTitolo +
                  QStringLiteral("\tinformation\tOK\tLa stampa definitiva non può essere eseguita: l'aggiornamento "
                                 "dei progressivi di una stampa definitiva precedente non è ancora stato scritto nel "
                                 "file ") +
                  QDir::toNativeSeparators(b.fileParametri()) + u' ' + attesa +
                  QStringLiteral(".\\nVerificare che il file possa essere scritto, poi chiudere e riavviare il "
                                 "programma, che lo completerà, e ripetere la stampa."))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), prima);
    ASSERT_EQ(accanto(b).filter(QStringLiteral(".sospeso")).size(), 1) << accanto(b).join(u' ').toStdString();

    QStringList modificati = prima;
    modificati[3] = QStringLiteral("Progr_RigaDeposito001=000030");
    b.scriviParametri(modificati);
    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    // The print said at once that it could not update the file: it was not interrupted.
    EXPECT_EQ(e.log.filter(QStringLiteral("stampa definitiva")),
              QStringList{QStringLiteral("BOX\t") + kTitolo +
                          QStringLiteral("\texclamation\tOK\tUna stampa definitiva registrata non aveva potuto "
                                         "aggiornare il file ") +
                          b.fileParametri() +
                          QStringLiteral(", come era stato segnalato, e non è stato completato: è stato modificato dopo "
                                         "la stampa. Righe della "
                                         "stampa non applicate: [GESTIONE REGISTRI ACCISE]; "
                                         "Val_Depos_UltimaSt001=0000047000; Progr_RigaDeposito001=000014; "
                                         "Data_Ultima_Stampa001=20012016. Righe ora nel file: "
                                         "Val_Depos_UltimaSt001=0000050000; Progr_RigaDeposito001=000030; "
                                         "Data_Ultima_Stampa001=0. Verificare i progressivi del deposito nei parametri "
                                         "del registro prima della prossima stampa definitiva.")});
    EXPECT_EQ(b.parametri(), modificati);
    EXPECT_EQ(accanto(b), QStringList());
    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList()) << e.log.join(u'\n').toStdString();
}

// Another program holds the parameter file's folder through the whole definitive print: the run waits
// once, at its file's completion, showing in words what it waits for, then says that the file was not
// updated; nothing else waits (the form's reads of the file take no lock). The next start completes the
// file and tells it as the completion of a print that was told, not of an interrupted one.
TEST(Interruzioni, AFolderHeldThroughTheDefinitivePrintIsWaitedForOnceAndCompletedByTheNextStart)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    prova::AziendaAccise intera;
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, intera, p.script(QDir(intera.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();

    prova::AziendaAccise b;
    const QStringList prima = b.parametri();
    const QString cartella = QFileInfo(b.fileParametri()).absolutePath();
    {
        // Another program's hold: a descriptor of the folder's own, locked as its writers lock it.
        const int altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(altro, 0);
        ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
        e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))),
                                     {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
        ::close(altro);
    }
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QRegularExpression(QStringLiteral("^WAIT\t"))),
              QStringList{QStringLiteral("WAIT\thourglass\tIn attesa dei dati in uso da un altro programma ...")})
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral(" non è stato aggiornato: la cartella ") + QFileInfo(cartella).canonicalFilePath() +
                           QStringLiteral(" è in uso da un altro programma. Il prossimo avvio del programma lo completerà."))
                  .size(),
              1)
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), prima);

    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\t") + kTitolo +
                                 QStringLiteral("\tinformation\tOK\tUna stampa definitiva registrata non aveva potuto "
                                                "aggiornare il file ") +
                                 b.fileParametri() +
                                 QStringLiteral(", come era stato segnalato: il file è stato completato.")})
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), intera.parametri());
    EXPECT_EQ(accanto(b), QStringList());
    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log, QStringList()) << e.log.join(u'\n').toStdString();
}

// A print killed after its commit whose change of the parameter file was then lost or damaged: the
// next start completes it from the store's note; where the note holds no change either (an older
// program's), it says once that the progressives were not updated. Nothing stays beside the file and
// the start after says nothing.
TEST(Interruzioni, APrintWhoseParameterChangeWasLostIsCompletedFromTheStoreOrTold)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto intera = p.azienda();
    const auto& a = static_cast<const prova::AziendaAccise&>(*intera);
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, a, p.script(QDir(a.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();

    const struct {
        const char* nome;
        QByteArray contenuto;  // what the change's file holds then; null: removed
        bool notaVuota;        // the store's note made by a program that kept no change in it
        const char* detto;
    } casi[] = {
        {"lost", QByteArray(), false, "è stato completato"},
        {"cut", QByteArray("[GESTIONE REGISTRI ACCISE]\r\nProgr_RigaDeposito001=00"), false, "è stato completato"},
        {"garbage", QByteArray("\x01\x02\xff"), false, "è stato completato"},
        {"lost, old note", QByteArray(), true, "è andato perso"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        prova::AziendaAccise b;
        const QStringList prima = b.parametri();
        e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))),
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
        ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
        const QStringList lasciati = accanto(b);
        ASSERT_EQ(lasciati.size(), 1);
        ASSERT_TRUE(lasciati[0].endsWith(QLatin1String(".sospeso")));
        const QString sospeso = QFileInfo(b.fileParametri()).dir().filePath(lasciati[0]);
        if (c.contenuto.isNull()) {
            ASSERT_TRUE(QFile::remove(sospeso));
        } else {
            QFile f(sospeso);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contenuto);
        }
        if (c.notaVuota) {
            constexpr qintptr h = 0x7e58;
            ASSERT_NE(host::VBInit(h), 0);
            EXPECT_TRUE(host::SegnaConferma(h, lasciati[0].chopped(int(qstrlen(".sospeso"))), QByteArray()));
            host::VBEnd(h);
        }

        e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QString::fromUtf8(c.detto)).size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(b.parametri(), c.notaVuota ? prima : a.parametri());
        EXPECT_EQ(accanto(b), QStringList());

        e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.log.filter(QStringLiteral("stampa definitiva interrotta")).isEmpty()) << e.log.join(u'\n').toStdString();
    }
}

// Files under the names a completion uses, planted with no print behind them (marked whole, changed
// files alone and their writer's temporaries): a start says nothing of a print, leaves the parameter
// file as it was and the planted files go.
TEST(Interruzioni, StrayCompletionFilesWithNoPrintBehindThemAreNotTakenForOne)
{
    prova::AziendaAccise b;
    const QStringList prima = b.parametri();
    const QString radice = b.fileParametri() + QStringLiteral(".");
    const QByteArray righe("[GESTIONE REGISTRI ACCISE]\r\nProgr_RigaDeposito001=000077\r\n");
    for (const QString& nome : {QStringLiteral("1a2b.pronto"), QStringLiteral("3c4d.pronto"), QStringLiteral("3c4d.nuovo"),
                                QStringLiteral("5e6f.nuovo"), QStringLiteral("5e6f.nuovo.Ab12Cd"), QStringLiteral("7a8b.nuovo.Ef34Gh")}) {
        QFile f(radice + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(righe);
    }
    const EsitoProgramma e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"), b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.filter(QStringLiteral("stampa definitiva")).isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), prima);
    EXPECT_EQ(accanto(b), QStringList());
}

// The programs that write their own lines into the parameter file, each with a script that saves
// some: a listing's choices, the excise register's parameters of another deposit, the cellar
// operations' parameters, the tool kit's managed lists; and a line the save writes.
struct Scrittore {
    const char* programma;
    QStringList script;
    const char* sezione;
    const char* riga;  // the one line of the save it must hold
};

QList<Scrittore> scrittori()
{
    return {
        {"VELMLPAR",
         {QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_1 1"), QStringLiteral("close")},
         "[SELEZIONI SU STAMPE CLIENTI CELLARIX]", "^Su_Anagrafe_Com=.+"},
        {"VELMLART", {QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("close")},
         "[SELEZIONI SU STAMPE VARIE CELLARIX]", "^Su_Anagrafe_Art=.+"},
        {"VELMREXC",
         {QStringLiteral("select ComboDepositi 002"), QStringLiteral("answer Yes"), QStringLiteral("click Par_Reg"),
          QStringLiteral("set Parametri_Input_0 000007"), QStringLiteral("click OkOpzioni"), QStringLiteral("close")},
         "[GESTIONE REGISTRI ACCISE]", "^Progr_RigaDeposito002=000007$"},
        {"VELMCOPS",
         {QStringLiteral("click SceltaLAvoro_7"), QStringLiteral("set ParteAlfa_1 c"), QStringLiteral("click Comferma"),
          QStringLiteral("close")},
         "[CONFEZIONAMENTO]", "^Par_Alfa_NumDoc=C$"},
        {"VELMTOOL",
         {QStringLiteral("click SceltaLAvoro_0"), QStringLiteral("click Configura"), QStringLiteral("set Ricarico_1 12.5"),
          QStringLiteral("click Comferma"), QStringLiteral("click Esci"), QStringLiteral("close")},
         "[VELMTOOL TABELLA LISTINI GESTITI]", "^Listino_01=.* 12,50\\|"},
    };
}

// A start completing a print's change of the parameter file is held after its copy of the file,
// before the rename; meanwhile another program saves its own lines into the same file. Each save
// waits for the rename, and the file ends with both the print's lines and the program's.
TEST(Interruzioni, AProgramSavingTheParameterFileWhileACompletionReplacesItKeepsItsLines)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto intera = p.azienda();
    const auto& a = static_cast<const prova::AziendaAccise&>(*intera);
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, a, p.script(QDir(a.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();

    for (const Scrittore& scrittore : scrittori()) {
        SCOPED_TRACE(scrittore.programma);
        prova::AziendaAccise b;
        e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))),
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
        ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();

        const QString fermo = QDir(b.root()).filePath(QStringLiteral("fermo"));
        const QString inAttesa = QDir(b.root()).filePath(QStringLiteral("in-attesa"));
        const auto comparso = [](const QString& file, const std::atomic<bool>& finito) {
            // Bounded by the runs themselves: each ends within the driver's wait.
            while (!QFile::exists(file) && !finito)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return QFile::exists(file);
        };
        std::atomic<bool> completamentoFinito = false;
        std::atomic<bool> salvataggioFinito = false;
        EsitoProgramma completamento;
        EsitoProgramma salvataggio;
        bool atteso = false;
        std::thread avvio([&] {
            completamento = testing::EseguiProgramma(
                p.eseguibile, b, {QStringLiteral("close")},
                {QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:nuovo:1"), QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + fermo},
                QStringLiteral("completamento-"));
            completamentoFinito = true;
        });
        const bool tenuto = comparso(fermo, completamentoFinito);
        std::thread scelte;
        if (tenuto) {
            scelte = std::thread([&] {
                salvataggio = testing::EseguiProgramma(
                    QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(scrittore.programma), b, scrittore.script,
                    {QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1"),
                     QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + inAttesa},
                    QStringLiteral("scelte-"));
                salvataggioFinito = true;
            });
            // Its save waits for the completion: it never gets past it while it is held.
            atteso = comparso(inAttesa, salvataggioFinito);
            QFile::remove(fermo);
            scelte.join();
        }
        avvio.join();
        ASSERT_TRUE(tenuto) << completamento.log.join(u'\n').toStdString();
        ASSERT_EQ(completamento.stato, 0) << completamento.log.join(u'\n').toStdString();
        ASSERT_EQ(salvataggio.stato, 0) << salvataggio.log.join(u'\n').toStdString() << salvataggio.errori.toStdString();
        EXPECT_TRUE(atteso) << salvataggio.log.join(u'\n').toStdString();
        EXPECT_EQ(completamento.log.filter(QStringLiteral("è stato completato")).size(), 1)
            << completamento.log.join(u'\n').toStdString();
        const QStringList righe = b.parametri();
        // The print's lines: those of its deposit.
        const QRegularExpression deposito(QStringLiteral("001="));
        EXPECT_EQ(righe.filter(deposito), a.parametri().filter(deposito)) << righe.join(u'\n').toStdString();
        EXPECT_TRUE(righe.contains(QLatin1String(scrittore.sezione))) << righe.join(u'\n').toStdString();
        EXPECT_EQ(righe.filter(QRegularExpression(QLatin1String(scrittore.riga))).size(), 1) << righe.join(u'\n').toStdString();
        EXPECT_EQ(accanto(b), QStringList());
    }
}

// Each writer of the parameter file writes back what it read under the same lock of the folder:
// whenever it gives the lock back after only reading the file (its form's load, say), another program
// writes the file before it goes on, and what that program wrote is still there at the end, beside
// the writer's own line.
TEST(Interruzioni, AWriterOfTheParameterFileWritesBackOnlyWhatItReadUnderTheSameLock)
{
    for (const Scrittore& scrittore : scrittori()) {
        SCOPED_TRACE(scrittore.programma);
        prova::AziendaAccise b;
        const QString segnale = QDir(b.root()).filePath(QStringLiteral("letto"));
        std::atomic<bool> finito = false;
        EsitoProgramma e;
        std::thread corsa([&] {
            e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/") + QLatin1String(scrittore.programma), b,
                                         scrittore.script, testing::LetturaContesa(b.fileParametri(), segnale));
            finito = true;
        });
        // Bounded by the run itself: it ends within the driver's wait.
        QStringList altrui;
        while (!finito) {
            if (QFile::exists(segnale)) {
                const QString chiave = QStringLiteral("Scritta%1").arg(altrui.size());
                EXPECT_TRUE(ScriviStringaIni(QStringLiteral("ALTRO PROGRAMMA"), chiave, QStringLiteral("1"), b.fileParametri()));
                altrui << chiave + QStringLiteral("=1");
                QFile::remove(segnale);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        corsa.join();
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList righe = b.parametri();
        for (const QString& r : std::as_const(altrui))
            EXPECT_TRUE(righe.contains(r)) << r.toStdString() << "\n" << righe.join(u'\n').toStdString();
        EXPECT_EQ(righe.filter(QRegularExpression(QLatin1String(scrittore.riga))).size(), 1) << righe.join(u'\n').toStdString();
    }
}

// A movement whose quantity is no number a register can hold is named and left out: the register and
// the stored progressives are those of the company without it.
TEST(Interruzioni, AMovementTooLargeForTheRegisterIsLeftOut)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto senza = p.azienda();
    const QString fileSenza = QDir(senza->root()).filePath(QStringLiteral("r.txt"));
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, *senza, p.script(fileSenza));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const struct {
        const char* quantita;
        const char* difetto;
    } casi[] = {
        {"1e20", "una quantità non valida"},
        {"-1e300", "una quantità non valida"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.quantita);
        auto con = std::make_unique<prova::AziendaAccise>();
        con->aggiungi({QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000009", "CodArt": "VR075", )"
                                      R"("DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000299", )"
                                      R"("RigaMov": "00009", "CodCausale": "002", "QtaMov": %1, "CodClFo": 30, "IndClFo": "C"})")
                           .arg(QLatin1String(c.quantita))});
        const QString file = QDir(con->root()).filePath(QStringLiteral("r.txt"));
        e = testing::EseguiProgramma(p.eseguibile, *con, p.script(file));
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("Il movimento doc. n. 000299/D del 25/01/2016, articolo VR075, deposito 001, "
                                              "ha ") + QString::fromUtf8(c.difetto) +
                               QStringLiteral(": il movimento viene scartato."))
                      .size(),
                  1)
            << e.log.join(u'\n').toStdString();
        QFile a(fileSenza);
        QFile b(file);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), a.readAll());
        EXPECT_EQ(con->parametri(), static_cast<const prova::AziendaAccise&>(*senza).parametri());
    }
}

// The parameter file's folder cannot be listed nor locked (mode 0300, the program run as a user): the
// print is stored, its parameter change cannot be completed, and the print says so then; the next
// start, the folder readable again, completes it.
TEST(Interruzioni, ACompletionThatCannotLockTheFolderIsToldByThePrint)
{
    const testing::ProvaInterruzioni p = definitivaDaInterrompere();
    const auto intera = p.azienda();
    const auto& a = static_cast<const prova::AziendaAccise&>(*intera);
    EsitoProgramma e = testing::EseguiProgramma(p.eseguibile, a, p.script(QDir(a.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();

    prova::AziendaAccise b;
    const QByteArray cartella = QFile::encodeName(QFileInfo(b.fileParametri()).absolutePath());
    const testing::FigliSenzaPrivilegi utente;
    if (!utente.attivo() && ::geteuid() == 0)
        GTEST_SKIP() << "the program would run with the superuser's rights";
    ASSERT_EQ(::chmod(cartella.constData(), 0300), 0);
    e = testing::EseguiProgramma(p.eseguibile, b, p.script(QDir(b.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(::chmod(cartella.constData(), 0755), 0);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QString detto = QStringLiteral("\texclamation\tOK\tIl file ") + b.fileParametri() +
                          QStringLiteral(" non è stato aggiornato: la cartella ");
    const QStringList dette = e.log.filter(detto);
    ASSERT_EQ(dette.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(dette[0].endsWith(QStringLiteral(". Il prossimo avvio del programma lo completerà."))) << dette[0].toStdString();

    e = testing::EseguiProgramma(p.eseguibile, b, {QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("è stato completato")).size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(b.parametri(), a.parametri());
    EXPECT_EQ(accanto(b), QStringList());
}

TEST(Interruzioni, TwoDefinitivePrintsAtOnceTheSecondWaitsForTheFirst)
{
    const QStringList guasti = testing::VerificaDueInsieme(definitivaDaInterrompere());
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
}

// A test print whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, ATestPrintThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    p.azienda = &azienda;
    p.script = [](const QString& file) {
        return gennaio() << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

// Prints in one sitting go on from what the one before stored, line, balance and date, as they do
// each after a start of its own; so does a print after a restore of the period or a return.
TEST(Sessione, PrintsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    using Corsa = std::function<QStringList(const QString&)>;
    const auto definitiva = [](const QStringList& periodo) -> Corsa {
        return [periodo](const QString& file) {
            return QStringList(periodo) << QStringLiteral("option Tstampa 1") << QStringLiteral("option dstampa 2")
                                        << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                        << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
        };
    };
    const QStringList gennaio{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                              QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab")};
    // From the start date the last print proposes.
    const QStringList febbraio{QStringLiteral("set TDataF 29/02/2016"), QStringLiteral("key TDataF Tab")};
    const Corsa ripristino = [gennaio](const QString& file) {
        return QStringList(gennaio) << QStringLiteral("check Ripristina_Stampa 1") << QStringLiteral("option dstampa 2")
                                    << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                                    << QStringLiteral("answer Yes") << QStringLiteral("savefile ") + file
                                    << QStringLiteral("click CmdOK");
    };
    // The return of the German shipment, received in February.
    const Corsa rientro = [](const QString&) {
        return QStringList{QStringLiteral("click Command1"), QStringLiteral("select ListaDAA 10/01/2016"),
                           QStringLiteral("set DataRicezione 10/02/2016"), QStringLiteral("click Conferma"),
                           QStringLiteral("click CmdExit")};
    };
    struct Caso {
        const char* nome;
        QList<Corsa> corse;
        const char* riga;  // the first line of the last print, after a start of its own
    };
    for (const Caso& caso :
         {Caso{"gennaio, febbraio", {definitiva(gennaio), definitiva(febbraio)},
               "    15|05/02/16|DAA|000204/D|05/02/16|Weinhaus Berlin"},
          Caso{"gennaio, ripristino, gennaio", {definitiva(gennaio), ripristino, definitiva(gennaio)},
               "    15|05/01/16|DAA|000201/D|05/01/16|Enoteca Rossi"},
          Caso{"gennaio, rientro, febbraio", {definitiva(gennaio), rientro, definitiva(febbraio)},
               "    16|10/02/16|DAA|000202/D|10/01/16|Weinhaus Berlin"}}) {
        SCOPED_TRACE(caso.nome);
        registri::prova::Sessione s;
        s.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
        s.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
        s.azienda = [] { return std::make_unique<prova::AziendaAccise>(); };
        s.corse = caso.corse;
        s.fileArchivio = {8};
        s.altriFile = [](const testing::TempCompany& a) {
            return QStringList{static_cast<const prova::AziendaAccise&>(a).fileParametri()};
        };
        QList<QByteArray> stampe;
        const QStringList guasti = registri::prova::ConfrontaSessioni(s, &stampe);
        EXPECT_TRUE(guasti.isEmpty()) << guasti.join(u'\n').toStdString();
        // The last print goes on from the first one's line 14 and balance 47000.
        const QString ultima = cp1252::decode(stampe.value(caso.corse.size() - 1));
        EXPECT_TRUE(ultima.contains(QLatin1String(caso.riga))) << ultima.toStdString();
        EXPECT_TRUE(ultima.contains(QLatin1String("(*)Saldo Garanzia precedente |     47000|"))) << ultima.toStdString();
    }
}

// While A's form waits on the first question of its definitive print of January, B prints the whole
// month: A, confirmed, has nothing left to print. Its next print in the same sitting starts where a
// restart starts: the day after B's last date.
TEST(Sessione, AfterAPrintThatWaitedTheStartDateIsTheOneARestartProposes)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    prova::AziendaAccise a;
    const QDir radice(a.root());
    const auto gennaio = [&](const char* file) {
        return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + radice.filePath(QLatin1String(file)),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("click CmdOK")};
    };
    // A test print up to February from the start date proposed.
    const auto febbraio = [&](const QString& file) {
        return QStringList{QStringLiteral("set TDataF 29/02/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 0"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + file,      QStringLiteral("click CmdOK"),
                           QStringLiteral("close")};
    };
    const QString sessione = radice.filePath(QStringLiteral("sessione.txt"));
    bool tenuto = false;
    const EsitoProgramma e = testing::EseguiProgrammaFermato(
        programma, a, gennaio("gennaio.txt") << febbraio(sessione), QStringLiteral("finestra:1"),
        [&] {
            const EsitoProgramma b = testing::EseguiProgramma(programma, a, gennaio("altra.txt") << QStringLiteral("close"),
                                                              {}, QStringLiteral("altra"));
            EXPECT_EQ(b.stato, 0) << b.log.join(u'\n').toStdString() << b.errori.toStdString();
        },
        &tenuto);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(tenuto);
    const QString riavvio = radice.filePath(QStringLiteral("riavvio.txt"));
    const EsitoProgramma r = testing::EseguiProgramma(programma, a, febbraio(riavvio));
    ASSERT_EQ(r.stato, 0) << r.log.join(u'\n').toStdString() << r.errori.toStdString();
    // B's January ended on 20/01/2016.
    for (const QString& file : {sessione, riavvio}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString testo = cp1252::decode(f.readAll());
        EXPECT_TRUE(testo.contains(QLatin1String("Da Data: 21/01/2016"))) << testo.toStdString();
    }
}

// The parameter file loses the deposit's progressives while the definitive print waits on its
// question: answered, the print has nothing it may number from and is refused in one box that says
// so; nothing is stored, the file is left as it was made.
TEST_F(Programma, ProgressivesThatBecameUnreadableWhileThePrintWaitedRefuseIt)
{
    azienda.aggiungi({QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000008", "CodArt": "VR075", "DataReg": "20160118", "DataDocMov": "20160105", "TipoDocMov": "D", "NumDoc": "000201", "RigaMov": "00008", "CodCausale": "264", "QtaMov": 120, "CodClFo": 10, "IndClFo": "C", "DescrMov": "Rientro 1 bis"})")});
    const QString file = percorso(QStringLiteral("definitiva.txt"));
    const QStringList altro{QStringLiteral("[ALTRO]"), QStringLiteral("x=1")};
    bool tenuto = false;
    const EsitoProgramma e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"), azienda,
        gennaio() << QStringLiteral("option Tstampa 1") << QStringLiteral("option dstampa 2")
                  << QStringLiteral("savefile ") + file << QStringLiteral("answer Yes") << QStringLiteral("answer Yes")
                  << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("close"),
        QStringLiteral("finestra:3"), [&] { azienda.scriviParametri(altro); }, &tenuto);
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    EXPECT_TRUE(tenuto);
    EXPECT_EQ(e.log.last(), box(kTitolo, "information", "OK",
                                QStringLiteral("La stampa definitiva non può essere eseguita: il file ") +
                                    azienda.fileParametri() +
                                    QStringLiteral(": manca la sezione [GESTIONE REGISTRI ACCISE]: i progressivi del "
                                                   "deposito <001> non sono leggibili.")))
        << log(e).toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(azienda.parametri(), altro);
    EXPECT_EQ(marche().value(QStringLiteral("000201002")), QStringLiteral(" "));
}

// Two workstations, one deposit. A's definitive print of January waits on its question about a
// return registered twice, asked with the store free; meanwhile B prints the first days of the
// same period, or the deposit's last line in the parameter file is changed. Answered, A numbers
// from what is stored then, line and balance: printouts and store as if the two had been made one
// after the other; and A says, at its end, from which line it went on.
TEST(NelFrattempo, APrintThatWaitedNumbersFromWhatIsStoredWhenItTakesTheCompany)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    // Up to al, every question answered Yes: the two before the print, then as many as domande.
    const auto stampa = [](const char* al, int domande, const QString& file) {
        QStringList script{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF ") + QLatin1String(al), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
                           QStringLiteral("savefile ") + file};
        for (int i = 0; i < 2 + domande; ++i)
            script << QStringLiteral("answer Yes");
        return script << QStringLiteral("click CmdOK");
    };
    using Altro = std::function<void(const testing::TempCompany&, const QString&)>;
    const Altro altraStampa =
        registri::prova::AltraStampa(programma, [&](const QString& file) { return stampa("05/01/2016", 0, file); });
    const Altro altraRiga = [](const testing::TempCompany& a, const QString&) {
        const QString file = static_cast<const prova::AziendaAccise&>(a).fileParametri();
        QStringList righe = LeggiRigheFile(file).value_or(QStringList());
        righe.replaceInStrings(QStringLiteral("Progr_RigaDeposito001=000010"), QStringLiteral("Progr_RigaDeposito001=000060"));
        EXPECT_TRUE(ScriviRigheFile(file, righe));
    };
    struct Caso {
        const char* nome;
        Altro altro;
        const char* avviso;  // from which line A went on
        const char* riga;    // A's first line
    };
    for (const Caso& caso : {Caso{"B stampa", altraStampa, "la n. 11 del 05/01/2016 con saldo 49000",
                                  "    12|10/01/16|DAA|000202/D|10/01/16|Weinhaus Berlin"},
                             Caso{"riga cambiata", altraRiga, "la n. 60 con saldo 50000", "    61|05/01/16|"}}) {
        SCOPED_TRACE(caso.nome);
        registri::prova::NelFrattempo n;
        n.eseguibile = programma;
        n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
        n.azienda = [] {
            auto a = std::make_unique<prova::AziendaAccise>();
            // The first shipment's return registered twice: the question A waits on.
            a->aggiungi({QStringLiteral(
                R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000008", "CodArt": "VR075", "DataReg": "20160118", "DataDocMov": "20160105", "TipoDocMov": "D", "NumDoc": "000201", "RigaMov": "00008", "CodCausale": "264", "QtaMov": 120, "CodClFo": 10, "IndClFo": "C", "DescrMov": "Rientro 1 bis"})")});
            return a;
        };
        n.stampa = [&](const QString& file) { return stampa("31/01/2016", 1, file); };
        n.punto = QStringLiteral("finestra:3");
        n.altro = caso.altro;
        n.fileArchivio = {8};
        n.altriFile = [](const testing::TempCompany& a) {
            return QStringList{static_cast<const prova::AziendaAccise&>(a).fileParametri()};
        };
        const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaNelFrattempo(n);
        EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        EXPECT_EQ(e.avvisi, QStringList{QStringLiteral("BOX\t") + kTitolo +
                                            QStringLiteral("\tinformation\tOK\tNel frattempo un'altra stampa definitiva ha registrato "
                                                           "righe del deposito 001 Cantina Centrale, o ne sono stati variati i "
                                                           "progressivi: la stampa è proseguita dall'ultima riga "
                                                           "registrata, ") +
                                                QLatin1String(caso.avviso) +
                                                QStringLiteral(", e non dalla n. 10 con saldo 50000 letta in precedenza.")})
            << e.avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(cp1252::decode(e.stampa).contains(QLatin1String(caso.riga))) << cp1252::decode(e.stampa).toStdString();
    }
}

// A opens the register parameters and types a percentage that is no number: refused at OK, A waits
// on the box. Meanwhile B prints the first days of January definitively (line 11 of 05/01/2016,
// balance 49000), or another workstation's form changes the DAS letter. A corrects the percentage
// and confirms. Over B's progressives nothing is stored: A is told and shown what is stored, and
// confirms that unchanged. The letter is no progressive: A stores its percentage alone beside it, as
// if it had come second.
TEST(NelFrattempo, TheParametersFormStoresOnlyWhatTheUserChangedAndNothingOverNewerProgressives)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    const QStringList modulo{QStringLiteral("answer Yes"), QStringLiteral("click Par_Reg"),
                             QStringLiteral("set Parametri_Input_7 1x"), QStringLiteral("click OkOpzioni"),
                             QStringLiteral("set Parametri_Input_7 12"), QStringLiteral("click OkOpzioni")};
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] { return std::make_unique<prova::AziendaAccise>(); };
    n.punto = QStringLiteral("finestra:2");
    n.fileArchivio = {8};
    n.altriFile = [](const testing::TempCompany& a) {
        return QStringList{static_cast<const prova::AziendaAccise&>(a).fileParametri()};
    };

    {
        SCOPED_TRACE("B stampa");
        n.stampa = [&](const QString&) { return QStringList(modulo) << QStringLiteral("click OkOpzioni"); };
        n.altro = registri::prova::AltraStampa(programma, [](const QString& file) {
            return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                               QStringLiteral("set TDataF 05/01/2016"), QStringLiteral("key TDataF Tab"),
                               QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                               QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                               QStringLiteral("answer Yes"),            QStringLiteral("click CmdOK")};
        });
        registri::prova::ControllaParametriNonSalvati(
            n, QStringLiteral("001 Cantina Centrale"),
            QStringLiteral("Progressivo Riga del Registro da 000010 a 000011; Data Ultima Stampa bollato da nessuna a "
                           "05/01/2016; Valore Ultima Stampa da 0000050000 a 0000049000"));
    }
    SCOPED_TRACE("lettera DAS");
    n.stampa = [&](const QString&) { return modulo; };
    n.altro = [](const testing::TempCompany& a, const QString&) {
        const QString file = static_cast<const prova::AziendaAccise&>(a).fileParametri();
        QStringList righe = LeggiRigheFile(file).value_or(QStringList());
        righe.replaceInStrings(QStringLiteral("ParteAlfaNumerica_DAS=S"), QStringLiteral("ParteAlfaNumerica_DAS=Z"));
        EXPECT_TRUE(ScriviRigheFile(file, righe));
    };
    const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaNelFrattempo(n);
    EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    EXPECT_EQ(e.avvisi, QStringList()) << e.avvisi.join(u'\n').toStdString();
}

// A's return form lists the German shipment when it opens; A types a receipt date that is no date and
// waits on the box. Meanwhile B, in a form of its own, posts that shipment's return. A corrects the
// date and confirms: nothing is posted again, A is told so, and the document leaves A's list; the
// store holds B's return alone.
TEST(NelFrattempo, TheReturnFormPostsNothingForAShipmentReturnedMeanwhile)
{
    const QString programma = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
    registri::prova::NelFrattempo n;
    n.eseguibile = programma;
    n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
    n.azienda = [] { return std::make_unique<prova::AziendaAccise>(); };
    n.stampa = [](const QString&) {
        return QStringList{QStringLiteral("click Command1"),           QStringLiteral("select ListaDAA 10/01/2016"),
                           QStringLiteral("set DataRicezione 32/01/2016"), QStringLiteral("click Conferma"),
                           QStringLiteral("set DataRicezione 20/01/2016"), QStringLiteral("click Conferma"),
                           QStringLiteral("click CmdExit")};
    };
    n.punto = QStringLiteral("finestra:1");
    n.altro = registri::prova::AltraStampa(programma, [](const QString&) {
        return QStringList{QStringLiteral("click Command1"), QStringLiteral("select ListaDAA 10/01/2016"),
                           QStringLiteral("set DataRicezione 10/02/2016"), QStringLiteral("click Conferma"),
                           QStringLiteral("click CmdExit")};
    });
    n.fileArchivio = {8};
    const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaSoloLAltro(n);
    EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
    EXPECT_EQ(e.avvisi.filter(QStringLiteral("nel frattempo")),
              QStringList{QStringLiteral("BOX\tRegistrazione Esemplare n.3 del DAA o Doc. equivalente\tinformation\tOK\t"
                                         "Il rientro del documento n. 000202/D del 10/01/2016, articolo VB150, è stato registrato nel frattempo da un altro "
                                         "programma: non è stato registrato di nuovo, e il documento è tolto "
                                         "dall'elenco.")})
        << e.avvisi.join(u'\n').toStdString();
}

// A's test print asks whether to delete a movement that has no document date and waits on the
// question with the store free; meanwhile another workstation changes that movement. A's Yes deletes
// nothing of what A did not see: a movement changed in place is told and printed as it now stands; one
// given its date (a new key: the one A saw is gone) is left to the other workstation, and A says
// nothing of it. The store holds the other workstation's change alone.
TEST(NelFrattempo, AMovementChangedWhileTheDeleteQuestionWaitedIsNotDeleted)
{
    namespace M = rec::RecMovmag;
    using Cambia = std::function<bool(qintptr h, rec::Record& mov)>;
    struct Caso {
        const char* nome;
        Cambia cambia;
        QStringList avvisi;  // A's boxes about the movement
        bool stampato;
    };
    const QString domanda = QStringLiteral(
        "BOX\tAttenzione!\tnone\tYesNo\t Il  movimento doc. n. 000206/D non ha la data del documento. Vuoi Annullarlo?");
    const Caso casi[] = {
        {"quantità",
         [](qintptr h, rec::Record& mov) {
             mov.set(M::QtaMov, 24.0);
             return host::RiscritturaRec32(h, 8, mov.image()) > 0;
         },
         {domanda, QStringLiteral("BOX\t") + kTitolo +
                       QStringLiteral("\texclamation\tOK\tIl movimento doc. n. 000206/D è stato modificato nel "
                                      "frattempo da un altro programma: non è stato annullato.")},
         true},
        {"data",
         [](qintptr h, rec::Record& mov) {
             if (host::CancellazioneRec32(h, 8, 1, mov.image(), 0) <= 0)
                 return false;
             mov.set(M::DataDocMov, QStringLiteral("20160125"));
             return host::ScritturaRec32(h, 8, mov.image()) > 0;
         },
         {domanda},
         false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        registri::prova::NelFrattempo n;
        n.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");
        n.strumento = QStringLiteral(CELLARIX_BIN_DIR "/vastro-data");
        n.azienda = [] {
            auto a = std::make_unique<prova::AziendaAccise>();
            a->aggiungi({QStringLiteral(
                R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000010", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "00000000", "TipoDocMov": "D", "NumDoc": "000206", "RigaMov": "00010", "CodCausale": "002", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})")});
            return a;
        };
        n.stampa = [](const QString& file) {
            return QStringList{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                               QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                               QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + file,
                               QStringLiteral("answer Yes"), QStringLiteral("click CmdOK")};
        };
        n.punto = QStringLiteral("finestra:1");
        // The other workstation: a session of the test's own process.
        n.altro = [&caso](const testing::TempCompany&, const QString&) {
            constexpr qintptr h = 0x7e59;
            ASSERT_EQ(host::VBInit(h), 1);
            ASSERT_GE(host::AperturaFile(h, 8, 0), 0);
            rec::Record mov(M::type);
            EXPECT_TRUE(testing::PrimoMovimento(
                            h, [](const rec::Record& m) { return m.get(M::NumDoc) == QLatin1String("000206"); }, mov) &&
                        caso.cambia(h, mov))
                << host::SpGetErcode();
            host::VBEnd(h);
        };
        n.fileArchivio = {8};
        const registri::prova::EsitoNelFrattempo e = registri::prova::ConfrontaSoloLAltro(n);
        EXPECT_TRUE(e.guasti.isEmpty()) << e.guasti.join(u'\n').toStdString();
        EXPECT_EQ(e.avvisi.filter(QStringLiteral("000206")), caso.avvisi) << e.avvisi.join(u'\n').toStdString();
        EXPECT_EQ(cp1252::decode(e.stampa).contains(QLatin1String("|DAA|000206/D|")), caso.stampato)
            << cp1252::decode(e.stampa).toStdString();
    }
}

}  // namespace
}  // namespace cellarix::velmrexc

namespace cellarix::velmrexc {
namespace {

// A's definitive print asks whether to delete 000503/D, which has no document date, and A answers Yes;
// another workstation raises its quantity from 120 to 130, either while that question waits or after
// the Yes, while the question about the next undated movement (000504/D) waits. The print's attempts
// under the store's lock reuse A's answer: it holds for the movement A was asked about, not for the
// one changed since. 000503/D is not deleted, is printed with its 130 and A is told so once; 000504/D,
// unchanged, is deleted.
TEST(NelFrattempo, ADefinitivePrintNeverDeletesAMovementChangedSinceTheDeleteQuestion)
{
    namespace M = rec::RecMovmag;
    struct Caso {
        const char* nome;
        bool due;            // 000504/D beside it
        const char* punto;   // where A waits while the other workstation changes 000503/D
        const char* attesa;  // the question A waits on there
    };
    const Caso casi[] = {
        {"durante la domanda", false, "finestra:3", "000503/D"},
        {"dopo il sì", true, "finestra:4", "000504/D"},
    };
    const auto domanda = [](const char* documento) {
        return QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\t Il  movimento doc. n. ") + QLatin1String(documento) +
               QStringLiteral(" non ha la data del documento. Vuoi Annullarlo?");
    };
    const QString detto = QStringLiteral("BOX\t") + kTitolo +
                          QStringLiteral("\texclamation\tOK\tIl movimento doc. n. 000503/D è stato modificato nel "
                                         "frattempo da un altro programma: non è stato annullato.");
    const auto movimento = [](const char* progressivo, const char* numero, const char* data) {
        return QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "%1", "CodArt": "VR075", "DataReg": "%3", "DataDocMov": "00000000", "TipoDocMov": "D", "NumDoc": "%2", "RigaMov": "%4", "CodCausale": "002", "QtaMov": 120, "CodClFo": 10, "IndClFo": "C"})")
            .arg(QLatin1String(progressivo), QLatin1String(numero), QLatin1String(data), QLatin1String(progressivo + 1));
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        prova::AziendaAccise azienda;
        azienda.aggiungi({movimento("000010", "000503", "20160125")});
        if (caso.due)
            azienda.aggiungi({movimento("000011", "000504", "20160126")});
        const QString file = QDir(azienda.root()).filePath(QStringLiteral("definitiva.txt"));
        QStringList script{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                           QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                           QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                           QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                           QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes")};
        if (caso.due)
            script << QStringLiteral("answer Yes");
        script << QStringLiteral("click CmdOK") << QStringLiteral("close");
        bool tenuto = false;
        const EsitoProgramma e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"), azienda, script, QLatin1String(caso.punto),
            [] {
                // The other workstation: a session of the test's own process.
                constexpr qintptr h = 0x7e5a;
                ASSERT_EQ(host::VBInit(h), 1);
                ASSERT_GE(host::AperturaFile(h, 8, 0), 0);
                EXPECT_TRUE(testing::MoltiplicaQuantita(
                    h, [](const rec::Record& m) { return m.get(M::NumDoc) == QLatin1String("000503"); }, 130.0 / 120.0))
                    << host::SpGetErcode();
                host::VBEnd(h);
            },
            &tenuto);
        ASSERT_TRUE(tenuto);
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList domande = e.log.filter(QStringLiteral("Vuoi Annullarlo?"));
        EXPECT_EQ(domande.value(domande.size() - 1), domanda(caso.attesa)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("modificato nel frattempo")), QStringList{detto})
            << e.log.join(u'\n').toStdString();
        QStringList rimasti;
        QString errore;
        for (const QJsonObject& o : testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 8, &errore))
            if (o.value(QStringLiteral("NumDoc")).toString().startsWith(QLatin1String("00050")))
                rimasti << o.value(QStringLiteral("NumDoc")).toString() + u' ' +
                               QString::number(o.value(QStringLiteral("QtaMov")).toVariant().toDouble());
        EXPECT_EQ(rimasti, QStringList{QStringLiteral("000503 130")}) << errore.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString stampa = cp1252::decode(f.readAll());
        EXPECT_TRUE(stampa.contains(QLatin1String("|DAA|000503/D|"))) << stampa.toStdString();
        EXPECT_FALSE(stampa.contains(QLatin1String("000504/D"))) << stampa.toStdString();
    }
}


// A's definitive print asks whether to delete 000503/D, which has no document date; while the
// question waits another workstation raises its quantity from 120 to 130, and A's Yes is told the
// movement was changed, not deleted; while that box waits the other puts 120 back. The print's
// attempt under the store's lock finds the movement as A first saw it: what A was told stands, and
// 000503/D is kept, with its 120, and printed.
TEST(NelFrattempo, AMovementToldKeptIsNeverDeletedByALaterPassOfThePrint)
{
    namespace M = rec::RecMovmag;
    prova::AziendaAccise azienda;
    azienda.aggiungi({QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000010", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "00000000", "TipoDocMov": "D", "NumDoc": "000503", "RigaMov": "00011", "CodCausale": "002", "QtaMov": 120, "CodClFo": 10, "IndClFo": "C"})")});
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("definitiva.txt"));
    const QStringList script{QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"),
                             QStringLiteral("set TDataF 31/01/2016"), QStringLiteral("key TDataF Tab"),
                             QStringLiteral("option Tstampa 1"),      QStringLiteral("option dstampa 2"),
                             QStringLiteral("answer Yes"),            QStringLiteral("answer Yes"),
                             QStringLiteral("savefile ") + file,      QStringLiteral("answer Yes"),
                             QStringLiteral("click CmdOK"),           QStringLiteral("close")};
    // The other workstation: a session of the test's own process.
    const auto cambia = [](double quantita) {
        constexpr qintptr h = 0x7e5b;
        ASSERT_EQ(host::VBInit(h), 1);
        ASSERT_GE(host::AperturaFile(h, 8, 0), 0);
        rec::Record mov(M::type);
        EXPECT_TRUE(testing::PrimoMovimento(
                        h, [](const rec::Record& m) { return m.get(M::NumDoc) == QLatin1String("000503"); }, mov) &&
                    (mov.set(M::QtaMov, quantita), host::RiscritturaRec32(h, 8, mov.image()) > 0))
            << host::SpGetErcode();
        host::VBEnd(h);
    };
    // Held at the question (the third box), then at the box that tells the change (the fourth).
    const QString fermo = QDir(azienda.root()).filePath(QStringLiteral("fermo"));
    EsitoProgramma e;
    std::atomic<bool> finito{false};
    std::thread corsa([&] {
        e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"), azienda, script,
                                     {QStringLiteral("CELLARIX_ARRESTO_PROVA=ferma:finestra:3,finestra:4"),
                                      QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + fermo});
        finito = true;
    });
    int tenute = 0;
    for (const double quantita : {130.0, 120.0}) {
        // Bounded by the run itself: it ends within the driver's wait.
        while (!QFile::exists(fermo) && !finito)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!QFile::exists(fermo))
            break;
        ++tenute;
        cambia(quantita);
        QFile::remove(fermo);
    }
    corsa.join();
    ASSERT_EQ(tenute, 2) << e.log.join(u'\n').toStdString();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("modificato nel frattempo")),
              QStringList{QStringLiteral("BOX\t") + kTitolo +
                          QStringLiteral("\texclamation\tOK\tIl movimento doc. n. 000503/D è stato modificato nel "
                                         "frattempo da un altro programma: non è stato annullato.")})
        << e.log.join(u'\n').toStdString();
    QStringList rimasti;
    QString errore;
    for (const QJsonObject& o : testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 8, &errore))
        if (o.value(QStringLiteral("NumDoc")).toString() == QLatin1String("000503"))
            rimasti << QString::number(o.value(QStringLiteral("QtaMov")).toVariant().toDouble());
    EXPECT_EQ(rimasti, QStringList{QStringLiteral("120")}) << errore.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString stampa = cp1252::decode(f.readAll());
    EXPECT_TRUE(stampa.contains(QLatin1String("|DAA|000503/D|"))) << stampa.toStdString();
}

}  // namespace
}  // namespace cellarix::velmrexc
