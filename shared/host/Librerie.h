#pragma once
// Start and end of the host libraries for a window, and the window handle the host calls take.
#include <QString>
#include <QtGlobal>

#include <cstdint>

class QWidget;

namespace cellarix {

// The window handle of a form for the host calls: distinct for each form while it exists.
inline qintptr hWnd(const QWidget* finestra)
{
    return reinterpret_cast<qintptr>(finestra);
}

// Starts the host libraries for h: 1 when VBInit(h) gave non-zero, else 0. When the call itself
// fails, shows "Errore in inizializzazione della KELBOOT32.DLL." with the error text and gives 0.
int16_t InizializzaLibrerie(qintptr h);
// The same with another start function, for tests of the failing call.
int16_t InizializzaLibrerie(qintptr h, int16_t (*avvio)(qintptr));

// Ends the host libraries for h; nothing for a handle of 0 or less, and errors are ignored.
void TerminaLibrerie(qintptr h);

// The text of a start-up failure (VBInit gave 0, AperturaFile a negative value): the program's own
// message, unless the company's store itself failed (missing, not a store, damaged, read-only, disk
// full, in use), which then is named with its reason in place of the file the program was opening.
QString MessaggioAperturaFallita(const QString& testoDelProgramma);

}  // namespace cellarix
