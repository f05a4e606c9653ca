#pragma once
// The empties database of a generated company, holding the given empties; false when it could not
// be made.
#include "platform/db/Database.h"
#include "shared/config/Configurazione.h"
#include "vuoti/DbVuoti.h"

#include <QString>

#include <span>

namespace cellarix::bench {

inline bool CreaDbVuotiCon(std::span<const char* const> vuoti)
{
    try {
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        auto d = db::Database::open(PercorsoDbVuoti());
        for (const char* v : vuoti)
            d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES (?,?,0.1,0.3)"),
                       {QString::fromLatin1(v), QStringLiteral("Vuoto ") + QString::fromLatin1(v)});
        d->close();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace cellarix::bench
