#pragma once
// Why a file could not be read or written, in the clerk's words: the causes met in an office (a full
// disk, a missing permission, a read-only disk or file, a folder where the file should be, a missing
// folder, a name too long, a file in use) in Italian; any other one in the system's own text.
#include <QString>

class QFileDevice;

namespace cellarix::win {

// The cause of the system error errore (an errno value).
QString causaErrore(int errore);

// The same for the file at the Linux path percorso, told more closely where the file shows it: a
// refused write on a read-only file, a missing file or a missing folder.
QString causaErrore(int errore, const QString& percorso);

// The system's text of a cause (strerror's, or a file's errorString()): in Italian when it is the
// text of one of the causes above, found also at the end of a longer message; else as it is.
QString causaErrore(const QString& testoSistema);

// The cause of file's last error.
QString causaErrore(const QFileDevice& file);

}  // namespace cellarix::win
