#pragma once
// Why a file could not be read or written, in the clerk's words: the causes met in an office (a full
// disk, a missing permission, a read-only disk or file, a folder where the file should be, a missing
// folder, a name too long, a file in use, a network disk gone ...) in Italian; any other one as an
// Italian sentence with the system's number. The system's English text never reaches a box.
#include <QString>

class QFileDevice;

namespace cellarix::win {

// The cause of the system error errore (an errno value).
QString causaErrore(int errore);

// The same for the file at the Linux path percorso, told more closely where the file shows it: a
// refused write on a read-only file, a missing file or a missing folder.
QString causaErrore(int errore, const QString& percorso);

// The system's text of a cause (strerror's, or a file's errorString()), found also at the end of a
// longer message, in Italian; a text that is no system cause stays as it is.
QString causaErrore(const QString& testoSistema);

// The cause of file's last error.
QString causaErrore(const QFileDevice& file);

}  // namespace cellarix::win
