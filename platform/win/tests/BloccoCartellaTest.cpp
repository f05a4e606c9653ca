// A folder that opens but whose lock the system refuses (a lock table full, a filesystem that keeps
// no locks): no lock, nothing written, the cause said, and nothing kept of the attempt.
#include "platform/win/CausaErrore.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// The error flock gives for a folder while a test sets it; 0: the system's flock.
std::atomic<int> rifiuto{0};

int descrittoriAperti()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

}  // namespace

// Every flock of this test program passes here: the folder's lock is the one refused.
extern "C" int flock(int fd, int operazione)
{
    struct stat st {};
    if (const int e = rifiuto.load(); e != 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = e;
        return -1;
    }
    static const auto sistema = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    return sistema(fd, operazione);
}

using namespace cellarix;

TEST(FolderWriteLock, AFolderThatOpensButCannotBeLockedWritesNothingAndIsTriedAgainLater)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString cartella = QDir(radice.path()).canonicalPath();
    const QString file = cartella + QStringLiteral("/VE___PRW.TXT");
    ASSERT_TRUE(win::writeWholeFile(file, "[S]\r\nk=vecchio\r\n"));
    const int prima = descrittoriAperti();
    const QString atteso = QStringLiteral("la cartella ") + cartella +
                           QStringLiteral(" non può essere bloccata per scrivervi: ") + win::causaErrore(ENOLCK);
    rifiuto = ENOLCK;
    {
        QString errore;
        EXPECT_FALSE(win::writeWholeFile(file, "nuovo\r\n", &errore));
        EXPECT_EQ(errore, atteso);
        errore.clear();
        EXPECT_FALSE(win::writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("nuovo"), file, &errore));
        EXPECT_EQ(errore, atteso);
        const win::FolderWriteLock blocco(file);
        EXPECT_FALSE(blocco.held());
        EXPECT_EQ(blocco.error(), atteso);
    }
    rifiuto = 0;
    // The folder opened for the lock is closed again.
    EXPECT_EQ(descrittoriAperti(), prima);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nk=vecchio\r\n"));
    f.close();
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VE___PRW.TXT")});
    // Taken once the system allows it: the refusal is not kept.
    QString errore;
    EXPECT_TRUE(win::writeWholeFile(file, "nuovo\r\n", &errore)) << errore.toStdString();
}
