#pragma once
// What the empties' benchmark companies share: their empties database and the records that make
// empties of articles (the delivery, return and sale causals, the empties and a wine).
#include "platform/db/Database.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "vuoti/DbVuoti.h"

#include <QString>

#include <functional>
#include <span>
#include <utility>

namespace cellarix::bench {

// The empties database holding the given empties; false when it could not be made.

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

// Causals 100 (return), 101 (delivery) and 050 (sale), the empties as articles of group TV and the
// wine "VINO"; through scrivi(file, record).
inline bool ScriviArticoliVuoti(const std::function<bool(int16_t, const rec::Record&)>& scrivi,
                                std::span<const char* const> vuoti)
{
    namespace A = rec::RecAngart;
    namespace CM = rec::RecCaum;
    const std::pair<const char*, const char*> causali[] = {{"100", "2"}, {"101", "1"}, {"050", "0"}};
    for (const auto& [codice, tipo] : causali) {
        rec::Record r(CM::type);
        r.set(CM::CodTabella, u"CM ");
        r.set(CM::CodCaum, QString::fromLatin1(codice));
        r.set(CM::DescrCausale, QStringLiteral("Causale ") + QString::fromLatin1(codice));
        r.set(CM::SegnoCausale, QString::fromLatin1(tipo));
        if (!scrivi(15, r))
            return false;
    }
    for (const char* v : vuoti) {
        rec::Record r(A::type);
        r.set(A::CodArt, QString::fromLatin1(v));
        r.set(A::DescrArt, QStringLiteral("Vuoto a rendere"));
        r.set(A::GruppoMerc, u"TV");
        r.set(A::SottogruppoMerc, u"VUO");
        if (!scrivi(1, r))
            return false;
    }
    rec::Record vino(A::type);
    vino.set(A::CodArt, u"VINO");
    vino.set(A::GruppoMerc, u"VI");
    return scrivi(1, vino);
}

}  // namespace cellarix::bench
