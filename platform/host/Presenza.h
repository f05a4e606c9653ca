#pragma once
// Whether the program that left a record lock or a run's note still runs, wherever it runs. A pid
// read in the local /proc tells nothing of a program in another pid namespace (a container, a
// sandboxed application) on the same disk: each program instead holds, for its whole life, a kernel
// lock (flock) on a presence file of its own in the folder where it leaves locks or notes. The kernel
// drops it when the process ends, in whatever namespace; a holder is alive while its file is locked.
//
// A lock row or a note names its holder by its id and a number of its own (negative, which no start
// time read from /proc is): the number names the presence file, "CELLARIX-PRESENZA-<boot>-<token>.LCK",
// <boot> taken from the machine's boot id. Rows and notes written before carry a start time (0 or
// more) and are still judged through /proc, as they were.
//
// A presence file is made under another name (".NUOVO") and renamed once locked, so none is ever seen
// free while its program runs. Its holder writes in it the file's own identity (device, inode, birth)
// and the name it made it under: a file made again under its name (a folder put back from a copy, a
// sync tool), or another holder's file renamed over it, is not the holder's, and a holder known only
// by such a file cannot be told gone. A file written before it named its identity goes as an ended
// holder's does. A holder's file found free is removed by
// the next program that makes its own in the folder, once nothing there names the holder any more
// (no lock row, no note, no pending file): a holder whose file is missing is gone when its boot is
// another (or the list "CELLARIX-PRESENZA-<boot>.FINITI" that programs kept before names it); otherwise
// it cannot be told, and its lock stands.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace cellarix::host {

enum class Vita {
    Vivo,
    Finito,
    Incerto,  // the check cannot tell: the holder counts as alive
};

struct Titolare {
    Vita vita = Vita::Incerto;
    // Who holds it, for the user: the program and, when known, when it started and its user; for an
    // Incerto holder also why it cannot be told.
    QString chi;
};

// This process's number in rows and notes (negative); another in a forked child.
qint64 IdentitaPresenza();
// Whether avvio, as a row or a note carries it, is such a number.
inline bool ConPresenza(qint64 avvio)
{
    return avvio < 0;
}

// Makes, once per folder, this process's presence file in cartella and holds its lock until the
// process ends; presence files of ended holders found there are tidied. False, with the reason,
// when it cannot be made: no row or note may then name it.
bool AssicuraPresenza(const QString& cartella, QString* errore = nullptr);

// Whether what a store keeps in cartella (its lock rows and notes) names the holder numero; nullopt
// when it cannot tell. Registered by the store while it is open (chi: the store), asked only on the
// thread that registered it, while presence files are tidied.
using Nominati = std::function<std::optional<bool>(qint64 numero)>;
void RegistraNominati(const void* chi, const QString& cartella, Nominati nominati);
void TogliNominati(const void* chi);

// A note of this process kept in cartella outside the store (in a database of the folder), made
// (true) or taken back (false): while any stands, this process's presence file is not removed once it
// ends, as no tidying could tell that the note names it.
void NotaFuoriDallArchivio(const QString& cartella, bool fatta);

// The holder (pid, avvio) of a row or note kept in cartella. Only asks, never takes over: a holder
// found ended is the caller's to clear.
Titolare TitolareDi(const QString& cartella, qint64 pid, qint64 avvio);

}  // namespace cellarix::host
