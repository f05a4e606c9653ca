// The invoice export of layout 00 over a year of 100,000 movement rows (20,000 invoices of 5 rows
// for 200 points of sale), against one ordered scan of the same movements through the record
// manager and against a plain SQLite scan of them; at the end it prints both ratios. The company
// is generated into a temporary folder on each run.
#include "VELMEXPO/Esporta.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/Record.h"

#include "bench/AziendaEsportazione.h"
#include "bench/Comune.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <benchmark/benchmark.h>

using namespace cellarix;
using namespace cellarix::velmexpo;

namespace {

constexpr qintptr H = 1;
constexpr int16_t MOVMAG = 8;
constexpr int Movimenti = 100000;
constexpr int Punti = bench::AziendaEsportazione::Punti;

using bench::cifre;

// Where --copia=FILE asked the last export file to be kept, to compare it between builds.
QString copia;

bench::AziendaEsportazione& azienda()
{
    static bench::AziendaEsportazione a(H, Movimenti);
    return a;
}

void BM_EsportazioneFatture00(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    Concessionario p;
    p.CodConcessionario = QStringLiteral("BREM");
    p.CodiceTracciato = QStringLiteral("00");
    p.UnicoCli_Vastro = QStringLiteral("000000");
    p.Rif_BollaVastro = QStringLiteral("Da D.D.T.");
    p.MaxCli = Punti - 1;
    for (int i = 0; i < Punti; ++i) {
        p.PuntoVenditaVastro[size_t(i)] = QStringLiteral("000000") + cifre(i + 1, 6);
        p.PuntoVenditaBrem[size_t(i)] = cifre(i + 1, 8);
    }
    Selezioni s;
    s.Nome_File = QDir(azienda().azienda.root()).filePath(QStringLiteral("brem.txt"));
    s.CodDepSel = QStringLiteral("000");
    s.Tipo_Fatt = {true, true, true, true, false};
    s.Contrassegna = false;
    s.accodaPrimo = false;
    for (auto _ : state) {
        Esportazione run(H, p, s, QString(), {});
        run.TipoExp = 0;
        if (run.Ricerca_Fatture(QString(), QString()) != EsitoRun::Fatto || run.TotaleRigheBolle != Movimenti)
            state.SkipWithError("esportazione incompleta");
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
    if (!copia.isEmpty()) {
        QFile::remove(copia);
        QFile::copy(s.Nome_File, copia);
    }
}

void BM_ScansioneRecordManager(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, MOVMAG, 2, Movimenti);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    bench::ScansioneSqlite(state, azienda().pronta, azienda().azienda.cartellaArchivi(), "k2, k1", Movimenti);
}

BENCHMARK(BM_EsportazioneFatture00)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneRecordManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Taken off the command line before the benchmark library sees it.
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--copia=", 8) == 0)
            copia = QString::fromLocal8Bit(argv[i] + 8);
        else
            argv[n++] = argv[i];
    }
    argc = n;
    return bench::Esegui(
        argc, argv,
        {{"BM_EsportazioneFatture00", "BM_ScansioneRecordManager", "invoice export 00 / one key-2 scan through the record manager"},
         {"BM_EsportazioneFatture00", "BM_ScansioneSqlite", "invoice export 00 / plain SQLite scan"}},
        [] { host::VBEnd(H); });
}
