#include "platform/win/FileScritto.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::win {

namespace {

constexpr int kNuovo = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// What the name may be removed and made anew from: anything others can plant (a link, a pipe, a file
// of their own), but no folder and no device, which only the administrator makes.
bool rimovibile(const struct stat& s)
{
    return S_ISLNK(s.st_mode) || S_ISFIFO(s.st_mode) || S_ISSOCK(s.st_mode) || S_ISREG(s.st_mode);
}

int sostituisci(const QByteArray& nome, bool svuota)
{
    // Another program may put something there between the removal and the creation: a few rounds.
    for (int giro = 0; giro < 4; ++giro) {
        // Non-blocking: a pipe planted under the name would hold the open until someone read it.
        int fd = ::open(nome.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat s {};
        if (fd >= 0) {
            if (::fstat(fd, &s) != 0) {
                ::close(fd);
                return -1;
            }
            // A device the user chose is written as it is (a full disk is tried on "/dev/full").
            const bool dispositivo = S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode);
            // A second name of a file is no way round: the system lets nobody make one of a file
            // they could not write already.
            const bool proprio = S_ISREG(s.st_mode) && s.st_uid == ::geteuid();
            if ((dispositivo || (proprio && (!svuota || ::ftruncate(fd, 0) == 0))) && ::fcntl(fd, F_SETFL, 0) == 0)
                return fd;
            ::close(fd);
            if (!rimovibile(s)) {
                errno = EACCES;
                return -1;
            }
        } else if (errno != ENOENT) {
            const int perche = errno;
            // A file of the user's own that refuses writing stays: it was made read-only on purpose.
            if (::lstat(nome.constData(), &s) != 0 || !rimovibile(s) || (S_ISREG(s.st_mode) && s.st_uid == ::geteuid())) {
                errno = perche;
                return -1;
            }
        }
        if (fd >= 0 || s.st_mode != 0) {
            if (::unlink(nome.constData()) != 0 && errno != ENOENT)
                return -1;
        }
        fd = ::open(nome.constData(), kNuovo, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int accoda(const QByteArray& nome)
{
    const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

int apriPerScrivere(const QString& percorso, Scrittura modo)
{
    const QByteArray nome = QFile::encodeName(percorso);
    switch (modo) {
    case Scrittura::Sostituisci:
        return sostituisci(nome, true);
    case Scrittura::Riscrivi:
        return sostituisci(nome, false);
    case Scrittura::Nuovo:
        return ::open(nome.constData(), kNuovo, 0666);
    case Scrittura::Accoda:
        return accoda(nome);
    }
    errno = EINVAL;
    return -1;
}

bool apriPerScrivere(QFile& file, const QString& percorso, Scrittura modo)
{
    if (file.isOpen())
        file.close();
    const int fd = apriPerScrivere(percorso, modo);
    if (fd < 0)
        return false;
    QIODevice::OpenMode aperto = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (modo == Scrittura::Accoda)
        aperto |= QIODevice::Append;
    if (!file.open(fd, aperto, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace cellarix::win
