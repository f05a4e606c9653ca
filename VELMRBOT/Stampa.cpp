// The print run of the OK button: checks, confirmations, output device, scan, summary, close.
#include "VELMRBOT/Regimb.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/output/DispositivoUscita.h"

#include <QScopeGuard>

namespace cellarix::velmrbot {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool conferma(const QString& testo, const QString& titolo, bool suono = true)
{
    if (suono)
        ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

}  // namespace

bool Regimb::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    // 1. With the reprint option every run is a test print.
    const bool ristampa = opzioni.RiStampa == QLatin1String("SI");
    if (ristampa)
        s.tstampa = 0;
    // 2. Period.
    const auto rifiuta = [&](const char* testo) {
        ui::beep();
        ui::messageBox(QString::fromUtf8(testo), titolo, ui::Buttons::OK, ui::Icon::Information);
        if (form.fuocoTData)
            form.fuocoTData();
        return false;
    };
    if (DataIniziale == 0 || DataFinale == 0)
        return rifiuta("Il Periodo di Stampa e' obbligatorio");
    if (DataIniziale > DataFinale)
        return rifiuta("Il Periodo di Stampa richiesto e' incoerente");
    // 3. Definitive print.
    if (s.definitiva()) {
        const QString def = QStringLiteral("Stampa Definitiva");
        if (!conferma(QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli archivi") +
                          kCrLf + QStringLiteral("non siano utilizzati da nessun altro utente.") + kCrLf +
                          QStringLiteral("Vuoi Continuare ?"),
                      def))
            return false;
        if (s.Solo_Riepilogo &&
            !conferma(QStringLiteral("Attenzione!!! E' selezionata la stampa del Solo Riepilogo.") + kCrLf + kCrLf +
                          QStringLiteral("Vuoi Continuare ?"),
                      def, false))
            return false;
        if (!conferma(QStringLiteral("Prima di utilizzare il presente programma si consiglia di eseguire le copie degli "
                                     "archivi.") + kCrLf + QStringLiteral("Vuoi Continuare ?"),
                      def))
            return false;
    } else if (ristampa) {
        // 4. Reprint.
        if (!conferma(QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                     "selezionato:") + kCrLf +
                          QStringLiteral("- Ristampa il registro anche se gia' stampato in bollato") + kCrLf +
                          QStringLiteral("- La colonna SALDO PRECEDENTE del riepilogo non verrà valorizzata in quanto "
                                         "non attendibile") + kCrLf + QStringLiteral("Vuoi Continuare ?"),
                      QStringLiteral("Ristampa Movimenti")))
            return false;
    }

    // A definitive print writes as one unit, under the store's write lock from here to its end.
    DispositivoUscita& d = dispositivo();
    registri::UnitaDefinitiva unita(handle, titolo, &d);
    if (s.definitiva() && !unita.Inizia())
        return false;
    unitaAperta = unita.aperta();
    const auto fine = qScopeGuard([this] { unitaAperta = false; });
    // 5. Output device.
    d.NomeFileDefault = QStringLiteral("RImb.txt");
    d.TipoDispositivo = int16_t(dstampa + 1);
    if (opzioni.Orizzontale)
        d.StampaOrizzontale = 1;
    ui::SaveFileRequest cd;
    cd.title = QStringLiteral("Salva su file");
    cd.filter = QStringLiteral("*.txt");
    if (d.init_dispositivo(cd))
        return false;
    {
        // 6. - 9.
        ui::Hourglass clessidra;
        pagina.uscita = registri::UscitaDispositivo(d);
        registri::ImpostaGeometria(pagina, d);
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

        if (ErroreLettura && s.definitiva()) {
            // The period was not read whole: nothing is marked, posted or stored.
        } else if (PMovMag != registri::UltimaRiga(ProgrDep)) {
            // 10. Some register line was printed.
            if (!s.Solo_Riepilogo)
                ChiudiPagina();
            StampaTotaliFormati(s);
            ChiudiPagina();
            if (s.definitiva() &&
                (ScritturaFallita ||
                 !registri::ScriviProgressiviDeposito(handle, DepositoCorrente, PosDep, UltimaData, PMovMag, titolo))) {
                // Stored not at all: a rerun prints the same period with the same numbering.
                unita.Annulla();
                ui::messageBox(registri::StampaNonRegistrata(), titolo, ui::Buttons::OK, ui::Icon::Information);
            }
        } else {
            // 11.
            ui::beep();
            ui::messageBox(QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato"), titolo,
                           ui::Buttons::OK, ui::Icon::Information);
            if (s.Solo_Riepilogo) {
                StampaTotaliFormati(s);
                ChiudiPagina();
            }
        }
        if (unita.aperta())
            unita.Conferma();
        // 12.
        d.chiudi_dispositivo();
        AzzeraDatiStampa();
    }
    return true;
}

}  // namespace cellarix::velmrbot
