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

bool Regcom::MarcaDefinitiva(const rec::Record& letto)
{
    // A mark with a card update goes in one transaction with it, nested in the run's unit: a mark
    // that fails takes back its card update, and the run is then stored not at all. A mark alone
    // is one change, which stands or falls whole.
    bool aperta = false;
    bool bloccato = false;  // the rewrite locked the movement
    rec::Record mov = letto;
    rec::Record conart = schedaVuota_;
    int16_t esitoScheda = host::ErcodeChiaveInesistente;
    const auto fallito = [&](const QString& testo) {
        if (aperta)
            host::AnnullaTransazione(handle);
        if (bloccato)
            host::UnlockRec(handle, 8, mov.image(), 1);
        if (esitoScheda == host::ErcodeFatto)
            host::UnlockRec(handle, 4, conart.image(), 1);
        DefinitivaIncompleta = true;
        ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
        return false;
    };
    const auto nonMarcato = [&] {
        return fallito(QStringLiteral("Non è stato possibile marcare il movimento ") + letto.get(M::CodArt) +
                       QStringLiteral("n.doc.") + letto.get(M::NumDoc) + QLatin1Char('/') + letto.get(M::TipoDocMov));
    };
    // The marks go onto the flags as the movement was just read: the run holds the store's write
    // lock, so nothing changed it since, and another program's lock on it refuses the rewrite.
    QByteArray flag = registri::FlagRegistri(mov);
    // D1.
    bool scheda = false;
    if (opzioni.FleggaSchedeArticoli == QLatin1String("SI") && flag.at(0) != 'S') {
        flag[0] = 'S';
        scheda = true;
    }
    // D2.
    flag[PosInd - 1] = flag.at(PosInd - 1) == 'S' ? 'c' : 'C';
    mov.setBytes(M::FlagRegistri, flag);
    // The card of the movement's own deposit is read before the mark is written: the transaction
    // is taken only for a card that will be written.
    registri::Causale c;
    if (scheda) {
        c = consultazioni_.causale(mov.bytes(M::CodCausale), mov.bytes(M::StornoMov) == "1");
        conart.setBytes(C::InizioRec, " ");
        conart.setBytes(C::CodDep, mov.bytes(M::CodDep));
        conart.setBytes(C::CodArt, mov.bytes(M::CodArt));
        conart.setBytes(C::ChiaveAgg, "000000");
        host::LetturaEqRec32(handle, 4, 1, conart.image(), 1);
        esitoScheda = host::SpGetErcode();
    }
    const bool aggiorna = scheda && esitoScheda == host::ErcodeFatto && (c.tipo == 1 || c.tipo == 2);
    if (aggiorna) {
        aperta = host::IniziaTransazione(handle);
        if (!aperta)
            return nonMarcato();
    }
    // D3.
    if (host::RiscritturaRec32(handle, 8, mov.image()) != 1)
        return nonMarcato();
    bloccato = true;
    // D4.
    if (scheda && esitoScheda != host::ErcodeFatto && esitoScheda < host::ErcodeChiaveInesistente) {
        ui::messageBox(QStringLiteral("Errore nella lettura dei Dati Contabili della Categoria ") + mov.get(M::CodArt),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
    } else if (aggiorna) {
        const double unita = registri::CalcolaQta(mov.get(M::QtaMov));
        const double importo = mov.get(M::ValoreMov);
        if (c.tipo == 1) {
            conart.set(C::QtaCarichiPrec, conart.get(C::QtaCarichiPrec) + unita);
            conart.set(C::ValCarichiPrec, conart.get(C::ValCarichiPrec) + importo);
        } else {
            conart.set(C::QtaScarichiPrec, conart.get(C::QtaScarichiPrec) + unita);
            conart.set(C::ValScarichiPrec, conart.get(C::ValScarichiPrec) + importo);
        }
        if (host::RiscritturaRec32(handle, 4, conart.image()) != 1)
            return fallito(QStringLiteral("Non è stato possibile aggiornare i Dati Contabili dell' Articolo ") +
                           mov.get(M::CodArt));
    }
    if (aperta) {
        aperta = false;
        if (!host::ConfermaTransazione(handle))
            return nonMarcato();
    }
    registri::PuntoDiArresto("marca");
    host::UnlockRec(handle, 8, mov.image(), 1);
    if (esitoScheda == host::ErcodeFatto)
        host::UnlockRec(handle, 4, conart.image(), 1);
    return true;
}

}  // namespace cellarix::velmrtra
