// The empties movement statement over 100,000 warehouse movements of empties delivered to and
// returned by customers, against one ordered scan of the same movements through the record manager
// (in the order the statement reads them) and against a plain SQLite scan of them; at the end it
// prints both ratios. The company and its empties database are generated into a temporary folder.
#include "VELMPEMP/Archivio.h"
#include "VELMPEMP/Prospetti.h"
#include "platform/db/Database.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "vuoti/DbVuoti.h"

#include "bench/Azienda.h"
#include "bench/Vuoti.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>

using namespace cellarix;
using namespace cellarix::velmpemp;

namespace {

// The one session handle of the program: the generated company, the statement and the record
// manager scan all use it, and the function main passes on closes it.
constexpr qintptr H = 1;
constexpr int16_t ANAGRA = 0;
constexpr int16_t ANGART = 1;
constexpr int16_t MOVMAG = 8;
constexpr int16_t TABAZI = 14;
constexpr int16_t TABCOM = 15;
constexpr int NumMovimenti = 100000;
constexpr int Clienti = 400;
// The same five codes go into the article records and the empties database, and the movements draw
// from them with caso(5), so a code added or removed here needs that number changed too.
const char* const kVuoti[] = {"VUO001", "VUO002", "VUO003", "VUO004", "VUO005"};

using bench::Caso;
using bench::cifre;

struct Azienda : bench::AziendaGenerata {
    Azienda() : AziendaGenerata(H, {ANAGRA, ANGART, MOVMAG, TABAZI, TABCOM})
    {
        // Called from this body, not from a base constructor, because only here do virtual calls
        // reach this class's genera().
        prepara();
        if (!pronta)
            return;
        // Overwrites the flag, so pronta ends true only when both the archives and the empties
        // database were made.
        pronta = bench::CreaDbVuotiCon(kVuoti);
    }

    bool genera() override
    {
        namespace M = rec::RecMovmag;
        namespace AN = rec::RecAnagra;
        if (!bench::ScriviArticoliVuoti([this](int16_t f, const rec::Record& r) { return scrivi(f, r); }, kVuoti))
            return false;
        for (int c = 1; c <= Clienti; ++c) {
            rec::Record r(AN::type);
            r.set(AN::CodClienteAna, cifre(c, 6));
            r.set(AN::RagioneSociale, QStringLiteral("Cliente ") + QString::number(c));
            r.set(AN::IndirizzoAna, QStringLiteral("Via dei Vuoti ") + QString::number(c));
            if (!scrivi(ANAGRA, r))
                return false;
        }
        // The fixed seed repeats the same data on each run; a draw added, removed or moved below
        // changes the rows after it.
        Caso caso(4242);
        for (int i = 0; i < NumMovimenti; ++i) {
            rec::Record m(M::type);
            // Days stop at 28 so that the date exists in whichever month is drawn.
            const QString data = QStringLiteral("2025") + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            // One movement in ten is a wine row of the same document; the others deliver or take
            // back empties, a few of them reversals.
            const bool vuoto = caso(10) != 0;
            m.set(M::CodDep, u"000");
            m.set(M::ProgrMov, cifre(i + 1, 6));
            m.set(M::CodArt, vuoto ? QString::fromLatin1(kVuoti[caso(5)]) : QStringLiteral("VINO"));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            // Five consecutive rows share a document number: i = 7 gives document 000002, row
            // 00003, and the last, i = 99999, gives 020000, row 00005.
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::DepDocOrig, u"000");
            m.set(M::DataDocOrig, data);
            m.set(M::TipoDocOrig, u"B");
            m.set(M::NumDocOrig, cifre(i / 5 + 1, 6));
            m.set(M::StornoMov, caso(50) == 0 ? u"1" : u"0");
            m.set(M::CodCausale, vuoto ? (caso(3) == 0 ? u"101" : u"100") : u"050");
            m.set(M::IndClFo, u"1");
            // A number here, while the customer's own record has the code as six-digit text: 37
            // against 000037. The draw stays within 1 to Clienti, so each movement has its
            // customer.
            m.set(M::CodClFo, int32_t(1 + caso(Clienti)));
            m.set(M::QtaMov, double(1 + caso(60)));
            m.set(M::ValoreMov, double(caso(30)));
            if (!scrivi(MOVMAG, m))
                return false;
        }
        return true;
    }
};

Azienda& azienda()
{
    // Built on the first call and then shared by the three benchmarks; they call it before their
    // timed loop, so generation is not measured.
    static Azienda a;
    return a;
}

void BM_MovimentiVuoti(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    // Lives across the iterations, so a message recorded in one also fails those after it.
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    auto d = servizivuoti::ApriDbVuoti(PercorsoDbVuoti());
    ArchivioVuoti archivio(*d);
    Selezioni sel;
    sel.tstampa = Elaborazione::Movimenti;
    sel.CodiceDeposito = QStringLiteral("000");
    sel.Deposito = QStringLiteral("000 Deposito");
    // The period is given twice, as text and as a yyyymmdd number, and the two must agree; it
    // covers the whole year the movements are drawn from.
    sel.TData = QStringLiteral("01/01/2025");
    sel.TDataF = QStringLiteral("31/12/2025");
    sel.DataInizio = 20250101;
    sel.DataFine = 20251231;
    sel.TClIn = QStringLiteral("000001");
    sel.TClFi = QStringLiteral("999999");
    long righe = 0;
    for (auto _ : state) {
        Prospetti run(H, archivio, sel);
        // Printed lines are only counted here.
        run.pagina.uscita.riga = [&righe](QString&) { ++righe; };
        run.InitVuoti();
        run.EsaminaMovMag();
        run.FineStampa();
        // About 90,000 of the 100,000 rows are empties; the threshold of 80,000 leaves room for
        // the random draw yet catches a statement that stopped early.
        if (run.NumElaborati < NumMovimenti * 8 / 10 || !recorder.lines().isEmpty())
            state.SkipWithError("prospetto incompleto");
    }
    benchmark::DoNotOptimize(righe);
    // Counts the wine rows too, as the statement has to pass over them.
    state.SetItemsProcessed(state.iterations() * NumMovimenti);
}

void BM_ScansioneMovimenti(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, MOVMAG, 2, NumMovimenti);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    bench::ScansioneSqlite(state, azienda().pronta, azienda().azienda.cartellaArchivi(), "k2, k1", NumMovimenti);
}

BENCHMARK(BM_MovimentiVuoti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneMovimenti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Each pair is the measured benchmark, then its yardstick, by registered function name:
    // renaming a function means changing it here.
    return bench::Esegui(argc, argv,
                         {{"BM_MovimentiVuoti", "BM_ScansioneMovimenti",
                           "empties movement statement / one ordered scan of the movements"},
                          {"BM_MovimentiVuoti", "BM_ScansioneSqlite",
                           "empties movement statement / plain SQLite scan"}},
                         [] { host::VBEnd(H); });
}
