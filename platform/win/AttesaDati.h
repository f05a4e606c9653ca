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
// Within a job (LavoroConAttese) a wait lasts only what is left of the job's.
int attendiDati(void* limite, int volte);

// One job of the program (its start, what it does for one act of the user) meets its locks under one
// wait: its waits on this thread last attesaDatiMs() in all, and once one was refused every later one
// is refused at once, so that the user waits once and is told once. Opened on the calling thread; one
// made while another is open joins it. Outside a job each wait has the whole length of its own.
class LavoroConAttese {
public:
    LavoroConAttese();
    ~LavoroConAttese();
    LavoroConAttese(const LavoroConAttese&) = delete;
    LavoroConAttese& operator=(const LavoroConAttese&) = delete;

    // The open job is over: the next wait on this thread is the first of the next one.
    static void prossimo();
    // What is left of the open job's wait, in milliseconds; -1 outside a job. 0 once a wait was refused.
    static int restoMs();
};

// An exclusive flock on fd, taken as a write takes data another program holds: at once when free,
// else within the one wait of attendiDati, shown as it shows. 0 when taken, else the errno of the
// refusal: EWOULDBLOCK when the wait ran out. A test learns that it waits at the kill point "attesa".
int bloccaConAttesa(int fd);

}  // namespace cellarix::win
