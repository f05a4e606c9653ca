// The waits of one job share one wait: another program holds the folders a job writes in turn.
#include "platform/win/AttesaDati.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace cellarix;

namespace {

QList<win::FaseAttesa> fasi;
int altro = -1;        // the other program's hold of the first folder
int lasciaAlPasso = -1;  // the step of the wait at which it lets go; -1: never

void registra(win::FaseAttesa f)
{
    fasi << f;
    if (f == win::FaseAttesa::Passo && --lasciaAlPasso == 0) {
        ::close(altro);
        altro = -1;
    }
}

int tieni(const QString& cartella)
{
    const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
}

}  // namespace

// A job that meets a held folder waits for it the job's wait and is refused; the job then waits for no
// other lock, another folder's included, and is refused at once in the same words; the next job waits
// again. A wait that ended with the lock taken leaves the job only what is left of its wait.
TEST(LavoroConAttese, AJobsWaitsShareOneWaitAndARefusalEndsThem)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString prima = QDir(radice.path()).canonicalPath() + QStringLiteral("/uno");
    const QString seconda = QDir(radice.path()).canonicalPath() + QStringLiteral("/due");
    ASSERT_TRUE(QDir().mkpath(prima) && QDir().mkpath(seconda));
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    const win::GancioAttesa gancio = win::impostaGancioAttesa(registra);
    EXPECT_EQ(win::LavoroConAttese::restoMs(), -1);
    {
        const win::LavoroConAttese lavoro;
        EXPECT_EQ(win::LavoroConAttese::restoMs(), 300);
        altro = tieni(prima);
        const int altroSeconda = tieni(seconda);
        QString errore;
        EXPECT_FALSE(win::writeWholeFile(prima + QStringLiteral("/A.TXT"), "a", &errore));
        EXPECT_TRUE(win::isFolderBusy(errore)) << errore.toStdString();
        ASSERT_FALSE(fasi.isEmpty());
        EXPECT_EQ(fasi.first(), win::FaseAttesa::Inizio);
        EXPECT_EQ(fasi.last(), win::FaseAttesa::Fine);
        EXPECT_EQ(win::LavoroConAttese::restoMs(), 0);
        for (const QString& cartella : {prima, seconda}) {
            fasi.clear();
            errore.clear();
            EXPECT_FALSE(win::writeWholeFile(cartella + QStringLiteral("/A.TXT"), "a", &errore));
            EXPECT_EQ(errore, win::folderBusy(cartella));
            EXPECT_TRUE(fasi.isEmpty()) << cartella.toStdString();
        }
        ::close(altroSeconda);

        // The user's next act: held until the wait's third step, the folder is then taken.
        win::LavoroConAttese::prossimo();
        fasi.clear();
        lasciaAlPasso = 3;
        EXPECT_TRUE(win::writeWholeFile(prima + QStringLiteral("/A.TXT"), "a", &errore)) << errore.toStdString();
        EXPECT_EQ(fasi.count(win::FaseAttesa::Passo), 3);
        // Three steps of at least 20 ms each were counted before the last.
        EXPECT_LE(win::LavoroConAttese::restoMs(), 300 - 60);
        {
            // A job begun within one is the same job.
            const win::LavoroConAttese dentro;
            EXPECT_LE(win::LavoroConAttese::restoMs(), 300 - 60);
        }
        EXPECT_LE(win::LavoroConAttese::restoMs(), 300 - 60);
    }
    // Outside a job each wait has the whole of its own.
    EXPECT_EQ(win::LavoroConAttese::restoMs(), -1);
    fasi.clear();
    altro = tieni(prima);
    lasciaAlPasso = -1;
    QString errore;
    EXPECT_FALSE(win::writeWholeFile(prima + QStringLiteral("/A.TXT"), "a", &errore));
    EXPECT_FALSE(fasi.isEmpty());
    fasi.clear();
    EXPECT_FALSE(win::writeWholeFile(prima + QStringLiteral("/A.TXT"), "a", &errore));
    EXPECT_EQ(fasi.first(), win::FaseAttesa::Inizio);
    ::close(altro);
    win::impostaGancioAttesa(gancio);
    qunsetenv("CELLARIX_ATTESA_PROVA");
}
