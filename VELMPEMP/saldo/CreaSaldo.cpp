#include "VELMPEMP/saldo/CreaSaldo.h"

namespace cellarix::velmpemp {

int16_t Crea_Mov_Da_StoMag(const RichiestaSaldo&)
{
    return 0;
}

}  // namespace cellarix::velmpemp
