// The trade register's print run of the OK button: its texts, the maintenance run's question and outcome, the
// scan and its outcome within the registers' print frame.
#include "VELMRTRA/Regcom.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Progressivi.h"
#include "registers/StampaRegistro.h"
#include "registers/Unita.h"
#include "shared/text/VbText.h"

#include <stdexcept>

namespace cellarix::velmrtra {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// vb::Val takes the number at the start of a text. One too large for a double counts as 0 here,
// and ElencoOperazioni, which tests for a value other than 0, then leaves that causal or document
// out of its list instead of letting the exception end the question.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The operations a maintenance run would do, as its confirmation lists them.
QString ElencoOperazioni(const OpzioniRegcom& o)
{
    QString t = QStringLiteral("Questa procedura esegue sui movimenti del periodo selezionato le seguenti operazioni:") + kCrLf;
    // ValCampo holds a change of state: its first character is the state the movements leave, its
    // last the one they go to. With "NS", code "0" words the change from "Non stampare" to
    // "stampato". A single character serves as both, and an empty text leaves both words out.
    const QString primo = o.ValCampo.left(1);
    const QString ultimo = o.ValCampo.right(1);
    // A character other than S, N or blank gives an empty string, so the line still appears with
    // that half missing.
    const auto parola = [](const QString& c, const char* s, const char* n, const char* b) {
        if (c == QLatin1String("S"))
            return QString::fromUtf8(s);
        if (c == QLatin1String("N"))
            return QString::fromUtf8(n);
        if (c == QLatin1String(" "))
            return QString::fromUtf8(b);
        return QString();
    };
    // The codes exclude one another, so at most one of these lines is listed; a value outside "0"
    // to "7", such as the "NO" that EsitoManutenzione tests for, adds none.
    const QString& sf = o.SFleggaSchedeArticoli;
    if (sf == QLatin1String("0"))
        t += QStringLiteral("- Trasforma i movimenti su Schede Articoli da ") +
             parola(primo, " stampato ", " Non stampare ", " stampare ") +
             parola(ultimo, " a stampato ", " a da Non stampare ", " a da stampare ") + kCrLf;
    else if (sf == QLatin1String("1"))
        t += QStringLiteral("- Ripristina il movimento come da trattare con impegno componenti ") + kCrLf;
    else if (sf == QLatin1String("2"))
        t += QStringLiteral("- Ripristina il movimento come da passare sulle statistiche ") + kCrLf;
    else if (sf == QLatin1String("3"))
        t += QStringLiteral("- Trasforma i movimenti da ") +
             parola(primo, " movimento con testata compattata ", " movimento con testata ", " movimento senza testata ") +
             parola(ultimo, " a movimento con testata compattata ", " a movimento con testata ",
                    " a movimento senza testata ") +
             kCrLf;
    else if (sf == QLatin1String("4"))
        t += QStringLiteral("- Flag Non utilizzato. Se ne sconsiglia l'uso") + kCrLf;
    else if (sf == QLatin1String("5"))
        t += QStringLiteral("- Ripristina il movimento da stampare sul Reg. di Imbott. Se ne sconsiglia l'uso") + kCrLf;
    else if (sf == QLatin1String("6"))
        t += QStringLiteral("- Ripristina il movimento da stampare su Reg. Tappi Fiscali. Se ne sconsiglia l'uso") + kCrLf;
    else if (sf == QLatin1String("7"))
        t += QStringLiteral("- Ripristina il movimento come non esportato") + kCrLf;
    if (o.SFleggaRegistriCantina == QLatin1String("SI"))
        t += QStringLiteral("- Ripristina la stampa dei movimenti sui Registri di Cantina") + kCrLf;
    if (o.FleggaRegistriCantina == QLatin1String("SI"))
        t += QStringLiteral("- Disattiva la stampa dei movimenti sui Registri di Cantina") + kCrLf;
    if (o.AzzeraMovimentiCantina == QLatin1String("SI")) {
        t += QStringLiteral("- Annulla i movimenti generati dai bollati o dal cambio esercizio") + kCrLf;
        if (valore(o.TrattaRegistriCantina_codCau) != 0)
            t += QStringLiteral("  con causale di magazzino ") + o.TrattaRegistriCantina_codCau + kCrLf;
    }
    if (!o.AzzeraMovimentiDeposito.isEmpty())
        t += QStringLiteral("- Annulla i movimenti del deposito ") + o.AzzeraMovimentiDeposito + kCrLf;
    if (o.AzzeraCodiceCambio == QLatin1String("SI"))
        t += QStringLiteral("- Ripulisce i Campi Cambio e Valuta se Valore codice valuta=0") + kCrLf;
    // The causal and the document are listed once, below the operations they go with. When
    // AzzeraMovimentiCantina is "SI" as well, the causal appears twice, each time under its own
    // group.
    if (o.FleggaRegistriCantina == QLatin1String("SI") || o.SFleggaRegistriCantina == QLatin1String("SI") ||
        !o.AzzeraMovimentiDeposito.isEmpty()) {
        if (valore(o.TrattaRegistriCantina_codCau) != 0)
            t += QStringLiteral("  con causale di magazzino ") + o.TrattaRegistriCantina_codCau + kCrLf;
        if (valore(o.TrattaRegistriCantina_NumDoc) != 0) {
            t += QStringLiteral("  con Documento n. ") + o.TrattaRegistriCantina_NumDoc;
            // A suffix "A" turns document 12 into "12/A"; one of blanks alone is left out, or a
            // bare slash would follow the number.
            if (!o.TrattaRegistriCantina_AlfDoc.trimmed().isEmpty())
                t += QLatin1Char('/') + o.TrattaRegistriCantina_AlfDoc;
            t += kCrLf;
        }
    }
    return t;
}

const registri::CorniceStampa kCornice{
    .verifica = "La stampa di controllo Esistenza Categorie è sempre all'ultima operazione di magazzino; "
                "indipendentemente dal periodo selezionato",
    .nomeFile = "RCom.txt",
    .titoloFile = "Salva su file Temporaneo",
};

}  // namespace

// The esito phase of EseguiStampa calls this for a maintenance run, where PMovMag counts the
// movements treated. Cancelled movements are tested first because they call for a rebuild of the
// stock, and their box replaces the plain count, which is told for dstampa 1 alone. A deposit's
// cancelling is told even when the count is 0.
void Regcom::EsitoManutenzione(int dstampa)
{
    const OpzioniRegcom& o = opzioni;
    const bool si = o.AzzeraMovimentiCantina == QLatin1String("SI");
    if ((si && PMovMag != 0) || !o.AzzeraMovimentiDeposito.isEmpty()) {
        ui::beep();
        ui::messageBox(QStringLiteral("Sono stati azzerati n. ") + vb::Str(PMovMag) +
                           QStringLiteral(" movimenti di magazzino. E' necessario lanciare la ricostruzione totale del "
                                          "magazzino"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
    } else if (dstampa == 1 &&
               (o.FleggaRegistriCantina == QLatin1String("SI") || o.SFleggaRegistriCantina == QLatin1String("SI") ||
                o.SFleggaSchedeArticoli != QLatin1String("NO") || o.AzzeraCodiceCambio == QLatin1String("SI"))) {
        ui::beep();
        ui::messageBox(QStringLiteral("Sono stati trattati n. ") + vb::Str(PMovMag) +
                           QStringLiteral(" movimenti di magazzino. Elaborazione Terminata"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
    }
    // The counts above are of what was done; what the archives refused is told apart.
    if (ManutenzioniFallite > 0)
        ui::messageBox(QStringLiteral("Non è stato possibile trattare n. ") + vb::Str(ManutenzioniFallite) +
                           QStringLiteral(" movimenti di magazzino"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
}

// Fills in the request and the phases, hands them to registri::EseguiStampaRegistro and returns
// its result; on false CmdOK_Click goes no further. The phases hold s, form and depositi by
// reference, so they are valid only until this method returns.
bool Regcom::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    // The phases share this copy: a change one of them makes reaches the later ones and leaves the
    // caller's selections alone.
    Selezioni s = sel;
    registri::RichiestaStampa richiesta(s.Tstampa, opzioni.RiStampa, dstampa, DataIniziale, DataFinale);
    richiesta.opzioniIlleggibili = opzioni.illeggibile;
    // OKSflegga comes from the form's VerificaParCantina, which must have checked the options in
    // use before the print starts.
    richiesta.manutenzione = OKSflegga == 1;
    richiesta.soloRiepilogo = s.Solo_Riepilogo;
    // Kept because prepara may cut NDepositi to 1. The azzera phase puts it back, so printing one
    // deposit out of 3 leaves 3 for the next run.
    const int16_t depositi = NDepositi;
    registri::FasiStampa fasi{.fuocoTData = form.fuocoTData};
    fasi.primaDomanda = [this] {
        if (!opzioni.manutenzione())
            return true;
        // One option puts the movements back to be printed on the cellar registers, the other
        // takes them off. With both at "SI" the run is refused before its operations are listed.
        if (opzioni.FleggaRegistriCantina == QLatin1String("SI") &&
            opzioni.SFleggaRegistriCantina == QLatin1String("SI")) {
            registri::Informa(QStringLiteral("Non sono ammesse le selezioni fatte IN CANTINA.INI"), titolo);
            return false;
        }
        return registri::Chiedi(ElencoOperazioni(opzioni) + QStringLiteral("Vuoi Continuare ?"),
                                QStringLiteral("Ripristino-Rettifica Stampa Movimenti"));
    };
    // The deposit's code is the first three characters of its text in the combo, "001" in "001
    // Cantina Centrale".
    fasi.progressivi = registri::RileggiProgressivi(handle, s.DepositoScelto.left(3), PosDep, ProgrDep, s.DepositoScelto);
    // The form uses one Regcom for all its runs, so the marks of the previous run are cleared
    // here; an old DefinitivaIncompleta would otherwise undo the next definitive print.
    fasi.prepara = [&] {
        InitCatForTap(s.Solo_Intra);
        CodDepSel = s.DepositoScelto.left(3);
        // Without all deposits the scan and the summary keep the chosen deposit's totals alone.
        if (!s.TuttiIDepositi)
            NDepositi = 1;
        DefinitivaIncompleta = false;
        ManutenzioniFallite = 0;
    };
    // The result is a fixed true: this phase loads the stock of the articles and does not itself
    // stop the run.
    fasi.controllo = [&] {
        CaricaEsistenzaArticoli(s);
        return true;
    };
    fasi.esamina = [&] { EsaminaMovMag(s, form); };
    fasi.esito = [&](registri::UnitaDefinitiva& unita) {
        // Used after a print with lines, and handed to NienteDaStampare together with
        // Solo_Riepilogo when there are none.
        const auto riepilogo = [&] {
            StampaTotaliCategorie(s);
            pagina.ChiusuraPagina();
        };
        // In a register print PMovMag is the number of the last line, so finding it equal to the
        // stored one means that the scan added nothing: 120 against 120 is nothing, 125 against
        // 120 is five new lines. Intra operations and maintenance are tested against 0 instead.
        // Tstampa 2 is exempt from the line test.
        const bool niente = (s.Tstampa != 2 && OKSflegga == 0 && PMovMag == registri::UltimaRiga(ProgrDep)) ||
                            ((s.Solo_Intra || OKSflegga == 1) && PMovMag == 0);
        if (niente) {
            // With UscitaDaStampa at "s" the run ends without the message that there was nothing
            // to print.
            if (UscitaDaStampa != QLatin1String("s"))
                registri::NienteDaStampare(registri::NienteDaTrattare(OKSflegga == 0 ? MovMagPre : 0, s.TData),
                                           titolo, s.Solo_Riepilogo, riepilogo);
            // Nor does one without lines: the cards it updated wait for marks it could not write.
            if (s.Tstampa == 1 && DefinitivaIncompleta)
                unita.Annulla();
        } else if (OKSflegga == 0) {
            // The register's page is closed before the summary, which closes its own. Tstampa 2
            // and a summary alone have no register page to close.
            if (s.Tstampa != 2 && !s.Solo_Riepilogo) {
                // The note explains the (*) mark and must be written before ChiusuraPagina ends
                // the page.
                if (OkRaggruppato == 1)
                    pagina.scriviNota(QStringLiteral("    (*) - Riga comprensiva di tutti i movimenti del giorno"));
                pagina.ChiusuraPagina();
            }
            riepilogo();
            // A definitive print that could not write all it must stores nothing: a rerun prints
            // the same period with the same numbering.
            if (s.Tstampa == 1 && DefinitivaIncompleta) {
                // Undone before the box opens, so the unit is not held while the user reads.
                unita.Annulla();
                ui::messageBox(QStringLiteral("Non sono stati aggiornati i progressivi sul deposito <") + CodDepSel +
                                   QLatin1Char('>') + kCrLf + registri::StampaNonRegistrata(),
                               titolo, ui::Buttons::OK, ui::Icon::Information);
            } else if (s.Tstampa == 1 && !capienza.rifiutata()) {
                registri::ChiudiDefinitiva(unita, false, {handle, CodDepSel, PosDep, UltimaData, PMovMag}, titolo);
            }
        }
        // A maintenance run has no unit: what it did is told before the device closes.
        if (OKSflegga == 1)
            EsitoManutenzione(dstampa);
    };
    fasi.azzera = [&] {
        ReimpostaStampa();
        NDepositi = depositi;
    };
    return registri::EseguiStampaRegistro(kCornice, richiesta, fasi,
                                          {handle, titolo, pagina, unitaAperta, tieniImmagini, &immagini, &capienza});
}

}  // namespace cellarix::velmrtra
