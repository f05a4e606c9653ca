// The trade register's test print of a year over 100,000 warehouse movements to a text file,
// against one ordered scan of the same movements through the record manager and against a plain
// SQLite scan of them; at the end it prints the two ratios. The company is generated into a
// temporary folder on each run.
#include "VELMRTRA/Regcom.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"

#include "bench/AziendaCommercializzazione.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>

// DispositivoUscita.h keeps a QPointer<QWidget> without including QWidget.
#include <QWidget>
#include "shared/output/DispositivoUscita.h"

#include <QDir>
#include <QFile>

using namespace cellarix;
using namespace cellarix::velmrtra;

namespace {

constexpr qintptr H = 1;
constexpr int Movimenti = 100000;

bench::AziendaCommercializzazione& azienda()
{
    static bench::AziendaCommercializzazione a(H, Movimenti);
    return a;
}

void BM_StampaDiProva(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    const QString file = QDir(azienda().azienda.root()).filePath(QStringLiteral("RCom.txt"));
    dispositivo().collega([] { return 2; }, [] { return QStringLiteral("Registro"); });
    Regcom r;
    r.handle = H;
    r.titolo = QStringLiteral("Registro");
    r.DataIniziale = 20250101;
    r.DataFinale = 20251231;
    r.NDepositi = 1;
    r.CodDepSel = QStringLiteral("001");
    Selezioni s;
    s.TData = QStringLiteral("01/01/2025");
    s.TDataF = QStringLiteral("31/12/2025");
    s.DepositoScelto = QStringLiteral("001 Cantina             ");
    s.Depositi = {s.DepositoScelto};
    for (auto _ : state) {
        recorder.queueSaveFile(file);
        if (!r.EseguiStampa(s, 2, {}))
            state.SkipWithError("stampa non eseguita");
        benchmark::DoNotOptimize(r.PMovMag);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.readAll().count('\n') < Movimenti)
        state.SkipWithError("registro incompleto");
    state.SetItemsProcessed(state.iterations() * Movimenti);
}

void BM_ScansioneOrdinata(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, 8, 2, Movimenti);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    bench::ScansioneSqlite(state, azienda().pronta, azienda().azienda.cartellaArchivi(), "k2, k1", Movimenti);
}

// The first run in a process also pays for mapping the store's pages and its own memory, and one
// print lasts longer than a benchmark's usual minimum: without a warm-up the print would be measured
// cold and the scans after it warm. Each is warmed the same way, and the print is timed over several
// runs as the scans are.
BENCHMARK(BM_StampaDiProva)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_ScansioneOrdinata)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);

}  // namespace

int main(int argc, char** argv)
{
    return bench::Esegui(
        argc, argv,
        {{"BM_StampaDiProva", "BM_ScansioneOrdinata",
          "trade register test print / one ordered scan through the record manager"},
         {"BM_StampaDiProva", "BM_ScansioneSqlite", "trade register test print / plain SQLite scan"}},
        [] { host::VBEnd(H); });
}
