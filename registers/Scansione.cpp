/*
 * Walks file 8 from its first record, letting a callback judge each movement, and turns read
 * errors and tied lines into the scan's single outcome.
 */
#include "registers/Scansione.h"

#include "platform/host/RecordManager.h"

namespace cellarix::registri {

EsitoScansione ScorriMovimenti(qintptr h, rec::Record& mov, bool muta, const ListaOrdinata& righe, qsizetype distinte,
                               const std::function<EsitoScansione()>& esamina,
                               const std::function<EsitoScansione(int16_t codice)>& erroreLettura)
{
    constexpr int16_t movimenti = 8;
    const int16_t chiave = muta ? 1 : 2;
    // The store read whole, page after page: copied, not touched through its map.
    const host::ConLettureComplete complete(h, muta);
    host::LetturaFirstRec32(h, movimenti, chiave, mov.image(), QString(), 0, 0);
    // Even an empty file sends a silent scan to key 2, where the failed first read skips the loop
    // and gives Finita without calling erroreLettura.
    if (muta && host::SpGetErcode() != host::ErcodeFatto)
        return EsitoScansione::DaRifare;
    while (host::SpGetErcode() == host::ErcodeFatto) {
        const EsitoScansione e = esamina();
        if (e != EsitoScansione::Avanti)
            return e;
        host::LetturaNextRec32(h, movimenti, mov.image(), chiave, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice != host::ErcodeFatto && codice != host::ErcodeFineLettura)
            return muta ? EsitoScansione::DaRifare : erroreLettura(codice);
    }
    // Ties can be judged only here, once esamina has seen the last movement and righe is complete.
    return muta && !righe.distinteFino(distinte) ? EsitoScansione::DaRifare : EsitoScansione::Finita;
}

}  // namespace cellarix::registri
