// Each sales statistic over 100,000 warehouse movements, against one ordered scan of the same
// movements through the record manager and against a plain SQLite scan of them; at the end it prints
// both ratios. The company is generated into a temporary folder on each run.
#include "VELMSTAT/Statistiche.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"

#include "bench/AziendaStatistiche.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>

using namespace cellarix;
using namespace cellarix::velmstat;

namespace {

constexpr qintptr H = 1;
constexpr int16_t MOVMAG = bench::AziendaStatistiche::MOVMAG;
constexpr int Movimenti = 100000;

bench::AziendaStatistiche& azienda()
{
    static bench::AziendaStatistiche a(H, Movimenti);
    return a;
}

// state.range(0): the statistic (0 monthly ... 5 category-product); the agent-product statistic
// runs here without the agents' store.
void BM_Statistica(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    Selezioni sel;
    sel.tstampa = int16_t(state.range(0));
    sel.DataIniziale = {20250101, 20240101};
    sel.DataFinale = {20251231, 20241231};
    long righe = 0;
    Uscita uscita;
    uscita.output_riga = [&righe](QString&) { ++righe; };
    uscita.stampante = [] { return false; };
    uscita.nuovaPagina = [] {};
    for (auto _ : state) {
        Stato stato;
        stato.handle = H;
        stato.CodDepSel = QStringLiteral("000");
        Statistiche statistiche(stato, sel, uscita, nullptr);
        statistiche.PreparaIntestazione(QStringLiteral("Azienda"));
        statistiche.EsaminaMovMag();
        if (stato.PMovMag == 0 || !recorder.lines().isEmpty())
            state.SkipWithError("statistica incompleta");
        benchmark::DoNotOptimize(righe);
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
}

void BM_ScansioneRecordManager(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, MOVMAG, 2, Movimenti);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    bench::ScansioneSqlite(state, azienda().pronta, azienda().azienda.cartellaArchivi(), "k2, k1", Movimenti);
}

BENCHMARK(BM_Statistica)->ArgName("tstampa")->DenseRange(Mensile, CategoriaProdotto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneRecordManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::Esegui(
        argc, argv,
        {{"BM_Statistica/tstampa:0", "BM_ScansioneRecordManager",
          "monthly statistic / one key-2 scan through the record manager"},
         {"BM_Statistica/tstampa:0", "BM_ScansioneSqlite", "monthly statistic / plain SQLite scan"},
         {"BM_Statistica/tstampa:4", "BM_ScansioneRecordManager", "agent-product statistic / one key-2 scan"},
         {"BM_Statistica/tstampa:5", "BM_ScansioneRecordManager", "category-product statistic / one key-2 scan"}},
        [] { host::VBEnd(H); });
}
