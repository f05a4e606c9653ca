// The duplicates clean-up of the tool kit over 100,000 warehouse movements holding a few duplicates,
// against one ordered scan of the same movements through the record manager and against a plain
// SQLite scan of them; at the end it prints both ratios. The clean-up selects one deposit of four, so
// that its ordering list stays within the list's size. Each pass finds the same duplicates: they are
// put back, with the progressives they were taken from, before the next one, outside the time taken.
#include "VELMTOOL/EsaminaMov.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

#include "bench/Azienda.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace cellarix;

namespace {

constexpr qintptr H = 1;
constexpr int16_t ANGART = 1, CONART = 4, MOVMAG = 8, TABAZI = 14, TABCOM = 15;
constexpr int Movimenti = 100000;
constexpr int Articoli = 2000;
constexpr int Doppi = 25;

using bench::Caso;
using bench::cifre;

struct Azienda : bench::AziendaGenerata {
    Azienda() : AziendaGenerata(H, {ANGART, CONART, MOVMAG, TABAZI, TABCOM}) { prepara(); }

    std::vector<QByteArray> doppi;     // the movements keyed twice, both copies: a pass deletes one of each
    std::vector<QByteArray> contabili; // the progressives as they stand before it

    bool genera() override
    {
        rec::Record c(rec::RecCaum::type);
        c.set(rec::RecCaum::CodTabella, u"CM ");
        c.set(rec::RecCaum::CodCaum, u"010");
        c.set(rec::RecCaum::SegnoCausale, u"1");
        if (!scrivi(TABCOM, c))
            return false;
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            r.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            if (!scrivi(ANGART, r))
                return false;
        }
        Caso caso(4242);
        namespace M = rec::RecMovmag;
        for (int i = 0; i < Movimenti; ++i) {
            rec::Record m = bench::MovimentoPulizia(caso, i, Articoli);
            // Deposit 001's movements are the ones selected; a few of them were keyed twice.
            if (i % 4000 == 7 && doppi.size() < 2 * Doppi) {
                m.set(M::CodDep, u"001");
                rec::Record d(M::type, m.image());
                d.set(M::RigaMov, QStringLiteral("D") + cifre(long(doppi.size()), 4));
                if (!scrivi(MOVMAG, d))
                    return false;
                doppi.push_back(d.image());
                doppi.push_back(m.image());
            }
            if (!scrivi(MOVMAG, m))
                return false;
        }
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecConart::type);
            r.set(rec::RecConart::CodDep, u"001");
            r.set(rec::RecConart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            r.set(rec::RecConart::ChiaveAgg, u"000000");
            r.set(rec::RecConart::AltriCarichi, 1e6);
            r.set(rec::RecConart::ValCarichi, 1e7);
            if (!scrivi(CONART, r))
                return false;
            contabili.push_back(r.image());
        }
        return true;
    }

    // The duplicates and the progressives back as they were generated.
    bool ripristina()
    {
        for (const QByteArray& d : doppi) {
            QByteArray letto = d;
            if (host::LetturaEqRec32(H, MOVMAG, 1, letto, 0) < 0 && host::AggiungiRecord(H, MOVMAG, d) < 0)
                return false;
        }
        for (const QByteArray& c : contabili) {
            QByteArray letto = c;
            host::LetturaEqRec32(H, CONART, 1, letto, 0);
            if (letto != c && host::RiscritturaRec32(H, CONART, c) < 0)
                return false;
            host::UnlockRec(H, CONART, c, 1);
        }
        return true;
    }
};

Azienda& azienda()
{
    static Azienda a;
    return a;
}

void BM_PuliziaDoppi(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    ui::UiRecorder recorder;
    ui::ScopedUi servizio(recorder);
    velmtool::SelezioniPulizia s;
    s.modo = velmtool::kModoCancellazione;
    s.Doppi = true;
    s.DataDaSel = 20000101;
    s.DataASel = 29991231;
    s.Deposito = QStringLiteral("001");
    long righe = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!azienda().ripristina()) {
            state.SkipWithError("ripristino non riuscito");
            return;
        }
        state.ResumeTiming();
        velmtool::EsaminaMov scan(H, s);
        scan.output_riga = [&righe](QString&) { ++righe; };
        scan.esegui();
        if (scan.MovimentiTrattati != Doppi || !recorder.lines().isEmpty())
            state.SkipWithError("pulizia incompleta");
        benchmark::DoNotOptimize(righe);
    }
    // The scans read the movements as generated.
    azienda().ripristina();
    state.SetItemsProcessed(state.iterations() * Movimenti);
}

void BM_ScansioneRecordManager(benchmark::State& state)
{
    bench::ScansioneRecordManager(state, azienda().pronta, H, MOVMAG, 2, Movimenti + Doppi);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    bench::ScansioneSqlite(state, azienda().pronta, azienda().azienda.cartellaArchivi(), "k2, k1", Movimenti + Doppi);
}

BENCHMARK(BM_PuliziaDoppi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneRecordManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::Esegui(argc, argv,
                         {{"BM_PuliziaDoppi", "BM_ScansioneRecordManager",
                           "duplicates clean-up / one key-2 scan through the record manager"},
                          {"BM_PuliziaDoppi", "BM_ScansioneSqlite", "duplicates clean-up / plain SQLite scan"}},
                         [] { host::VBEnd(H); });
}
