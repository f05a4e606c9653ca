/*
 * Deletes a movement and takes its quantity and value back out of the CONART record of its deposit
 * and article, inside one transaction. LatoMovimento gives the side to correct, which the caller
 * passes on to CancellaMovimento. Once the transaction is open, each failing exit rolls it back
 * before returning.
 */
#include "VELMTOOL/Cancellazione.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/win/PuntoDiArresto.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/Record.h"

namespace cellarix::velmtool {

namespace Movmag = rec::RecMovmag;
namespace Conart = rec::RecConart;

// Only sides 1 and 2 are swapped by a reversal; another value, such as 0, passes through and makes
// CancellaMovimento leave CONART alone.
int LatoMovimento(int caricoScarico, const QByteArray& movimento)
{
    const rec::Record m(Movmag::type, movimento);
    if (m.get(Movmag::StornoMov) != QLatin1String("1"))
        return caricoScarico;
    return caricoScarico == 1 ? 2 : caricoScarico == 2 ? 1 : caricoScarico;
}

EsitoCancellazione CancellaMovimento(qintptr h, const QByteArray& movimento, int16_t chiave, int lato)
{
    const rec::Record m(Movmag::type, movimento);
    if (!host::IniziaTransazione(h))
        return EsitoCancellazione::NonCancellato;
    if (host::CancellazioneRec32(h, host::file::MOVMAG, chiave, movimento, 0) < 0) {
        host::AnnullaTransazione(h);
        return EsitoCancellazione::NonCancellato;
    }
    if (lato == 1 || lato == 2) {
        rec::Record c(Conart::type);
        c.setBytes(Conart::CodDep, m.bytes(Movmag::CodDep));
        c.setBytes(Conart::CodArt, m.bytes(Movmag::CodArt));
        c.set(Conart::ChiaveAgg, u"000000");
        if (host::LetturaEqRec32(h, host::file::CONART, 1, c.image(), 0) > 0) {
            // The amounts come from the caller's image, which must therefore match the record on
            // file. A load of 5 worth 50 turns AltriCarichi 20 and ValCarichi 200 into 15 and 150.
            const double qta = m.get(Movmag::QtaMov);
            const double valore = m.get(Movmag::ValoreMov);
            if (lato == 1) {
                c.set(Conart::AltriCarichi, c.get(Conart::AltriCarichi) - qta);
                c.set(Conart::ValCarichi, c.get(Conart::ValCarichi) - valore);
            } else {
                c.set(Conart::AltriScarichi, c.get(Conart::AltriScarichi) - qta);
                c.set(Conart::ValVenduto, c.get(Conart::ValVenduto) - valore);
            }
            if (host::RiscritturaRec32(h, host::file::CONART, c.image()) < 0) {
                host::AnnullaTransazione(h);
                return EsitoCancellazione::ContabiliNonScritti;
            }
            // A record that is simply not there falls past both branches, and the deletion is
            // still committed.
            host::UnlockRec(h, host::file::CONART, c.image(), 1);
        } else if (host::SpGetErcode() < host::ErcodeChiaveInesistente) {
            host::AnnullaTransazione(h);
            return EsitoCancellazione::ContabiliIllegibili;
        }
    }
    if (!host::ConfermaTransazione(h)) {
        host::AnnullaTransazione(h);
        return EsitoCancellazione::NonCancellato;
    }
    PuntoDiArresto("cancellazione");
    return EsitoCancellazione::Fatto;
}

}  // namespace cellarix::velmtool
