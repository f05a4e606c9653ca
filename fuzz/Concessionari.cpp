// VE__BREM.TXT, the dealers' parameter store of the export: its list of dealers and each dealer's
// parameters as the export runs load them.
#include "fuzz/Ambiente.h"
#include "VELMEXPO/Parametri.h"

#include <QStringList>

using namespace cellarix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QString percorso = fuzz::ScriviFile(QStringLiteral("VE__BREM.TXT"), dati, n);
    QStringList codici = velmexpo::ListaFornitori(percorso);
    codici << QStringLiteral("01-") << QStringLiteral("-");
    for (const QString& voce : codici) {
        velmexpo::Concessionario p;
        p.CodConcessionario = voce.section(u'-', 0, 0);
        velmexpo::CaricaConcessionario(percorso, p);
        for (int i = -1; i <= 200; ++i) {
            p.vastro(i);
            p.brem(i);
        }
        // Loading writes the missing templates: the next dealer reads the file as it is now.
        fuzz::ScriviFile(QStringLiteral("VE__BREM.TXT"), dati, n);
    }
    return 0;
}
