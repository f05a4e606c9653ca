// VE___TNC.TXT, the section file of the delivery notes: its texts read, the sections it lacks appended.
#include "fuzz/Ambiente.h"
#include "VELMPDOC/Testi.h"

using namespace cellarix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QString dbVuoti = fuzz::Cartella() + QStringLiteral("/VE001VUO.MDB");
    fuzz::ScriviFile(QStringLiteral("VE___TNC.TXT"), dati, n);
    velmpdoc::TestiSezioni testi;
    velmpdoc::LeggiDescNomCom(dbVuoti, testi);
    return 0;
}
