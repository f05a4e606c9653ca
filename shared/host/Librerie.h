#pragma once
// Start and end of the host libraries for a window, and the window handle the host calls take.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <span>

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

struct FileDaAprire {
    int16_t numero;
    const char* nome;  // as its open failure names it, with its "di": "ANGART DI", "SEDI DIVERSE di"
    int16_t modo = 2;
};

// A program's start on the host: the libraries for h, then its files in order. When the libraries do
// not start (critical box "Impossibile inizializzare le librerie di Vastro. Impossibile continuare.")
// or a file does not open ("Impossibile aprire il file <nome> Vastro. Impossibile continuare.", box
// without icon), gives false; after a failed open the files of `chiusura` are closed and the
// libraries ended, so the program can just end.
bool ApriLibrerieEFile(qintptr h, std::span<const FileDaAprire> files, std::span<const int16_t> chiusura);

// Closes the files in the given order, then ends the libraries for h.
void ChiudiFileELibrerie(qintptr h, std::span<const int16_t> chiusura);

}  // namespace cellarix
