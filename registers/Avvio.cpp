/*
 * Brings a register program up and down around one handle: the libraries come first and go last,
 * with the files opened and closed in between in orders the caller gives. A failed start is
 * reported to the user here, so the caller has only the returned bool to act on.
 */
#include "registers/Avvio.h"

#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "platform/ui/Ui.h"
#include "shared/host/Librerie.h"

namespace cellarix::registri {

QString MessaggioApertura(const char* nome)
{
    const QString n = QString::fromLatin1(nome);
    // "ANGART DI" gives "... il file ANGART DI Vastro."; the test is for capitals, and other names
    // get " di".
    const QString di = n.endsWith(QLatin1String(" DI")) ? QString() : QStringLiteral(" di");
    return QStringLiteral("Impossibile aprire il file ") + n + di + QStringLiteral(" Vastro. Impossibile continuare.");
}

bool AvviaRegistro(qintptr h, std::span<const FileRegistro> files)
{
    if (InizializzaLibrerie(h) == 0) {
        ui::messageBox(MessaggioAperturaFallita(QStringLiteral("Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")),
                       QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::Critical);
        return false;
    }
    for (const FileRegistro& f : files) {
        // A negative result is a failure; the first one ends the loop, and later files are not
        // tried.
        if (host::AperturaFile(h, f.numero, 2) < 0) {
            ui::messageBox(MessaggioAperturaFallita(MessaggioApertura(f.nome)), QStringLiteral("ERRORE"), ui::Buttons::OK, ui::Icon::None);
            TerminaLibrerie(h);
            return false;
        }
    }
    return true;
}

void ChiudiRegistro(qintptr h, std::span<const int16_t> ordine)
{
    // The closing order is a list of its own and need not mirror the opening order.
    for (int16_t f : ordine)
        host::ChiusuraFile(h, f);
    host::ExCloseF_RMov(h);
    TerminaLibrerie(h);
}

}  // namespace cellarix::registri
