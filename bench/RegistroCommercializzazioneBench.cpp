// The trade register's test print of a year over 100,000 warehouse movements to a text file,
// against one ordered scan of the same movements through the record manager and against a plain
// SQLite scan of them; at the end it prints the two ratios. The company is generated into a
// temporary folder on each run.
#include "VELMRTRA/Regcom.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"

#include "bench/Raccolta.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

// DispositivoUscita.h keeps a QPointer<QWidget> without including QWidget.
#include <QWidget>
#include "shared/output/DispositivoUscita.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

using namespace cellarix;
using namespace cellarix::velmrtra;

namespace {

constexpr qintptr H = 1;
constexpr int Movimenti = 100000;
constexpr int Vini = 200;
constexpr int Categorie = 10;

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
        for (int16_t f : {0, 1, 3, 8, 14, 15, 29})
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
        quint32 seme = 4242;
        const auto caso = [&seme](quint32 n) {
            seme = seme * 1664525u + 1013904223u;
            return (seme >> 8) % n;
        };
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
    if (!azienda().pronta) {
        state.SkipWithError("azienda non generata");
        return;
    }
    for (auto _ : state) {
        QByteArray rec(401, ' ');
        long letti = 0;
        for (host::LetturaFirstRec32(H, 8, 2, rec); host::SpGetErcode() == host::ErcodeFatto;
             host::LetturaNextRec32(H, 8, rec, 2))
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
    QByteArray rec(401, ' ');
    for (auto _ : state) {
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
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Movimenti);
}

BENCHMARK(BM_StampaDiProva)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneOrdinata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScansioneSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cellarix::bench::Raccolta raccolta;
    benchmark::RunSpecifiedBenchmarks(&raccolta);
    const double stampa = raccolta.tempi.value("BM_StampaDiProva");
    const double scansione = raccolta.tempi.value("BM_ScansioneOrdinata");
    const double sqlite = raccolta.tempi.value("BM_ScansioneSqlite");
    if (stampa > 0 && scansione > 0)
        std::printf("trade register test print / one ordered scan through the record manager = %.2f\n",
                    stampa / scansione);
    if (stampa > 0 && sqlite > 0)
        std::printf("trade register test print / plain SQLite scan = %.2f\n", stampa / sqlite);
    benchmark::Shutdown();
    host::VBEnd(H);
    return 0;
}
