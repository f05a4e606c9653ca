/*
 * Starts the host libraries for a window, opens a program's files and undoes both at the end.
 * ApriLibrerieEFile goes through InizializzaLibrerie and then the file list; after a true result
 * the caller owes a ChiudiFileELibrerie with the same handle. Failures reach the user as message
 * boxes and the caller as 0 or false.
 */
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
        // Any non-zero value, a negative one included, becomes 1.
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
    // Reads the fault the host layer holds at this moment, so it has to be called straight after
    // the failed call.
    const host::GuastoArchivio guasto = host::SpGetGuasto();
    if (guasto.tipo == host::Guasto::Nessuno || guasto.testo.isEmpty())
        return testoDelProgramma;
    return QStringLiteral("Impossibile aprire l'archivio dell'azienda: ") + guasto.testo +
           QStringLiteral(". Impossibile continuare.");
}

bool ApriLibrerieEFile(qintptr h, std::span<const FileDaAprire> files, std::span<const int16_t> chiusura)
{
    // When the libraries do not start, no file has been opened and nothing is closed here.
    if (InizializzaLibrerie(h) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    for (const FileDaAprire& f : files) {
        if (host::AperturaFile(h, f.numero, f.modo) < 0) {
            ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile aprire il file ") + QLatin1String(f.nome) +
                                                    QStringLiteral(" Vastro. Impossibile continuare.")),
                           QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            // Closes the whole of chiusura, including files the loop had not reached. The message
            // above is made first, before these calls can alter the recorded fault.
            ChiudiFileELibrerie(h, chiusura);
            return false;
        }
    }
    return true;
}

void ChiudiFileELibrerie(qintptr h, std::span<const int16_t> chiusura)
{
    // Files go before the libraries that serve them, and a failed closing does not stop the rest.
    for (int16_t f : chiusura)
        host::ChiusuraFile(h, f);
    TerminaLibrerie(h);
}

}  // namespace cellarix
