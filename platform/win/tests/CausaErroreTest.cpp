// The cause of a failure as the clerk reads it.
#include "platform/win/CausaErrore.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cellarix;

namespace {

// strerror words its text in the process's locale and charset, so this may differ from the English
// column below; fromLocal8Bit decodes it accordingly.
QString sistema(int errore) { return QString::fromLocal8Bit(std::strerror(errore)); }

// Each cause is asked for by number, by the running system's text and by its English text, and the
// three must agree. The closing loop takes a capital letter as the sign of an untranslated text,
// so an Italian cause must hold none.
TEST(CausaErrore, TheCausesAClerkMeetsAreToldInItalianWhateverTheFormTheSystemGaveThem)
{
    const struct {
        int errore;
        const char* inglese;  // the system's text in the C locale, as Qt gives it
        const char* causa;
    } casi[] = {
        {ENOSPC, "No space left on device", "il disco è pieno"},
        {EDQUOT, "Disk quota exceeded", "lo spazio concesso sul disco è esaurito"},
        {EFBIG, "File too large", "il file supera la dimensione massima consentita"},
        {EACCES, "Permission denied", "mancano i permessi necessari"},
        {EPERM, "Operation not permitted", "mancano i permessi necessari"},
        {EROFS, "Read-only file system", "il disco è in sola lettura"},
        {EISDIR, "Is a directory", "al suo posto c'è una cartella"},
        {ENOENT, "No such file or directory", "il file o la cartella non esiste"},
        {ENOTDIR, "Not a directory", "una parte del percorso è un file e non una cartella"},
        {ENAMETOOLONG, "File name too long", "il nome del file è troppo lungo"},
        {ETXTBSY, "Text file busy", "il file è in uso"},
        {EBUSY, "Device or resource busy", "il file è occupato dal sistema, ad esempio come punto di montaggio"},
        {EINVAL, "Invalid argument", "il sistema ha rifiutato l'operazione su questo file"},
        {EIO, "Input/output error", "il disco non ha potuto leggere o scrivere i dati"},
        {ELOOP, "Too many levels of symbolic links", "il percorso rimanda a se stesso attraverso troppi collegamenti"},
        {ENXIO, "No such device or address", "il dispositivo del file non è collegato"},
        {ENODEV, "No such device", "il dispositivo del file non esiste"},
        // One text ends another: the longer one is the cause.
        {EMFILE, "Too many open files", "il programma ha aperto troppi file"},
        {ENFILE, "Too many open files in system", "il sistema ha aperto troppi file"},
        {EXDEV, "Invalid cross-device link", "il file non può essere spostato su un altro disco"},
        {ESPIPE, "Illegal seek", "il file non è un file ordinario e non si può leggere a salti"},
        {EAGAIN, "Resource temporarily unavailable", "il file è momentaneamente occupato"},
        {ESTALE, "Stale file handle", "il file sul disco di rete non è più disponibile"},
        {ETIMEDOUT, "Connection timed out", "il disco di rete non ha risposto in tempo"},
    };
    // The trace puts the row's English text into a failure message, since the expectations alone
    // would not tell which row failed.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.inglese);
        const QString causa = QString::fromUtf8(c.causa);
        EXPECT_EQ(win::causaErrore(c.errore), causa);
        EXPECT_EQ(win::causaErrore(sistema(c.errore)), causa);
        EXPECT_EQ(win::causaErrore(QString::fromLatin1(c.inglese)), causa);
        // At the end of a longer message, after its own words.
        EXPECT_EQ(win::causaErrore("Impossibile creare il file /tmp/x.pdf: " + sistema(c.errore)),
                  "Impossibile creare il file /tmp/x.pdf: " + causa);
    }
    // Any other cause in an Italian sentence with its number, from the number or from the text.
    const QString ignota = QStringLiteral("il sistema ha dato una causa sconosciuta (numero %1)");
    // ECHRNG is 44 on Linux: both the number and its English text must end in "(numero 44)", so a
    // known text without an Italian cause is turned back into its number.
    EXPECT_EQ(win::causaErrore(ECHRNG), ignota.arg(ECHRNG));
    EXPECT_EQ(win::causaErrore(QStringLiteral("Channel number out of range")), ignota.arg(ECHRNG));
    // Linux assigns no error 41, so the number can come only from the digits in the text.
    EXPECT_EQ(win::causaErrore(QStringLiteral("Unknown error 41")), ignota.arg(41));
    // Without digits there is no number to show: the words are those for error 0, and what stands
    // before them is kept.
    EXPECT_EQ(win::causaErrore(QStringLiteral("Impossibile leggere: Unknown error")),
              QStringLiteral("Impossibile leggere: il sistema non ha indicato la causa"));
    EXPECT_EQ(win::causaErrore(0), QStringLiteral("il sistema non ha indicato la causa"));
    // A text that only ends like a cause is no cause.
    EXPECT_EQ(win::causaErrore(QStringLiteral("UnreadableIs a directory")), QStringLiteral("UnreadableIs a directory"));
    // A cause already in Italian comes back unchanged, so a message may go through causaErrore
    // more than once.
    EXPECT_EQ(win::causaErrore(QStringLiteral("il file è in uso")), QStringLiteral("il file è in uso"));
    // No system number is left to the system's words.
    for (int e = 1; e <= 133; ++e)
        EXPECT_FALSE(win::causaErrore(e).contains(QRegularExpression(QStringLiteral("[A-Z]")))) << e;
}

// With a path, causaErrore looks at the file itself: the same number gives different words
// according to what is found there.
TEST(CausaErrore, AFileSaysMoreCloselyWhatItIs)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    QFile sola(dir.filePath("sola.txt"));
    ASSERT_TRUE(sola.open(QIODevice::WriteOnly));
    sola.close();
    // Mode 0440, with no write bit for anyone, is what sets this file apart from the writable one
    // under the same EACCES.
    QFile::setPermissions(sola.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    QFile scrivibile(dir.filePath("scrivibile.txt"));
    ASSERT_TRUE(scrivibile.open(QIODevice::WriteOnly));
    scrivibile.close();

    EXPECT_EQ(win::causaErrore(EACCES, sola.fileName()), "il file è in sola lettura");
    // This file can be written, so the refusal is not put down to it and the general words stay.
    EXPECT_EQ(win::causaErrore(EACCES, scrivibile.fileName()), "mancano i permessi necessari");
    EXPECT_EQ(win::causaErrore(ENOENT, dir.filePath("manca.txt")), "il file non esiste");
    // Here the parent folder "manca" is missing too, and it is named as the cause instead of the
    // file.
    EXPECT_EQ(win::causaErrore(ENOENT, dir.filePath("manca/elenco.txt")), "la cartella non esiste");
    // A full disk has nothing to do with the file's mode: the path changes nothing, even for a
    // read-only file.
    EXPECT_EQ(win::causaErrore(ENOSPC, sola.fileName()), "il disco è pieno");

    // The cause a file's own error gives.
    QFile cartella(temp.path());
    EXPECT_FALSE(cartella.open(QIODevice::WriteOnly));
    EXPECT_EQ(win::causaErrore(cartella), "al suo posto c'è una cartella");
}

// Writes line to the file at percorso; false when it cannot.
bool scriviRiga(const char* percorso, const QByteArray& riga)
{
    // No O_CREAT: the file must already exist, as those under /proc do.
    const int fd = ::open(percorso, O_WRONLY | O_CLOEXEC);
    // The line goes in a single write, as the kernel wants for an id map; a short write counts as
    // a failure.
    const bool ok = fd >= 0 && ::write(fd, riga.constData(), size_t(riga.size())) == riga.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A file the system mounted another on refuses to be replaced with EBUSY: told as a mount point, not
// as a file another program uses. In a mount namespace of the test's own, skipped where the system
// allows none.
TEST(CausaErrore, AMountPointThatCannotBeReplacedIsToldAsOne)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString sotto = temp.filePath(QStringLiteral("sotto.txt")), sopra = temp.filePath(QStringLiteral("sopra.txt"));
    // Both files must exist before the mount, since a file can be bound only onto another file.
    for (const QString& f : {sotto, sopra}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The pipe brings the child's message back: an expectation that failed in the child would not
    // reach the parent's results.
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    // The child leaves only through _exit, which runs no destructors: its copy of temp would
    // otherwise delete the folder the parent still uses. It exits with 77 when the mount cannot be
    // set up, 1 when the message cannot be sent, 0 otherwise.
    if (figlio == 0) {
        ::close(tubo[0]);
        // Read before unshare: in a new user namespace with no map yet, getuid and getgid give the
        // overflow id.
        const QByteArray uid = QByteArray::number(::getuid()), gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWNS) != 0) {
            // Without the privilege for a mount namespace alone, a user namespace grants it.
            // "deny" must be written before gid_map, which the kernel otherwise refuses to an
            // unprivileged process. A map such as "1000 1000 1" keeps the one id as it is.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !scriviRiga("/proc/self/setgroups", "deny") ||
                !scriviRiga("/proc/self/uid_map", uid + ' ' + uid + " 1") ||
                !scriviRiga("/proc/self/gid_map", gid + ' ' + gid + " 1"))
                ::_exit(77);
        }
        // The mounts are made private first, or the bind could spread to the system's own
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(QFile::encodeName(sopra).constData(), QFile::encodeName(sotto).constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            ::_exit(77);
        QString errore;
        // The rename over the mounted file is what fails. Should it succeed, "scritto" is sent and
        // the comparison in the parent fails.
        const QByteArray detto = win::writeWholeFile(sotto, "nuovo\r\n", &errore) ? QByteArray("scritto")
                                                                                  : errore.toUtf8();
        const bool ok = ::write(tubo[1], detto.constData(), size_t(detto.size())) == detto.size();
        ::_exit(ok ? 0 : 1);
    }
    ::close(tubo[1]);
    // The parent's own write end is closed by now; left open, the read below would never meet the
    // end of the data.
    QByteArray detto;
    char buffer[512];
    for (ssize_t n; (n = ::read(tubo[0], buffer, sizeof buffer)) > 0;)
        detto.append(buffer, n);
    ::close(tubo[0]);
    int stato = 0;
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    ASSERT_TRUE(WIFEXITED(stato));
    if (WEXITSTATUS(stato) == 77)
        GTEST_SKIP() << "no mount namespace can be made here";
    ASSERT_EQ(WEXITSTATUS(stato), 0);
    EXPECT_EQ(QString::fromUtf8(detto),
              QStringLiteral("il file è un punto di montaggio del sistema, che non permette di sostituirlo né di "
                             "rimuoverlo"));
    // The mount exists only in the child's namespace: for the parent sotto is a plain file, so its
    // path adds nothing to the general words for EBUSY.
    EXPECT_EQ(win::causaErrore(EBUSY, sotto), win::causaErrore(EBUSY));
}

}  // namespace
