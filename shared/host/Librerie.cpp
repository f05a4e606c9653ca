#include "shared/host/Librerie.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/forms/ErroreSub.h"

namespace cellarix {

int16_t InizializzaLibrerie(qintptr h)
{
    return InizializzaLibrerie(h, &host::VBInit);
}

int16_t InizializzaLibrerie(qintptr h, int16_t (*avvio)(qintptr))
{
    try {
        return avvio(h) != 0 ? 1 : 0;
    } catch (const std::exception& e) {
        ui::messageBox(QStringLiteral("Errore in inizializzazione della KELBOOT32.DLL.") + u'\r' +
                       QStringLiteral("Codice di errore ") + descriviErrore(e).second);
        return 0;
    }
}

void TerminaLibrerie(qintptr h)
{
    if (h <= 0)
        return;
    try {
        host::VBEnd(h);
    } catch (const std::exception&) {
        // The program is ending: there is nothing left to do about it.
    }
}

QString MessaggioAperturaFallita(const QString& testoDelProgramma)
{
    const host::GuastoArchivio guasto = host::SpGetGuasto();
    if (guasto.tipo == host::Guasto::Nessuno || guasto.testo.isEmpty())
        return testoDelProgramma;
    return QStringLiteral("Impossibile aprire l'archivio dell'azienda: ") + guasto.testo +
           QStringLiteral(". Impossibile continuare.");
}

}  // namespace cellarix
