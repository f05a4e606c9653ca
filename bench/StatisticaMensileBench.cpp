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

#include "bench/Azienda.h"
#include "bench/Comune.h"

#include <benchmark/benchmark.h>

using namespace cellarix;
using namespace cellarix::velmstat;

namespace {

constexpr qintptr H = 1;
constexpr int16_t ANAGRA = 0, ANGART = 1, CLIFOR = 3, MOVMAG = 8, TABCOM = 15, TABAZI = 14, GRPCLFR = 64;
constexpr int Movimenti = 100000;
constexpr int Articoli = 2000;
constexpr int Clienti = 300;

using bench::Caso;
using bench::cifre;

struct Azienda : bench::AziendaGenerata {
    Azienda() : AziendaGenerata(H, {ANAGRA, ANGART, CLIFOR, MOVMAG, TABCOM, TABAZI, GRPCLFR}) { prepara(); }

    bool genera() override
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
        Caso caso(12345);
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
