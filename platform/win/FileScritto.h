#pragma once
// Opening a file for writing without being led elsewhere: the programs write files of fixed or
// foreseeable names (the preview's work file, listings, printouts) in folders that other users may
// write too, where a link planted under that name would send the output over a file of the user's.
#include <QString>

class QFile;

namespace cellarix::win {

enum class Scrittura {
    // Emptied, as a file opened for output: a file of the user's own is emptied in place; a link, a
    // file of another user's, a pipe or a socket is removed and the file made anew. A device (which
    // only the administrator makes) is written as it is.
    Sostituisci,
    // As Sostituisci, but a file of the user's own is opened as it is, not emptied: its caller empties
    // it once what replaces its contents is whole.
    Riscrivi,
    // Made anew; refused (EEXIST) when anything, a link included, has the name.
    Nuovo,
    // Written at its end, made when missing; refused (ELOOP) when the name is a link, and when it
    // is no plain file.
    Accoda,
};

// The descriptor of the file at the Linux path percorso, open for writing as modo says; -1 with
// errno set when it could not be opened.
int apriPerScrivere(const QString& percorso, Scrittura modo);

// The same in file, which takes over the descriptor (WriteOnly and Unbuffered, with Append for
// Accoda); false with errno set and file closed when it could not be opened.
bool apriPerScrivere(QFile& file, const QString& percorso, Scrittura modo);

}  // namespace cellarix::win
