#pragma once
// A change another program makes to a movement while a run waits on a question: the first movement
// in key-1 order that quale accepts is rewritten with its quantity times fattore.
#include "platform/host/RecordManager.h"
#include "shared/records/Records.h"

#include <QString>

#include <functional>

namespace cellarix::testing {

// False when no movement was accepted or the rewrite failed.
inline bool MoltiplicaQuantita(qintptr h, const std::function<bool(const rec::Record&)>& quale, double fattore)
{
    namespace M = rec::RecMovmag;
    rec::Record mov(M::type);
    for (host::LetturaFirstRec32(h, 8, 1, mov.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(h, 8, mov.image(), 1, QString(), 0, 0)) {
        if (quale(mov)) {
            mov.set(M::QtaMov, mov.get(M::QtaMov) * fattore);
            return host::RiscritturaRec32(h, 8, mov.image()) > 0;
        }
    }
    return false;
}

}  // namespace cellarix::testing
