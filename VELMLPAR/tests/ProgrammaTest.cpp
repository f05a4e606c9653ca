// The VELMLPAR executable run offscreen on a small company through the UI script driver: the three
// kinds of listing to a text file, the column choices that come back at the next start, the code
// substitution that rewrites CLIFOR, and the refusals of the request and of the column form.
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "testing/LimiteFile.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"
#include "testing/AltroUtente.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <unistd.h>

// GoogleTest looks PrintTo up through the namespace of its argument, so this overload has to stand
// where QString is declared; the two Qt macros open that namespace when Qt is built with one and
// are empty otherwise. With it a failed comparison shows the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace cellarix::velmlpar {
namespace {

namespace A = rec::RecAnagra;
namespace C = rec::RecClifor;


// Title the program gives its own message boxes. The expected log entries are joined from it, in
// the order BOX, title, icon, buttons, text, separated by tabs.
const QString kTitolo = QStringLiteral("Stampe Parametriche da Anagrafiche, Clienti, Fornitori");

// A common-master line; the consumer flag at 541 has no name, so the whole image travels.
QByteArray anagra(const char* codice, const char* nome, const char* nazione, const char* selezione, bool consumatore)
{
    // The named fields go in through the record type, which places them in the image; the flag is
    // then written straight into its byte. The nation, selection code and flag are parameters
    // because the selection tests tell the parties apart by them.
    rec::Record a(A::type);
    a.set(A::CodClienteAna, QString::fromLatin1(codice));
    a.set(A::RagioneSociale, QString::fromLatin1(nome));
    a.set(A::LocalitaAna, QStringLiteral("Alba"));
    a.set(A::CodNazione, QString::fromLatin1(nazione));
    a.set(A::CodSelezione, QString::fromLatin1(selezione));
    a.image()[541] = consumatore ? '1' : '0';
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("RecAnagra")},
                  {QStringLiteral("_image"), QString::fromLatin1(a.image().toHex())}};
    // Compact JSON has no line break inside, and the newline added here ends the record, so
    // results can be appended one after the other and mixed with hand-written lines before
    // loading.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// GoogleTest builds a new fixture for each test, so every test starts from its own company. A
// substitution, a saved column choice or an added record in one test is not seen by the next.
class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // company that could not be made.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        // The four parties differ on purpose: two share selection A1, one is B2, one is A2, one is
        // German, and ROSSI MARIO alone is a final consumer. The expected code lists further down
        // depend on these values, so a change here must be carried there.
        QByteArray righe;
        righe += anagra("000010", "ALFA VINI SRL", "IT", "A1", false);
        righe += anagra("000012", "BAR CENTRALE", "IT", "B2", false);
        righe += anagra("000020", "ROSSI MARIO", "IT", "A2", true);
        righe += anagra("000031", "WEINHAUS GMBH", "DE", "A1", false);
        // Three customers (10, 12, 20) and two suppliers (10, 31), with code 000010 in both roles.
        // Customers 10 and 12 hold agent 000012, the one agent that has a table record; 000007 of
        // customer 20 has none. Substitution, agent selection and unknown-agent refusal rest on
        // this.
        righe += R"({"type":"RecClifor","TipoClFo":"C","CodClienteAna":"000010","ZonaCli":"01","SottozonaCli":"A","AgenteCli":"000012","CodPagamento":"RB","Sconto1Cli":10.3,"FatturaRiepilogativa":"1","LivelloFatturazione":2,"SaldoIniziale":100,"SaldoDare":50,"SaldoAvere":30}
{"type":"RecClifor","TipoClFo":"F","CodClienteAna":"000010","ZonaCli":"01","CodPagamento":"BB","SaldoAvere":1200.5}
{"type":"RecClifor","TipoClFo":"C","CodClienteAna":"000012","ZonaCli":"02","AgenteCli":"000012","CodPagamento":"RB","CampoLibero1":"chiuso lunedi"}
{"type":"RecClifor","TipoClFo":"C","CodClienteAna":"000020","AgenteCli":"000007","ConsumatoreFinale":"1"}
{"type":"RecClifor","TipoClFo":"F","CodClienteAna":"000031","ZonaCli":"09","FlagIntra":"1"}
{"type":"RecAzienda/AZ1","CodTabella":"AZ1","RagioneSociale":"CANTINA DI PROVA"}
{"type":"RecAgente","CodTabella":"AG ","CodAgenteTab":"000012","CodiceTabResto":"    "}
)";
        QString errore;
        ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
        // A printer on record, so that the start-up asks for none.
        const QString vastro = azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI");
        ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), vastro);
    }

    QString percorso(const QString& nome) const { return QDir(azienda.root()).filePath(nome); }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMLPAR"), azienda, script);
    }

    // Runs the script, then lists to a text file with the given kind; the file's lines.
    QStringList elenco(const QStringList& script, int tipo, QStringList* log = nullptr)
    {
        // One path serves all runs of a test, so a listing replaces the one before it; callers get
        // the lines back in memory and don't need the file to stay.
        const QString file = percorso(QStringLiteral("elenco.txt"));
        // Without this removal a run that writes nothing would hand back the listing of the run
        // before, and the test could pass on old lines.
        QFile::remove(file);
        // The caller's commands come first, so column and selection choices are in place before
        // the kind and the text-file destination are set. The path for the save request is given
        // before CmdOK starts the listing, and close ends the program so that the run can return.
        const testing::EsitoProgramma e =
            esegui(QStringList(script) << QStringLiteral("option Cli_For %1").arg(tipo)
                                       << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
                                       << QStringLiteral("click CmdOK") << QStringLiteral("close"));
        // ASSERT macros return without a value and can't be used in a function that returns a
        // list, so a bad exit status is recorded here and the function goes on to read whatever
        // was written.
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        if (log)
            *log = e.log;
        QFile f(file);
        // No file gives an empty list. Callers that take the first line check for this before they
        // do so.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The listing is in code page 1252 with CR LF line ends. The last pair is cut before
        // splitting: "a\r\nb\r\n" must give two lines, not a third empty one that no expected list
        // contains.
        QString testo = cp1252::decode(f.readAll());
        if (testo.endsWith(QLatin1String("\r\n")))
            testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }

    QList<QJsonObject> clifor()
    {
        QString errore;
        // The content of CLIFOR is read by a separate tool and not through the program under test,
        // so the tests compare what is really stored. File number 3 is the same one the locking
        // test uses.
        const auto r = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, 3, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    testing::TempCompany azienda;
};

// A reviewed expected file of VELMLPAR/tests/data.
QStringList atteso(const char* nome)
{
    // Expected files are UTF-8 with plain newlines, while the program writes code page 1252 with
    // CR LF. Both sides are turned into lists of decoded lines, so encoding and line ends don't
    // enter the comparison.
    QFile f(QStringLiteral(VELMLPAR_DATA_DIR "/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

// Code, name and nation from the common master; zone, payment, discounts and invoicing flags from
// the customer or supplier; its first free field and the common master's.
const QStringList kColonne = {
    QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_1 1"),
    QStringLiteral("check DatiInStampa_18 1"), QStringLiteral("check DatiInStampa_19 1"),
    QStringLiteral("click CampiCliFor"),     QStringLiteral("check DatiInStampa_4 1"),
    QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_15 1"),
    QStringLiteral("check DatiInStampa_16 1"), QStringLiteral("check DatiInStampa_24 1"),
    QStringLiteral("click CmdOK"),           QStringLiteral("click CampiLiberi"),
    QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_10 1"),
    QStringLiteral("click CmdOK"),
};

// The order of the runs matters: the first one ticks the columns and leaves them saved, and the
// other three start with an empty script and depend on that.
TEST_F(Programma, EachKindListsToATextFileAndTheColumnsComeBackAtTheNextStart)
{
    QStringList log;
    EXPECT_EQ(elenco(kColonne, 0, &log), atteso("clienti.txt"));
    // Entry 0 of the log is the save request, checked apart because it carries the temporary path.
    // What follows must be exactly the beep and the closing box, so an unexpected message fails
    // the test too.
    EXPECT_EQ(log.mid(1), (QStringList{QStringLiteral("BEEP"),
                                       QStringLiteral("BOX\t") + kTitolo + QStringLiteral("\tinformation\tOK\tElaborazione terminata")}));
    // The save request has to offer the name StaCli.txt with the TXT type and end with the path
    // the script supplied. Using value(0) gives an empty string on an empty log, so the test fails
    // instead of reading out of range.
    EXPECT_TRUE(log.value(0).endsWith(QStringLiteral("\tStaCli.txt\tTXT\t") + percorso(QStringLiteral("elenco.txt"))));
    // The next runs tick nothing: the choices come back from the company's parameter file.
    EXPECT_EQ(elenco({}, 1), atteso("fornitori.txt"));
    EXPECT_EQ(elenco({}, 2), atteso("comune.txt"));
    EXPECT_EQ(elenco({}, 3), atteso("clifor.txt"));
}

// A control byte in a record's text (a NUL in a customer's sub-zone) is listed as the blank it stands for.
TEST_F(Programma, AControlByteOfARecordIsListedAsABlank)
{
    // Code 000040 is new, so this party comes on top of those SetUp loaded and the NUL affects one
    // line of the listing.
    QByteArray righe = anagra("000040", "CANTINA NUOVA", "IT", "A1", false);
    righe += R"({"type":"RecClifor","TipoClFo":"C","CodClienteAna":"000040","ZonaCli":"03","SottozonaCli":"B\u0000"})"
             "\n";
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    const QStringList elencate = elenco(kColonne, 0);
    const auto riga = std::find_if(elencate.begin(), elencate.end(), [](const QString& r) { return r.contains(u"000040"); });
    // The search result is dereferenced below, so a missing line has to stop the test here.
    ASSERT_NE(riga, elencate.end()) << elencate.join(u'\n').toStdString();
    // The progressive number is 4 because customers 10, 12 and 20 are listed first. In the
    // sub-zone column "B  " the second character is the NUL turned into a blank, which keeps the
    // columns after it aligned.
    EXPECT_EQ(*riga, QStringLiteral("     4|000040|CANTINA NUOVA                           |IT |No|03|B  |   |    0|    0|"
                                    "No|No|No|No|No|0 |            0|                    |                    |"));
}

// A listing longer than a 16-bit count: each line keeps its own progressive number.
TEST_F(Programma, TheProgressiveNumberGoesOnPastThirtyTwoThousandLines)
{
    // The records are written through the host layer under a handle of the test's own. The handle
    // is started first, then the file opened, then the transaction begun, and each step is
    // asserted because the next one needs it.
    constexpr qintptr h = 4545;
    constexpr int anagrafiche = 32800;
    ASSERT_EQ(host::VBInit(h), 1);
    ASSERT_GE(host::AperturaFile(h, host::file::ANAGRA, 2), 0);
    ASSERT_TRUE(host::IniziaTransazione(h));
    // SetUp already stored four parties, so 32800 - 4 = 32796 are added, with codes 000100 to
    // 032895. Starting at 100 keeps clear of 10, 12, 20 and 31, since a code used twice would
    // upset the total.
    for (int i = 100; i < 100 + anagrafiche - 4; ++i) {
        rec::Record a(A::type);
        a.set(A::CodClienteAna, QString::number(i).rightJustified(6, u'0'));
        a.set(A::RagioneSociale, QStringLiteral("CLIENTE %1").arg(i));
        ASSERT_GT(host::ScritturaRec32(h, host::file::ANAGRA, a.image()), 0);
    }
    // The transaction is confirmed and the handle ended before the program starts, so that it
    // finds all the records committed and no file held by the test.
    ASSERT_TRUE(host::ConfermaTransazione(h));
    host::VBEnd(h);

    const QStringList righe = elenco({QStringLiteral("check DatiInStampa_0 1")}, 2);
    QStringList numeri;
    // The heading is skipped, and a line counts when its first six characters form a number. Any
    // other line is passed over, so the size check below counts numbered lines alone.
    for (const QString& r : righe.mid(1)) {
        bool numero = false;
        r.left(6).trimmed().toInt(&numero);
        if (numero)
            numeri << r.left(6).trimmed();
    }
    ASSERT_EQ(numeri.size(), anagrafiche);
    // 32767 is the largest signed 16-bit value and 32768 the first beyond it, so a narrow counter
    // would show at that step. The list counts from 0, hence n - 1.
    for (int n : {1, 32767, 32768, anagrafiche})
        EXPECT_EQ(numeri.at(n - 1), QString::number(n)) << n;
}

TEST_F(Programma, ChoicesThatCannotBeSavedAreReportedAndTheFileKept)
{
    // The company's parameter file is long; the disk is full for anything longer.
    const QString parametri = QDir(azienda.cartellaArchivi()).absoluteFilePath(QStringLiteral("VE___PRW.TXT"));
    // The long line of semicolons belongs to another section, so it must survive. It also makes
    // the file far larger than the other output of the run, which therefore still fits under the
    // limit.
    ASSERT_TRUE(azienda.scriviFile(parametri, {QStringLiteral("[ALTRO PROGRAMMA]"), QString(40000, u';')}));
    QFile f(parametri);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray prima = f.readAll();
    f.close();
    testing::EsitoProgramma e;
    {
        // The limit is the present size plus 16 bytes, too little for the column choices to be
        // added. It lasts as long as this block, so it covers the program's run and is gone before
        // the checks.
        testing::LimiteFile pieno(rlim_t(prima.size() + 16));
        ASSERT_TRUE(pieno.attivo());
        e = esegui(QStringList(kColonne) << QStringLiteral("close"));
    }
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    ASSERT_EQ(e.log.size(), 1) << e.log.join(u'\n').toStdString();
    // The box must name the parameter file by its full path. The line break at the end of the
    // message is expected as a backslash and an n, the way the log writes it on one line.
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("BOX\t") + kTitolo +
                                    QStringLiteral("\texclamation\tOK\tLe scelte dei dati in stampa non sono state "
                                                   "salvate nel file ") +
                                    parametri + QStringLiteral(".\\n")))
        << e.log[0].toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A byte comparison, not a size check: a file emptied or half rewritten before the failure
    // would be caught, and so would a change inside the other program's section.
    EXPECT_EQ(f.readAll(), prima);
}

TEST_F(Programma, SavedCodesWithoutABoxAreIgnored)
{
    // The values are runs of two-digit column codes. 009900 reads as 00, 99, 00 and 2512 as 25,
    // 12; the lone 4 is half a pair. The repeated 00 still gives one Codice column, and 25 is the
    // one that prints the empty column before the agent.
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT"),
                                   {QStringLiteral("[SELEZIONI SU STAMPE CLIENTI CELLARIX]"),
                                    QStringLiteral("Su_Anagrafe_Com=009900"), QStringLiteral("Su_Anagrafe_Cli=2512"),
                                    QStringLiteral("Su_Campi_Liberi=4")}));
    const QStringList righe = elenco({}, 0);
    ASSERT_FALSE(righe.isEmpty());
    // "Stampa Estesa" gives its empty column, 99 names no box, and half a pair rounds to no code.
    EXPECT_EQ(righe.first(), "Progr.|Codice||C.Age.|");
}

TEST_F(Programma, ThePreviewHasHeadingSelectionsAndLegend)
{
    // The preview file goes when its window closes: a second name keeps its content for the test.
    const QString anteprima = azienda.cartellaTemporanei() + QStringLiteral("/videotmp.txt");
    {
        QFile f(anteprima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString copia = percorso(QStringLiteral("anteprima.bin"));
    // A hard link gives one file two names, so removing the first leaves the content under the
    // second. Both must lie on the same file system, and the program must write into the existing
    // file: a new file under the old name would leave this copy empty.
    ASSERT_EQ(::link(QFile::encodeName(anteprima).constData(), QFile::encodeName(copia).constData()), 0);

    const testing::EsitoProgramma e = esegui({
        QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_1 1"),
        QStringLiteral("click CampiCliFor"), QStringLiteral("check DatiInStampa_4 1"), QStringLiteral("click CmdOK"),
        QStringLiteral("set Da_Codice 12"), QStringLiteral("key Da_Codice Tab"), QStringLiteral("option dstampa 1"),
        QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.isEmpty()) << e.log.join(u'\n').toStdString();

    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = cp1252::decode(f.readAll());
    // The preview is a run of 132-character lines without line breaks, so its length must be a
    // multiple of 132. An empty file passes this check too and is caught by the comparison at the
    // end.
    ASSERT_EQ(testo.size() % 132, 0);
    QStringList righe;
    for (qsizetype i = 0; i < testo.size(); i += 132) {
        QString r = testo.mid(i, 132);
        // Lines are padded with blanks to the full width; these are cut because the expected file
        // is kept without them.
        while (r.endsWith(u' '))
            r.chop(1);
        righe << r;
    }
    EXPECT_EQ(righe, atteso("anteprima.txt"));
}

TEST_F(Programma, SelectionsNarrowTheListing)
{
    const QStringList colonne = {QStringLiteral("check DatiInStampa_0 1")};
    // Each case is run with the code column alone and lists the codes expected. The interval 9 to
    // 10 shows that the ends are taken as codes and not as typed text, since "9" sorts after "10";
    // it must give 000010.
    const struct {
        const char* nome;
        QStringList script;
        int tipo;
        QStringList codici;
    } casi[] = {
        {"agent 12", {QStringLiteral("set Codice_Agente 12"), QStringLiteral("key Codice_Agente Tab")}, 0, {"000010", "000012"}},
        // Excluding compares the agent as text: the code as stored.
        {"agent excluded", {QStringLiteral("set Codice_Agente 000012"), QStringLiteral("check No_Ric_2 1")}, 0, {"000020"}},
        {"final consumers", {QStringLiteral("select Tp_Clifor Cons.Finali")}, 0, {"000020"}},
        {"firms", {QStringLiteral("select Tp_Clifor Ditte")}, 0, {"000010", "000012"}},
        {"nation DE, common", {QStringLiteral("set Codice_Nazione DE")}, 2, {"000031"}},
        {"mask A*", {QStringLiteral("set Codice_Selezioni A"), QStringLiteral("key Codice_Selezioni Tab")}, 2,
         {"000010", "000020", "000031"}},
        {"codes 9 to 10 in code order", {QStringLiteral("set Da_Codice 9"), QStringLiteral("set A_Codice 10")}, 0, {"000010"}},
        // F4 looks the customer up from the code typed; the choice moves the focus on.
        {"customer chosen with F4", {QStringLiteral("set Da_Codice 12"), QStringLiteral("key Da_Codice F4"),
                                     QStringLiteral("click CmdOK")}, 0, {"000012", "000020"}},
        {"names B to C", {QStringLiteral("option TipoOrd 1"), QStringLiteral("set Da_Codice B"), QStringLiteral("set A_Codice C")}, 2,
         {"000012"}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        QStringList righe = elenco(colonne + k.script, k.tipo);
        ASSERT_FALSE(righe.isEmpty());
        // Taking the heading off checks that no other column is present, which the fixed positions
        // used below rely on.
        EXPECT_EQ(righe.takeFirst(), "Progr.|Codice|");
        QStringList codici;
        // A line starts with the six-character number and a bar, so the code begins at position 7:
        // "     1|000010|" gives 000010.
        for (const QString& r : righe)
            codici << r.mid(7, 6);
        EXPECT_EQ(codici, QStringList(k.codici.begin(), k.codici.end()));
    }
}

// A look-up opened on an empty range field and abandoned leaves the field empty: the whole range is
// listed and nothing is said.
TEST_F(Programma, AnAbandonedLookUpLeavesTheFieldAsItWas)
{
    // Both ends of the range are tried. The Tab after the abandoned look-up makes the program
    // leave the field, the moment at which an unknown code is reported, so a stray value left
    // there would show up in the log or shorten the list.
    for (const char* campo : {"Da_Codice", "A_Codice"}) {
        SCOPED_TRACE(campo);
        const QString c = QString::fromLatin1(campo);
        QStringList log;
        QStringList righe = elenco({QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("key ") + c + QStringLiteral(" F4"),
                                    QStringLiteral("click CmdAnnulla"), QStringLiteral("key ") + c + QStringLiteral(" Tab")},
                                   0, &log);
        EXPECT_EQ(log.filter(QStringLiteral("Codice non esistente")), QStringList()) << log.join(u'\n').toStdString();
        QStringList codici;
        for (const QString& r : righe.mid(1))
            codici << r.mid(7, 6);
        EXPECT_EQ(codici, (QStringList{"000010", "000012", "000020"}));
    }
}

TEST_F(Programma, AConfirmedSubstitutionRewritesTheCustomersThatHoldTheOldCode)
{
    // Box 12 of the customer and supplier form is the agent code. The old and new values are set
    // before CmdOK confirms the form; the listing started afterwards is what carries the
    // substitution out.
    const QStringList sostituzione = {
        QStringLiteral("click CampiCliFor"),      QStringLiteral("check DatiInStampa_12 1"),
        QStringLiteral("check Sost_Valori 1"),    QStringLiteral("set Vecchio 000012"),
        QStringLiteral("set Nuovo 000099"),       QStringLiteral("click CmdOK"),
    };
    // Taken before any run, so the common listing is compared with the records as loaded.
    const auto prima = clifor();
    // The common listing leaves CLIFOR alone even with the request standing.
    elenco(sostituzione, 2);
    EXPECT_EQ(clifor(), prima);

    const QStringList righe = elenco(sostituzione, 0);
    // The listing already shows the new code on the lines it rewrote, while customer 20, which
    // holds another agent, keeps 000007.
    EXPECT_EQ(righe, (QStringList{"Progr.|C.Age.|", "     1|000099|", "     2|000099|", "     3|000007|"}));
    QStringList agenti;
    // Type and code go in front of the agent so that the two records of party 000010 stay
    // distinct. The agent is trimmed because the suppliers have none, and their entries must end
    // at the equals sign.
    for (const QJsonObject& r : clifor())
        agenti << r.value("TipoClFo").toString() + r.value("CodClienteAna").toString() + "=" +
                      r.value("AgenteCli").toString().trimmed();
    EXPECT_EQ(agenti, (QStringList{"C000010=000099", "C000012=000099", "C000020=000007", "F000010=", "F000031="}));
}

TEST_F(Programma, ACustomerLockedByAnotherUserIsReportedAndListedAsItStands)
{
    // Another user's program holds customer 000012.
    cellarix::testing::AltroUtente altro(azienda.cartellaWindows());
    // The other user must be running and have answered before it is asked for a lock. A fatal
    // check is used because without the lock the test would prove nothing.
    ASSERT_EQ(altro.avvio(), "ready 1");
    // Type and code are filled because together they identify the record to hold; the rest of the
    // image stays blank.
    rec::Record chiave(C::type);
    chiave.set(C::TipoClFo, u"C");
    chiave.set(C::CodClienteAna, u"000012");
    ASSERT_EQ(altro.blocca(3, chiave.image()), "1 0");

    QStringList log;
    const QStringList righe = elenco({QStringLiteral("click CampiCliFor"), QStringLiteral("check DatiInStampa_12 1"),
                                      QStringLiteral("check Sost_Valori 1"), QStringLiteral("set Vecchio 000012"),
                                      QStringLiteral("set Nuovo 000099"), QStringLiteral("click CmdOK")},
                                     0, &log);
    // The other user is stopped when the listing is done and not earlier, so the record stays
    // locked through the whole run.
    altro.termina();
    EXPECT_EQ(righe, (QStringList{"Progr.|C.Age.|", "     1|000099|", "     2|000012|", "     3|000007|"}));
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("BOX\tSostituzione Codici\texclamation\tOK\tSostituzione non "
                                                         "eseguita per:")))
        << log.join(u'\n').toStdString();
    // The refused record is named by its type letter and code with the error number, so the user
    // can tell which customer was left out.
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("C000012: errore 9502"))) << log.join(u'\n').toStdString();
    QStringList agenti;
    // Only customers are compared: 000010 was rewritten, 000012 kept its agent because it was
    // locked, and 000007 was never a match. One refused record doesn't stop the others.
    for (const QJsonObject& r : clifor())
        if (r.value("TipoClFo").toString() == "C")
            agenti << r.value("AgenteCli").toString();
    EXPECT_EQ(agenti, (QStringList{"000099", "000012", "000007"}));
}

TEST_F(Programma, RefusalsKeepTheRequestFromRunning)
{
    const QString box = QStringLiteral("BOX\tSostituzione Codici\texclamation\tOK\t");
    // The cases opened in the column form end with CmdExit, since the refusal leaves the form open
    // and close has to reach the main window.
    const struct {
        const char* nome;
        QStringList script;
        QString messaggio;
    } casi[] = {
        {"two columns",
         {QStringLiteral("click CampiCliFor"), QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check DatiInStampa_2 1"),
          QStringLiteral("check Sost_Valori 1"), QStringLiteral("set Nuovo X"), QStringLiteral("click CmdOK"),
          QStringLiteral("click CmdExit")},
         box + QStringLiteral("E' ammessa una sola selezione per la sostituzione di codici.")},
        {"no column",
         {QStringLiteral("click CampiCliFor"), QStringLiteral("check Sost_Valori 1"), QStringLiteral("set Nuovo X"),
          QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit")},
         box + QStringLiteral("Occorre selezionare il campo da sostituire.")},
        {"authorisation",
         {QStringLiteral("click CampiCliFor"), QStringLiteral("check DatiInStampa_8 1"), QStringLiteral("check Sost_Valori 1"),
          QStringLiteral("set Nuovo X"), QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit")},
         box + QStringLiteral("Il campo selezionato non può essere sostituito.")},
        {"no codes",
         {QStringLiteral("click CampiCliFor"), QStringLiteral("check DatiInStampa_0 1"), QStringLiteral("check Sost_Valori 1"),
          QStringLiteral("click CmdOK"), QStringLiteral("click CmdExit")},
         box + QStringLiteral("Occorre Selezionare i campi Vecchio e Nuovo da sostituire")},
        {"unknown code",
         {QStringLiteral("set Da_Codice 11"), QStringLiteral("key Da_Codice Tab"), QStringLiteral("set Da_Codice 10"),
          QStringLiteral("key Da_Codice Tab")},
         QStringLiteral("BOX\tFornitori\texclamation\tOK\tCodice non esistente")},
        {"separator that is no character",
         {QStringLiteral("option dstampa 2"), QStringLiteral("set Sep_Campo abc"), QStringLiteral("click CmdOK")},
         QStringLiteral("BOX\tErrore\texclamation\tOK\tValore non ammesso.")},
        {"unknown agent", {QStringLiteral("set Codice_Agente 7"), QStringLiteral("key Codice_Agente Tab")},
         QStringLiteral("BOX\tFornitori\texclamation\tOK\tCodice non esistente")},
        {"final code first",
         {QStringLiteral("set Da_Codice 12"), QStringLiteral("set A_Codice 10"), QStringLiteral("click CmdOK")},
         QStringLiteral("BOX\t") + kTitolo +
             QStringLiteral("\tinformation\tOK\tIl codice Finale deve essere maggiore del codice Iniziale")},
        {"wide line",
         {QStringLiteral("check DatiInStampa_1 1"), QStringLiteral("check DatiInStampa_2 1"), QStringLiteral("check DatiInStampa_11 1"),
          QStringLiteral("check DatiInStampa_12 1"), QStringLiteral("option dstampa 1"), QStringLiteral("answer Yes"),
          QStringLiteral("click CmdOK")},
         QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tLa Riga di Stampa è superiore a 132 caratteri . Vuoi ridurre i dati in "
                        "stampa ?")},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        // Close is added here so that every case ends with a running program being shut normally;
        // status 0 shows that the refusal didn't bring it down.
        const testing::EsitoProgramma e = esegui(QStringList(k.script) << QStringLiteral("close"));
        EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
        EXPECT_TRUE(e.log.contains(k.messaggio)) << e.log.join(u'\n').toStdString();
        // Showing the box is not enough: the request must also stop. Neither the closing message
        // nor a save request may appear in the log.
        EXPECT_FALSE(e.log.join(u'\n').contains(QStringLiteral("Elaborazione terminata")));
        EXPECT_FALSE(e.log.join(u'\n').contains(QStringLiteral("SAVE\t")));
    }
    // All the cases share one company, so after the last one the three customers and two suppliers
    // of SetUp must still be there.
    EXPECT_EQ(clifor().size(), 5);
}

// A listing whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, AListingThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    // Names enough for a listing longer than the disk's room.
    QByteArray altri;
    // Sixty more customers, codes 000100 to 000159, each with a common-master line and a CLIFOR
    // line, because a customer listing needs both.
    for (int i = 100; i < 160; ++i)
        altri += anagra(QByteArray::number(i).rightJustified(6, '0').constData(), "CLIENTE DI PROVA", "IT", "A1", false) +
                 QByteArrayLiteral(R"({"type":"RecClifor","TipoClFo":"C","CodClienteAna":")") +
                 QByteArray::number(i).rightJustified(6, '0') + QByteArrayLiteral(R"("})") + '\n';
    QString errore;
    ASSERT_TRUE(azienda.carica(altri, &errore)) << errore.toStdString();
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMLPAR");
    p.azienda = &azienda;
    // The checker picks the output path and passes it in, so the same request can be repeated
    // against different kinds of failing file.
    p.script = [](const QString& file) {
        return QStringList(kColonne) << QStringLiteral("option Cli_For 0") << QStringLiteral("option dstampa 2")
                                     << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK");
    };
    // The checker returns one text for each thing that went wrong; an empty list means that every
    // failure was handled as required.
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmlpar
