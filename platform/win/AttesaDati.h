#pragma once
// The wait of a writer for a store or a database another program holds: one length for every file
// (10 s), waited in short steps so that the program can show that it waits (the hourglass, a line in
// the status panel, its windows painted) through a hook the user interface puts in place. Tests shorten
// the wait with CELLARIX_ATTESA_PROVA (milliseconds), read here and nowhere else.
namespace cellarix::win {

// How long a write waits before it is refused: 10,000 ms, or CELLARIX_ATTESA_PROVA when it is set to a
// number (read each time).
int attesaDatiMs();

enum class FaseAttesa {
    Inizio,  // the file was found held: a wait begins
    Passo,   // still waiting (called every step of the wait)
    Fine,    // the wait ran out: the write is refused
};
// Shows the wait. Called from the middle of a store's or a database's call: it must not call either,
// nor process the user's input.
using GancioAttesa = void (*)(FaseAttesa fase);
// Puts the hook in place (nullptr: none) and gives back the one before.
GancioAttesa impostaGancioAttesa(GancioAttesa gancio);

// A SQLite busy handler (sqlite3_busy_handler) over attesaDatiMs(), or over the milliseconds *limite
// points to when limite is not null and they are not negative (a store whose wait was set; 0: no wait).
int attendiDati(void* limite, int volte);

// An exclusive flock on fd, taken as a write takes data another program holds: at once when free,
// else within the one wait of attendiDati, shown as it shows. 0 when taken, else the errno of the
// refusal: EWOULDBLOCK when the wait ran out. A test learns that it waits at the kill point "attesa".
int bloccaConAttesa(int fd);

}  // namespace cellarix::win
