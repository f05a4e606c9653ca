#pragma once
// Start and stop of a register program: the host libraries for the main form's handle, its host
// files opened in the register's order (the program cannot go on without any of them), and at the
// end the files closed in the register's closing order, the movement library and the libraries.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <span>

namespace cellarix::registri {

struct FileRegistro {
    int16_t numero;
    const char* nome;  // as the open-failure message spells it: "ANGART DI" in the trade register
};

// "Impossibile aprire il file " + nome + " di Vastro. Impossibile continuare."; a name that carries
// its own " DI" (the trade register's "ANGART DI") is written as it stands.
QString MessaggioApertura(const char* nome);

// Starts the host libraries for h and opens the files with mode 2, in order. False when the
// libraries did not start (critical box "Impossibile inizializzare le librerie di Vastro. Impossibile
// continuare.", title "ERRORE") or a file did not open (its message in a box without icon titled
// "ERRORE"); the libraries are ended again then, and the program is to end.
bool AvviaRegistro(qintptr h, std::span<const FileRegistro> files);

// Closes the files in the given order, then the movement library, then ends the libraries for h.
void ChiudiRegistro(qintptr h, std::span<const int16_t> ordine);

}  // namespace cellarix::registri
