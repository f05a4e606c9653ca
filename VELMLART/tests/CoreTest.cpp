// The listing's small routines: saved selections, the other-data text, the column order strings, the
// article filter and the option checks.
#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/Filtro.h"
#include "VELMLART/Opzioni.h"
#include "VELMLART/Ordine.h"
#include "VELMLART/Preferenze.h"
#include "VELMLART/tests/Archivio.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

namespace cellarix::velmlart {
namespace {

namespace A = rec::RecAngart;

// --- saved selections ----------------------------------------------------------------------------

TEST(Preferenze, FileBesideTheArchivesAndNeverNamedAfterAnError)
{
    // The saved selections go into the folder of the archive, and the 001 of the archive's name
    // does not appear in theirs.
    EXPECT_EQ(FilePreferenzeDa(QStringLiteral("C:\\ARCHIVI\\VE001VUO.MDB")), QStringLiteral("C:\\ARCHIVI\\VE___PRW.TXT"));
    // No archive folder: the file would land at the root.
    EXPECT_EQ(FilePreferenzeDa(QStringLiteral("\\VE001VUO.MDB")), QString());
    EXPECT_EQ(FilePreferenzeDa(QString()), QString());
    // A node number the configuration cannot hold makes the company path an error text.
    testing::TempCompany azienda;
    // 40000 is above 32767, the largest signed 16-bit number.
    ScriviStringaIni(QStringLiteral("AMBIENTE"), QStringLiteral("NodoId"), QStringLiteral("40000"),
                     azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
    const QString errore = PercorsoDbVuoti();
    // Confirms that the path really is an error text; otherwise the next check could pass for
    // another reason.
    EXPECT_TRUE(isConfigError(errore)) << errore.toStdString();
    EXPECT_EQ(FilePreferenzeDa(errore), QString());
}

TEST(Preferenze, RestoreSetsStateAndIgnoresPairsThatNameNoBox)
{
    Stato stato;
    Preferenze p;
    // Read two characters at a time: 23, 09, 99, x1, 12. An invalid pair is skipped without
    // shifting the pairs after it.
    p.Su_Anagrafe_Art = QStringLiteral("230999x112");  // 99 and "x1" name no box
    p.Su_Contabil_Art = QStringLiteral("00174035");    // 40 names no box
    p.UltimoDepLavoro = QStringLiteral("001");
    // This text continues the other-data text from position 39: eight characters of lists, two
    // flags at 47 and 48, sixteen blanks for the period, then three flags that would fall at 65 to
    // 67.
    p.Ultimi__Listini = QStringLiteral("0102    11") + QString(16, QLatin1Char(' ')) + QStringLiteral("111");
    // One flag and two dates of eight digits, 17 characters in all, which go to position 48.
    p.Da_Moviment_Art = QStringLiteral("12024010120241231");
    const Ripristino r = Ripristina(stato, p);

    // The boxes come back in the saved order and not in numerical order, because that order is the
    // order of the columns in print.
    EXPECT_EQ(r.spunta, (QList<int>{23, 9, 12}));
    EXPECT_EQ(stato.CampiInStampa, QStringLiteral("230912"));
    EXPECT_TRUE(r.altriDatiSi);
    EXPECT_EQ(stato.CampiAltriDati, QStringLiteral("001735"));
    // No decimals were saved in p, and an empty value comes back as "0".
    EXPECT_EQ(r.Ndec, QStringLiteral("0"));
    const QString& s = stato.StringaAltriDati;
    // A composed text has 71 characters; the restored one stops at 65, before the six positions of
    // the movement-change flags.
    ASSERT_EQ(s.size(), 65);
    // The pairs 00, 17 and 35 become a "1" at the position of the same number; the deposit follows
    // at 36 and the lists at 39.
    EXPECT_EQ(s.mid(0, 1), QStringLiteral("1"));
    EXPECT_EQ(s.mid(17, 1), QStringLiteral("1"));
    EXPECT_EQ(s.mid(35, 1), QStringLiteral("1"));
    EXPECT_EQ(s.mid(36, 3), QStringLiteral("001"));
    EXPECT_EQ(s.mid(39, 4), QStringLiteral("0102"));
    // The movement period wins over the lists' copy of it; the movement-change flags never come back.
    EXPECT_EQ(s.mid(48, 17), QStringLiteral("12024010120241231"));
    EXPECT_EQ(stato.DaMovimenti, 1);
    EXPECT_EQ(stato.DataIniMov, QStringLiteral("20240101"));
    EXPECT_EQ(stato.DataFinMov, QStringLiteral("20241231"));
}

TEST(Preferenze, WithoutColumnsTheDepositAndListsAreNotRestored)
{
    Stato stato;
    Preferenze p;
    // Deposit and list are saved here, but Su_Contabil_Art stays empty, so no other-data column is
    // chosen.
    p.UltimoDepLavoro = QStringLiteral("001");
    p.Ultimi__Listini = QStringLiteral("01");
    p.N_Dec_Val_Monet = QStringLiteral("2");
    const Ripristino r = Ripristina(stato, p);
    EXPECT_FALSE(r.altriDatiSi);
    EXPECT_EQ(stato.StringaAltriDati, StringaAltriDatiIniziale());
    // The decimals are restored on their own and do not depend on the columns.
    EXPECT_EQ(r.Ndec, QStringLiteral("2"));
    EXPECT_TRUE(r.spunta.isEmpty());
}

TEST(Preferenze, SavedValuesComeBackFromTheFile)
{
    // The store stays empty: the test needs the company just for its folders, where the file is
    // written.
    prova::AziendaProva azienda(false);
    const QString file = FilePreferenzeDa(PercorsoDbVuoti());
    ASSERT_FALSE(file.isEmpty());
    Stato stato;
    stato.CampiInStampa = QStringLiteral("0923");
    stato.CampiAltriDati = QStringLiteral("35");
    ValoriAltriDati v;
    v.DatiInStampa[35] = true;
    v.Deposito = QStringLiteral("001");
    v.Listino[0] = QStringLiteral("01");
    // Set so that there is a movement-change flag to lose: the restored text has to end at 65
    // characters all the same.
    v.Agg_Campi[1] = true;
    // Da_Movimenti stays off, so position 48 comes back as "0" while the two dates behind it are
    // kept.
    v.DataIniziale = 20240101;
    v.DataFinale = 20240131;
    stato.StringaAltriDati = ComponiStringaAltriDati(v);
    ScriviPreferenze(file, PreferenzeDaSalvare(stato, QStringLiteral("2"), QStringLiteral("3")));
    EXPECT_TRUE(QFileInfo::exists(azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT")));

    // A fresh state, so what the checks find can have come just from the file.
    Stato dopo;
    const Ripristino r = Ripristina(dopo, LeggiPreferenze(file));
    EXPECT_EQ(dopo.CampiInStampa, QStringLiteral("0923"));
    EXPECT_EQ(r.spunta, (QList<int>{9, 23}));
    EXPECT_EQ(r.Ndec, QStringLiteral("2"));
    EXPECT_EQ(r.Ndec_qta, QStringLiteral("3"));
    // Twelve characters from 35: the flag of column 35, the deposit "001", the first list "01" and
    // six blanks for the three lists not given.
    EXPECT_EQ(dopo.StringaAltriDati.mid(35, 12), QStringLiteral("1001") + QStringLiteral("01      "));
    EXPECT_EQ(dopo.StringaAltriDati.mid(48, 17), QStringLiteral("02024010120240131"));
    EXPECT_EQ(dopo.StringaAltriDati.size(), 65);

    // A cancelled dialog empties the text: the three keys taken from it are written empty.
    stato.StringaAltriDati.clear();
    // The decimals are still passed; what has to be empty is the deposit, the lists and the
    // movement period, which are cut out of the cleared text.
    const Preferenze vuote = PreferenzeDaSalvare(stato, QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_TRUE(vuote.UltimoDepLavoro.isEmpty() && vuote.Ultimi__Listini.isEmpty() && vuote.Da_Moviment_Art.isEmpty());
}

// --- other-data text -----------------------------------------------------------------------------

TEST(AltriDatiTesto, ComposedAtFixedPositions)
{
    ValoriAltriDati v;
    v.DatiInStampa[0] = v.DatiInStampa[35] = true;
    v.Deposito = QStringLiteral("1");
    // Each list has a fixed place of two characters: the missing second one leaves two blanks and
    // "7" is padded, so "03" stays in fourth place.
    v.Listino = {QStringLiteral("01"), QString(), QStringLiteral("7"), QStringLiteral("03")};
    v.StampaSconti = true;
    v.Da_Movimenti = true;
    v.DataIniziale = 20240101;
    v.DataFinale = 20240331;
    v.Agg_Campi[2] = true;
    const QString s = ComponiStringaAltriDati(v);
    // 36 column flags, 3 for the deposit, 8 for the lists, 2 flags, 16 for the dates and 6 at the
    // end make 71. The checks below walk through these stretches in order.
    ASSERT_EQ(s.size(), 71);
    EXPECT_EQ(s.left(36), QStringLiteral("1") + QString(34, QLatin1Char('0')) + QStringLiteral("1"));
    EXPECT_EQ(s.mid(36, 3), QStringLiteral("1  "));
    EXPECT_EQ(s.mid(39, 8), QStringLiteral("01  7 03"));
    // Position 47 is StampaSconti and 48 is Da_Movimenti, followed by the two dates.
    EXPECT_EQ(s.mid(47, 18), QStringLiteral("112024010120240331"));
    // The third flag is Agg_Campi[2]; the last three positions are blank.
    EXPECT_EQ(s.mid(65), QStringLiteral("001   "));

    // Price lists only with their column; the period only when something needs it.
    v.DatiInStampa[35] = false;
    v.Da_Movimenti = false;
    const QString t = ComponiStringaAltriDati(v);
    EXPECT_EQ(t.mid(39, 8), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(t.mid(49, 16), QString(16, QLatin1Char(' ')));
    EXPECT_FALSE(ColonneAltriDatiScelte(StringaAltriDatiIniziale()));
    // Column 0 is still ticked in t, and one ticked column is enough.
    EXPECT_TRUE(ColonneAltriDatiScelte(t));
}

// --- column order --------------------------------------------------------------------------------

TEST(Ordine, ABoxMovesToTheEndWhenTickedAgain)
{
    QString s;
    // The text goes from "12" to "1205", then "05" once 12 is unticked, and "0512" when it is
    // ticked again.
    AggiornaOrdine(s, 12, true);
    AggiornaOrdine(s, 5, true);
    AggiornaOrdine(s, 12, false);
    AggiornaOrdine(s, 12, true);
    EXPECT_EQ(s, QStringLiteral("0512"));
    // Ticking 5 without unticking it first moves its pair to the end and does not add a second
    // one.
    AggiornaOrdine(s, 5, true);
    EXPECT_EQ(s, QStringLiteral("1205"));
    // The current selections follow the hint with a dash after each code, the last one included.
    EXPECT_EQ(SelezioniCorrentiColonna(5, s),
              QStringLiteral("05 - da selezionare se si vuole in stampa - Selezioni Correnti:12-05-"));
    EXPECT_EQ(SuggerimentoColonna(7), QStringLiteral("07 - da selezionare se si vuole in stampa"));
}

// --- filter --------------------------------------------------------------------------------------

struct CasoFiltro {
    // Also becomes the name of the generated test, so it has to be unique among the cases, even
    // after its blanks and commas are replaced.
    const char* nome;
    // Changes selections and state that the test has just created, so a case lists no more than
    // what it needs.
    std::function<void(Selezioni&, Stato&)> scelte;
    const char* passano;  // article codes, in order
};

void PrintTo(const CasoFiltro& c, std::ostream* os)
{
    *os << c.nome;
}

class Filtro : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(Filtro, KeepsTheArticlesTheSelectionsAsk)
{
    prova::AziendaProva azienda(false);
    // These records stay in memory and are not written to the store: FiltraSelezioni receives them
    // directly. Their order here is the order of the codes expected in passano.
    QList<rec::Record> articoli{
        azienda.articolo(u"A100"_qs, {}, u"01"_qs, u"A1"_qs,
                         [](rec::Record& r) {
                             r.set(A::CodCategoria, u"CAT01");
                             r.set(A::CodFornitore, 1, 12);
                             r.set(A::Capacita, 0.75f);
                             r.set(A::CodStatistico, u"S1");
                         }),
        azienda.articolo(u"A200"_qs, {}, u"01"_qs, u"B2"_qs,
                         [](rec::Record& r) {
                             // Supplier 12 is in element 3 here and in element 1 of A100, so the
                             // supplier cases fail if just one element is compared.
                             r.set(A::CodFornitore, 3, 12);
                             r.set(A::CodVuoto, u"VUO01");
                         }),
        azienda.articolo(u"B100"_qs, {}, u"02"_qs, QString(), [](rec::Record& r) { r.set(A::Obsoleto, u"1"); }),
        azienda.articolo(u"b200"_qs, {}, u"02"_qs, u"A1"_qs, [](rec::Record& r) { r.set(A::CodContenitore, u"VUO01"); }),
        azienda.articolo(u"C100"_qs, {}, u"5"_qs),
        azienda.articolo(u"D100"_qs, {}),
    };
    Selezioni sel;
    // Switched off so that B100, the one obsolete article, takes part unless a case asks
    // otherwise.
    sel.No_Obsoleti = false;
    Stato stato;
    GetParam().scelte(sel, stato);
    QStringList passano;
    // Any outcome other than Elenca counts as dropped; an empty passano therefore means that no
    // article is listed.
    for (rec::Record& a : articoli)
        if (FiltraSelezioni(a, sel, stato) == Elenca)
            passano << a.get(A::CodArt).trimmed();
    EXPECT_EQ(passano.join(u' '), QString::fromLatin1(GetParam().passano)) << GetParam().nome;
}

// No_Ric turns a selection round. With a value it drops the articles that have it; without one it
// keeps the articles whose field is empty. The cases use index 0 for the group, 1 for the
// category, 2 for the supplier, 3 for the format and 5 for the container. In the patterns an
// asterisk accepts any character: "**0**********" takes all six codes, whose third character is 0.
INSTANTIATE_TEST_SUITE_P(
    Casi, Filtro,
    ::testing::Values(
        CasoFiltro{"tutti", [](Selezioni&, Stato&) {}, "A100 A200 B100 b200 C100 D100"},
        CasoFiltro{"obsoleti", [](Selezioni& s, Stato&) { s.No_Obsoleti = true; }, "A100 A200 b200 C100 D100"},
        CasoFiltro{"gruppo", [](Selezioni& s, Stato&) { s.gruppo = QStringLiteral("01"); }, "A100 A200"},
        CasoFiltro{"gruppo e sottogruppo",
                   [](Selezioni& s, Stato&) {
                       // Both parts have to match: B100 has group 02 without a subgroup, and A100
                       // has subgroup A1 under another group.
                       s.gruppo = QStringLiteral("02");
                       s.sottogruppo = QStringLiteral("A1");
                   },
                   "b200"},
        CasoFiltro{"gruppo di un carattere", [](Selezioni& s, Stato&) { s.gruppo = QStringLiteral("5 "); }, "C100"},
        // Reversed: the group is dropped, and so is every article with a subgroup.
        CasoFiltro{"gruppo escluso",
                   [](Selezioni& s, Stato&) {
                       // b200 is dropped for its subgroup A1 although its group is 02, while B100,
                       // in the same group without a subgroup, stays.
                       s.gruppo = QStringLiteral("01");
                       s.No_Ric[0] = true;
                   },
                   "B100 C100 D100"},
        CasoFiltro{"senza gruppo", [](Selezioni& s, Stato&) { s.No_Ric[0] = true; }, "D100"},
        CasoFiltro{"lista di gruppi",
                   [](Selezioni&, Stato& st) { st.GruppiSelezionati = QStringLiteral("01 A1 5     "); },
                   "A100 C100"},
        CasoFiltro{"lista, stesso gruppo due volte",
                   [](Selezioni&, Stato& st) { st.GruppiSelezionati = QStringLiteral("01 A1 01 B2 "); },
                   "A100 A200"},
        CasoFiltro{"lista con No_Ric",
                   [](Selezioni& s, Stato& st) {
                       // The list is not turned round: the result is that of No_Ric[0] without a
                       // group, so D100 alone remains and the list has no effect.
                       st.GruppiSelezionati = QStringLiteral("01 A1 ");
                       s.No_Ric[0] = true;
                   },
                   "D100"},
        CasoFiltro{"categoria", [](Selezioni& s, Stato&) { s.codice_catvino = QStringLiteral("CAT01"); }, "A100"},
        CasoFiltro{"senza categoria", [](Selezioni& s, Stato&) { s.No_Ric[1] = true; },
                   "A200 B100 b200 C100 D100"},
        CasoFiltro{"fornitore", [](Selezioni& s, Stato&) { s.Codice_Fornitore = QStringLiteral("000012"); }, "A100 A200"},
        CasoFiltro{"fornitore escluso",
                   [](Selezioni& s, Stato&) {
                       // Written without its leading zeros, 12 still finds the supplier that the
                       // case above gives as 000012.
                       s.Codice_Fornitore = QStringLiteral("12");
                       s.No_Ric[2] = true;
                   },
                   "B100 b200 C100 D100"},
        CasoFiltro{"senza fornitore", [](Selezioni& s, Stato&) { s.No_Ric[2] = true; }, "B100 b200 C100 D100"},
        CasoFiltro{"formato", [](Selezioni&, Stato& st) { st.CapacitaFormato = 0.75f; }, "A100"},
        CasoFiltro{"senza formato", [](Selezioni& s, Stato&) { s.No_Ric[3] = true; }, "A200 B100 b200 C100 D100"},
        CasoFiltro{"vuoto", [](Selezioni& s, Stato&) { s.codice_vuoto = QStringLiteral("VUO01"); }, "A200"},
        CasoFiltro{"contenitore escluso",
                   [](Selezioni& s, Stato&) {
                       // A200 has the same code VUO01 but in CodVuoto, so it stays: the container
                       // and the empty are compared separately.
                       s.codice_contenitore = QStringLiteral("VUO01");
                       s.No_Ric[5] = true;
                   },
                   "A100 A200 B100 C100 D100"},
        CasoFiltro{"intervallo",
                   [](Selezioni& s, Stato&) {
                       // The comparison follows character codes: b is 98 and C is 67, so b200 lies
                       // beyond C100 and is left out. In the next case, which has no upper end, it
                       // passes.
                       s.Da_Cod_articolo = QStringLiteral("A200");
                       s.A_Cod_articolo = QStringLiteral("C100");
                   },
                   "A200 B100 C100"},
        CasoFiltro{"solo codice iniziale", [](Selezioni& s, Stato&) { s.Da_Cod_articolo = QStringLiteral("B"); },
                   "B100 b200 C100 D100"},
        CasoFiltro{"codice statistico", [](Selezioni& s, Stato&) { s.Cod_Stat = QStringLiteral(" S1 "); }, "A100"},
        // The pattern is case-sensitive; an operation code is recognised in any case.
        CasoFiltro{"schema", [](Selezioni& s, Stato&) { s.Selezioni = QStringLiteral("b************"); }, "b200"},
        CasoFiltro{"schema al centro", [](Selezioni& s, Stato&) { s.Selezioni = QStringLiteral("**0**********"); },
                   "A100 A200 B100 b200 C100 D100"},
        CasoFiltro{"operazione senza operazione", [](Selezioni& s, Stato&) { s.Selezioni = QStringLiteral("torvale03****"); },
                   ""}),
    [](const ::testing::TestParamInfo<CasoFiltro>& info) {
        // Googletest accepts no blanks or commas in a test name. "lista, stesso gruppo due volte"
        // becomes "lista__stesso_gruppo_due_volte".
        QString n = QString::fromLatin1(info.param.nome);
        n.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(','), QLatin1Char('_'));
        return n.toStdString();
    });

TEST(Operazioni, CodesAreRecognisedInAnyCase)
{
    // The field is filled up to 13 characters, so the code arrives with asterisks behind it and
    // has to be recognised by its first nine.
    EXPECT_EQ(NumeroOperazione(QStringLiteral("torvale06****")), 6);
    EXPECT_EQ(CodiceOperazione(QStringLiteral("TorVale11****")), QStringLiteral("TORVALE11"));
    // The codes run from 01 to 11, as in the list of SelParSt. Zero means no operation, so 12, 00
    // and a plain pattern give the same answer.
    EXPECT_EQ(NumeroOperazione(QStringLiteral("TORVALE12****")), 0);
    EXPECT_EQ(NumeroOperazione(QStringLiteral("TORVALE00****")), 0);
    EXPECT_EQ(NumeroOperazione(kAsterischi), 0);
}

// --- option checks -------------------------------------------------------------------------------

TEST(Opzioni, DecimalsAndSeparator)
{
    // Empty text, a lone minus and a lone letter are read as 0, and 5 is the highest number
    // accepted. A refused entry keeps its text as typed, as 6, -1 and 7x show.
    struct {
        const char* testo;
        const char* dopo;
        bool ammesso;
    } decimali[] = {{"", "0", true}, {"-", "0", true}, {"x", "0", true}, {"2", "2", true},
                    {"5", "5", true}, {"6", "6", false}, {"-1", "-1", false}, {"7x", "7x", false}};
    for (const auto& c : decimali) {
        const EsitoDecimali e = ControllaDecimali(QString::fromLatin1(c.testo));
        EXPECT_EQ(e.testo, QString::fromLatin1(c.dopo)) << c.testo;
        EXPECT_EQ(e.ammesso, c.ammesso) << c.testo;
    }

    // An empty field gets the default 124, the character code of the vertical bar; the field holds
    // the code and not the separator itself.
    EXPECT_EQ(ControllaSeparatore(QString()).testo, QStringLiteral("124"));
    EXPECT_EQ(ControllaSeparatore(QString()).separatore, QChar(u'|'));
    EXPECT_EQ(ControllaSeparatore(QStringLiteral("9")).separatore, QChar(u'\t'));
    EXPECT_EQ(ControllaSeparatore(QStringLiteral("59")).separatore, QChar(u';'));
    // Codes above 127 follow the Windows-1252 table, where 128 is the euro sign; taken as Unicode,
    // 128 would be a control character.
    EXPECT_EQ(ControllaSeparatore(QStringLiteral("128")).separatore, QChar(0x20AC));  // the euro sign
    // Text that is not a number, zero, a code above 255 and a negative one give no separator at
    // all, which is why the result is optional.
    EXPECT_FALSE(ControllaSeparatore(QStringLiteral("abc")).separatore.has_value());
    EXPECT_FALSE(ControllaSeparatore(QStringLiteral("0")).separatore.has_value());
    EXPECT_FALSE(ControllaSeparatore(QStringLiteral("300")).separatore.has_value());
    EXPECT_FALSE(ControllaSeparatore(QStringLiteral("-1")).separatore.has_value());
}

TEST(Opzioni, KeysOfThePercentage)
{
    const auto tasto = [](char c) {
        int16_t k = int16_t(c);
        return FiltroTastiDecimali(k);
    };
    // Point and comma both come out as 44, the comma, so either key types the decimal sign.
    EXPECT_EQ(tasto('.'), 44);
    EXPECT_EQ(tasto(','), 44);
    EXPECT_EQ(tasto('-'), 45);
    EXPECT_EQ(tasto('7'), '7');
    // Backspace has to pass as well, or a typed figure could not be corrected. A result of 0 means
    // that the key is refused.
    EXPECT_EQ(tasto('\b'), 8);
    EXPECT_EQ(tasto('a'), 0);
    EXPECT_EQ(tasto('+'), 0);
}

TEST(Opzioni, PatternAlwaysThirteenCharacters)
{
    bool cambiato = false;
    EXPECT_EQ(CompletaSelezioni(QString(), &cambiato), kAsterischi);
    // The flag reports that the text was altered. The call at the end has to set it back to false,
    // so it is written in both cases.
    EXPECT_TRUE(cambiato);
    // Two characters and eleven asterisks make 13; of the 16 letters on the next line the last
    // three are cut off.
    EXPECT_EQ(CompletaSelezioni(QStringLiteral("AB")), QStringLiteral("AB***********"));
    EXPECT_EQ(CompletaSelezioni(QStringLiteral("ABCDEFGHIJKLMNOP")), QStringLiteral("ABCDEFGHIJKLM"));
    EXPECT_EQ(CompletaSelezioni(QStringLiteral("TORVALE06****"), &cambiato), QStringLiteral("TORVALE06****"));
    EXPECT_FALSE(cambiato);
}

}  // namespace
}  // namespace cellarix::velmlart
