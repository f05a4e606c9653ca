// The bottling register's print run of the OK button: its texts, the scan and the per-format summary
// within the registers' print frame.
#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"

namespace cellarix::velmrbot {

namespace {

const registri::CorniceStampa kCornice{.nomeFile = "RImb.txt"};

}  // namespace

bool Regimb::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    registri::RichiestaStampa richiesta(s.tstampa, opzioni.RiStampa, dstampa, DataIniziale, DataFinale);
    richiesta.opzioniIlleggibili = opzioni.illeggibile;
    richiesta.soloRiepilogo = s.Solo_Riepilogo;
    richiesta.orizzontale = opzioni.Orizzontale;
    registri::FasiStampa fasi{.fuocoTData = form.fuocoTData, .azzera = [this] { AzzeraDatiStampa(); }};
    fasi.progressivi = registri::RileggiProgressivi(handle, s.DepositoScelto.left(3), PosDep, ProgrDep, s.DepositoScelto);
    fasi.prepara = [&] {
        InitCatForTap();
        DepositoCorrente = s.DepositoScelto.left(3);
    };
    fasi.esamina = [&] { EsaminaMovMag(s, form); };
    fasi.esito = [&](registri::UnitaDefinitiva& unita) {
        // A definitive print whose period was not read whole marks, posts and stores nothing.
        if (ErroreLettura && s.definitiva())
            return;
        const auto totali = [&] { StampaTotaliFormati(s); };
        const bool stampate = registri::EsitoConRiepilogo(PMovMag != registri::UltimaRiga(ProgrDep), !s.Solo_Riepilogo,
                                                          s.Solo_Riepilogo, totali, [this] { ChiudiPagina(); }, titolo);
        if (!s.definitiva() || capienza.rifiutata())
            return;
        if (stampate)
            registri::ChiudiDefinitiva(unita, ScritturaFallita, {handle, DepositoCorrente, PosDep, UltimaData, PMovMag},
                                       titolo);
        else if (ScritturaFallita)
            // Nor does one that printed comments alone, when their marks could not all be written.
            unita.Annulla();
    };
    return registri::EseguiStampaRegistro(kCornice, richiesta, fasi,
                                          {handle, titolo, pagina, unitaAperta, tieniImmagini, &immagini, &capienza});
}

}  // namespace cellarix::velmrbot
