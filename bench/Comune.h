#pragma once
// What the benchmarks share: the two plain scans of the movements the programs are measured against,
// and the run that prints the ratios at the end.
#include "platform/host/RecordManager.h"

#include "bench/Azienda.h"
#include "bench/Raccolta.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace cellarix::bench {

// One scan of file in the order of key chiave through the record manager; each pass must read attesi
// records.
inline void ScansioneRecordManager(benchmark::State& state, bool pronto, qintptr h, int16_t file, int16_t chiave,
                                   long attesi, const char* mancante = "azienda non generata")
{
    if (!pronto) {
        state.SkipWithError(mancante);
        return;
    }
    for (auto _ : state) {
        QByteArray rec(401, ' ');
        long letti = 0;
        for (host::LetturaFirstRec32(h, file, chiave, rec); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(h, file, rec, chiave))
            ++letti;
        if (letti != attesi)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * attesi);
}

// A plain read-only connection with SQLite's defaults, or (mappa) reading the store as the record
// manager's connection does, its pages through a memory map: a ratio against it is the record
// manager's own cost.
inline void ApriSqlite(const QByteArray& percorso, sqlite3** db, bool mappa)
{
    sqlite3_open_v2(percorso.constData(), db, SQLITE_OPEN_READONLY, nullptr);
    if (mappa)
        sqlite3_exec(*db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
}

// The same records read straight from the archive's SQLite table for file 8, in the order given.
inline void ScansioneSqlite(benchmark::State& state, bool pronto, const QString& cartellaArchivi, const char* ordine,
                            long attesi, const char* mancante = "azienda non generata", bool mappa = false)
{
    if (!pronto) {
        state.SkipWithError(mancante);
        return;
    }
    sqlite3* db = nullptr;
    const QByteArray percorso = QFile::encodeName(host::FileArchivio(cartellaArchivi));
    ApriSqlite(percorso, &db, mappa);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT img FROM f8 ORDER BY ") + ordine;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    for (auto _ : state) {
        QByteArray rec(401, ' ');
        long letti = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::memcpy(rec.data(), sqlite3_column_blob(s, 0), 401);
            ++letti;
        }
        sqlite3_reset(s);
        if (letti != attesi)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * attesi);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// "testo = misura / base", printed when both benchmarks ran.
struct Rapporto {
    const char* misura;
    const char* base;
    const char* testo;
};

// The benchmarks' main: runs those chosen on the command line, prints the ratios, then chiusura.
inline int Esegui(int argc, char** argv, std::initializer_list<Rapporto> rapporti,
                  const std::function<void()>& chiusura)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Raccolta raccolta;
    benchmark::RunSpecifiedBenchmarks(&raccolta);
    for (const Rapporto& r : rapporti) {
        const double misura = raccolta.tempi.value(r.misura);
        const double base = raccolta.tempi.value(r.base);
        if (misura > 0 && base > 0)
            std::printf("%s = %.2f\n", r.testo, misura / base);
    }
    benchmark::Shutdown();
    chiusura();
    return 0;
}

}  // namespace cellarix::bench
