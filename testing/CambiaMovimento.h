#pragma once
// A change another program makes to a movement (while a run waits on a question, or before it): the
// first movement in key-1 order that quale accepts is rewritten with its quantity times fattore, or
// deleted.
#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"

#include <QString>

#include <functional>

namespace cellarix::testing {

// The first movement in key-1 order that quale accepts, into mov; false when there is none.
inline bool PrimoMovimento(qintptr h, const std::function<bool(const rec::Record&)>& quale, rec::Record& mov)
{
    for (host::LetturaFirstRec32(h, 8, 1, mov.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(h, 8, mov.image(), 1, QString(), 0, 0))
        if (quale(mov))
            return true;
    return false;
}

// False when no movement was accepted or the rewrite failed.
inline bool MoltiplicaQuantita(qintptr h, const std::function<bool(const rec::Record&)>& quale, double fattore)
{
    namespace M = rec::RecMovmag;
    rec::Record mov(M::type);
    if (!PrimoMovimento(h, quale, mov))
        return false;
    mov.set(M::QtaMov, mov.get(M::QtaMov) * fattore);
    return host::RiscritturaRec32(h, 8, mov.image()) > 0;
}

// False when no movement was accepted or the deletion failed.
inline bool CancellaMovimento(qintptr h, const std::function<bool(const rec::Record&)>& quale)
{
    rec::Record mov(rec::RecMovmag::type);
    return PrimoMovimento(h, quale, mov) && host::CancellazioneRec32(h, 8, 1, mov.image(), 0) == 1;
}

}  // namespace cellarix::testing
