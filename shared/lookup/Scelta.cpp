/*
 * Keeps one array of eleven texts for the whole program, empty at first, and hands out references
 * that callers read and assign.
 */
#include "shared/lookup/Scelta.h"

#include "shared/forms/ErroreSub.h"

#include <array>

namespace cellarix {

QString& Scelta(int indice)
{
    static std::array<QString, 11> elementi;
    if (indice < 0 || indice >= int(elementi.size()))
        throw errore::di(errore::IndiceFuoriIntervallo);
    return elementi[std::size_t(indice)];
}

}  // namespace cellarix
