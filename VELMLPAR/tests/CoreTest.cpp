/*
 * Checks the listing's core functions on records built in memory, without opening the form or a
 * host file. Saved column codes are parsed and turned into flags. The same choices and selections
 * then go to PreparaIntestazione and PreparaRigaDiStampa, whose texts are compared blank by blank
 * because heading and data must share their widths. The last two tests cover which customers the
 * selections reject and how a code substitution edits a customer record in place.
 */
#include "VELMLPAR/Elenco.h"
#include "shared/records/PartyRecords.h"

#include <gtest/gtest.h>

using namespace cellarix;
using namespace cellarix::velmlpar;
namespace A = rec::RecAnagra;
namespace C = rec::RecClifor;

// GoogleTest finds PrintTo through the namespace of the argument type, so it has to sit in Qt's
// own namespace, which a Qt build may rename. Without it a failed comparison would not show the
// QString as readable text; the quotes make leading and trailing blanks visible.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

rec::Record anagrafe(const char* codice, const char* nome)
{
    rec::Record a(A::type);
    a.set(A::CodClienteAna, QString::fromLatin1(codice));
    a.set(A::RagioneSociale, QString::fromLatin1(nome));
    return a;
}

// Carries the same code, 000012, that most tests give to the common master record. Fields not set
// here keep what a new record holds, which the filter test relies on for the missing payment code.
rec::Record cliente()
{
    rec::Record c(C::type);
    c.set(C::TipoClFo, u"C");
    c.set(C::CodClienteAna, u"000012");
    return c;
}

// Output to file without the progressive number, so an expected line holds only the chosen columns
// and their separators, with no filling to 132 characters.
Selezioni suFile(QChar sep = QChar(124))
{
    Selezioni s;
    s.dstampa = 2;
    s.Stampa_Progr = false;
    s.Separatore = sep;
    return s;
}

// Halves round to the even count: three characters give two pairs, the second being the lone "2",
// while five characters also give two and the final "4" is ignored. FlagDa returns 25 positions, 0
// to 24, so code 25 is accepted in the list but leaves no mark.
TEST(Preferenze, SavedCodesAreReadInPairsAndUnknownOnesDropped)
{
    EXPECT_EQ(CodiciSalvati("0305", 19), (QList<int>{3, 5}));
    EXPECT_EQ(CodiciSalvati("012", 19), (QList<int>{1, 2}));    // 1.5 pairs round to 2
    EXPECT_EQ(CodiciSalvati("01234", 19), (QList<int>{1}));  // 23 names no box of 0-19
    EXPECT_EQ(CodiciSalvati("01234", 25), (QList<int>{1, 23}));  // 2.5 pairs round to 2
    EXPECT_EQ(CodiciSalvati("0025", 25), (QList<int>{0, 25}));   // "Stampa Estesa" is a box too
    EXPECT_EQ(CodiciSalvati("0099", 25), (QList<int>{0}));
    EXPECT_EQ(FlagDa({0, 12, 25}, 25), QString("1000000000001000000000000"));
}

TEST(Colonne, HeadingAndLineLayOutTheChosenColumnsInTheirWidths)
{
    Scelte scelte;
    scelte.SuAnagrafeCom = "0001";
    Selezioni sel = suFile();
    sel.Stampa_Progr = true;
    sel.dstampa = 1;  // preview: lines completed to 132
    const Intestazione t = PreparaIntestazione(scelte, sel, "CANTINA");
    const QString trattini = "------|------|" + QString(40, '-') + "|";
    // The columns take 6+1+6+1+40+1 = 55 characters; dashes fill up to 131 and the closing bar
    // makes 132.
    EXPECT_EQ(t.Testata[5], trattini.leftJustified(131, '-') + "|");
    EXPECT_EQ(t.Testata[6].left(55), "Progr.|Codice|Ragione Sociale                         |");
    EXPECT_EQ(t.Testata[2].size(), 132);
    EXPECT_EQ(t.Testata[2].mid(124, 4), "0000");
    EXPECT_EQ(t.Testata[4], "  Codice Selezione: ****");
    EXPECT_EQ(t.LargCom[1], 40);

    const QString riga = PreparaRigaDiStampa(scelte, sel, anagrafe("000012", "ROSSI MARIO"), cliente(), 7);
    EXPECT_EQ(riga.size(), 132);
    // The progressive number is right-aligned in six characters, the name left-aligned in forty.
    EXPECT_EQ(riga.left(55), "     7|000012|" + QString("ROSSI MARIO").leftJustified(40) + "|");

    // No column and no progressive number: the file gets bare separators.
    const Selezioni file = suFile();
    EXPECT_EQ(PreparaIntestazione(Scelte{}, file, "").Testata[6], "|");
    EXPECT_EQ(PreparaRigaDiStampa(Scelte{}, file, anagrafe("1", ""), cliente(), 1), "|");
}

TEST(Colonne, EachCustomerColumnShapesItsValue)
{
    rec::Record c = cliente();
    c.set(C::ZonaCli, u"01");
    c.set(C::SottozonaCli, u"A");
    c.set(C::FatturaRiepilogativa, u"1");
    c.set(C::AddebitoBolli, u"0");
    c.set(C::AddebitoSpese, u"1");
    c.set(C::PrezziInBolla, u"0");
    c.set(C::ScorporoIva, u"0");
    c.set(C::LivelloFatturazione, 2);
    c.set(C::SaldoIniziale, 100);
    c.set(C::SaldoDare, 50);
    c.set(C::SaldoAvere, 30);
    c.set(C::Sconto1Cli, 10.3f);
    c.set(C::Sconto2Cli, 5);
    c.set(C::CodSottoconto, u"0520001");
    c.set(C::ListinoCli, u"2");
    c.set(C::ScaglioneProvv, u"B");
    c.set(C::FlagIntra, u"1");
    c.set(C::ContropartitaRicavo, u"7010001");
    c.set(C::EstremiAutorizzazione, u"A12");
    // The date is a four-byte integer, low byte first, written straight into the record image:
    // 0x012B147D is 19600509, printed as 09/05/1960.
    c.image().replace(116, 4, QByteArray::fromHex("7d142b01"));  // 19600509
    c.set(C::ConsumatoreFinale, u"1");
    const struct {
        const char* colonne;
        const char* atteso;
    } casi[] = {
        {"04", "|01;A  ;"},
        {"16", "|Si;No;Si;No;No;2 ;"},
        {"24", "|          120;"},  // current balance whatever precedes it
        {"2124", "|          100;          120;"},
        {"15", "|10,30; 5,00;"},
        {"02", "|0520001;"},
        {"03", "|7010001;"},
        {"13", "|B ;"},
        {"14", "|2 ;"},
        {"06", "|Si;"},
        {"08", "|A12     ;09/05/1960;"},
        {"25", "|;"},  // "Stampa Estesa": an empty column
    };
    // One customer serves every case, so only the column codes vary. Code 24 computes opening
    // balance plus debit minus credit, 100 + 50 - 30 = 120. One code can yield several fields, as
    // 04 does with zone in two characters and sub-zone in three.
    for (const auto& k : casi) {
        SCOPED_TRACE(k.colonne);
        Scelte scelte;
        scelte.SuAnagrafeCli = QString::fromLatin1(k.colonne);
        Selezioni sel = suFile(u';');
        // The table writes the leading separator as a bar; it is swapped for the semicolon
        // selected in this test.
        EXPECT_EQ(PreparaRigaDiStampa(scelte, sel, anagrafe("000012", "X"), c, 1), QString::fromLatin1(k.atteso)
                                                                                      .replace(0, 1, ";"));
    }
    // The consumer flag: of the customer, or of the common master in the common listing.
    Scelte scelte;
    scelte.SuAnagrafeCom = "19";
    Selezioni sel = suFile();
    EXPECT_EQ(PreparaRigaDiStampa(scelte, sel, anagrafe("1", ""), c, 1), "|Si|");
    // With Comune the flag is read from the common master, where it was never set, hence "No"
    // although the customer says "Si".
    sel.CliFor = Comune;
    EXPECT_EQ(PreparaRigaDiStampa(scelte, sel, anagrafe("1", ""), c, 1), "|No|");
    // Titles are cut to their column; the bar of a multi-part title stays.
    scelte.SuAnagrafeCom.clear();
    scelte.SuAnagrafeCli = "0815";
    // Column 08 is 8 + 1 + 10 = 19 characters wide, so its title stops after "autorizzazi".
    EXPECT_EQ(PreparaIntestazione(scelte, suFile(u';'), "").Testata[6], ";Estremi autorizzazi;% Sc1|% Sc2;");
}

// FiltraSelezioni returns true when the record is to be left out. A No_Ric flag turns its
// selection into an exclusion, and with an empty selection keeps only records lacking that code.
// Agent "12" equals "000012" as a number, but the exclusion compares text, so that record stays.
TEST(Filtro, SelectionsRejectByTextNumberAndExclusion)
{
    const struct {
        const char* nome;
        std::function<void(Selezioni&)> imposta;
        bool scartato;
    } casi[] = {
        {"nothing chosen", [](Selezioni&) {}, false},
        {"zone equal", [](Selezioni& s) { s.Zona = "01"; }, false},
        {"zone differs", [](Selezioni& s) { s.Zona = "02"; }, true},
        {"zone excluded", [](Selezioni& s) { s.Zona = "01"; s.No_Ric[0] = true; }, true},
        {"only without zone", [](Selezioni& s) { s.No_Ric[0] = true; }, true},
        {"group 7 as number", [](Selezioni& s) { s.Gruppo = "7"; }, false},
        {"group 7 excluded as number", [](Selezioni& s) { s.Gruppo = "7"; s.No_Ric[4] = true; }, true},
        {"agent as number", [](Selezioni& s) { s.Codice_Agente = "12"; }, false},
        {"agent excluded as text", [](Selezioni& s) { s.Codice_Agente = "12"; s.No_Ric[2] = true; }, false},
        {"only without agent", [](Selezioni& s) { s.No_Ric[2] = true; }, true},
        {"only without payment", [](Selezioni& s) { s.No_Ric[3] = true; }, false},
        {"code range", [](Selezioni& s) { s.Da_Codice = "5"; s.A_Codice = "12"; }, false},
        {"below the range", [](Selezioni& s) { s.Da_Codice = "13"; }, true},
        {"above the range", [](Selezioni& s) { s.A_Codice = "11"; }, true},
        {"mask A*", [](Selezioni& s) { s.Codice_Selezioni = "A***"; }, false},
        {"mask B*", [](Selezioni& s) { s.Codice_Selezioni = "B***"; }, true},
        {"name B to C takes CZ", [](Selezioni& s) { s.TipoOrd = 1; s.Da_Codice = "B"; s.A_Codice = "C"; }, false},
        {"name from D", [](Selezioni& s) { s.TipoOrd = 1; s.Da_Codice = "D"; }, true},
    };
    // The name starts with CZ to show that an upper limit of "C" takes in names beginning with C,
    // though "CZ BAR" sorts after "C".
    rec::Record a = anagrafe("000012", "CZ BAR");
    a.set(A::CodSelezione, u"AB");
    rec::Record c = cliente();
    c.set(C::ZonaCli, u"01");
    c.set(C::AgenteCli, u"000012");
    c.set(C::CodGruppoClFo, u"000007");
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        // Fresh selections for each case, so no setting carries over to the next.
        Selezioni s;
        k.imposta(s);
        EXPECT_EQ(FiltraSelezioni(s, a, c), k.scartato);
    }
}

// Only the first column code decides the field. For code 04 the old value is split into two
// characters of zone and three of sub-zone, so "01A  " matches and "01A" does not. For code 16
// just the first flag changes, and the second keeps its "1".
TEST(Sostituzione, ChangesOnlyTheRecordsHoldingTheOldCode)
{
    const struct {
        const char* colonna;
        const char* vecchio;
        const char* nuovo;
        bool cambia;
        std::function<void(const rec::Record&)> verifica;
    } casi[] = {
        {"00", "RB", "BB", true, [](const rec::Record& c) { EXPECT_EQ(c.get(C::CodPagamento), "BB "); }},
        {"00", "", "001", false, {}},  // the record has a payment code: an empty old code matches none
        {"04", "01A  ", "02B", true,
         [](const rec::Record& c) {
             EXPECT_EQ(c.get(C::ZonaCli), "02");
             EXPECT_EQ(c.get(C::SottozonaCli), "B  ");
         }},
        {"04", "01A", "02", false, {}},  // zone and sub-zone are compared blanks included
        {"15", "10.3", "12", true, [](const rec::Record& c) { EXPECT_EQ(c.get(C::Sconto1Cli), 12.0f); }},
        {"16", "1", "0", true,
         [](const rec::Record& c) {
             EXPECT_EQ(c.get(C::FatturaRiepilogativa), "0");
             EXPECT_EQ(c.get(C::AddebitoBolli), "1");
         }},
        {"22", "50", "60", true, [](const rec::Record& c) { EXPECT_EQ(c.get(C::SaldoDare), 60.0); }},
        {"08", "A", "B", false, {}},  // the authorisation cannot be substituted
        {"24", "50", "60", false, {}},  // nor the computed balance
        {"2500", "RB", "BB", false, {}},  // "Stampa Estesa" first: nothing
        {"", "RB", "BB", false, {}},  // a request left without column does nothing
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(std::string(k.colonna) + " " + k.vecchio);
        rec::Record c = cliente();
        c.set(C::CodPagamento, u"RB");
        c.set(C::ZonaCli, u"01");
        c.set(C::SottozonaCli, u"A");
        c.set(C::Sconto1Cli, 10.3f);
        c.set(C::FatturaRiepilogativa, u"1");
        c.set(C::AddebitoBolli, u"1");
        c.set(C::SaldoDare, 50);
        Scelte s;
        s.SostituzioneCodici = 1;
        s.SuAnagrafeCli = QString::fromLatin1(k.colonna);
        s.CodiceVecchio = QString::fromLatin1(k.vecchio);
        s.CodiceNuovo = QString::fromLatin1(k.nuovo);
        // A copy of the whole image, so that a refused substitution is shown to leave each byte as
        // it was, not just the fields set above.
        const QByteArray prima = c.image();
        EXPECT_EQ(SostituisceCampi(s, c), k.cambia);
        // Cases expecting no change have an empty function here, and calling one would throw.
        if (k.verifica)
            k.verifica(c);
        if (!k.cambia) {
            EXPECT_EQ(c.image(), prima);
        }
    }
}

}  // namespace
