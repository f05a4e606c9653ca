#pragma once
// Opening a file the programs read (a profile, a parameter file, a text of sections) without being
// held: a pipe planted under the name would keep the open waiting for a writer for ever, before any
// window, and a device would feed the read without end.
#include <QString>

class QFile;

namespace cellarix::win {

// Opens the file at the Linux path percorso in file, read-only. The open never waits, and anything
// but a plain file (a pipe, a socket, a device, a folder; a link is followed) is refused. False with
// file closed when it could not be opened: errno is ENOENT for a name that exists nowhere (errore
// "file non trovato"), EINVAL for what is no plain file (errore "non è un file ordinario: <kind>"),
// else the system's own. With proprio (a file the program keeps for itself) a link is refused as well,
// with errore "non è un file ordinario: è un collegamento".
bool apriPerLeggere(QFile& file, const QString& percorso, QString* errore = nullptr, bool proprio = false);

enum class Lettura {
    Qualsiasi,          // as apriPerLeggere without proprio
    SenzaCollegamento,  // as apriPerLeggere with proprio
    // A file the program made for itself and reads as its own: besides a link, refused (EINVAL) when
    // it has another name too (errore "non è un file del programma: ha anche un altro nome"), which
    // may be a file of the user's, or when another user owns it ("... appartiene a un altro utente").
    Propria,
};
bool apriPerLeggere(QFile& file, const QString& percorso, QString* errore, Lettura modo);

}  // namespace cellarix::win
