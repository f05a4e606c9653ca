// The runs that change host records: the maintenance operations, the barcode correction and the change
// of agent and zone on the movements, with what each does when another user holds or changes a record;
// and the balances rebuilt from the movements.
#include "VELMLART/Barcode.h"
#include "VELMLART/Elenco.h"
#include "VELMLART/Operazioni.h"
#include "VELMLART/Saldi.h"
#include "VELMLART/VariaMovimenti.h"
#include "VELMLART/AltriDatiTesto.h"
#include "VELMLART/tests/Archivio.h"
#include "testing/AltroUtente.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PriceCodeRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace cellarix::velmlart {
namespace {

namespace A = rec::RecAngart;
namespace CA = rec::RecCodAgg;
namespace M = rec::RecMovmag;
using cellarix::ui::Answer;

// --- operations in memory ------------------------------------------------------------------------

struct CasoOperazione {
    // Doubles as the generated test name, so it has to be unique in the list and made of letters,
    // digits and underscores only, as googletest requires.
    const char* nome;
    int numero;
    // Runs on the OP1 article that the test has already filled with a code and a description, so a
    // case sets just the fields its operation looks at.
    std::function<void(rec::Record&)> prima;
    // Riscrivi and Escludi are the outcomes expected here. Riscrivi does not imply a difference in
    // the record: conversione_senza_unita, scontrino_presente and massa_presente return it with
    // the article left as it was.
    EsitoFiltro esito;
    // The article as the operation must leave it (from the one before); nothing else may change.
    std::function<void(rec::Record&)> dopo;
};

// googletest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct. It must stay in the namespace of the type to be found.
void PrintTo(const CasoOperazione& c, std::ostream* os) { *os << c.nome; }

class OperazioneInMemoria : public ::testing::TestWithParam<CasoOperazione> {};

// The expected record is a copy of the prepared article, taken before the operation runs and then
// changed by the case's own dopo. Comparing whole records therefore catches a wrong value in the
// target field and also a write to a field the case does not mention.
TEST_P(OperazioneInMemoria, ChangeTheArticleOrLeaveIt)
{
    const CasoOperazione& c = GetParam();
    rec::Record articolo(A::type);
    articolo.set(A::CodArt, u"OP1");
    // Its 29 characters are deliberate input for operation 2: the scontrino case expects the first
    // 25, which end in the blank after Superiore. A shorter description here would no longer show
    // the cut, and scontrino_corto covers the text that fits whole.
    articolo.set(A::DescrArt, u"Barbera d'Asti Superiore DOCG");
    c.prima(articolo);
    rec::Record atteso = articolo;
    // Cases that expect no change pass an empty function, and calling an empty std::function
    // throws, hence the test before the call.
    if (c.dopo)
        c.dopo(atteso);
    // The 10 is the percentage used by operation 6: in the costo case 2.5 plus 10 percent gives
    // 2.75. Every case gets the same two values, whatever its operation.
    EXPECT_EQ(ApplicaOperazione(c.numero, articolo, 10, 2), c.esito);
    // Hex text of the full record image, so that bytes outside the fields named in the case are
    // compared too and a failure prints both sides readably.
    EXPECT_EQ(articolo.image().toHex(), atteso.image().toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, OperazioneInMemoria,
    ::testing::Values(
        CasoOperazione{"conversione", 1, [](rec::Record& a) { a.set(A::UnitaConfezione, 12); }, Riscrivi,
                       [](rec::Record& a) {
                           // The 12 moves from one field to the other, and the source goes to 0.
                           // With the source already at 0, as in the next case, the 6 pieces
                           // present must survive and not be overwritten by 0.
                           a.set(A::PezziConfezione, 12);
                           a.set(A::UnitaConfezione, 0);
                       }},
        CasoOperazione{"conversione_senza_unita", 1, [](rec::Record& a) { a.set(A::PezziConfezione, 6); }, Riscrivi, {}},
        CasoOperazione{"scontrino", 2, [](rec::Record&) {}, Riscrivi,
                       [](rec::Record& a) { a.set(A::DescrScontrino, u"Barbera d'Asti Superiore "); }},
        CasoOperazione{"scontrino_corto", 2, [](rec::Record& a) { a.set(A::DescrArt, u"Dolcetto"); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::DescrScontrino, u"Dolcetto"); }},
        CasoOperazione{"scontrino_presente", 2, [](rec::Record& a) { a.set(A::DescrScontrino, u"X"); }, Riscrivi, {}},
        CasoOperazione{"mesi_vuoti", 3, [](rec::Record&) {}, Riscrivi,
                       [](rec::Record& a) { a.set(A::MaxMesiInvenduto, u"0"); }},
        CasoOperazione{"mesi_presenti", 3, [](rec::Record& a) { a.set(A::MaxMesiInvenduto, u"12"); }, Escludi, {}},
        CasoOperazione{"ultimo_costo", 4, [](rec::Record& a) { a.set(A::CostoStandard, 2.5); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::UltimoCostoAcq, 2.5); }},
        CasoOperazione{"massa", 5, [](rec::Record& a) { a.set(A::PesoNetto, 1.2f); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::MassaUnitaria, double(1.2f)); }},
        CasoOperazione{"massa_presente", 5,
                       [](rec::Record& a) {
                           // The weight is given as a float. The massa case above expects
                           // double(1.2f), which is slightly more than 1.2, because widening keeps
                           // the float's rounding; writing 1.2 there would fail. Here the 0.9
                           // already present wins over the weight.
                           a.set(A::PesoNetto, 1.2f);
                           a.set(A::MassaUnitaria, 0.9);
                       },
                       Riscrivi, {}},
        CasoOperazione{"costo", 6, [](rec::Record& a) { a.set(A::CostoStandard, 2.5); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::CostoStandard, 2.75); }},
        CasoOperazione{"costo_zero", 6, [](rec::Record&) {}, Escludi, {}},
        CasoOperazione{"lotti_vuoto", 7, [](rec::Record&) {}, Riscrivi,
                       [](rec::Record& a) { a.set(A::GestioneLotti, u"1"); }},
        CasoOperazione{"lotti_zero", 7, [](rec::Record& a) { a.set(A::GestioneLotti, u"0"); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::GestioneLotti, u"1"); }},
        CasoOperazione{"lotti_attivi", 7, [](rec::Record& a) { a.set(A::GestioneLotti, u"2"); }, Escludi, {}},
        CasoOperazione{"azzera_costo", 8, [](rec::Record& a) { a.set(A::UltimoCostoAcq, 3.3); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::UltimoCostoAcq, 0.0); }},
        CasoOperazione{"costo_da_ultimo", 9, [](rec::Record& a) { a.set(A::UltimoCostoAcq, 1.8); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::CostoStandard, 1.8); }},
        CasoOperazione{"costo_senza_ultimo", 9, [](rec::Record& a) { a.set(A::CostoStandard, 4.0); }, Escludi, {}},
        CasoOperazione{"inventario_vuoto", 10, [](rec::Record&) {}, Riscrivi,
                       [](rec::Record& a) { a.set(A::StampaInventario, u"1"); }},
        CasoOperazione{"inventario_zero", 10, [](rec::Record& a) { a.set(A::StampaInventario, u"0"); }, Riscrivi,
                       [](rec::Record& a) { a.set(A::StampaInventario, u"1"); }},
        CasoOperazione{"inventario_altro", 10, [](rec::Record& a) { a.set(A::StampaInventario, u"X"); }, Escludi,
                       {}}),
    [](const ::testing::TestParamInfo<CasoOperazione>& info) { return std::string(info.param.nome); });

// Goes through OperazioneScelta and not ApplicaOperazione, so the reading of the percentage and
// decimals from the user's text is covered together with the arithmetic. For instance 0.333 with
// "12,5" gives 0.374625, which two decimals turn into 0.37.
TEST(Operazioni, TheCostIsRoundedAsANumber)
{
    struct Caso {
        double costo;
        // Text as typed: it may carry a minus sign and use a comma as decimal separator.
        const char* percentuale;
        // Number of decimals asked for, as text. With "0" the cost 2.5 less 10 percent is still
        // 2.25, while "5" leaves 1357.95 as it is.
        const char* ndec;
        double atteso;
    };
    for (const Caso& c : {
             // Values wider than a listing column keep their leading digits.
             Caso{1234.5, "10", "5", 1357.95},
             Caso{1234567.891, "10", "2", 1358024.68},
             Caso{2.5, "-100", "2", 0},
             // Fewer than 2 decimals keep the cents all the same.
             Caso{2.5, "-10", "0", 2.25},
             Caso{0.30, "10", "0", 0.33},
             Caso{2.5, "10", "1", 2.75},
             Caso{0.333, "12,5", "2", 0.37},
             // Rounded on the decimal value, as the listing shows it.
             Caso{1.005, "0,0001", "2", 1.01},
         }) {
        Selezioni sel;
        // The two digits after the name choose the operation, here 06, the cost change of the
        // costo cases. The runs on the archive further down choose 01, 04 and 08 in the same way.
        sel.Selezioni = QStringLiteral("TORVALE06****");
        sel.Valore = QString::fromLatin1(c.percentuale);
        sel.Ndec = QString::fromLatin1(c.ndec);
        rec::Record a(A::type);
        a.set(A::CostoStandard, c.costo);
        // Fatal on purpose, since the cost says nothing if the operation refused the article. The
        // -100 percent case must pass here as well: a cost that becomes 0 is rewritten, whereas a
        // cost that starts at 0 is excluded, as costo_zero shows.
        ASSERT_EQ(OperazioneScelta(sel)(a), Riscrivi);
        EXPECT_DOUBLE_EQ(a.get(A::CostoStandard), c.atteso) << c.costo << " " << c.percentuale << "% " << c.ndec;
    }
    // Text that is not one number counts as 0 percent: nothing typed, a lone sign, letters, or two
    // commas.
    for (const char* nulla : {"", "0", "0,0", "-", "abc", "1,2,3"})
        EXPECT_EQ(PercentualeDi(QString::fromLatin1(nulla)), 0) << nulla;
    // Blanks around the number are ignored and the sign is kept.
    EXPECT_EQ(PercentualeDi(QStringLiteral(" -3,5 ")), -3.5);
    // With no operation selected the returned function is empty, so callers can test it before
    // use.
    EXPECT_FALSE(OperazioneScelta(Selezioni{}));
}

// --- a company with the fixture of the maintenance runs -----------------------------------------

class Manutenzione : public ::testing::Test {
protected:
    // The code under test works through this handle, and the helpers below read the records back
    // through it.
    static constexpr qintptr H = 6161;
    static constexpr qintptr H2 = 6162;  // another program of the same user

    // The data is loaded before the two handles open their files. Both open the same set, so a
    // test can write through H2 to a record that a run on H is using. The tests use file 1 for
    // articles, 3 for customers, 8 for movements and 51 for additional codes.
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        prova::caricaDati(azienda, "manutenzione.jsonl");
        for (qintptr h : {H, H2}) {
            ASSERT_EQ(host::VBInit(h), 1);
            for (int16_t f : {1, 3, 4, 8, 15, 51})
                host::AperturaFile(h, f, 2);
        }
        stato.handle = H;
        // From here on the boxes go to the recorder, which notes each one as a line and answers it
        // from the queued answers. A test must therefore queue its answers before the run that
        // asks.
        ui = std::make_unique<cellarix::ui::ScopedUi>(recorder);
    }
    // googletest calls this even when SetUp stopped at a fatal failure, so ui may still be null;
    // reset accepts that.
    void TearDown() override
    {
        ui.reset();
        host::VBEnd(H2);
        host::VBEnd(H);
    }

    // Reads by the article code on key 1, so the code is set in the record before the call. Each
    // call takes the record from the store again and thus sees what a run wrote. A missing article
    // fails the test, but a record is still returned.
    rec::Record articolo(const char* codice)
    {
        rec::Record a(A::type);
        a.set(A::CodArt, QString::fromLatin1(codice));
        EXPECT_EQ(host::LetturaEqRec32(H, 1, 1, a.image()), 1) << codice;
        return a;
    }
    // Walks the whole file in key 1 order until the progressive number matches or a read no longer
    // reports ErcodeFatto. The check after the loop is what tells a match from the end of the
    // file.
    rec::Record movimento(const char* progressivo)
    {
        rec::Record m(M::type);
        host::LetturaFirstRec32(H, 8, 1, m.image());
        while (host::SpGetErcode() == host::ErcodeFatto && m.get(M::ProgrMov) != QLatin1String(progressivo))
            host::LetturaNextRec32(H, 8, m.image(), 1);
        EXPECT_EQ(m.get(M::ProgrMov), QLatin1String(progressivo));
        return m;
    }
    // Additional codes as "code|kind|customer|article|article2|article3|code2|code3|flag|quantity",
    // in key 1 order, text trimmed.
    QStringList codiciAggiuntivi()
    {
        // The two flag characters are joined without trimming, so blanks stay visible: "|  |0" has
        // both blank, "| 0|6" has a blank, a 0 and the quantity 6. Because the list holds every
        // record in order, comparing it also shows lost or added codes.
        QStringList righe;
        rec::Record r(CA::type);
        for (int16_t e = host::LetturaFirstRec32(H, 51, 1, r.image()); e > 0; e = host::LetturaNextRec32(H, 51, r.image(), 1))
            righe << QStringList{r.get(CA::CodAggiuntivo).trimmed(), r.get(CA::TipoCodAgg), r.get(CA::ClFoCodAgg).trimmed(),
                                 r.get(CA::CodArt).trimmed(),        r.get(CA::CodArt2).trimmed(),
                                 r.get(CA::CodArt3).trimmed(),       r.get(CA::CodAggiuntivo2).trimmed(),
                                 r.get(CA::CodAggiuntivo3).trimmed(), r.get(CA::InizioRec) + r.get(CA::FlagPrezzoPeso),
                                 QString::number(r.get(CA::QtaCodAgg))}
                         .join(u'|');
        return righe;
    }

    // Members are destroyed in reverse order of declaration, so the company declared first
    // outlives the rest, and the recorder outlives the ScopedUi built on it. Keep this order when
    // adding members.
    prova::AziendaProva azienda{false};
    cellarix::ui::UiRecorder recorder;
    std::unique_ptr<cellarix::ui::ScopedUi> ui;
    // Shared by the runs of one test. NumElaborati is where a run leaves its count of updated
    // records, which the tests read afterwards.
    Stato stato;
};

// Builds the line the recorder notes for a yes/no box: title, icon, buttons and text, separated by
// tabs. Tests compare whole lines, so a change of title or buttons fails them too.
QString domanda(const QString& testo)
{
    return QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\t") + testo;
}

// --- operation runs -----------------------------------------------------------------------------

class OperazioniArchivio : public Manutenzione {
protected:
    // An operation run over the articles from OP1 on, as the listing run makes it.
    bool esegui(const char* codice, const std::function<int16_t(QByteArray&, bool)>& lettura = {})
    {
        // Only articles from OP1 on take part, which keeps the rest of the fixture out of the
        // counts. The result is true when the scan went through and false when the user answered
        // No to a box.
        Selezioni sel;
        sel.Selezioni = QString::fromLatin1(codice) + QStringLiteral("****");
        sel.Da_Cod_articolo = QStringLiteral("OP1");
        Elenco e(stato, sel, uscita);
        e.operazione = OperazioneScelta(sel);
        // Replaces the reading of articles only when a test supplies its own; otherwise Elenco
        // keeps the one it has.
        if (lettura)
            e.letturaArticoli = lettura;
        int16_t W = 14;
        e.PreparaIntestazione(W);
        return e.EsaminaArticoli(W);
    }

    // An output that throws away rows and pages, since these tests look at records, boxes and
    // counts. It still has to give a page length and margins, because the interface asks for them.
    class Nulla : public Uscita {
    public:
        int opzione() const override { return File; }
        void output_riga(QString&) override {}
        void nuovaPagina() override {}
        int16_t LunghezzaPagina() const override { return 66; }
        int16_t MargineAlto() const override { return 0; }
        int16_t MargineBasso() const override { return 0; }
    } uscita;
};

TEST_F(OperazioniArchivio, AChangeAnotherUserMadeMeanwhileIsKept)
{
    // Right after the scan reads OP1, another program changes its description.
    const auto lettura = [](QByteArray& record, bool primo) {
        // Moves through file 1 by key 1, first record and then next, so the scan sees the articles
        // in order and the test only adds its interference to it.
        const int16_t esito = primo ? host::LetturaFirstRec32(H, 1, 1, record) : host::LetturaNextRec32(H, 1, record, 1);
        rec::Record letto(A::type, record);
        if (esito > 0 && letto.get(A::CodArt).trimmed() == QLatin1String("OP1")) {
            // The change is made on a copy, so the record handed back to the run still has the old
            // description. If the run wrote that record back whole, the other program's text would
            // be lost; the checks below want the new description and the converted pieces
            // together.
            rec::Record altro = letto;
            altro.set(A::DescrArt, u"Cambiata da un altro utente");
            EXPECT_EQ(host::RiscritturaRec32(H2, 1, altro.image()), 1);
            // H2 releases the record before the run goes on, so what is tested is a record changed
            // meanwhile and not one still locked.
            host::UnlockRec(H2, 1, altro.image(), 1);
        }
        return esito;
    };
    EXPECT_TRUE(esegui("TORVALE01", lettura));
    EXPECT_EQ(stato.NumElaborati, 4);
    const rec::Record op1 = articolo("OP1");
    EXPECT_EQ(op1.get(A::DescrArt).trimmed(), QStringLiteral("Cambiata da un altro utente"));
    EXPECT_EQ(op1.get(A::PezziConfezione), 12);
    EXPECT_EQ(op1.get(A::UnitaConfezione), 0);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
}

TEST_F(OperazioniArchivio, AnArticleInUseIsReportedAndNotCounted)
{
    // A separate user that locks OP2, unlike H2, which is a second handle inside this test. The
    // texts compared are its replies, and a failed lock ends the test because nothing after it
    // would mean anything.
    cellarix::testing::AltroUtente altro;
    EXPECT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.blocca(1, articolo("OP2").image()), "1 0");
    const QString avviso =
        domanda(QStringLiteral("L'articolo OP2 non è stato aggiornato perché in uso da un altro utente. Vuoi Continuare?"));

    recorder.queueAnswer(Answer::Yes);
    EXPECT_TRUE(esegui("TORVALE08"));
    EXPECT_EQ(recorder.lines(), QStringList{avviso});
    // Four articles are in range, as the count of the previous test shows; the locked one is left
    // out. OP2 keeps its 1.8 while OP3, which comes after it, is set to 0, so Yes really carried
    // on.
    EXPECT_EQ(stato.NumElaborati, 3);
    EXPECT_EQ(articolo("OP2").get(A::UltimoCostoAcq), 1.8);
    EXPECT_EQ(articolo("OP3").get(A::UltimoCostoAcq), 0);

    // No stops the run there: OP1 was done before, OP3 and OP5 are not.
    recorder = {};
    recorder.queueAnswer(Answer::No);
    EXPECT_FALSE(esegui("TORVALE04"));
    EXPECT_EQ(recorder.lines(), QStringList{avviso});
    // The count starts again with each run: it was 3 after the first one.
    EXPECT_EQ(stato.NumElaborati, 1);
    // The first run had set this field to 0, so the 2.5 can only come from operation 4 copying the
    // standard cost. OP3, still at 0, shows that the second run did not get past OP2.
    EXPECT_EQ(articolo("OP1").get(A::UltimoCostoAcq), 2.5);
    EXPECT_EQ(articolo("OP3").get(A::UltimoCostoAcq), 0);
}

// The company's data held by another program longer than a rewrite waits: the box tells it in words,
// with what the user can do, and No stops the run there.
TEST_F(OperazioniArchivio, AStoreHeldByAnotherProgramIsToldInWords)
{
    cellarix::testing::AltroUtente altro;
    EXPECT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    recorder.queueAnswer(Answer::No);
    // The store's wait, shortened for the test.
    host::ImpostaAttesaArchivio(300);
    EXPECT_FALSE(esegui("TORVALE08"));
    // This and the end of the other program come before the ASSERT below, which would leave the
    // function on failure and skip them.
    host::ImpostaAttesaArchivio(-1);
    altro.termina();
    ASSERT_EQ(recorder.lines().size(), 1) << recorder.lines().join(u'\n').toStdString();
    // The box names the archive, which differs from one run to the next, and so the text is
    // checked in pieces around that part. The article code is left open after OP for the same
    // reason of not tying the test to more than it needs.
    const QString box = recorder.lines().first();
    EXPECT_TRUE(box.startsWith(domanda(QStringLiteral("L'articolo OP")))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral(" non è stato aggiornato per l'errore 9507: i dati dell'azienda sono in uso "
                                            "da un altro programma (archivio ")))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(QStringLiteral("); riprovare quando l'altro programma ha terminato. Vuoi Continuare?")))
        << box.toStdString();
    EXPECT_EQ(stato.NumElaborati, 0);
}

// --- barcode correction ---------------------------------------------------------------------------

TEST_F(Manutenzione, BarcodesCorrectedOnceEach)
{
    QStringList pannello;
    // Starts as false so that the true checked below must have been set by the run. The test with
    // a barcode in use starts from true for the opposite reason.
    bool completa = false;
    EXPECT_EQ(RettificaBarcode(H, [&](const QString& t) { pannello << t; }, &completa), 3);
    EXPECT_TRUE(completa);
    EXPECT_TRUE(recorder.lines().isEmpty()) << recorder.lines().join(u'\n').toStdString();
    // Twelve characters of kind 05 gain an EAN-13 check digit. For 800123456789 the digits in odd
    // places add up to 28 and those in even places to 25; 28 + 3 x 25 = 103, and 7 more reach 110,
    // giving 8001234567897. In 80012345678A the letter counts as 0: 28 + 3 x 16 = 76, so the digit
    // is 4. The code of OP5 has twelve digits too, but its kind is 01 and it stays.
    EXPECT_EQ(codiciAggiuntivi(), (QStringList{
                                      QStringLiteral("123456789012|01||OP5|OP5|OP5|123456789012|123456789012|  |0"),
                                      QStringLiteral("4006381333931|05||OP3|OP3|OP3|4006381333931|4006381333931| 0|0"),
                                      QStringLiteral("5901234123457|05||OP3|OP3|OP3|5901234123457|5901234123457|  |0"),
                                      QStringLiteral("8001234567897|05||OP1|OP1|OP1|8001234567897|8001234567897| 0|6"),
                                      QStringLiteral("80012345678A4|05|000101|OP2|OP2|OP2|80012345678A4|80012345678A4| 0|0"),
                                  }));
    // Each corrected code is met again once, in its new place of the key 3 order.
    EXPECT_EQ(pannello,
              (QStringList{QStringLiteral("Ricerca Barcode in corso - N.BarCode variati= 0- Ultimo Articolo:"),
                           QStringLiteral("N.BarCode variati= 1Articolo:OP3"),
                           QStringLiteral("Ricerca Barcode in corso - N.BarCode variati= 1- Ultimo Articolo:OP3"),
                           QStringLiteral("Ricerca Barcode in corso - N.BarCode variati= 1- Ultimo Articolo:OP3"),
                           QStringLiteral("N.BarCode variati= 2Articolo:OP1"),
                           QStringLiteral("Ricerca Barcode in corso - N.BarCode variati= 2- Ultimo Articolo:OP1"),
                           QStringLiteral("N.BarCode variati= 3Articolo:OP2"),
                           QStringLiteral("Ricerca Barcode in corso - N.BarCode variati= 3- Ultimo Articolo:OP2")}));
    // Nothing is left to correct.
    EXPECT_EQ(RettificaBarcode(H), 0);
}

TEST_F(Manutenzione, ABarcodeWhoseCorrectedFormExistsStays)
{
    // Adds the very code that correcting OP1's 800123456789 would produce, so the rewrite would
    // meet a code already there.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecCodAgg", "CodAggiuntivo": "8001234567897", "TipoCodAgg": "05", )"
                               R"("CodArt": "OP1", "TipoCodAgg3": "05", "CodAggiuntivo3": "8001234567897", "CodArt3": "OP1"})"));
    const QString avviso = domanda(QStringLiteral("Attenzione, il barcode 8001234567897 dell'articolo OP1 esiste già: "
                                                  "il barcode 800123456789 resta com'è. Vuoi Continuare?"));
    recorder.queueAnswer(Answer::No);
    // The one corrected is the code of OP3, which comes first; No then stops the run before OP2.
    EXPECT_EQ(RettificaBarcode(H), 1);
    EXPECT_EQ(recorder.lines(), QStringList{avviso});
    EXPECT_EQ(codiciAggiuntivi().size(), 6);
    // All three copies of the code and the flag 1 are as before: a refused correction leaves no
    // half-changed record. The 6 records are the five of the fixture and the one loaded above.
    EXPECT_TRUE(codiciAggiuntivi().contains(QStringLiteral("800123456789|05||OP1|OP1|OP1|800123456789|800123456789| 1|6")));

    recorder = {};
    recorder.queueAnswer(Answer::Yes);
    // The same box comes back, because the code of OP1 is still uncorrected. Yes passes over it
    // and the code of OP2 is corrected.
    EXPECT_EQ(RettificaBarcode(H), 1);  // the code after it
    EXPECT_EQ(recorder.lines(), QStringList{avviso});
    EXPECT_TRUE(codiciAggiuntivi().contains(QStringLiteral("800123456789|05||OP1|OP1|OP1|800123456789|800123456789| 1|6")));
}

TEST_F(Manutenzione, ABarcodeInUseStopsTheCorrectionWithNothingLost)
{
    // Filled in by hand with code, kind and article. The customer is left blank, as it is in the
    // record of OP1.
    rec::Record occupato(CA::type);
    occupato.set(CA::CodAggiuntivo, u"800123456789");
    occupato.set(CA::TipoCodAgg, u"05");
    occupato.set(CA::CodArt, u"OP1");
    cellarix::testing::AltroUtente altro;
    EXPECT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.blocca(51, occupato.image()), "1 0");

    // In key 3 order the padded code of OP3 comes before it, the customer's code of OP2 after it. The
    // run does not count as complete, so it never reports that nothing needed a correction.
    bool completa = true;
    EXPECT_EQ(RettificaBarcode(H, {}, &completa), 1);
    EXPECT_FALSE(completa);
    EXPECT_EQ(recorder.lines(),
              QStringList{QStringLiteral("BOX\tStampe Parametriche da Articoli\texclamation\tOK\tIl barcode 800123456789 "
                                         "dell'articolo OP1 è in uso da un altro utente. La rettifica dei barcode è "
                                         "interrotta.")});
    const QStringList codici = codiciAggiuntivi();
    // Correcting a barcode changes the code the record is found by, so the total is checked as
    // well: a correction cut short must not leave the record missing or present twice.
    EXPECT_EQ(codici.size(), 5);
    EXPECT_TRUE(codici.filter(QStringLiteral("800123456789|05|")).size() == 1);
    EXPECT_TRUE(codici.filter(QStringLiteral("80012345678A|05|000101|")).size() == 1);
    EXPECT_TRUE(codici.filter(QStringLiteral("4006381333931|")).size() == 1);
}

TEST_F(Manutenzione, TheThousandthBarcodeAsksOnce)
{
    QByteArray righe;
    for (int i = 0; i < 1001; ++i) {
        // Twelve digits each, from 200000000000 to 200000001000, so every one lacks its check
        // digit and needs correcting.
        const QByteArray codice = "2" + QByteArray::number(i).rightJustified(11, '0');
        righe += R"({"type": "RecCodAgg", "TipoCodAgg": "05", "TipoCodAgg3": "05", "CodArt": "OP1", "CodAggiuntivo": ")" +
                 codice + R"(", "CodAggiuntivo3": ")" + codice + "\"}\n";
    }
    ASSERT_TRUE(azienda.carica(righe));
    recorder.queueAnswer(Answer::No);
    // With the three of the fixture there are 1004 codes to correct. The question comes after 1000
    // and No leaves 4 for the next run, too few to reach the question again.
    EXPECT_EQ(RettificaBarcode(H), 1000);
    EXPECT_EQ(recorder.lines(), QStringList{domanda(QStringLiteral("Prosegui con la elaborazion dei successivi 1000 BarCode ?"))});
    // The next run corrects the rest without asking again.
    recorder = {};
    EXPECT_EQ(RettificaBarcode(H), 4);
    EXPECT_TRUE(recorder.lines().isEmpty());
}

// --- balances from the movements ------------------------------------------------------------------

struct CasoSaldi {
    const char* articolo;
    const char* deposito;
    std::vector<Answer> risposte;  // to the missing-causal questions
    // Stock expected at the end. For MV1 over all deposits it is 50 + 30 - 20 + 5 - 10 = 55;
    // limited to deposit 000 the sale of 10 from 001 drops out and 65 remain.
    double esistenza;
    // Keyed by position, from 1 to 17. Leaving deposit 001 out of MV1 lowers position 7 from 35 to
    // 25 and position 10 from 185 to 125, and leaves the others alone.
    std::map<int, double> progressivi;  // the others are 0
    int domande;
};

void PrintTo(const CasoSaldi& c, std::ostream* os) { *os << c.articolo << ' ' << c.deposito; }

// Manutenzione is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in the Test base a second time.
class Saldi : public Manutenzione, public ::testing::WithParamInterface<CasoSaldi> {};

TEST_P(Saldi, HandComputedSums)
{
    const CasoSaldi& c = GetParam();
    for (Answer a : c.risposte)
        recorder.queueAnswer(a);
    RicostruzioneSaldi saldi(H, QStringLiteral("20240301"), QStringLiteral("20240331"), QString::fromLatin1(c.deposito));
    // Starts at -1, like the positions below, so that articles with no movements prove the run
    // writes the zeros itself and does not just leave the caller's values.
    double esistenza = -1;
    std::array<double, 18> progressivi;
    progressivi.fill(-1);
    // The code is padded to 13 characters here, while the test of the missing causal passes it
    // bare; both must work. MV10 is among the cases because its code begins with MV1, and neither
    // may take in the movements of the other.
    saldi.EsaminaMovMag(QString::fromLatin1(c.articolo).leftJustified(13), esistenza, progressivi);
    EXPECT_EQ(esistenza, c.esistenza);
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(progressivi[i], c.progressivi.count(i) ? c.progressivi.at(i) : 0.0) << "position " << i;
    EXPECT_EQ(recorder.lines().filter(QStringLiteral("Causale Mancante")).size(), c.domande);
}

// MV1 in March: 50 opening (on the 1st), 30 loaded, 20 sold, a reversed sale of 5, 10 sold from deposit
// 001 (on the 31st); outside the period, with quantity 0, with a causal of blank sign or a missing one,
// nothing. MV2 stops at its causal of sign 9; MV3 at a missing causal answered No.
INSTANTIATE_TEST_SUITE_P(
    Casi, Saldi,
    ::testing::Values(CasoSaldi{"MV1", "", {Answer::Yes}, 55, {{1, 50}, {2, 250}, {3, 30}, {6, 90}, {7, 35}, {10, 185}}, 1},
                      CasoSaldi{"MV1", "000", {Answer::Yes}, 65, {{1, 50}, {2, 250}, {3, 30}, {6, 90}, {7, 25}, {10, 125}}, 1},
                      CasoSaldi{"MV10", "", {}, 3, {{3, 3}, {6, 9}}, 0},
                      CasoSaldi{"MV2", "", {}, 12, {{3, 12}, {6, 36}}, 0},
                      CasoSaldi{"MV3", "", {Answer::No}, 4, {{3, 4}, {6, 12}}, 1},
                      CasoSaldi{"MV4", "", {}, 0, {}, 0},
                      CasoSaldi{"ZZZ", "", {}, 0, {}, 0}),
    [](const ::testing::TestParamInfo<CasoSaldi>& info) {
        // MV1 appears twice, and the suffix for a case with a deposit keeps the two names apart;
        // googletest refuses duplicates.
        return std::string(info.param.articolo) + (*info.param.deposito ? "_dep" : "");
    });

TEST_F(Manutenzione, TheMissingCausalQuestion)
{
    recorder.queueAnswer(Answer::Yes);
    RicostruzioneSaldi saldi(H, QStringLiteral("20240301"), QStringLiteral("20240331"), QString());
    QString pannello;
    // Each call overwrites the text, so what is compared at the end is the panel line of the last
    // movement examined, dated on the closing day of the period.
    saldi.pannello = [&](const QString& t) { pannello = t; };
    double esistenza = 0;
    std::array<double, 18> progressivi{};
    saldi.EsaminaMovMag(QStringLiteral("MV1"), esistenza, progressivi);
    EXPECT_EQ(recorder.lines(),
              (QStringList{QStringLiteral("BEEP"), QStringLiteral("BOX\tCausale Mancante\tnone\tYesNo\tAttenzione, la "
                                                                  "Causale 099 non esiste; il movimento verra' "
                                                                  "scartato\\nVuoi Continuare ?")}));
    EXPECT_EQ(pannello, QStringLiteral("  Esame Movimento MV1          n.doc.000009/F del 20240331"));
}

// --- agent and zone -------------------------------------------------------------------------------

TEST(Clienti, CodesOfACustomer)
{
    // Needs no second handle or recorder, so it stands outside the fixture, with its own company
    // and just the customer file open.
    prova::AziendaProva azienda(false);
    ASSERT_TRUE(azienda.isValid());
    prova::caricaDati(azienda, "manutenzione.jsonl");
    ASSERT_EQ(host::VBInit(1), 1);
    host::AperturaFile(1, 3, 0);
    // The last argument picks the answer: 1 gives zone and subzone joined, 2 the agent. The
    // movement tests below expect the same NO001 and 000007 on the records they change.
    EXPECT_EQ(Leggi_Anagrafe_Cliente(1, QStringLiteral("101"), 1), QStringLiteral("NO001"));
    EXPECT_EQ(Leggi_Anagrafe_Cliente(1, QStringLiteral("101"), 2), QStringLiteral("000007"));
    // A customer without a zone gives five blanks, keeping the width of the two fields, while an
    // unknown selector or a code that is not a customer gives an empty text. Callers can tell the
    // two apart.
    EXPECT_EQ(Leggi_Anagrafe_Cliente(1, QStringLiteral("102"), 1), QStringLiteral("     "));
    EXPECT_EQ(Leggi_Anagrafe_Cliente(1, QStringLiteral("101"), 3), QString());
    // A supplier of that code is not a customer.
    EXPECT_EQ(Leggi_Anagrafe_Cliente(1, QStringLiteral("103"), 2), QString());
    host::VBEnd(1);
}

class VariaMovimenti : public Manutenzione {
protected:
    // Sets up a run over May 2024. The period is held in two places, as numbers inside the
    // composed text and as text in stato, so a change to one has to be made to the other.
    void scelta(bool zona, bool agente, bool sempre)
    {
        ValoriAltriDati v;
        v.Agg_Campi = {zona, agente, sempre};
        v.DataIniziale = 20240501;
        v.DataFinale = 20240531;
        stato.StringaAltriDati = ComponiStringaAltriDati(v);
        stato.DataIniMov = QStringLiteral("20240501");
        stato.DataFinMov = QStringLiteral("20240531");
        stato.NumElaborati = 0;
    }
};

TEST_F(VariaMovimenti, AChangeAnotherUserMadeMeanwhileIsKept)
{
    scelta(true, true, false);
    // While the first movement is examined, another program writes its description.
    bool fatto = false;
    Varia_MovMag(stato, [&](const QString& testo) {
        // The panel callback serves as the hook into the middle of the run. It acts on document
        // 000101 alone and once only, so that a later panel text for it does not write the note
        // again.
        if (fatto || !testo.contains(QLatin1String("000101/F")))
            return;
        fatto = true;
        // Read through H, the handle the run itself is using, and written back through H2, which
        // then releases the record.
        rec::Record m = movimento("000101");
        m.set(M::DescrMov, u"Nota di un altro utente");
        EXPECT_EQ(host::RiscritturaRec32(H2, 8, m.image()), 1);
        host::UnlockRec(H2, 8, m.image(), 1);
    });
    EXPECT_EQ(stato.NumElaborati, 2);
    const rec::Record m = movimento("000101");
    EXPECT_EQ(m.get(M::DescrMov).trimmed(), QStringLiteral("Nota di un altro utente"));
    // Both changes must be in the record: the note written meanwhile and the zone, subzone and
    // agent set by the run.
    EXPECT_EQ(m.get(M::ZonaMov) + m.get(M::SottozonaMov) + m.get(M::AgenteMov), QStringLiteral("NO001000007"));
}

TEST_F(VariaMovimenti, AMovementInUseIsReportedAndNotCounted)
{
    scelta(false, true, true);
    cellarix::testing::AltroUtente altro;
    EXPECT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.blocca(8, movimento("000102").image()), "1 0");
    // Yes lets the run carry on past the locked movement, which is why 000109 is expected to be
    // updated.
    recorder.queueAnswer(Answer::Yes);
    Varia_MovMag(stato);
    EXPECT_EQ(recorder.lines(), QStringList{domanda(QStringLiteral("Il movimento AZ1 n.doc.000102/F del 20240531 non è "
                                                                   "stato aggiornato perché in uso da un altro utente. "
                                                                   "Vuoi Continuare?"))});
    // 000101 and 000109 take the agent; 000102 keeps its own.
    EXPECT_EQ(stato.NumElaborati, 2);
    EXPECT_EQ(movimento("000102").get(M::AgenteMov), QStringLiteral("000003"));
    EXPECT_EQ(movimento("000109").get(M::AgenteMov), QStringLiteral("000007"));
}

}  // namespace
}  // namespace cellarix::velmlart
