// What a definitive print writes movement by movement.
#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Causali.h"
#include "registers/Registrazioni.h"
#include "registers/Unita.h"
#include "shared/records/Records.h"

#include <stdexcept>

namespace cellarix::velmrtra {

namespace C = rec::RecConart;
namespace M = rec::RecMovmag;

// The run's unit holds the store's write lock, and whatever of a movement's writes fails, the run is
// stored not at all (DefinitivaIncompleta): each write stands alone, with no transaction of its own.
// The cards are brought up to date as the print goes, so that their sums keep its order; the marks
// go after it, in the store's order, onto the flags as the movement is stored.

bool Regcom::MarcaDefinitiva(const rec::Record& mov, qsizetype immagine)
{
    // D1. The card of the movement's own deposit.
    if (opzioni.FleggaSchedeArticoli == QLatin1String("SI") && registri::PrimoFlagRegistri(mov) != 'S') {
        const registri::Causale c = consultazioni_.causale(mov.bytes(M::CodCausale), mov.bytes(M::StornoMov) == "1");
        rec::Record conart = schedaVuota_;
        conart.setBytes(C::InizioRec, " ");
        conart.setBytes(C::CodDep, mov.bytes(M::CodDep));
        conart.setBytes(C::CodArt, mov.bytes(M::CodArt));
        conart.setBytes(C::ChiaveAgg, "000000");
        host::LetturaEqRec32(handle, 4, 1, conart.image(), 1);
        const int16_t esito = host::SpGetErcode();
        // D4.
        if (esito != host::ErcodeFatto && esito < host::ErcodeChiaveInesistente) {
            ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") + mov.get(M::CodArt),
                           titolo, ui::Buttons::OK, ui::Icon::Information);
        } else if (esito == host::ErcodeFatto) {
            bool scritta = true;
            if (c.tipo == 1 || c.tipo == 2) {
                const double unita = registri::CalcolaQta(mov.get(M::QtaMov));
                const double importo = mov.get(M::ValoreMov);
                if (c.tipo == 1) {
                    conart.set(C::QtaCarichiPrec, conart.get(C::QtaCarichiPrec) + unita);
                    conart.set(C::ValCarichiPrec, conart.get(C::ValCarichiPrec) + importo);
                } else {
                    conart.set(C::QtaScarichiPrec, conart.get(C::QtaScarichiPrec) + unita);
                    conart.set(C::ValScarichiPrec, conart.get(C::ValScarichiPrec) + importo);
                }
                scritta = host::RiscritturaRec32(handle, 4, conart.image()) == 1;
            }
            host::UnlockRec(handle, 4, conart.image(), 1);
            if (!scritta) {
                DefinitivaIncompleta = true;
                ui::messageBox(QStringLiteral("Non è stato possibile aggiornare i Dati Contabili dell' Articolo ") +
                                   mov.get(M::CodArt),
                               titolo, ui::Buttons::OK, ui::Icon::Information);
                return false;
            }
        }
    }
    marche_.aggiungi(mov, immagine, 0);
    return true;
}

bool Regcom::ScriviMarche(rec::Record& mov)
{
    // A run that stores nothing need not write them.
    if (DefinitivaIncompleta) {
        marche_.clear();
        return false;
    }
    marche_.scrivi(handle, mov, [&](bool letto, char) {
        if (letto) {
            QByteArray flag = registri::FlagRegistri(mov);
            // D1.
            if (opzioni.FleggaSchedeArticoli == QLatin1String("SI"))
                flag[0] = 'S';
            // D2.
            flag[PosInd - 1] = flag.at(PosInd - 1) == 'S' ? 'c' : 'C';
            mov.setBytes(M::FlagRegistri, flag);
            // D3. Another program's lock on the movement refuses the rewrite.
            if (host::RiscritturaRec32(handle, 8, mov.image()) == 1) {
                registri::PuntoDiArresto("marca");
                host::UnlockRec(handle, 8, mov.image(), 1);
                return true;
            }
        }
        DefinitivaIncompleta = true;
        ui::messageBox(QStringLiteral("Non è stato possibile marcare il movimento ") + mov.get(M::CodArt) +
                           QStringLiteral("n.doc.") + mov.get(M::NumDoc) + QLatin1Char('/') + mov.get(M::TipoDocMov),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    });
    return !DefinitivaIncompleta;
}

}  // namespace cellarix::velmrtra
