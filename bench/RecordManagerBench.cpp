// Whole-file scans of 100,000 warehouse movements in key 1 and key 2 order through the record
// manager (LetturaFirstRec32, then LetturaNextRec32 to the end; in key 1 order also as a listing
// reads, its pages copied, and as a look-up's list does, in one read transaction), against a plain
// ordered query of the same table, and equality reads of movements in random order (LetturaEqRec32) against a
// prepared point query, both on a store changed since anything was read and right after a scan
// whose records the program asked to keep; at the end it prints how many times slower the record
// manager is.
// The movements are generated into a temporary store on each run. Where the system lets a process
// count its own instructions, each benchmark also shows the user-mode instructions it spent per
// record ("istr/record"): unlike times, a loaded machine does not disturb them. Where it does not,
// callgrind counts them: run under "valgrind --tool=callgrind --instr-atstart=no", only the timed
// reads are instrumented, so its total divided by the records read is the same figure.
#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"

#include "bench/Comune.h"
#include "bench/Raccolta.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

using namespace cellarix;
using namespace cellarix::host;

namespace {

constexpr qintptr H = 1;
constexpr int16_t MOVMAG = 8;
constexpr int Movimenti = 100000;
constexpr int Articoli = 10000;

QByteArray cifre(long n, int larghezza)
{
    return QByteArray::number(qlonglong(n)).rightJustified(larghezza, '0');
}

void metti(QByteArray& r, int offset, const QByteArray& testo)
{
    r.replace(offset, testo.size(), testo);
}

// Documents of one to eight rows; one movement in ten is not tied to a document and shares its key 2
// with the others of its causal.
QByteArray movimento(int i, quint32& seme)
{
    auto caso = [&seme](quint32 n) {
        seme = seme * 1664525u + 1013904223u;
        return (seme >> 8) % n;
    };
    QByteArray r(401, ' ');
    const QByteArray data = "2025" + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
    metti(r, 1, cifre(caso(3), 3));
    metti(r, 4, cifre(i + 1, 6));
    metti(r, 10, "ART" + cifre(caso(Articoli), 5));
    metti(r, 23, data);
    metti(r, 31, data);
    metti(r, 39, "B");
    metti(r, 40, cifre(i / 5 + 1, 6));
    metti(r, 46, cifre(i % 5 + 1, 5));
    const QByteArray causale = cifre(1 + caso(20), 3);
    if (caso(10) != 0) {
        metti(r, 51, "000" + data + "B" + cifre(i / 5 + 1, 6) + " " + data + "0");
        metti(r, 82, cifre(i % 5 + 1, 3));
    }
    metti(r, 79, causale);
    metti(r, 147, "Movimento generato per la prova");
    r[398] = char(i & 0x7F);
    return r;
}

constexpr int Letture = 10000;

// The user-mode instructions this thread retires while counting: none counted (and none shown) where
// the system refuses the counter.
class Istruzioni {
public:
    Istruzioni()
    {
        perf_event_attr a{};
        a.size = sizeof a;
        a.type = PERF_TYPE_HARDWARE;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        fd_ = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    }
    ~Istruzioni()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Istruzioni(const Istruzioni&) = delete;
    Istruzioni& operator=(const Istruzioni&) = delete;
    void avvia()
    {
        CALLGRIND_START_INSTRUMENTATION;
        if (fd_ >= 0)
            ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    void ferma()
    {
        if (fd_ >= 0)
            ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    // Shown beside the benchmark's times, per record read.
    void riporta(benchmark::State& state, long record) const
    {
        long long n = 0;
        if (fd_ < 0 || record <= 0 || read(fd_, &n, sizeof n) != sizeof n)
            return;
        state.counters["istr/record"] = benchmark::Counter(double(n) / double(record));
    }

private:
    int fd_ = -1;
};

struct Archivio {
    QTemporaryDir dir;
    bool pronto = false;
    QList<QByteArray> cercati;  // the movements the equality reads look for, in random order

    Archivio()
    {
        if (!dir.isValid() || !CreaArchivio(dir.path()) || !ApriArchivio(dir.path()) ||
            AperturaFile(H, MOVMAG, 2) <= 0 || !IniziaTransazione(H))
            return;
        quint32 seme = 12345;
        quint32 sceltaSeme = 777;
        for (int i = 0; i < Movimenti; ++i) {
            const QByteArray r = movimento(i, seme);
            sceltaSeme = sceltaSeme * 1664525u + 1013904223u;
            if ((sceltaSeme >> 8) % (Movimenti / Letture) == 0)
                cercati.append(r);
            if (ScritturaRec32(H, MOVMAG, r) <= 0 || UnlockRec(H, MOVMAG, r, 1) <= 0) {
                AnnullaTransazione(H);
                return;
            }
        }
        pronto = ConfermaTransazione(H);
        std::shuffle(cercati.begin(), cercati.end(), std::mt19937(42));
    }
};

Archivio& archivio()
{
    static Archivio a;
    return a;
}

enum class Modo { Semplice, Complete, InBlocco };

void scansioneHost(benchmark::State& state, int16_t chiave, Modo modo = Modo::Semplice)
{
    if (!archivio().pronto) {
        state.SkipWithError("archivio non generato");
        return;
    }
    Istruzioni istruzioni;
    for (auto _ : state) {
        istruzioni.avvia();
        QByteArray rec(401, ' ');
        long letti = 0;
        {
            const ConLettureComplete complete(H, modo == Modo::Complete);
            std::optional<ConLettureInBlocco> blocco;
            if (modo == Modo::InBlocco)
                blocco.emplace(H);
            for (LetturaFirstRec32(H, MOVMAG, chiave, rec); SpGetErcode() == ErcodeFatto;
                 LetturaNextRec32(H, MOVMAG, rec, chiave))
                ++letti;
        }
        istruzioni.ferma();
        if (letti != Movimenti)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
    istruzioni.riporta(state, long(state.iterations()) * Movimenti);
}

// The same table read with the sqlite3 API alone: ordine empty reads it in the store's order.
void scansioneSqlite(benchmark::State& state, const char* ordine, bool mappa)
{
    if (!archivio().pronto) {
        state.SkipWithError("archivio non generato");
        return;
    }
    sqlite3* db = nullptr;
    bench::ApriSqlite(QFile::encodeName(FileArchivio(archivio().dir.path())), &db, mappa);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT img FROM f8") + (*ordine ? QByteArray(" ORDER BY ") + ordine : "");
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    Istruzioni istruzioni;
    for (auto _ : state) {
        istruzioni.avvia();
        QByteArray rec(401, ' ');
        long letti = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::memcpy(rec.data(), sqlite3_column_blob(s, 0), 401);
            ++letti;
        }
        sqlite3_reset(s);
        istruzioni.ferma();
        if (letti != Movimenti)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
    istruzioni.riporta(state, long(state.iterations()) * Movimenti);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void letturaHost(benchmark::State& state, bool dopoScansione)
{
    if (!archivio().pronto) {
        state.SkipWithError("archivio non generato");
        return;
    }
    const QList<QByteArray>& cercati = archivio().cercati;
    RicordaLetture(H, MOVMAG, dopoScansione);
    Istruzioni istruzioni;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray rec(401, ' ');
        if (dopoScansione) {
            for (LetturaFirstRec32(H, MOVMAG, 1, rec); SpGetErcode() == ErcodeFatto;
                 LetturaNextRec32(H, MOVMAG, rec, 1)) {
            }
        } else {
            // The same image written again still changes the store: nothing read before counts.
            std::memcpy(rec.data(), cercati.front().constData(), 51);
            if (LetturaEqRec32(H, MOVMAG, 1, rec, 0) <= 0 || RiscritturaRec32(H, MOVMAG, rec) <= 0 ||
                UnlockRec(H, MOVMAG, rec, 1) <= 0)
                state.SkipWithError("movimento non riscritto");
        }
        state.ResumeTiming();
        istruzioni.avvia();
        for (const QByteArray& c : cercati) {
            // The key fields in the buffer, the rest as the previous read left it.
            std::memcpy(rec.data(), c.constData(), 51);
            if (LetturaEqRec32(H, MOVMAG, 1, rec, 0) <= 0)
                state.SkipWithError("movimento non trovato");
        }
        istruzioni.ferma();
        benchmark::DoNotOptimize(rec.data());
    }
    RicordaLetture(H, MOVMAG, false);
    state.SetItemsProcessed(state.iterations() * cercati.size());
    istruzioni.riporta(state, long(state.iterations()) * cercati.size());
}

void letturaSqlite(benchmark::State& state, bool mappa)
{
    if (!archivio().pronto) {
        state.SkipWithError("archivio non generato");
        return;
    }
    const DefinizioneFile* def = definizioneFile(MOVMAG);
    QList<QByteArray> chiavi;
    for (const QByteArray& c : archivio().cercati)
        chiavi.append(chiave(*def, 1, c));
    sqlite3* db = nullptr;
    const QByteArray percorso = QFile::encodeName(FileArchivio(archivio().dir.path()));
    bench::ApriSqlite(percorso, &db, mappa);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT img FROM f8 WHERE k1 = ?1", -1, &s, nullptr);
    Istruzioni istruzioni;
    for (auto _ : state) {
        istruzioni.avvia();
        QByteArray rec(401, ' ');
        for (const QByteArray& k : chiavi) {
            sqlite3_bind_blob(s, 1, k.constData(), int(k.size()), SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW)
                std::memcpy(rec.data(), sqlite3_column_blob(s, 0), 401);
            else
                state.SkipWithError("movimento non trovato");
            sqlite3_reset(s);
        }
        istruzioni.ferma();
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * chiavi.size());
    istruzioni.riporta(state, long(state.iterations()) * chiavi.size());
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_RecordManagerChiave1(benchmark::State& s) { scansioneHost(s, 1); }
void BM_RecordManagerChiave1Complete(benchmark::State& s) { scansioneHost(s, 1, Modo::Complete); }
void BM_RecordManagerChiave1InBlocco(benchmark::State& s) { scansioneHost(s, 1, Modo::InBlocco); }
void BM_RecordManagerChiave2(benchmark::State& s) { scansioneHost(s, 2); }
void BM_SqliteMappaOrdineArchivio(benchmark::State& s) { scansioneSqlite(s, "", true); }
void BM_SqliteChiave1(benchmark::State& s) { scansioneSqlite(s, "k1", false); }
void BM_SqliteChiave2(benchmark::State& s) { scansioneSqlite(s, "k2, k1", false); }
void BM_SqliteMappaChiave1(benchmark::State& s) { scansioneSqlite(s, "k1", true); }
void BM_SqliteMappaChiave2(benchmark::State& s) { scansioneSqlite(s, "k2, k1", true); }

void BM_RecordManagerUguale(benchmark::State& s) { letturaHost(s, false); }
void BM_RecordManagerUgualeDopoScansione(benchmark::State& s) { letturaHost(s, true); }
void BM_SqliteUguale(benchmark::State& s) { letturaSqlite(s, false); }
void BM_SqliteMappaUguale(benchmark::State& s) { letturaSqlite(s, true); }

BENCHMARK(BM_RecordManagerChiave1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteChiave1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteMappaChiave1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerChiave1Complete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerChiave1InBlocco)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteMappaOrdineArchivio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerChiave2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteChiave2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteMappaChiave2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerUguale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerUgualeDopoScansione)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteUguale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteMappaUguale)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cellarix::bench::Raccolta raccolta;
    benchmark::RunSpecifiedBenchmarks(&raccolta);
    const auto rapporto = [&raccolta](const char* cosa, const QByteArray& host, const QByteArray& sqlite) {
        const double h = raccolta.tempi.value(host);
        const double s = raccolta.tempi.value(sqlite);
        const double m = raccolta.tempi.value(QByteArray(sqlite).replace("Sqlite", "SqliteMappa"));
        if (h > 0 && s > 0 && m > 0)
            std::printf("%s = %.2f (SQLite's defaults), %.2f (pages through a memory map, as the store reads)\n",
                        cosa, h / s, h / m);
    };
    rapporto("key 1: LetturaNextRec32 scan / plain SQLite scan", "BM_RecordManagerChiave1", "BM_SqliteChiave1");
    rapporto("key 1, pages copied (a listing): LetturaNextRec32 scan / plain SQLite scan",
             "BM_RecordManagerChiave1Complete", "BM_SqliteChiave1");
    rapporto("key 1, one read transaction (a look-up): LetturaNextRec32 scan / plain SQLite scan",
             "BM_RecordManagerChiave1InBlocco", "BM_SqliteChiave1");
    rapporto("key 2: LetturaNextRec32 scan / plain SQLite scan", "BM_RecordManagerChiave2", "BM_SqliteChiave2");
    rapporto("key 1: LetturaEqRec32 read / prepared point query", "BM_RecordManagerUguale", "BM_SqliteUguale");
    rapporto("key 1: LetturaEqRec32 read after a scan / prepared point query", "BM_RecordManagerUgualeDopoScansione",
             "BM_SqliteUguale");
    benchmark::Shutdown();
    ChiudiArchivio();
    return 0;
}
