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

#include "bench/Azienda.h"
#include "bench/Comune.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <benchmark/benchmark.h>

using namespace cellarix;
using namespace cellarix::velmexpo;

namespace {

constexpr qintptr H = 1;
constexpr int16_t ANAGRA = 0, ANGART = 1, CLIFOR = 3, MOVMAG = 8, TABCOM = 15, TABAZI = 14, TBOLLE = 16, TFATTU = 17,
                  SEDI = 42, TPAGAME = 55, PROVVIGIONI = 13, LISTINI = 29;
constexpr int Fatture = 20000;
constexpr int Righe = 5;
constexpr int Movimenti = Fatture * Righe;
constexpr int Articoli = 2000;
constexpr int Punti = 200;

using bench::Caso;
using bench::cifre;

struct Azienda : bench::AziendaGenerata {
    Azienda()
        : AziendaGenerata(H, {ANAGRA, ANGART, CLIFOR, MOVMAG, TABCOM, TABAZI, TBOLLE, TFATTU, SEDI, TPAGAME, PROVVIGIONI, LISTINI})
    {
        prepara();
    }

    bool genera() override
    {
        for (int i = 0; i < Articoli; ++i) {
            rec::Record r(rec::RecAngart::type);
            r.set(rec::RecAngart::CodArt, QStringLiteral("ART") + cifre(i, 5));
            if (!scrivi(ANGART, r))
                return false;
        }
        Caso caso(4242);
        namespace F = rec::RecTFattu;
        namespace M = rec::RecMovmag;
        long progressivo = 0;
        for (int n = 1; n <= Fatture; ++n) {
            const QString data = QStringLiteral("2025") + cifre(1 + (n - 1) * 12 / Fatture, 2) + cifre(1 + caso(28), 2);
            const QString numero = cifre(n, 6);
            rec::Record f(F::type);
            f.set(F::RegIvaFat, u"1");
            f.set(F::NumFat, numero);
            f.set(F::TipoDocFat, u"0");
            f.set(F::DataFat, data.toInt());
            f.set(F::CausaleFat, u"050");
            f.set(F::DepDocFat, u"000");
            f.set(F::ClienteFat, cifre(1 + caso(Punti), 6));
            if (!scrivi(TFATTU, f))
                return false;
            for (int r = 0; r < Righe; ++r) {
                rec::Record m(M::type);
                m.set(M::CodDep, u"000");
                m.set(M::ProgrMov, cifre(++progressivo, 6));
                m.set(M::CodArt, QStringLiteral("ART") + cifre(caso(Articoli), 5));
                m.set(M::DataReg, data);
                m.set(M::DataDocMov, data);
                m.set(M::TipoDocMov, u"F");
                m.set(M::NumDoc, numero);
                m.set(M::RigaMov, cifre(progressivo % 100000, 5));
                m.set(M::DepDocOrig, u"101");
                m.set(M::DataDocOrig, data);
                m.set(M::NumDocOrig, numero);
                m.set(M::SerieDocOrig, u"F");
                m.set(M::DataDocOrig2, data);
                m.set(M::StornoMov, u"0");
                m.set(M::CodCausale, u"050");
                m.set(M::RigaDocOrig, cifre(r, 3));
                m.set(M::DescrMov, u"Vino");
                m.set(M::QtaMov, double(1 + caso(50)));
                m.set(M::ValoreMov, double(1 + caso(500)));
                m.set(M::CodIva, u"22");
                if (!scrivi(MOVMAG, m))
                    return false;
            }
        }
        return true;
    }
};

// Where --copia=FILE asked the last export file to be kept, to compare it between builds.
QString copia;

Azienda& azienda()
{
    static Azienda a;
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
