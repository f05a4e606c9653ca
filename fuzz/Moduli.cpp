// A print module of the delivery notes ("D_IMG\BO___000.IMG" and the like): checked as a run checks it
// before printing, then each of its lines compiled as the print pass lays them out.
#include "fuzz/Ambiente.h"
#include "VELMPDOC/Documenti.h"
#include "VELMPDOC/Testi.h"
#include "platform/win/Windows.h"

#include <QDir>

namespace cellarix::velmpdoc {

struct ProvaModuli {
    static void Prova(const uint8_t* dati, size_t n)
    {
        static const QString dbVuoti = fuzz::Cartella() + QStringLiteral("/AZI/001/VE001VUO.MDB");
        static const bool cartella = QDir().mkpath(fuzz::Cartella() + QStringLiteral("/AZI/D_IMG"));
        (void)cartella;
        fuzz::ScriviFile(QStringLiteral("AZI/D_IMG/BO___000.IMG"), dati, n);
        Documenti d(0);
        d.Percorso_dbvuoti = dbVuoti;
        d.m.tstampa = 2;
        d.m.Modulo = QStringLiteral("000");
        QStringList righe;
        if (!d.ControllaModulo(&righe).isEmpty())
            return;
        for (const QString& r : righe)
            d.compilata(r);
    }
};

}  // namespace cellarix::velmpdoc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    cellarix::velmpdoc::ProvaModuli::Prova(dati, n);
    return 0;
}
