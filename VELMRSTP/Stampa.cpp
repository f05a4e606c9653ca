// The print run of the OK button: checks, confirmations, output device, scan, summary, close.
#include "VELMRSTP/Regtap.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "registers/Progressivi.h"
#include "registers/Unita.h"
#include "shared/output/DispositivoUscita.h"

#include <QScopeGuard>

namespace cellarix::velmrstp {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool conferma(const QString& testo, const QString& titolo)
{
    ui::beep();
    return ui::messageBox(testo, titolo, ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::Yes;
}

}  // namespace

bool Regtap::EseguiStampa(const Selezioni& sel, int dstampa, const AzioniForm& form)
{
    Selezioni s = sel;
    if (opzioni.RiStampa == QLatin1String("SI"))
        s.Tstampa = 0;
    if (s.Tstampa == 2) {
        ui::beep();
        ui::messageBox(QStringLiteral("La stampa di controllo Esistenza Contrassegni è sempre all'ultima operazione di "
                                      "magazzino; indipendentemente dal periodo selezionato"),
                       titolo, ui::Buttons::OK, ui::Icon::Information);
    } else {
        const auto rifiuta = [&](const char* testo) {
            ui::beep();
            ui::messageBox(QString::fromUtf8(testo), titolo, ui::Buttons::OK, ui::Icon::Information);
            if (form.fuocoTData)
                form.fuocoTData();
        };
        if (DataIniziale == 0 || DataFinale == 0) {
            rifiuta("Il Periodo di Stampa e' obbligatorio");
            return false;
        }
        if (DataFinale < DataIniziale) {
            rifiuta("Il Periodo di Stampa richiesto e' incoerente");
            return false;
        }
        if (s.Tstampa == 1) {
            const QString def = QStringLiteral("Stampa Definitiva");
            QString testo = QStringLiteral("Per il corretto funzionamento di questa operazione e' necessario che gli "
                                           "archivi") +
                            kCrLf + QStringLiteral("non siano utilizzati da nessun altro utente.") + kCrLf;
            if (s.Solo_Riepilogo)
                testo += kCrLf + QStringLiteral("Attenzione!!! E' selezionata la stampa del Solo Riepilogo.") + kCrLf +
                         kCrLf;
            if (!conferma(testo + QStringLiteral("Vuoi Continuare ?"), def))
                return false;
            if (!conferma(QStringLiteral("Prima di utilizzare il presente programma si consiglia di eseguire le copie "
                                         "degli archivi.") +
                              kCrLf + QStringLiteral("Vuoi Continuare ?"),
                          def))
                return false;
        } else if (opzioni.RiStampa == QLatin1String("SI")) {
            if (!conferma(QStringLiteral("Questa procedura esegue le seguenti operazioni sui movimenti del periodo "
                                         "selezionato:") +
                              kCrLf + QStringLiteral("- Ristampa il registro anche se gia' stampato in bollato") + kCrLf +
                              QStringLiteral("- La colonna SALDO PRECEDENTE del riepilogo non verrà valorizzata in "
                                             "quanto non attendibile") +
                              kCrLf + QStringLiteral("Vuoi Continuare ?"),
                          QStringLiteral("Ristampa Movimenti")))
                return false;
        }
    }

    // A definitive print writes as one unit, under the store's write lock from here to its end.
    DispositivoUscita& d = dispositivo();
    registri::UnitaDefinitiva unita(handle, titolo, &d);
    if (s.Tstampa == 1 && !unita.Inizia())
        return false;
    unitaAperta = unita.aperta();
    const auto fine = qScopeGuard([this] { unitaAperta = false; });
    d.NomeFileDefault = QStringLiteral("ReTf.txt");
    d.TipoDispositivo = int16_t(dstampa + 1);
    ui::SaveFileRequest cd;
    cd.title = QStringLiteral("Salva su file");
    cd.filter = QStringLiteral("*.txt");
    if (d.init_dispositivo(cd))
        return false;
    {
        ui::Hourglass clessidra;
        pagina.uscita = registri::UscitaDispositivo(d);
        registri::ImpostaGeometria(pagina, d);
        InitCatForTap();
        DepositoCorrente = s.DepositoScelto.left(3);
        const bool verifica = s.Tstampa == 2;
        // A No to a stamp that does not exist ends the control print here, with the device closed.
        if (!verifica || CalcolaEsistenzaArticoli()) {
            {
                // A test print keeps the movements its first pass collects and prints from them; a
                // definitive one reads each again by key from the rows the store keeps for its unit
                // (the unit's own writes follow them).
                // The cards a unit updates movement by movement, many movements to a card.
                const registri::TenutaScansione tenuta(handle, tieniImmagini, &immagini, s.Tstampa == 0,
                                                       unita.aperta(), unita.aperta());
                EsaminaMovMag(s, form);
            }
            if (erroreLettura && s.Tstampa == 1) {
                // Nothing was marked or posted: the run ends with what the first pass showed.
            } else if (PMovMag != registri::UltimaRiga(ProgrDep) || verifica) {
                if (!s.Solo_Riepilogo && !verifica)
                    ChiudiPagina();
                StampaTotaliTappi(s);
                ChiudiPagina();
                if (s.Tstampa == 1 &&
                    (scritturaFallita ||
                     !registri::ScriviProgressiviDeposito(handle, DepositoCorrente, PosDep, UltimaData, PMovMag, titolo))) {
                    // Stored not at all: a rerun prints the same period with the same numbering.
                    unita.Annulla();
                    ui::messageBox(registri::StampaNonRegistrata(), titolo, ui::Buttons::OK, ui::Icon::Information);
                }
            } else {
                ui::beep();
                ui::messageBox(QStringLiteral("Non Ci Sono Movimenti da stampare per il periodo selezionato"), titolo,
                               ui::Buttons::OK, ui::Icon::Information);
                if (s.Solo_Riepilogo) {
                    StampaTotaliTappi(s);
                    ChiudiPagina();
                }
            }
        }
        if (unita.aperta())
            unita.Conferma();
        d.chiudi_dispositivo();
        AzzeraDatiStampa();
    }
    return true;
}

}  // namespace cellarix::velmrstp
