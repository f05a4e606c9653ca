/*
 * Opens a file by name, then judges through the descriptor what was really opened, so a name
 * changed meanwhile cannot alter the verdict. The overload taking a bool only turns its flag into
 * a Lettura mode; the other does the work. Failures set errno last, because closing the descriptor
 * or building the message may change it. On success the QFile owns the descriptor and closes it.
 */
#include "platform/win/FileLetto.h"

#include "platform/win/CausaErrore.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::win {

namespace {

// Asked only once S_ISREG has failed on an open descriptor, so what passes the three tests is a
// character or block device.
QString genere(mode_t m)
{
    if (S_ISFIFO(m))
        return QStringLiteral("una pipe");
    if (S_ISSOCK(m))
        return QStringLiteral("un socket");
    if (S_ISDIR(m))
        return QStringLiteral("una cartella");
    return QStringLiteral("un dispositivo");
}

}  // namespace

bool apriPerLeggere(QFile& file, const QString& percorso, QString* errore, bool proprio)
{
    return apriPerLeggere(file, percorso, errore, proprio ? Lettura::SenzaCollegamento : Lettura::Qualsiasi);
}

bool apriPerLeggere(QFile& file, const QString& percorso, QString* errore, Lettura modo)
{
    const bool proprio = modo != Lettura::Qualsiasi;
    if (file.isOpen())
        file.close();
    file.setFileName(percorso);
    const QByteArray nome = QFile::encodeName(percorso);
    // Non-blocking: a pipe waits in the open for a writer otherwise.
    const int fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (proprio ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int perche = errno;
        struct stat l {};
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link, but
        // links running in circles among the folders above give ELOOP too; lstat tells the two
        // apart.
        if (proprio && perche == ELOOP && ::lstat(nome.constData(), &l) == 0 && S_ISLNK(l.st_mode)) {
            if (errore)
                *errore = QStringLiteral("non è un file ordinario: è un collegamento");
            errno = EINVAL;
            return false;
        }
        if (errore)
            *errore = perche == ENOENT ? QStringLiteral("file non trovato") : causaErrore(perche);
        errno = perche;
        return false;
    }
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        const int perche = errno;
        ::close(fd);
        if (errore)
            *errore = causaErrore(perche);
        errno = perche;
        return false;
    }
    if (!S_ISREG(s.st_mode)) {
        ::close(fd);
        if (errore)
            *errore = QStringLiteral("non è un file ordinario: è ") + genere(s.st_mode);
        errno = EINVAL;
        return false;
    }
    if (modo == Lettura::Propria && (s.st_nlink != 1 || s.st_uid != ::geteuid())) {
        ::close(fd);
        if (errore)
            *errore = QStringLiteral("non è un file del programma: ") +
                      (s.st_nlink != 1 ? QStringLiteral("ha anche un altro nome") : QStringLiteral("appartiene a un altro utente"));
        errno = EINVAL;
        return false;
    }
    // O_NONBLOCK served only the open: setting the flags to 0 clears it, and leaves the read-only
    // access and close-on-exec as they were.
    if (::fcntl(fd, F_SETFL, 0) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int perche = errno != 0 ? errno : EIO;
        ::close(fd);
        if (errore)
            *errore = causaErrore(perche);
        errno = perche;
        return false;
    }
    return true;
}

}  // namespace cellarix::win
