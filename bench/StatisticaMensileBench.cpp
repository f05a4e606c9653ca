// The monthly sales statistic over 100,000 warehouse movements, against one ordered scan of the same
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

void BM_StatisticaMensile(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    Selezioni sel;
    sel.tstampa = Mensile;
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

BENCHMARK(BM_StatisticaMensile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneRecordManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::Esegui(
        argc, argv,
        {{"BM_StatisticaMensile", "BM_ScansioneRecordManager",
          "monthly statistic / one key-2 scan through the record manager"},
         {"BM_StatisticaMensile", "BM_ScansioneSqlite", "monthly statistic / plain SQLite scan"}},
        [] { host::VBEnd(H); });
}
