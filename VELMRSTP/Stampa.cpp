// The tax-stamp register's print run of the OK button: its texts, the control print, the scan and the
// summary within the registers' print frame.
#include "VELMRSTP/Regtap.h"

#include "platform/host/RecordManager.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"

namespace cellarix::velmrstp {

namespace {

const registri::CorniceStampa kCornice{
    .verifica = "La stampa di controllo Esistenza Contrassegni è sempre all'ultima operazione di magazzino; "
                "indipendentemente dal periodo selezionato",
    .riepilogo = registri::DomandaRiepilogo::NellaPrima,
    .nomeFile = "ReTf.txt",
};

}  // namespace

bool Regtap::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    registri::RichiestaStampa richiesta(s.Tstampa, opzioni.RiStampa, dstampa, DataIniziale, DataFinale);
    richiesta.opzioniIlleggibili = opzioni.illeggibile;
    richiesta.soloRiepilogo = s.Solo_Riepilogo;
    const bool verifica = s.Tstampa == 2;
    registri::FasiStampa fasi{.fuocoTData = form.fuocoTData, .azzera = [this] { AzzeraDatiStampa(); }};
    fasi.progressivi = registri::RileggiProgressivi(handle, s.DepositoScelto.left(3), PosDep, ProgrDep, s.DepositoScelto);
    fasi.prepara = [&] {
        InitCatForTap();
        DepositoCorrente = s.DepositoScelto.left(3);
    };
    // A No to a stamp that does not exist ends the control print here, with the device closed.
    fasi.controllo = [this] { return CalcolaEsistenzaArticoli(); };
    fasi.esamina = [&] { EsaminaMovMag(s, form); };
    fasi.esito = [&](registri::UnitaDefinitiva& unita) {
        // After a read error nothing was marked or posted: the run ends with what the first pass showed.
        if (erroreLettura && s.Tstampa == 1)
            return;
        // The control print always prints its summary, on a page of its own.
        const bool stampate = PMovMag != registri::UltimaRiga(ProgrDep) || verifica;
        const auto totali = [&] { StampaTotaliTappi(s); };
        if (registri::EsitoConRiepilogo(stampate, !s.Solo_Riepilogo && !verifica, s.Solo_Riepilogo, totali,
                                        [this] { ChiudiPagina(); }, titolo) &&
            s.Tstampa == 1 && !capienza.rifiutata())
            registri::ChiudiDefinitiva(unita, scritturaFallita, {handle, DepositoCorrente, PosDep, UltimaData, PMovMag},
                                       titolo);
    };
    return registri::EseguiStampaRegistro(kCornice, richiesta, fasi,
                                          {handle, titolo, pagina, unitaAperta, tieniImmagini, &immagini, &capienza});
}

}  // namespace cellarix::velmrstp
