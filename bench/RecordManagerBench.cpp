// Whole-file scans of 100,000 warehouse movements in key 1 and key 2 order through the record
// manager (LetturaFirstRec32, then LetturaNextRec32 to the end), against a plain ordered query of
// the same table; at the end it prints how many times slower the record manager is.
// The movements are generated into a temporary store on each run.
#include "platform/host/RecordManager.h"

#include "bench/Comune.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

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
QByteArray movimento(int i, cellarix::bench::Caso& caso)
{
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

struct Archivio {
    QTemporaryDir dir;
    bool pronto = false;

    Archivio()
    {
        if (!dir.isValid() || !CreaArchivio(dir.path()) || !ApriArchivio(dir.path()) ||
            AperturaFile(H, MOVMAG, 2) <= 0 || !IniziaTransazione(H))
            return;
        cellarix::bench::Caso caso(12345);
        for (int i = 0; i < Movimenti; ++i) {
            const QByteArray r = movimento(i, caso);
            if (ScritturaRec32(H, MOVMAG, r) <= 0 || UnlockRec(H, MOVMAG, r, 1) <= 0) {
                AnnullaTransazione(H);
                return;
            }
        }
        pronto = ConfermaTransazione(H);
    }
};

Archivio& archivio()
{
    static Archivio a;
    return a;
}

void scansioneHost(benchmark::State& state, int16_t chiave)
{
    cellarix::bench::ScansioneRecordManager(state, archivio().pronto, H, MOVMAG, chiave, Movimenti,
                                            "archivio non generato");
}

void scansioneSqlite(benchmark::State& state, const char* ordine)
{
    cellarix::bench::ScansioneSqlite(state, archivio().pronto, archivio().dir.path(), ordine, Movimenti,
                                     "archivio non generato");
}

void BM_RecordManagerChiave1(benchmark::State& s) { scansioneHost(s, 1); }
void BM_RecordManagerChiave2(benchmark::State& s) { scansioneHost(s, 2); }
void BM_SqliteChiave1(benchmark::State& s) { scansioneSqlite(s, "k1"); }
void BM_SqliteChiave2(benchmark::State& s) { scansioneSqlite(s, "k2, k1"); }

BENCHMARK(BM_RecordManagerChiave1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteChiave1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordManagerChiave2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteChiave2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return cellarix::bench::Esegui(
        argc, argv,
        {{"BM_RecordManagerChiave1", "BM_SqliteChiave1", "key 1: LetturaNextRec32 scan / plain SQLite scan"},
         {"BM_RecordManagerChiave2", "BM_SqliteChiave2", "key 2: LetturaNextRec32 scan / plain SQLite scan"}},
        [] { ChiudiArchivio(); });
}
