// The tax-stamp register's print run of the OK button: its texts, the scan, the control print and the
// summary within the registers' print frame.
#include "VELMRSTP/Regtap.h"

#include "platform/host/RecordManager.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"

namespace cellarix::velmrstp {

bool Regtap::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    if (opzioni.RiStampa == QLatin1String("SI"))
        s.Tstampa = 0;
    registri::CorniceStampa cornice;
    cornice.verifica = "La stampa di controllo Esistenza Contrassegni è sempre all'ultima operazione di magazzino; "
                       "indipendentemente dal periodo selezionato";
    cornice.riepilogo = registri::DomandaRiepilogo::NellaPrima;
    cornice.nomeFile = "ReTf.txt";
    registri::RichiestaStampa richiesta;
    richiesta.tstampa = s.Tstampa;
    richiesta.ristampa = opzioni.RiStampa == QLatin1String("SI");
    richiesta.soloRiepilogo = s.Solo_Riepilogo;
    richiesta.dstampa = dstampa;
    richiesta.dataIniziale = DataIniziale;
    richiesta.dataFinale = DataFinale;

    registri::FasiStampa fasi;
    fasi.fuocoTData = form.fuocoTData;
    fasi.esegui = [&](registri::UnitaDefinitiva& unita) {
        InitCatForTap();
        DepositoCorrente = s.DepositoScelto.left(3);
        const bool verifica = s.Tstampa == 2;
        // A No to a stamp that does not exist ends the control print here, with the device closed.
        if (verifica && !CalcolaEsistenzaArticoli())
            return;
        {
            // A test print keeps the movements its first pass collects and prints from them; a
            // definitive one reads each again by key from the rows the store keeps for its unit
            // (the unit's own writes follow them).
            // The cards a unit updates movement by movement, many movements to a card.
            const registri::TenutaScansione tenuta(handle, tieniImmagini, &immagini, s.Tstampa == 0, unita.aperta(),
                                                   unita.aperta());
            EsaminaMovMag(s, form);
        }
        const auto riepilogo = [&] {
            StampaTotaliTappi(s);
            ChiudiPagina();
        };
        if (erroreLettura && s.Tstampa == 1) {
            // Nothing was marked or posted: the run ends with what the first pass showed.
        } else if (PMovMag != registri::UltimaRiga(ProgrDep) || verifica) {
            if (!s.Solo_Riepilogo && !verifica)
                ChiudiPagina();
            riepilogo();
            if (s.Tstampa == 1)
                registri::ChiudiDefinitiva(unita, scritturaFallita, handle, DepositoCorrente, PosDep, UltimaData,
                                           PMovMag, titolo);
        } else {
            registri::NienteDaStampare(QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato"),
                                       titolo, s.Solo_Riepilogo, riepilogo);
        }
    };
    fasi.azzera = [this] { AzzeraDatiStampa(); };
    return registri::EseguiStampaRegistro(cornice, richiesta, fasi, handle, titolo, pagina, unitaAperta);
}

}  // namespace cellarix::velmrstp
