#pragma once
// The OK button's run: its questions and checks, the layout of the listing narrowed to fit 132
// characters, the output device, the work (a listing, a maintenance operation, the barcode
// correction, or the change of agent and zone on the movements) and the count message.
#include "VELMLART/Stato.h"

#include <QString>

#include <functional>

namespace cellarix {
class DispositivoUscita;
}

namespace cellarix::velmlart {

// What the run asks of its form.
struct AzioniForm {
    // Gives the focus to the control of that name ("Valore", "DatiInStampa_9").
    std::function<void(const QString& controllo)> fuoco;
    std::function<void(const QString& testo)> pannello;
    // The company's name for the title line.
    std::function<QString()> azienda;
};

// The run's own texts.
inline const QString kNessunArticolo = QStringLiteral("Non Ci Sono Articoli che soddisfano le selezioni programmate");

// The click of CmdOK. The device is the program's, tied to the form's dstampa options; a refusal or a
// No before the device opens leaves everything as it was.
void EseguiOK(Stato& stato, const Selezioni& sel, DispositivoUscita& dispositivo, const AzioniForm& form);

// Sets the count to 0 and empties the status panel at the end of a run.
void AzzeraElaborati(Stato& stato, const AzioniForm& form);

}  // namespace cellarix::velmlart
