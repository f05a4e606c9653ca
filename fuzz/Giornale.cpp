// The journal an export run leaves beside its files, and the store's note of the run, as a start reads
// them to complete or undo an export that was stopped.
#include "fuzz/Ambiente.h"
#include "VELMEXPO/Consegna.h"

#include <cstdlib>

using namespace cellarix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QByteArray ingresso = fuzz::Dati(dati, n);
    // The same bytes taken as the journal's lines and as the note's data.
    const velmexpo::LetturaGiornale l = velmexpo::LeggiGiornale(ingresso, ingresso);
    if (l.documenti >= 0 && !l.notaRiscritta)
        std::abort();
    return 0;
}
