// The excise register's run in process on the test company: parameters, columns and amounts, the
// scan with its coherence checks, the definitive marks, the restore and the document returns.
#include "VELMREXC/Regacc.h"
#include "VELMREXC/Rientri.h"
#include "VELMREXC/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "testing/CambiaMovimento.h"

#include <gtest/gtest.h>

#include <functional>

#include <QMap>

namespace cellarix::velmrexc {
namespace {

namespace M = rec::RecMovmag;

// Checks the formatting, amount and parameter helpers by direct call, then runs whole prints and
// return postings against a small company store. The fixture opens a host session, sends the
// printed lines to a list and records the questions put to the user. A run goes through esegui,
// which resets the print state before the scan; the tests then compare the lines, the recorded
// questions and the marks read back from the store. Answers and store changes have to be in place
// before the run starts, because the questions come up inside it.
TEST(FormattaDatoTest, ColumnsDatesAndStates)
{
    struct Caso {
        const char* campo;
        int16_t tipo;
        int16_t lunghezza;
        int16_t decimali;
        const char* atteso;
    };
    // Type 0 pads or cuts on the right, while type 1 keeps the rightmost characters, so 123456 in
    // 4 gives 3456. Type 2 puts the decimals after a comma, but a zero drops them and a count of 0
    // still leaves the comma. Types 3 and 4 read year-first and day-first dates, and a length of 6
    // instead of 8 shortens the year to two digits. Type 9 ignores the length and trims.
    const Caso casi[] = {
        {" abc ", 0, 5, 0, "abc  "}, {"abcdef", 0, 3, 0, "abc"},     {"12", 1, 4, 0, "  12"},
        {"123456", 1, 4, 0, "3456"}, {"2", 2, 6, 2, "  2,00"},       {"0", 2, 4, 2, "   0"},
        {"7", 2, 4, 0, "  7,"},      {"20160315", 3, 8, 0, "15/03/2016"}, {"20160315", 3, 6, 0, "15/03/16"},
        {"15032016", 4, 8, 0, "15/03/2016"}, {" x ", 9, 0, 0, "x"},
    };
    for (const Caso& c : casi) {
        // FormattaDato rewrites its argument as well as returning the result, so the text needs a
        // variable of its own and both are compared.
        QString campo = QString::fromLatin1(c.campo);
        EXPECT_EQ(FormattaDato(campo, c.tipo, c.lunghezza, c.decimali), QLatin1String(c.atteso)) << c.campo;
        EXPECT_EQ(campo, QLatin1String(c.atteso));
    }
    // The match is case sensitive and a code without a translation passes through, as "it" and
    // "DE" do.
    for (const auto& [da, a] : {std::pair{"IT", "2T"}, {"SM", "31"}, {"US", "43"}, {"it", "it"}, {"DE", "DE"}}) {
        QString paese = QString::fromLatin1(da);
        EXPECT_EQ(FiltraStato(paese), QLatin1String(a));
    }
}

TEST(ImportoAccisaTest, PercentageAndRoundUp)
{
    // 120 bottles of 0.75 at 50 per hectolitre, 10 percent: 4.5.
    EXPECT_DOUBLE_EQ(ImportoAccisa(0.75f, 120, 50, 10, 0), 4.5);
    // A step below zero means no rounding, just like 0.
    EXPECT_DOUBLE_EQ(ImportoAccisa(0.75f, 120, 50, 10, -5), 4.5);
    // The amount goes up to the next multiple of the step, so 4.5 costs a full 1000 instead of
    // rounding down to 0.
    EXPECT_DOUBLE_EQ(ImportoAccisa(0.75f, 120, 50, 10, 1000), 1000);
    // 20000 litres are 200 hectolitres, at 100 each 20000, and 10 percent is 2000: two whole
    // steps. A tenth of a litre more gives 2000.01 and takes the third step.
    EXPECT_DOUBLE_EQ(ImportoAccisa(1, 20000, 100, 10, 1000), 2000);     // a multiple stays
    EXPECT_DOUBLE_EQ(ImportoAccisa(1, 20000.1, 100, 10, 1000), 3000);   // just above goes up
    EXPECT_DOUBLE_EQ(ImportoAccisa(0.75f, -120, 50, 10, 0), 4.5);       // never negative
    // A zero rate stays zero; the step is not a minimum charge.
    EXPECT_DOUBLE_EQ(ImportoAccisa(0.75f, 120, 0, 10, 1000), 0);
}

TEST(ParametriTest, SectionValuesOfOneDeposit)
{
    // The guarantee key stands under another section with 1 and for deposit 002 with 99, so
    // ignoring the heading or the suffix would show in the result. The headings differ in case and
    // one is indented, yet both have to be recognised, the second one to end the section.
    const QStringList righe = {
        QStringLiteral("[ALTRO]"),
        QStringLiteral("Val_Depos_Garanzia001=1"),
        QStringLiteral("[gestione registri accise]"),
        QStringLiteral("Val_Depos_Garanzia001=1234,5"),
        QStringLiteral("Val_Depos_UltimaSt001=0000980.25"),
        QStringLiteral("Val_Depos_Garanzia002=99"),
        QStringLiteral("Progr_RigaDeposito001=000057"),
        QStringLiteral("Data_Ultima_Stampa001=01022016"),
        QStringLiteral("Percent_CalcoloAccisa="),
        QStringLiteral("ParteAlfaNumerica_DAA="),
        QStringLiteral("ParteAlfaNumerica_DAS="),
        QStringLiteral("Codice_CausaleRientro="),
        QStringLiteral("  [GESTIONE REGISTRI VINIFICAZIONE]"),
        QStringLiteral("Arrotondamento_Accisa=500"),
    };
    const ParametriAccise p = LeggiSezioneAccise(righe, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(p.Garanzia, 1234.5);
    // Both the comma and the point are taken as decimal mark, and leading zeros do no harm.
    EXPECT_DOUBLE_EQ(p.Gara_USt, 980.25);
    // A key present with nothing after the equals sign takes the default, 10 here and 264 for the
    // return causal. An absent key does not, as the empty section below shows.
    EXPECT_DOUBLE_EQ(p.Perc_Acc, 10);
    EXPECT_DOUBLE_EQ(p.Arro_Acc, 0);  // another section's
    EXPECT_EQ(p.Alfa_DAA, QStringLiteral(" "));
    EXPECT_EQ(p.Alfa_DAS, QString());
    EXPECT_EQ(p.CausaleRientro, QStringLiteral("264"));
    // The date is kept without its leading zero. ProgrDep pads it back to eight digits before the
    // six of the progressive, so the joined text has fourteen characters even when both are
    // missing.
    EXPECT_EQ(p.Prog_dat, QStringLiteral("1022016"));
    EXPECT_EQ(p.ProgrDep(), QStringLiteral("01022016000057"));
    // Missing keys: percentage 0 and no return causal.
    const ParametriAccise vuoto = LeggiSezioneAccise({QStringLiteral("[GESTIONE REGISTRI ACCISE]")}, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(vuoto.Perc_Acc, 0);
    EXPECT_TRUE(vuoto.CausaleRientro.isEmpty());
    EXPECT_EQ(vuoto.ProgrDep(), QStringLiteral("00000000000000"));
}

TEST(ParametriTest, ProgressivesReplacedOrAddedBeforeTheNextSection)
{
    // The expected list starts as a copy of the input, so the comparison also proves that the
    // other lines come through untouched.
    const QStringList righe = prova::ParametriPredefiniti();
    // Replaced in place, the key as spelled in the file; the balance with "." and zeros.
    QStringList nuove = RiscriviProgressiviAccise(righe, QStringLiteral("001"), 48000.5, 13, QStringLiteral("20160120"));
    QStringList attese = righe;
    attese[2] = QStringLiteral("Val_Depos_UltimaSt001=48000.5000");
    attese[2] = QStringLiteral("Val_Depos_UltimaSt001=00048000.5");
    attese[3] = QStringLiteral("Progr_RigaDeposito001=000013");
    attese[4] = QStringLiteral("Data_Ultima_Stampa001=20012016");
    EXPECT_EQ(nuove, attese);
    // A negative balance keeps its sign in front, so that it reads back as it was.
    nuove = RiscriviProgressiviAccise(righe, QStringLiteral("001"), -1500, 13, QStringLiteral("20160120"));
    // The zeros go between the sign and the digits and the field stays ten characters wide; zeros
    // ahead of the sign would not read back as a number.
    EXPECT_EQ(nuove[2], QStringLiteral("Val_Depos_UltimaSt001=-000001500"));
    EXPECT_DOUBLE_EQ(LeggiSezioneAccise(nuove, QStringLiteral("001")).Gara_USt, -1500);
    // Another deposit: three lines after the section's blank line, right before the next section;
    // the rest unchanged.
    nuove = RiscriviProgressiviAccise(righe, QStringLiteral("002"), 750.25, 4, QStringLiteral("20160131"));
    // The size and the blank line are asserted first, because the slices below count on the
    // section ending at index 11.
    ASSERT_EQ(nuove.size(), righe.size() + 3);
    ASSERT_TRUE(righe[11].isEmpty());
    EXPECT_EQ(nuove.mid(0, 12), righe.mid(0, 12));
    // An added balance is filled with spaces where a replaced one is filled with zeros; both are
    // ten characters wide.
    EXPECT_EQ(nuove.mid(12, 3), (QStringList{QStringLiteral("Val_Depos_UltimaSt002=    750.25"),
                                             QStringLiteral("Progr_RigaDeposito002=000004"),
                                             QStringLiteral("Data_Ultima_Stampa002=31012016")}));
    EXPECT_EQ(nuove.mid(15), righe.mid(12));
}

// The test framework builds a new object for each test, so marks, deletions and queued answers do
// not carry over from one to the next.
class RegaccTest : public ::testing::Test {
protected:
    // Static, so that the lambdas that change the store during a run can use it without capturing
    // the fixture.
    static constexpr qintptr H = 7171;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a company or a session that
        // does not exist.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(host::VBInit(H), 1);
        // File 8 is where the movements are read and file 1 where the article is deleted later on.
        for (int16_t f : {0, 1, 3, 8, 14, 15, 29})
            host::AperturaFile(H, f, 2);
        // From here on the questions go to the recorder, which answers from its queue.
        scoped = std::make_unique<ui::ScopedUi>(recorder);
        r.handle = H;
        r.titolo = QStringLiteral("Registro");
        r.percorsoParametri = azienda.fileParametri();
        r.CodDepSel = QStringLiteral("001");
        // Needs the parameter file's path and the deposit, so it follows both assignments.
        r.LeggiParRegistro(r.CodDepSel);
        r.DataIniziale = 20160101;
        r.DataFinale = 20160131;
        r.pagina.uscita.riga = [this](QString& l) { righe << l; };
        r.pagina.LunghezzaPagina = 66;
        s.TData = QStringLiteral("01/01/2016");
        s.TDataF = QStringLiteral("31/01/2016");
        s.DepositoScelto = QStringLiteral("001 Cantina Centrale    ");
    }
    void TearDown() override
    {
        // The recorder is detached before the session closes.
        scoped.reset();
        host::VBEnd(H);
    }

    // Takes 0 for a test print and 1 for a definitive one. The parameters are not read again, so a
    // second run on the same register numbers its lines from the ProgrDep the test leaves in it.
    void esegui(int tstampa)
    {
        s.Tstampa = tstampa;
        righe.clear();
        r.ReimpostaStampa();
        r.InitCatForTap();
        r.EsaminaMovMag(s, {});
    }
    // Register marks by document number.
    QMap<QString, QString> marche()
    {
        // The causal is part of the key because a shipment and its return carry the same document
        // number; with the number alone one mark would hide the other.
        QMap<QString, QString> m;
        rec::Record mov(M::type);
        host::LetturaFirstRec32(H, 8, 1, mov.image(), QString(), 0, 0);
        while (host::SpGetErcode() == host::ErcodeFatto) {
            // This register's mark is the sixth character of the flags.
            m[mov.get(M::NumDoc) + mov.get(M::CodCausale)] = mov.get(M::FlagRegistri).mid(5, 1);
            host::LetturaNextRec32(H, 8, mov.image(), 1, QString(), 0, 0);
        }
        return m;
    }
    // Nine heading lines come before the body. With fewer lines the result is an empty list, so a
    // run stopped before printing reads as no body.
    QStringList corpo() const { return righe.mid(9); }
    // A December movement makes the run ask before its first line ("Ci sono n.0001 ..."), answered
    // Yes; azione runs while the question waits.
    void mentreChiede(const std::function<void()>& azione)
    {
        azienda.aggiungi({QStringLiteral(
            R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000011", "CodArt": "VB150", "DataReg": "20151220", "DataDocMov": "20151220", "TipoDocMov": "D", "NumDoc": "000150", "RigaMov": "00011", "CodCausale": "002", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})")});
        // Queued before the run, as the question comes up in the middle of it.
        recorder.queueAnswer(ui::Answer::Yes);
        // The action is copied into the sink: the caller's function is a temporary and is gone by
        // the time the run reaches the question.
        recorder.setLineSink([azione](const QString& riga) {
            if (riga.contains(QLatin1String("Ci sono n.0001")))
                azione();
        });
    }

    prova::AziendaAccise azienda;
    Regacc r;
    Selezioni s;
    QStringList righe;
    ui::UiRecorder recorder;
    // Declared after the recorder so that it is destroyed first, even when TearDown has not
    // released it.
    std::unique_ptr<ui::ScopedUi> scoped;
};

TEST_F(RegaccTest, LinesAmountsAndBalance)
{
    esegui(0);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
    // A shipment to Italy, one to Germany, the return of the first, one to San Marino; the transfer
    // and the other deposit take no part. Amounts rounded up to 1000; the return gives back.
    ASSERT_EQ(corpo().size(), 4) << righe.join(u'\n').toStdString();
    // The balance starts from 50000: 1000 off gives 49000, the German shipment 48000, the return
    // brings back 49000 and San Marino's 2000 leaves 47000.
    EXPECT_EQ(corpo()[0], QStringLiteral("    11|05/01/16|DAA|000201/D|05/01/16|Enoteca Rossi                        |IT "
                                         "|Vino Tranq|S   90,000|      50|     1000|     49000|"));
    EXPECT_EQ(corpo()[1].mid(0, 50), QStringLiteral("    12|10/01/16|DAA|000202/D|10/01/16|Weinhaus Ber"));
    EXPECT_EQ(corpo()[1].mid(80), QStringLiteral("Frizzante |S   90,000|     120|     1000|     48000|"));
    EXPECT_EQ(corpo()[2].mid(0, 38), QStringLiteral("    13|15/01/16|DAA|000201/D|05/01/16|"));
    // A return shows C instead of S, and the word Rientro stands where a shipment has its rate.
    EXPECT_EQ(corpo()[2].mid(80), QStringLiteral("Vino Tranq|C   90,000|Rientro |     1000|     49000|"));
    EXPECT_EQ(corpo()[3].mid(0, 20), QStringLiteral("    14|20/01/16|DAS|"));
    EXPECT_EQ(corpo()[3].mid(80), QStringLiteral("Vino Tranq|S45000,000|      40|     2000|     47000|"));
    for (const QString& l : righe)
        EXPECT_LE(l.size(), 132);
    // Four lines numbered from 11 end at 14, and the last date is the registration date of the
    // last line.
    EXPECT_EQ(r.PMovMag, 14);
    EXPECT_EQ(r.UltimaData, QStringLiteral("20160120"));
    EXPECT_DOUBLE_EQ(r.ProGara, 47000);
    // A test print marks nothing.
    for (const QString& m : marche())
        EXPECT_EQ(m, QStringLiteral(" "));
}

TEST_F(RegaccTest, DefinitiveMarksThenClosingAndRestoreOfThePeriodOnly)
{
    esegui(1);
    QMap<QString, QString> m = marche();
    EXPECT_EQ(m[QStringLiteral("000201002")], QStringLiteral("1"));
    EXPECT_EQ(m[QStringLiteral("000201264")], QStringLiteral("2"));  // a return closes at once
    EXPECT_EQ(m[QStringLiteral("000203002")], QStringLiteral("1"));
    EXPECT_EQ(m[QStringLiteral("000204002")], QStringLiteral(" "));  // February
    EXPECT_EQ(m[QStringLiteral("000205010")], QStringLiteral(" "));  // transfer
    // February: its shipment printed and marked, January's shipments closed without a line.
    r.ProgrDep = QStringLiteral("31012016000014");
    // ProgrDep above joins the last print's date, day first, to its last line, 14, so February
    // starts at 15. The numeric dates decide the period: the selection still holds January's
    // texts, yet February's shipment prints.
    r.DataIniziale = 20160201;
    r.DataFinale = 20160229;
    esegui(1);
    ASSERT_EQ(corpo().size(), 1) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(corpo()[0].startsWith(QLatin1String("    15|05/02/16|")));
    m = marche();
    EXPECT_EQ(m[QStringLiteral("000201002")], QStringLiteral("2"));
    EXPECT_EQ(m[QStringLiteral("000203002")], QStringLiteral("2"));
    EXPECT_EQ(m[QStringLiteral("000204002")], QStringLiteral("1"));
    // The restore of February clears February's mark only.
    r.OKSflegga = 1;
    // With OKSflegga set the run clears marks and prints nothing, even though it is called as a
    // test print; the line counter ends at 1.
    esegui(0);
    EXPECT_EQ(r.PMovMag, 1);
    EXPECT_TRUE(righe.isEmpty());
    m = marche();
    EXPECT_EQ(m[QStringLiteral("000204002")], QStringLiteral(" "));
    // The February run wrote this 2, but on a January shipment, so the restore leaves it: it goes
    // by the movement's period, not by the run that set the mark.
    EXPECT_EQ(m[QStringLiteral("000201002")], QStringLiteral("2"));
    EXPECT_EQ(m[QStringLiteral("000203002")], QStringLiteral("2"));
}

TEST_F(RegaccTest, CoherenceOfReturns)
{
    // A second return of document 201 and a return of a document never shipped.
    azienda.aggiungi({
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000008", "CodArt": "VR075", "DataReg": "20160116", "DataDocMov": "20160105", "TipoDocMov": "D", "NumDoc": "000201", "RigaMov": "00008", "CodCausale": "264", "QtaMov": 120, "CodClFo": 10, "IndClFo": "C"})"),
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000009", "CodArt": "VR075", "DataReg": "20160118", "DataDocMov": "20160101", "TipoDocMov": "D", "NumDoc": "000299", "RigaMov": "00009", "CodCausale": "264", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})"),
    });
    // Yes to the duplicate return lets the scan reach the unmatched one; No to that one stops the
    // run.
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueAnswer(ui::Answer::No);
    esegui(0);
    const QStringList l = recorder.lines();
    ASSERT_EQ(l.size(), 4) << l.join(u'\n').toStdString();
    EXPECT_EQ(l[0], QStringLiteral("BEEP"));
    // The recorder keeps a message on one line and writes its line breaks as a backslash and an n,
    // hence the doubled backslash.
    EXPECT_TRUE(l[1].contains(QStringLiteral("Il seguente documento di rientro probabilmente è stato registrato due "
                                             "volte:\\nDocumento n. 000201/D del 20160105 Articolo:VR075        \\nVuoi "
                                             "Continuare ?")))
        << l[1].toStdString();
    EXPECT_TRUE(l[3].contains(QStringLiteral("Il rientro con Documento n. 000299/D del 20160101\\nnon ha il riscontro con "
                                             "il documento emesso di pari numero\\nVuoi Continuare ?")))
        << l[3].toStdString();
    EXPECT_EQ(r.UscitaDaStampa, QStringLiteral("s"));
    // The four good January movements are missing too: the coherence checks finish before the
    // first body line is printed.
    EXPECT_TRUE(corpo().isEmpty());
}

TEST_F(RegaccTest, MovementWithoutDocumentDateDeletedAndSkipped)
{
    azienda.aggiungi({QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000010", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "00000000", "TipoDocMov": "D", "NumDoc": "000206", "RigaMov": "00010", "CodCausale": "002", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})")});
    recorder.queueAnswer(ui::Answer::Yes);
    esegui(1);
    EXPECT_EQ(corpo().size(), 4);
    // The skipped movement takes no line number, so the last one is still 14 as in the plain run.
    EXPECT_EQ(r.PMovMag, 14);
    EXPECT_FALSE(marche().contains(QStringLiteral("000206002")));
    // Seven is what the company starts with, so nothing but the added movement was deleted.
    EXPECT_EQ(marche().size(), 7);
}

// The movements are taken in the order of their documents (key 2), not of the store (key 1, the
// article first): where the two orders part, the questions of the scan and lines that differ only
// by case come as the documents do.
TEST_F(RegaccTest, QuestionsOfTheScanComeInTheOrderOfTheDocuments)
{
    // By article VB150 comes before VR075, which would ask about document 402 first; by document
    // 401 comes first. The causals do not exist, so each movement raises a question that names it.
    azienda.aggiungi({
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000020", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000401", "RigaMov": "00020", "DepDocOrig": "001", "DataDocOrig": "20160101", "CodCausale": "777", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})"),
        QStringLiteral(R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000021", "CodArt": "VB150", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "D", "NumDoc": "000402", "RigaMov": "00021", "DepDocOrig": "001", "DataDocOrig": "20160201", "CodCausale": "888", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})"),
    });
    recorder.queueAnswer(ui::Answer::Yes);
    recorder.queueAnswer(ui::Answer::Yes);
    esegui(0);
    const QStringList l = recorder.lines();
    ASSERT_EQ(l.size(), 4) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l[1].contains(QLatin1String("la Causale 777 non esiste"))) << l[1].toStdString();
    EXPECT_TRUE(l[3].contains(QLatin1String("la Causale 888 non esiste"))) << l[3].toStdString();
    // After a Yes the movements with an unknown causal are left out, and the usual four lines
    // remain.
    EXPECT_EQ(corpo().size(), 4) << righe.join(u'\n').toStdString();
}

TEST_F(RegaccTest, LinesEqualButForCaseComeInTheOrderOfTheDocuments)
{
    // The two movements differ in the case of the document type and in the original document's
    // date. The capital D is added first, but the small d has the earlier original date and so has
    // to print first.
    const QString movimento = QStringLiteral(
        R"({"type": "RecMovmag", "CodDep": "001", "ProgrMov": "000020", "CodArt": "VR075", "DataReg": "20160125", "DataDocMov": "20160125", "TipoDocMov": "%1", "NumDoc": "000401", "RigaMov": "00020", "DepDocOrig": "001", "DataDocOrig": "%2", "CodCausale": "002", "QtaMov": 12, "CodClFo": 10, "IndClFo": "C"})");
    azienda.aggiungi({movimento.arg(QStringLiteral("D")).arg(QStringLiteral("20160201")),
                      movimento.arg(QStringLiteral("d")).arg(QStringLiteral("20160101"))});
    esegui(0);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
    ASSERT_EQ(corpo().size(), 6) << righe.join(u'\n').toStdString();
    // The small d is a different type to the register: the document column stays blank instead of
    // showing DAA.
    EXPECT_EQ(corpo()[4].mid(15, 16), QStringLiteral("|   |000401/d|25"));
    EXPECT_EQ(corpo()[5].mid(15, 16), QStringLiteral("|DAA|000401/D|25"));
}

TEST_F(RegaccTest, ArticleGoneAtLineTimeGivesNoRateNoAmount)
{
    // The wine's article goes while the run asks about the December movement.
    mentreChiede([] {
        namespace A = rec::RecAngart;
        rec::Record a(A::type);
        // The fields set here are enough to find the article by key; the rest of the image plays
        // no part in the deletion.
        a.set(A::InizioRec, u" ");
        a.set(A::CodArt, u"VR075");
        host::CancellazioneRec32(H, 1, 1, a.image(), 0);
    });
    esegui(0);
    // Four movement lines plus a notice under each of the three that use the lost article. The
    // December movement prints no line.
    ASSERT_EQ(corpo().size(), 7) << righe.join(u'\n').toStdString();
    // Each line of the lost article says so; the San Marino shipment does not take the rate, the
    // amount or the category of the German one printed before it.
    EXPECT_EQ(corpo()[2].mid(0, 20), QStringLiteral("    12|10/01/16|DAA|"));
    EXPECT_EQ(corpo()[2].mid(80), QStringLiteral("Frizzante |S   90,000|     120|     1000|     49000|"));
    // With no article the category falls back to the word Spedizione, and quantity, rate and
    // amount are 0. Of the 50000 at the start only the German 1000 is taken, so the balance stays
    // at 49000.
    EXPECT_EQ(corpo()[5].mid(80), QStringLiteral("Spedizione|S        0|       0|        0|     49000|"));
    EXPECT_TRUE(corpo()[6].contains(QLatin1String("Articolo non trovato: accisa a zero")));
    EXPECT_DOUBLE_EQ(r.ProGara, 49000);
}

TEST_F(RegaccTest, TestPrintFromKeptMovementsSeesAChangeMadeWhileAQuestionWaits)
{
    // While the run asks about the December movement the shipment of the 10th doubles. What the
    // scan kept no longer stands: the line shows the movement as it is now.
    mentreChiede([] {
        // Going from 120 to 240 bottles turns 90 litres into 180, a difference the quantity column
        // can show.
        const bool cambiato = testing::MoltiplicaQuantita(
            H, [](const rec::Record& mov) { return mov.get(M::NumDoc) == QLatin1String("000202"); }, 2);
        EXPECT_TRUE(cambiato) << "movement 000202 not rewritten";
    });
    // Set before the run, so that the scan keeps the movements it reads and the print has old
    // copies it could wrongly use.
    r.tieniImmagini = true;
    esegui(0);
    ASSERT_GE(corpo().size(), 2) << righe.join(u'\n').toStdString();
    EXPECT_EQ(corpo()[0].mid(0, 30), QStringLiteral("    11|05/01/16|DAA|000201/D|0"));
    EXPECT_EQ(corpo()[1].mid(0, 30), QStringLiteral("    12|10/01/16|DAA|000202/D|1"));
    EXPECT_EQ(corpo()[1].mid(91, 10), QStringLiteral("S  180,000"));
}

// Inherits the register's session and store, so the returns work on the same movements the
// register prints.
class RientriTest : public RegaccTest {};

TEST_F(RientriTest, ListPostAndTheSecondSessionBesideTheFirst)
{
    // The return form's own session beside the register's.
    constexpr qintptr H2 = 7272;
    ASSERT_EQ(host::VBInit(H2), 1);
    // The return session opens its own files, among them file 4, which the fixture does not open
    // for the register.
    for (int16_t f : {0, 3, 14, 15, 1, 8, 4, 29})
        ASSERT_GE(host::AperturaFile(H2, f, 2), 0);
    Rientri d;
    d.handle = H2;
    d.titolo = QStringLiteral("Rientri");
    d.CodDepSel = QStringLiteral("001");
    // The causal tells returns from shipments, so it is set before the list is built.
    d.CausaleRientro = r.parametri.CausaleRientro;
    d.InitCatForTap();
    d.CaricaListaDAA();
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
    // Document 201 is not listed because its return is already in the store.
    ASSERT_EQ(d.ListaDAA.size(), 3);
    // The last six digits are the row's position in OrdVer, not in this list: the first row points
    // to entry 2. The rows are not in plain date order either, since the D documents come before
    // the S one.
    EXPECT_EQ(d.ListaDAA[0], QStringLiteral("10/01/2016|000202D|VB150        |000020|Weinhaus Berlin  |DE|000002"));
    EXPECT_EQ(d.ListaDAA[1].left(19), QStringLiteral("05/02/2016|000204D|"));
    EXPECT_EQ(d.ListaDAA[2].left(19), QStringLiteral("19/01/2016|000203S|"));

    // The row: receipt date as registration date, the shipment's document, NULs where nothing goes.
    const QString voce = d.OrdVer.at(d.ListaDAA[0].right(6).toInt());
    // The OrdVer entry carries just the key; ChiaveDaVerifica puts it in the record and the read
    // fills in the rest.
    rec::Record sp(M::type);
    ChiaveDaVerifica(voce, sp);
    ASSERT_EQ(host::LetturaEqRec32(H2, 8, 1, sp.image(), 0), 1);
    const QByteArray riga = d.RigaRientro(sp, QStringLiteral("20/01/2016"));
    // The new key keeps the deposit, article, document date, number and type of the shipment and
    // takes 264 as causal. The receipt date goes further on, at 151.
    EXPECT_EQ(riga.mid(0, 34), QByteArray("001VB150        20160110264000202D"));
    EXPECT_EQ(riga.mid(151, 8), QByteArray("20160120"));
    EXPECT_EQ(riga.mid(165, 2), QByteArray("N."));
    EXPECT_EQ(riga.mid(227, 6), QByteArray(6, ' '));
    EXPECT_EQ(riga.at(300), '\0');

    // Starts at 1 so that the 0 below proves the posting reported its success.
    int16_t fallito = 1;
    d.CreaMovimento(voce, QStringLiteral("20/01/2016"), fallito);
    EXPECT_EQ(fallito, 0) << recorder.lines().join(u'\n').toStdString();
    // The register's session reads it; the return session ends and the register's goes on.
    ASSERT_EQ(host::VBEnd(H2), 1);
    rec::Record mov(M::type);
    bool trovato = false;
    host::LetturaFirstRec32(H, 8, 1, mov.image(), QString(), 0, 0);
    while (host::SpGetErcode() == host::ErcodeFatto) {
        if (mov.get(M::CodCausale) == QLatin1String("264") && mov.get(M::NumDoc) == QLatin1String("000202"))
            trovato = mov.get(M::DataReg) == QLatin1String("20160120") && mov.get(M::CodClFo) == 20;
        host::LetturaNextRec32(H, 8, mov.image(), 1, QString(), 0, 0);
    }
    EXPECT_TRUE(trovato);
    Rientri di_nuovo;
    di_nuovo.handle = H;
    di_nuovo.CodDepSel = QStringLiteral("001");
    di_nuovo.CausaleRientro = r.parametri.CausaleRientro;
    di_nuovo.InitCatForTap();
    di_nuovo.CaricaListaDAA();
    // Document 202 now has its return, so the three rows become two.
    ASSERT_EQ(di_nuovo.ListaDAA.size(), 2);
    EXPECT_FALSE(di_nuovo.ListaDAA.join(u'\n').contains(QLatin1String("000202")));
}

TEST_F(RientriTest, ShipmentThatCannotBeReadStaysListed)
{
    Rientri d;
    d.handle = H;
    d.titolo = QStringLiteral("Rientri");
    d.CodDepSel = QStringLiteral("001");
    d.CausaleRientro = QStringLiteral("264");
    d.InitCatForTap();
    d.CaricaListaDAA();
    ASSERT_FALSE(d.OrdVer.isEmpty());
    QString voce = d.OrdVer.at(0);
    // The five characters overwritten belong to the movement's key, so the read finds no such
    // shipment.
    voce.replace(44, 5, QStringLiteral("99999"));
    // Starts at 0, the opposite of the test above, so that the 1 has to come from the failed read.
    int16_t fallito = 0;
    d.CreaMovimento(voce, QStringLiteral("20/01/2016"), fallito);
    EXPECT_EQ(fallito, 1);
    EXPECT_TRUE(recorder.lines().join(u'\n').contains(QLatin1String("Errore nella lettura dei Movimenti di magazzino")));
}

}  // namespace
}  // namespace cellarix::velmrexc
