// The trade register's test print of a year over 100,000 warehouse movements to a text file,
// against one ordered scan of the same movements through the record manager and against a plain
// SQLite scan of them; at the end it prints the two ratios. The company is generated into a
// temporary folder on each run.
#include "VELMRTRA/Regcom.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"

#include "bench/Azienda.h"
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
constexpr int Vini = 200;
constexpr int Categorie = 10;

using bench::Caso;
using bench::cifre;

struct Azienda : bench::AziendaGenerata {
    Azienda() : AziendaGenerata(H, {0, 1, 3, 8, 14, 15, 29}) { prepara(); }

    bool genera() override
    {
        namespace A = rec::RecAngart;
        namespace M = rec::RecMovmag;
        namespace CM = rec::RecCaum;
        namespace D = rec::RecDeposito;
        rec::Record dep(D::type);
        dep.set(D::CodTabella, u"DP ");
        dep.set(D::CodDeposito, u"001");
        dep.set(D::DescrDeposito, u"Cantina");
        if (!scrivi(14, dep))
            return false;
        for (int c = 1; c <= 4; ++c) {
            rec::Record r(CM::type);
            r.set(CM::CodTabella, u"CM ");
            r.set(CM::CodCaum, cifre(c, 3));
            r.set(CM::DescrCausale, QStringLiteral("Causale ") + QString::number(c));
            r.set(CM::SegnoCausale, c % 2 ? u"1" : u"2");
            if (!scrivi(15, r))
                return false;
        }
        const float capacita[] = {0.375f, 0.75f, 1.5f, 5.0f};
        for (int f = 0; f < 4; ++f) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("FRM") + cifre(f, 2));
            r.set(A::GruppoMerc, u"TV");
            r.set(A::SottogruppoMerc, u"FRM");
            r.set(A::Capacita, capacita[f]);
            if (!scrivi(1, r))
                return false;
        }
        for (int c = 0; c < Categorie; ++c) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("CAT") + cifre(c, 3));
            r.set(A::DescrArt, QStringLiteral("Categoria ") + QString::number(c));
            r.set(A::GruppoMerc, u"TV");
            r.set(A::SottogruppoMerc, u"CAT");
            if (!scrivi(1, r))
                return false;
        }
        for (int v = 0; v < Vini; ++v) {
            rec::Record r(A::type);
            r.set(A::CodArt, QStringLiteral("VINO") + cifre(v, 4));
            r.set(A::GruppoMerc, u"01");
            r.set(A::CodCategoria, QStringLiteral("CAT") + cifre(v % Categorie, 3));
            r.set(A::Capacita, capacita[v % 4]);
            if (!scrivi(1, r))
                return false;
        }
        for (int k = 1; k <= 50; ++k) {
            rec::Record a(rec::RecAnagra::type);
            a.set(rec::RecAnagra::CodClienteAna, cifre(k, 6));
            a.set(rec::RecAnagra::RagioneSociale, QStringLiteral("Cliente ") + QString::number(k));
            rec::Record c(rec::RecClifor::type);
            c.set(rec::RecClifor::TipoClFo, u"C");
            c.set(rec::RecClifor::CodClienteAna, cifre(k, 6));
            if (!scrivi(0, a) || !scrivi(3, c))
                return false;
        }
        Caso caso(4242);
        for (int i = 0; i < Movimenti; ++i) {
            rec::Record m(M::type);
            const QString data = QStringLiteral("2025") + cifre(1 + caso(12), 2) + cifre(1 + caso(28), 2);
            const int causale = 1 + int(caso(4));
            m.set(M::CodDep, u"001");
            m.set(M::ProgrMov, cifre(i + 1, 6));
            m.set(M::CodArt, QStringLiteral("VINO") + cifre(caso(Vini), 4));
            m.set(M::DataReg, data);
            m.set(M::DataDocMov, data);
            m.set(M::TipoDocMov, u"B");
            m.set(M::NumDoc, cifre(i / 5 + 1, 6));
            m.set(M::RigaMov, cifre(i % 5 + 1, 5));
            m.set(M::CodCausale, cifre(causale, 3));
            m.set(M::QtaMov, double(1 + caso(120)));
            if (causale % 2 == 0) {
                m.set(M::IndClFo, u"1");
                m.set(M::CodClFo, int32_t(1 + caso(50)));
            } else {
                m.set(M::IndClFo, u"3");
            }
            if (caso(4) == 0)
                m.set(M::Lotto, QStringLiteral("L") + data);
            if (!scrivi(8, m))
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
