// The runs that change host records, end to end: VELMLART driven by a UI script on a fixture company,
// each run's questions and count from its UI log, and what it changed from the data tool's dumps
// before and after. Also the listing whose balances are rebuilt from the movements of a period.
#include "VELMLART/tests/Archivio.h"
#include "VELMLART/tests/Programma.h"
#include "shared/codec/Cp1252.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace cellarix::velmlart {
namespace {

using prova::Differenze;
using prova::Dump;
using prova::Esito;

const QString kTitolo = QStringLiteral("Stampe Parametriche da Articoli");

// Builds the line that the UI log holds for a message box. All four values go in through one arg()
// call, so a percent sign inside a title or a text is not taken for a place to fill.
QString box(const QString& titolo, const char* icona, const char* bottoni, const QString& testo)
{
    return QStringLiteral("BOX\t%1\t%2\t%3\t%4").arg(titolo, QLatin1String(icona), QLatin1String(bottoni), testo);
}

// The confirmation asked before an operation: no icon, and Yes and No as buttons.
QString domanda(const QString& testo)
{
    return box(QStringLiteral("Attenzione!"), "none", "YesNo", testo);
}

// The closing message of a run, which carries the program's title and tells how many records were
// dealt with.
QString conteggio(const QString& testo)
{
    return box(kTitolo, "information", "OK", testo);
}

// Each test works on a fixture company of its own, filled from manutenzione.jsonl, so the records
// one test changes do not reach the next. The pattern is to dump a table, run the program with a
// script, dump it again and compare.
class Manutenzione : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        prova::caricaDati(azienda, "manutenzione.jsonl");
    }

    // Runs the program to its end and expects exit state 0. A failure shows the UI log and the
    // error output. EXPECT is used because an ASSERT cannot stand in a function that returns a
    // value.
    Esito esegui(const QStringList& script)
    {
        Esito e = prova::EseguiVelmlart(azienda, script);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    prova::AziendaProva azienda{false};
};

// --- operations 01 to 10 ------------------------------------------------------------------------

struct CasoOperazione {
    const char* codice;
    QString domanda;
    QString messaggio;  // empty: none (operation 05)
    // One line for each changed article, with each field's old and new value. An article that is
    // not listed must be unchanged.
    QStringList modifiche;
};

// GoogleTest finds this by the type's namespace and prints the code when a case fails. Without it,
// the parameter would be shown as raw bytes.
void PrintTo(const CasoOperazione& c, std::ostream* os) { *os << c.codice; }

class Operazioni : public Manutenzione, public ::testing::WithParamInterface<CasoOperazione> {};

// The fixture's articles OP1, OP2, OP3 and OP5 from the code range; OP4 is obsolete and stays out.
TEST_P(Operazioni, QuestionCountAndChangedArticles)
{
    // The Tab after the selection leaves the field, which is what opens the percentage field for
    // the operation that needs one.
    const CasoOperazione& c = GetParam();
    QStringList script{QStringLiteral("set Da_Cod_articolo OP1"),
                       QStringLiteral("set Selezioni %1****").arg(QLatin1String(c.codice)),
                       QStringLiteral("key Selezioni Tab")};
    // Ten per cent with two decimals: 2.5 becomes 2.75, 1234567.891 becomes 1358024.68, and 0.333,
    // which would be 0.3663, becomes 0.37.
    if (QLatin1String(c.codice) == QLatin1String("TORVALE06"))
        script << QStringLiteral("set Valore 10") << QStringLiteral("set Ndec 2");
    // The answer is given before the click, because the question comes up while the click is still
    // being carried out.
    script << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK") << QStringLiteral("close");

    const QList<QJsonObject> prima = Dump(azienda, 1);
    const Esito e = esegui(script);
    QStringList log{domanda(c.domanda)};
    // Operation 05 ends without a beep or a count, so its log holds the question alone.
    if (!c.messaggio.isEmpty())
        log << QStringLiteral("BEEP") << conteggio(c.messaggio);
    EXPECT_EQ(e.log, log);
    // Records are matched by article code, and the whole table is compared. A change to an article
    // outside the range, or to the obsolete OP4, would therefore show as well.
    EXPECT_EQ(Differenze(prima, Dump(azienda, 1), {QStringLiteral("CodArt")}), c.modifiche);
}

// The count in the message is not the number of articles that end up different. Operation 01
// reports four and changes only OP1, and operation 08 reports four and changes two, since setting
// a cost that is already 0 to 0 counts too. The function at the end names each case by its code.
INSTANTIATE_TEST_SUITE_P(
    Casi, Operazioni,
    ::testing::Values(
        CasoOperazione{"TORVALE01", QStringLiteral("Confermi la conversione del Campo Unità per confezione ?"),
                       QStringLiteral("Sono Stati Convertiti n. 4 Articoli."),
                       {QStringLiteral("OP1: PezziConfezione 0 -> 12, UnitaConfezione 12 -> 0")}},
        CasoOperazione{"TORVALE02", QStringLiteral("Confermi la Generazione del campo: Descrizione Scontrino ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 4 Articoli."),
                       {QStringLiteral("OP1: DescrScontrino \"\" -> \"Barbera d'Asti Superiore\""),
                        QStringLiteral("OP3: DescrScontrino \"\" -> \"Vino da tavola rosso\""),
                        QStringLiteral("OP5: DescrScontrino \"\" -> \"Spumante brut\"")}},
        CasoOperazione{"TORVALE03",
                       QStringLiteral("Confermi la valorizzazione a <0> del campo: N. Max Mesi Invenduto se di valore NULL ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 2 Articoli."),
                       {QStringLiteral("OP1: MaxMesiInvenduto \"\" -> \"0\""),
                        QStringLiteral("OP3: MaxMesiInvenduto \"\" -> \"0\"")}},
        CasoOperazione{"TORVALE04",
                       QStringLiteral("Confermi la Sostituzione dell'ultimo costo di acquisto con il costo standard ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 4 Articoli."),
                       {QStringLiteral("OP1: UltimoCostoAcq 0 -> 2.5"), QStringLiteral("OP2: UltimoCostoAcq 1.8 -> 0"),
                        QStringLiteral("OP3: UltimoCostoAcq 3.3 -> 1234567.891"),
                        QStringLiteral("OP5: UltimoCostoAcq 0 -> 0.333")}},
        CasoOperazione{"TORVALE05",
                       QStringLiteral("Confermi la Sostituzione della Massa unitaria in Kg se uguale a <0> con il peso "
                                      "netto degli articoli ?"),
                       QString(),
                       {QStringLiteral("OP1: MassaUnitaria 0 -> 1.25")}},
        CasoOperazione{"TORVALE06",
                       QStringLiteral("Confermi la Variazione del Costo Standard  dei prodotti selezionati con la "
                                      "Percentuale Impostata ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 3 Articoli."),
                       {QStringLiteral("OP1: CostoStandard 2.5 -> 2.75"),
                        QStringLiteral("OP3: CostoStandard 1234567.891 -> 1358024.68"),
                        QStringLiteral("OP5: CostoStandard 0.333 -> 0.37")}},
        CasoOperazione{"TORVALE07",
                       QStringLiteral("Confermi l'attivazione della Gestione Lotti sugli articoli selezionati ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 2 Articoli."),
                       {QStringLiteral("OP1: GestioneLotti \"\" -> \"1\""),
                        QStringLiteral("OP3: GestioneLotti \"0\" -> \"1\"")}},
        CasoOperazione{"TORVALE08", QStringLiteral("Confermi l'azzeramento dell'ultimo costo di acquisto ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 4 Articoli."),
                       {QStringLiteral("OP2: UltimoCostoAcq 1.8 -> 0"), QStringLiteral("OP3: UltimoCostoAcq 3.3 -> 0")}},
        CasoOperazione{"TORVALE09",
                       QStringLiteral("Confermi il salvataggio dell'ultimo costo di acquisto sul campo Costo Standard ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 2 Articoli."),
                       {QStringLiteral("OP2: CostoStandard 0 -> 1.8"),
                        QStringLiteral("OP3: CostoStandard 1234567.891 -> 3.3")}},
        CasoOperazione{"TORVALE10",
                       QStringLiteral("Confermi l'attivazione della Stampa su Inventario per gli articoli selezionati ?"),
                       QStringLiteral("Sono Stati Aggiornati n. 2 Articoli."),
                       {QStringLiteral("OP1: StampaInventario \"\" -> \"1\""),
                        QStringLiteral("OP3: StampaInventario \"0\" -> \"1\"")}}),
    [](const ::testing::TestParamInfo<CasoOperazione>& info) { return std::string(info.param.codice); });

// --- operation 11 ---------------------------------------------------------------------------------

TEST_F(Manutenzione, BarcodeCorrection)
{
    const QList<QJsonObject> prima = Dump(azienda, 51);
    const Esito e = esegui({QStringLiteral("set Selezioni torvale11****"), QStringLiteral("click CmdOK"),
                            QStringLiteral("close")});
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), conteggio(QStringLiteral("Sono Stati Aggiornati n. 3 Barcode."))}));
    // 12 digits, a letter counting 0, blanks around the code; a code already of 13 digits and one of
    // another kind stay.
    EXPECT_EQ(Differenze(prima, Dump(azienda, 51),
                         {QStringLiteral("CodAggiuntivo"), QStringLiteral("TipoCodAgg"), QStringLiteral("CodArt")}),
              (QStringList{QStringLiteral("+ 4006381333931/05/OP3"), QStringLiteral("+ 8001234567897/05/OP1"),
                           QStringLiteral("+ 80012345678A4/05/OP2"), QStringLiteral("-  400638133393/05/ OP3"),
                           QStringLiteral("- 800123456789/05/OP1"), QStringLiteral("- 80012345678A/05/OP2")}));

    // Nothing is left to correct.
    const Esito ancora = esegui({QStringLiteral("set Selezioni TORVALE11****"), QStringLiteral("click CmdOK"),
                                 QStringLiteral("close")});
    // A run with nothing to do reports that no articles match, not a count of 0.
    EXPECT_EQ(ancora.log, (QStringList{QStringLiteral("BEEP"),
                                       conteggio(QStringLiteral("Non Ci Sono Articoli che soddisfano le selezioni "
                                                                "programmate"))}));
}

// --- balances from the movements ------------------------------------------------------------------

TEST_F(Manutenzione, ListingWithBalancesFromTheMovements)
{
    const QString file = QDir(azienda.root()).filePath(QStringLiteral("saldi.txt"));
    // The first OK closes the other-data dialog and the second starts the listing. The three
    // answers are used in the order of the questions: the confirmation, then the causal missing
    // for MV1, then the one missing for MV3.
    const Esito e = esegui({
        QStringLiteral("set Da_Cod_articolo MV1"),
        QStringLiteral("set A_Cod_articolo MV4"),
        QStringLiteral("set Ndec 2"),
        QStringLiteral("click AltreSel"),
        QStringLiteral("check DatiInStampa_0 1"),
        QStringLiteral("check DatiInStampa_7 1"),
        QStringLiteral("check DatiInStampa_8 1"),
        QStringLiteral("check DatiInStampa_9 1"),
        QStringLiteral("check DatiInStampa_12 1"),
        QStringLiteral("check DatiInStampa_13 1"),
        QStringLiteral("check DatiInStampa_16 1"),
        QStringLiteral("check Da_Movimenti 1"),
        QStringLiteral("set TData 01032024"),
        QStringLiteral("set TDataF 31032024"),
        QStringLiteral("click CmdOK"),
        QStringLiteral("option dstampa 2"),
        QStringLiteral("answer Yes"),
        QStringLiteral("answer Yes"),  // MV1's missing causal 099: go on
        QStringLiteral("answer No"),   // MV3's missing causal 098: stop that article
        QStringLiteral("savefile ") + file,
        QStringLiteral("click CmdOK"),
        QStringLiteral("close"),
    });
    // The \\n is a backslash and an n, the way the log writes a line break inside a message so
    // that each box stays on one line.
    const QString causale = QStringLiteral("BOX\tCausale Mancante\tnone\tYesNo\tAttenzione, la Causale %1 non esiste; il "
                                           "movimento verra' scartato\\nVuoi Continuare ?");
    // The question and the chosen file, then a beep and a box for each missing causal, then a beep
    // and the closing message. It is an ASSERT because the entries are read by index below.
    ASSERT_EQ(e.log.size(), 8) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log[0], domanda(QStringLiteral("Attenzione, la ricostruzione dei saldi dalla lettura dei movimenti di "
                                               "magazzino, in presenza di molti articoli e movimenti, può richiedere "
                                               "molto tempo. Confermi la stampa con ricostruzione saldi per il "
                                               "periodo dal 01/03/2024 al 31/03/2024 ?")));
    EXPECT_TRUE(e.log[1].startsWith(QStringLiteral("SAVE\t")));
    EXPECT_EQ(e.log.mid(2), (QStringList{QStringLiteral("BEEP"), causale.arg(QLatin1String("099")), QStringLiteral("BEEP"),
                                         causale.arg(QLatin1String("098")), QStringLiteral("BEEP"),
                                         conteggio(QStringLiteral("Elaborazione terminata"))}));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString testo = cp1252::decode(f.readAll());
    // Drops the line end after the last row, which would otherwise give an empty extra element
    // when the text is split.
    testo.chop(2);
    // Deposit 000 (the dialog's own): MV1 opens with 50 (value 250) on the 1st, loads 30 (90), sells
    // 20 (100) and 5 reversed (25, back into stock) = 65; its sale of deposit 001, the movements
    // outside March, of quantity 0, of a causal without sign or missing, count nothing. MV10 is an
    // article of its own. MV2 stops at its causal of sign 9, MV3 at the missing causal answered No.
    EXPECT_EQ(testo.split(QStringLiteral("\r\n")),
              (QStringList{
                  QStringLiteral("Progr.|Codice       |Esistenza     |Giacenza      |Valore Giacen-|Carichi da    |"
                                 "Valore Carichi|Scarichi per  |Valore Venduto|"),
                  QStringLiteral("     1|MV1          |            65|            50|        250,00|            30|"
                                 "         90,00|            25|        125,00|"),
                  QStringLiteral("     2|MV10         |             3|             0|             0|             3|"
                                 "          9,00|             0|             0|"),
                  QStringLiteral("     3|MV2          |            12|             0|             0|            12|"
                                 "         36,00|             0|             0|"),
                  QStringLiteral("     4|MV3          |             4|             0|             0|             4|"
                                 "         12,00|             0|             0|"),
                  QStringLiteral("     5|MV4          |             0|             0|             0|             0|"
                                 "             0|             0|             0|"),
              }));
}

// --- agent and zone -------------------------------------------------------------------------------

TEST_F(Manutenzione, AgentAndZoneFromTheCustomer)
{
    const QString avviso = box(QStringLiteral("Variazione Movimenti"), "exclamation", "OK",
                               QStringLiteral("Attenzione, la selezione della variazione dei campi <Zona> e/o "
                                              "<Cod.Agente> su movimenti prevale sulle altre selezioni, che pertanto "
                                              "non saranno prese in considerazione."));
    const QString conferma = domanda(QStringLiteral(
        "Attenzione, l'operazione scelta modifica i movimenti di magazzino non passati in statistica e privi di "
        "testata. Prima di proseguire si consiglia di fare le copie degli archivi. Confermi l'operazione ?"));
    // Builds the script of one run from the boxes to tick. The period is always May 2024, and the
    // Yes is set between the OK of the dialog and the OK of the form.
    const auto script = [](const QStringList& caselle) {
        QStringList s{QStringLiteral("click AltreSel")};
        for (const QString& c : caselle)
            s << QStringLiteral("check ") + c + QStringLiteral(" 1");
        return s << QStringLiteral("set TData 01052024") << QStringLiteral("set TDataF 31052024")
                 << QStringLiteral("click CmdOK") << QStringLiteral("answer Yes") << QStringLiteral("click CmdOK")
                 << QStringLiteral("close");
    };
    // Movements are matched by their progressive number, which the operation leaves alone.
    const QStringList identita{QStringLiteral("ProgrMov")};

    // The zone only, where the movement has none: the first of May; not the movements with a zone,
    // of a customer without one or of a supplier, passed to the statistics or tied to a header, or
    // outside May.
    QList<QJsonObject> prima = Dump(azienda, 8);
    Esito e = esegui(script({QStringLiteral("Agg_Campi_0")}));
    EXPECT_EQ(e.log, (QStringList{avviso, conferma, QStringLiteral("BEEP"),
                                  conteggio(QStringLiteral("Sono Stati Aggiornati n. 1 Movimenti di magazzino."))}));
    QList<QJsonObject> dopo = Dump(azienda, 8);
    // The zone is held in two fields, zone and subzone, and both are filled together.
    EXPECT_EQ(Differenze(prima, dopo, identita),
              QStringList{QStringLiteral("000101: SottozonaMov \"\" -> \"001\", ZonaMov \"\" -> \"NO\"")});

    // Zone and agent, also over codes already there: a movement given equal codes counts too; an agent
    // code that is no number counts as none and is never copied.
    prima = dopo;
    // The comparison now starts from the state the first run left, so only what this run adds is
    // seen.
    e = esegui(script({QStringLiteral("Agg_Campi_0"), QStringLiteral("Agg_Campi_1"), QStringLiteral("Agg_Campi_2")}));
    EXPECT_EQ(e.log, (QStringList{avviso, conferma, QStringLiteral("BEEP"),
                                  conteggio(QStringLiteral("Sono Stati Aggiornati n. 3 Movimenti di magazzino."))}));
    // Movement 000101 got its zone in the first run and shows only the new agent here. The other
    // two have their existing codes replaced, among them the agent ABC.
    EXPECT_EQ(Differenze(prima, Dump(azienda, 8), identita),
              (QStringList{QStringLiteral("000101: AgenteMov \"\" -> \"000007\""),
                           QStringLiteral("000102: AgenteMov \"000003\" -> \"000007\", SottozonaMov \"009\" -> \"001\", "
                                          "ZonaMov \"SU\" -> \"NO\""),
                           QStringLiteral("000109: AgenteMov \"ABC\" -> \"000007\", SottozonaMov \"\" -> \"001\", "
                                          "ZonaMov \"XX\" -> \"NO\"")}));
}

// The dialog's OK reads the period again: a date its field could not complete is refused there with
// its text, the dialog stays open, and no movement is read or changed.
TEST_F(Manutenzione, APeriodDateThatIsNoRealDateIsRefusedAtOk)
{
    // Each case names the box that makes the period necessary, the date field to spoil, the digits
    // typed and the text the field then shows. The cases cover a day the month does not have, the
    // 29th of February in a year that is not a leap year, a date left unfinished, and a day 0 in a
    // month 13.
    const struct {
        const char* casella;
        const char* campo;
        const char* digitato;
        // The digits fill the day, month and year places from the left, so a lone 1 leaves the
        // remaining places blank between the slashes.
        const char* mostrato;
    } casi[] = {
        {"Agg_Campi_0", "TData", "31022024", "31/02/2024"},
        {"Agg_Campi_1", "TDataF", "29022023", "29/02/2023"},
        {"Da_Movimenti", "TData", "1", "1 /  /    "},
        {"Da_Movimenti", "TDataF", "00132024", "00/13/2024"},
    };
    const QList<QJsonObject> prima = Dump(azienda, 8);
    for (const auto& c : casi) {
        // Names the case in the output of a failure, since the four share the same checks.
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitato);
        // A good period is entered first and then one of its dates is overwritten, so that only
        // the field under test can be the reason for the refusal. CmdExit then leaves the dialog,
        // which the refusal has kept open.
        const Esito e = esegui({
            QStringLiteral("click AltreSel"),
            QStringLiteral("check %1 1").arg(QLatin1String(c.casella)),
            QStringLiteral("set TData 01052024"),
            QStringLiteral("set TDataF 31052024"),
            QStringLiteral("set %1 %2").arg(QLatin1String(c.campo), QLatin1String(c.digitato)),
            QStringLiteral("click CmdOK"),
            QStringLiteral("click CmdExit"),
            QStringLiteral("close"),
        });
        // Only the message boxes are counted, as the log may hold other lines. Exactly one means
        // that the refusal was shown and that no confirmation or count came after it.
        const QStringList box = e.log.filter(QStringLiteral("BOX\t"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        // Only the beginning is compared, because the message may go on after the date.
        EXPECT_TRUE(box[0].startsWith(QStringLiteral("BOX\tDate Errate\tinformation\tOK\tData non valida: ") +
                                      QLatin1String(c.mostrato)))
            << box[0].toStdString();
    }
    // One comparison after the loop covers all four runs, since they share the company and none of
    // them may touch a movement.
    EXPECT_TRUE(Differenze(prima, Dump(azienda, 8), {QStringLiteral("ProgrMov")}).isEmpty());
}

}  // namespace
}  // namespace cellarix::velmlart
