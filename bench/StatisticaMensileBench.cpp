// The monthly sales statistic over 100,000 warehouse movements, against one ordered scan of the same
// movements through the record manager and against a plain SQLite scan of them; at the end it prints
// both ratios. The company is generated into a temporary folder on each run.
#include "VELMSTAT/Statistiche.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "testing/TempCompany.h"

#include "bench/Raccolta.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>

using namespace cellarix;
using namespace cellarix::velmstat;

namespace {

constexpr qintptr H = 1;
constexpr int16_t ANAGRA = 0, ANGART = 1, CLIFOR = 3, MOVMAG = 8, TABCOM = 15, TABAZI = 14, GRPCLFR = 64;
constexpr int Movimenti = 100000;
constexpr int Articoli = 2000;
constexpr int Clienti = 300;

QString cifre(long n, int larghezza)
{
    return QString::number(n).rightJustified(larghezza, u'0');
}

struct Azienda {
    testing::TempCompany azienda;
    bool pronta = false;

    Azienda()
    {
        if (!azienda.isValid() || host::VBInit(H) != 1)
            return;
        for (int16_t f : {ANAGRA, ANGART, CLIFOR, MOVMAG, TABCOM, TABAZI, GRPCLFR})
            if (host::AperturaFile(H, f, 2) <= 0)
                return;
        if (!host::IniziaTransazione(H))
            return;
        pronta = genera() && host::ConfermaTransazione(H);
        if (!pronta)
            host::AnnullaTransazione(H);
    }

    bool scrivi(int16_t file, const rec::Record& r)
    {
        return host::ScritturaRec32(H, file, r.image()) > 0 && host::UnlockRec(H, file, r.image(), 1) >= 0;
    }

    bool genera()
    {
        namespace CM = rec::RecCaum;
        // A sale, a customer's return, and a supplier's load that the statistic leaves out.
        const struct {
            const char* codice;
            const char* controparte;
            const char* segno;
        } causali[] = {{"050", "1", "2"}, {"052", "1", "1"}, {"010", "2", "1"}};
        for (const auto& c : causali) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, QString::fromLatin1(c.codice));
            r.set(CM::Controp, QString::fromLatin1(c.controparte));
            r.set(CM::SegnoCausale, QString::fromLatin1(c.segno));
            if (!scrivi(TABCOM, r))
                return false;
        }
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            r.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            r.set(rec::RecAngart::GruppoMerc, u"VI");
            if (!scrivi(ANGART, r))
                return false;
        }
        for (int i = 1; i <= Clienti; ++i) {
            rec::Record a(rec::RecAnagra::type);
            a.set(rec::RecAnagra::CodClienteAna, cifre(i, 6));
            a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Cliente ") + QString::number(i));
            rec::Record c(rec::RecClifor::type);
            c.set(rec::RecClifor::TipoClFo, u"C");
            c.set(rec::RecClifor::CodClienteAna, cifre(i, 6));
            c.set(rec::RecClifor::CodGruppoClFo, cifre(i % 7, 6));
            if (!scrivi(ANAGRA, a) || !scrivi(CLIFOR, c))
                return false;
        }
        quint32 seme = 12345;
        const auto caso = [&seme](quint32 n) {
            seme = seme * 1664525u + 1013904223u;
            return (seme >> 8) % n;
        };
        namespace M = rec::RecMovmag;
        for (int i = 0; i < Movimenti; ++i) {
            rec::Record m(M::type);
            const QString data = QString::number(2024 + int(caso(2))) + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            const int causale = int(caso(10));
            m.set(M::CodDep, u"000");
            m.set(M::ProgrMov, cifre(i + 1, 6));
            m.set(M::CodArt, QStringLiteral("ART") + cifre(caso(Articoli), 5));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::CodCausale, causale < 8 ? u"050" : causale == 8 ? u"052" : u"010");
            m.set(M::IndClFo, causale < 9 ? u"1" : u"2");
            m.set(M::CodClFo, int32_t(1 + caso(Clienti)));
            m.set(M::QtaMov, double(1 + caso(50)));
            m.set(M::ValoreMov, double(1 + caso(500)));
            if (!scrivi(MOVMAG, m))
                return false;
        }
        return true;
    }
};

Azienda& azienda()
{
    static Azienda a;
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
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    for (auto _ : state) {
        QByteArray rec(401, ' ');
        long letti = 0;
        for (host::LetturaFirstRec32(H, MOVMAG, 2, rec); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(H, MOVMAG, rec, 2))
            ++letti;
        if (letti != Movimenti)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
}

void BM_ScansioneSqlite(benchmark::State& state)
{
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    sqlite3* db = nullptr;
    const QByteArray percorso = QFile::encodeName(host::FileArchivio(azienda().azienda.cartellaArchivi()));
    sqlite3_open_v2(percorso.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT img FROM f8 ORDER BY k2, k1", -1, &s, nullptr);
    for (auto _ : state) {
        QByteArray rec(401, ' ');
        long letti = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::memcpy(rec.data(), sqlite3_column_blob(s, 0), 401);
            ++letti;
        }
        sqlite3_reset(s);
        if (letti != Movimenti)
            state.SkipWithError("scansione incompleta");
        benchmark::DoNotOptimize(rec.data());
    }
    state.SetItemsProcessed(state.iterations() * Movimenti);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

BENCHMARK(BM_StatisticaMensile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneRecordManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cellarix::bench::Raccolta raccolta;
    benchmark::RunSpecifiedBenchmarks(&raccolta);
    const double statistica = raccolta.tempi.value("BM_StatisticaMensile");
    const double host = raccolta.tempi.value("BM_ScansioneRecordManager");
    const double sqlite = raccolta.tempi.value("BM_ScansioneSqlite");
    if (statistica > 0 && host > 0)
        std::printf("monthly statistic / one key-2 scan through the record manager = %.2f\n", statistica / host);
    if (statistica > 0 && sqlite > 0)
        std::printf("monthly statistic / plain SQLite scan = %.2f\n", statistica / sqlite);
    benchmark::Shutdown();
    host::VBEnd(H);
    return 0;
}
