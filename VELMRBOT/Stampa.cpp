// The bottling register's print run of the OK button: its texts, the scan and the per-format summary
// within the registers' print frame.
#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"

namespace cellarix::velmrbot {

bool Regimb::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    // With the reprint option every run is a test print.
    if (opzioni.RiStampa == QLatin1String("SI"))
        s.tstampa = 0;
    registri::CorniceStampa cornice;
    cornice.nomeFile = "RImb.txt";
    registri::RichiestaStampa richiesta;
    richiesta.tstampa = s.tstampa;
    richiesta.ristampa = opzioni.RiStampa == QLatin1String("SI");
    richiesta.soloRiepilogo = s.Solo_Riepilogo;
    richiesta.orizzontale = opzioni.Orizzontale;
    richiesta.dstampa = dstampa;
    richiesta.dataIniziale = DataIniziale;
    richiesta.dataFinale = DataFinale;

    registri::FasiStampa fasi;
    fasi.fuocoTData = form.fuocoTData;
    fasi.esegui = [&](registri::UnitaDefinitiva& unita) {
        InitCatForTap();
        DepositoCorrente = s.DepositoScelto.left(3);
        {
            // A test print keeps the movements its first pass collects and prints from them; a
            // definitive one reads each again by key from the rows the store keeps for its unit (the
            // unit's own writes follow them).
            // The cards a unit updates movement by movement, many movements to a card.
            const registri::TenutaScansione tenuta(handle, tieniImmagini, &immagini, !s.definitiva(), unita.aperta(),
                                                   unita.aperta());
            EsaminaMovMag(s, form);
        }
        const auto riepilogo = [&] {
            StampaTotaliFormati(s);
            ChiudiPagina();
        };
        if (ErroreLettura && s.definitiva()) {
            // The period was not read whole: nothing is marked, posted or stored.
        } else if (PMovMag != registri::UltimaRiga(ProgrDep)) {
            // Some register line was printed.
            if (!s.Solo_Riepilogo)
                ChiudiPagina();
            riepilogo();
            if (s.definitiva())
                registri::ChiudiDefinitiva(unita, ScritturaFallita, handle, DepositoCorrente, PosDep, UltimaData,
                                           PMovMag, titolo);
        } else {
            registri::NienteDaStampare(QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato"),
                                       titolo, s.Solo_Riepilogo, riepilogo);
        }
    };
    fasi.azzera = [this] { AzzeraDatiStampa(); };
    return registri::EseguiStampaRegistro(cornice, richiesta, fasi, handle, titolo, pagina, unitaAperta);
}

}  // namespace cellarix::velmrbot
