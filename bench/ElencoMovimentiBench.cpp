// The article listing with "Leggi da movimenti" (balances rebuilt from the movements of a period) over
// 10,000 articles and 100,000 warehouse movements, against one ordered scan of the same movements
// through the record manager; at the end it prints how many scans of the movement file the listing
// costs. The company is generated into a temporary folder on each run.
#include "VELMLART/Elenco.h"
#include "VELMLART/Saldi.h"
#include "VELMLART/Stato.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>


using namespace cellarix;
using namespace cellarix::velmlart;

namespace {

// Two benchmarks time the same generated company: one runs the whole article listing, the other
// reads the movement file once in key order. Both reach the data through azienda(), so whichever
// runs first generates it and the other finds it ready. Each checks the outcome of its own passes
// and reports an error when the work came out incomplete. The shared runner then divides the two
// times and, last, calls VBEnd on the handle.
constexpr qintptr H = 1;
constexpr int16_t ANGART = 1;
constexpr int16_t MOVMAG = 8;
constexpr int16_t TABCOM = 15;
constexpr int Movimenti = 100000;
constexpr int Articoli = 10000;
constexpr int Causali = 20;

using bench::Caso;
using bench::cifre;

QString codiceArticolo(int i)
{
    return QStringLiteral("ART") + cifre(i, 5);
}

struct Azienda : bench::AziendaGenerata {
    // prepara() is called from this body because a virtual call made during the base constructor
    // would not reach the genera() below.
    Azienda() : AziendaGenerata(H, {ANGART, MOVMAG, TABCOM}) { prepara(); }

    bool genera() override
    {
        namespace A = rec::RecAngart;
        namespace M = rec::RecMovmag;
        namespace CM = rec::RecCaum;
        // Odd causals load, even ones unload; each feeds a quantity and a value position.
        for (int c = 1; c <= Causali; ++c) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, cifre(c, 3));
            r.set(CM::SegnoCausale, c % 2 ? u"1" : u"2");
            // The position of each "1" is the progressive fed: causal 1 marks the third and sixth
            // characters, causal 2 the seventh and tenth.
            r.set(CM::FlagProgressivi, c % 2 ? u"001001" : u"0000001001");
            if (!scrivi(TABCOM, r))
                return false;
        }
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(A::type);
            r.set(A::CodArt, codiceArticolo(i));
            r.set(A::DescrArt, QStringLiteral("Articolo generato ") + QString::number(i));
            if (!scrivi(ANGART, r))
                return false;
        }
        Caso caso(12345);
        for (int i = 0; i < Movimenti; ++i) {
            rec::Record m(M::type);
            // Days stop at 28, so each month yields valid dates, and every date stays inside the
            // 2025 period the listing asks for.
            const QString data = QStringLiteral("2025") + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            m.set(M::CodDep, cifre(caso(3), 3));
            m.set(M::ProgrMov, cifre(i + 1, 6));
            m.set(M::CodArt, codiceArticolo(int(caso(Articoli))));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            // Five consecutive movements share a document: i = 7 gives document 2, row 3.
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::CodCausale, cifre(1 + caso(Causali), 3));
            m.set(M::QtaMov, double(1 + caso(50)));
            m.set(M::ValoreMov, double(1 + caso(500)));
            if (!scrivi(MOVMAG, m))
                return false;
        }
        return true;
    }
};

// Built on the first call, which the benchmarks make before their timed loop, so generation is not
// measured. A failed generation is not retried: later callers see the same pronta.
Azienda& azienda()
{
    static Azienda a;
    return a;
}

// The listing goes nowhere: only the work of the scan is measured.
class Nulla : public Uscita {
public:
    int opzione() const override { return File; }
    void output_riga(QString&) override { ++righe; }
    void nuovaPagina() override {}
    int16_t LunghezzaPagina() const override { return 66; }
    int16_t MargineAlto() const override { return 0; }
    int16_t MargineBasso() const override { return 0; }
    long righe = 0;
};

void BM_ElencoDaMovimenti(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    // Messages raised during the listing go to the recorder; a single recorded line fails the pass
    // below.
    ui::ScopedUi servizio(recorder);
    Stato stato;
    stato.handle = H;
    stato.DaMovimenti = 1;
    stato.DataIniMov = QStringLiteral("20250101");
    stato.DataFinMov = QStringLiteral("20251231");
    // Stock, loads and their value, sales and their value.
    stato.CampiAltriDati = QStringLiteral("0009121316");
    for (int i : {0, 9, 12, 13, 16})
        stato.CampiContabili[i] = QStringLiteral("1");
    Selezioni sel;
    for (auto _ : state) {
        Nulla uscita;
        Elenco elenco(stato, sel, uscita);
        // New on each pass, so no balances carry over from the previous one. The callback holds it
        // by reference and must not be called after the pass ends.
        RicostruzioneSaldi saldi(H, stato.DataIniMov, stato.DataFinMov, stato.DepositoLavoro);
        elenco.ricostruzione = [&saldi](const rec::Record& articolo, double& esistenza,
                                        std::array<double, 18>& progressivi) {
            saldi.EsaminaMovMag(articolo.get(rec::RecAngart::CodArt), esistenza, progressivi);
        };
        int16_t W = 14;
        elenco.PreparaIntestazione(W);
        // stato outlives the passes, so NumElaborati must come to 10,000 in each one rather than
        // add up.
        if (!elenco.EsaminaArticoli(W) || stato.NumElaborati != Articoli || !recorder.lines().isEmpty())
            state.SkipWithError("elenco incompleto");
        benchmark::DoNotOptimize(uscita.righe);
    }
    state.SetItemsProcessed(state.iterations() * Articoli);
}

void BM_ScansioneMovimenti(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, MOVMAG, 1, Movimenti);
}

BENCHMARK(BM_ElencoDaMovimenti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneMovimenti)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered functions exactly: a time not found, or a benchmark
    // filtered out, counts as zero and the ratio is not printed.
    return bench::Esegui(argc, argv,
                         {{"BM_ElencoDaMovimenti", "BM_ScansioneMovimenti",
                           "listing with \"Leggi da movimenti\" / one ordered scan of the movements"}},
                         [] { host::VBEnd(H); });
}
