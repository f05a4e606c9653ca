// Reading files where others may plant a pipe, a device or a folder under the name: nothing waits,
// and what is no plain file is refused with its kind.
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cellarix;

namespace {

// A reader that waits on a pipe would hold the test for ever: if the work is not done within a
// generous bound, the pipe's other end is opened and closed, so the reader sees its end and the
// test fails instead of hanging. A guard, not a measure of time.
class GuardiaPipe {
public:
    explicit GuardiaPipe(QString pipe) : pipe_(std::move(pipe))
    {
        guardia_ = std::thread([this] {
            std::unique_lock lock(m_);
            while (!fatto_) {
                if (cv_.wait_for(lock, std::chrono::seconds(30), [this] { return fatto_; }))
                    return;
                // Non-blocking: succeeds only while someone waits to read.
                const int fd = ::open(QFile::encodeName(pipe_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    bloccato_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~GuardiaPipe() { fine(); }

    // True when the reader had to be freed.
    bool fine()
    {
        {
            std::lock_guard lock(m_);
            fatto_ = true;
        }
        cv_.notify_all();
        if (guardia_.joinable())
            guardia_.join();
        return bloccato_;
    }

private:
    QString pipe_;
    std::mutex m_;
    std::condition_variable cv_;
    bool fatto_ = false;
    std::atomic<bool> bloccato_{false};
    std::thread guardia_;
};

class Lettura : public ::testing::Test {
public:
    QString nome() const { return dir.filePath("VE___PRW.TXT"); }
    bool pipe() const { return ::mkfifo(QFile::encodeName(nome()).constData(), 0600) == 0; }

    QTemporaryDir temp;
    QDir dir{temp.path()};
};

TEST_F(Lettura, OnlyAPlainFileIsOpenedAndAnythingElseIsToldByItsKind)
{
    const struct {
        const char* caso;
        std::function<QString(Lettura&)> pianta;  // the path to open
        bool aperto;
        int errno_;
        const char* errore;
    } casi[] = {
        {"plain file", [](Lettura& l) { QFile f(l.nome()); f.open(QIODevice::WriteOnly); f.write("a=1\r\n"); return l.nome(); },
         true, 0, ""},
        {"link to a plain file",
         [](Lettura& l) {
             QFile f(l.dir.filePath("vero"));
             f.open(QIODevice::WriteOnly);
             f.write("a=1\r\n");
             QFile::link(l.dir.filePath("vero"), l.nome());
             return l.nome();
         },
         true, 0, ""},
        {"nothing", [](Lettura& l) { return l.nome(); }, false, ENOENT, "file non trovato"},
        {"pipe", [](Lettura& l) { l.pipe(); return l.nome(); }, false, EINVAL, "non è un file ordinario: è una pipe"},
        {"folder", [](Lettura& l) { l.dir.mkdir("VE___PRW.TXT"); return l.nome(); }, false, EINVAL,
         "non è un file ordinario: è una cartella"},
        {"device", [](Lettura&) { return QStringLiteral("/dev/zero"); }, false, EINVAL,
         "non è un file ordinario: è un dispositivo"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QDir(nome()).removeRecursively();
        QFile::remove(nome());
        const QString percorso = c.pianta(*this);
        QFile f;
        QString errore;
        GuardiaPipe guardia(percorso);
        const bool aperto = win::apriPerLeggere(f, percorso, &errore);
        const int perche = errno;
        EXPECT_FALSE(guardia.fine()) << "the open waited on the pipe";
        EXPECT_EQ(aperto, c.aperto);
        EXPECT_EQ(f.isOpen(), c.aperto);
        EXPECT_EQ(errore, QString::fromUtf8(c.errore));
        if (c.aperto)
            EXPECT_EQ(f.readAll(), "a=1\r\n");
        else
            EXPECT_EQ(perche, c.errno_);
    }
}

// The profile routines read through it: a pipe under a profile's name gives the default (as a file
// that cannot be read does), and a write refuses it rather than waiting or replacing it.
TEST_F(Lettura, APipeUnderAProfileNeverHoldsItsReaderOrWriter)
{
    ASSERT_TRUE(pipe()) << std::strerror(errno);
    GuardiaPipe guardia(nome());
    QString valore;
    EXPECT_EQ(win::getProfileString("S", "a", "predefinito", valore, 100, nome()), 11);
    EXPECT_EQ(valore, "predefinito");
    EXPECT_EQ(win::ProfileSnapshot(nome()).get("S", "a", "nessuno", valore, 100), 7);
    EXPECT_EQ(valore, "nessuno");
    QString errore;
    EXPECT_FALSE(win::writeProfileString("S", "a", "1", nome(), &errore));
    EXPECT_EQ(errore, "non è un file ordinario: è una pipe");
    EXPECT_FALSE(guardia.fine()) << "a profile routine waited on the pipe";
    struct stat s {};
    ASSERT_EQ(::lstat(QFile::encodeName(nome()).constData(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
}

}  // namespace

namespace {

// A file the program reads as one it made: only a plain file of its own user with no other name; a
// second name may be a file of the user's that the program would take for its own.
TEST_F(Lettura, AFileOfTheProgramsOwnHasOneNameAndItsUser)
{
    const QString fuori = dir.filePath("fuori.txt");
    const struct {
        const char* caso;
        std::function<void(Lettura&)> pianta;
        const char* errore;
    } casi[] = {
        {"its own", [](Lettura&) {}, ""},
        {"another name", [&](Lettura& l) { ASSERT_EQ(::link(QFile::encodeName(l.nome()).constData(), QFile::encodeName(fuori).constData()), 0); },
         "non è un file del programma: ha anche un altro nome"},
        {"another user's", [](Lettura& l) { ASSERT_EQ(::chown(QFile::encodeName(l.nome()).constData(), ::geteuid() + 1, ::getegid()), 0); },
         "non è un file del programma: appartiene a un altro utente"},
        {"a link", [&](Lettura& l) { QFile::rename(l.nome(), fuori); QFile::link(fuori, l.nome()); },
         "non è un file ordinario: è un collegamento"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(nome());
        QFile::remove(fuori);
        {
            QFile f(nome());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a=1\r\n");
        }
        if (QLatin1String(c.caso) == QLatin1String("another user's") && ::geteuid() != 0)
            continue;  // only the administrator gives a file away
        c.pianta(*this);
        QFile f;
        QString errore;
        const bool aperto = win::apriPerLeggere(f, nome(), &errore, win::Lettura::Propria);
        EXPECT_EQ(aperto, !*c.errore);
        EXPECT_EQ(errore, QString::fromUtf8(c.errore));
        if (aperto)
            EXPECT_EQ(f.readAll(), "a=1\r\n");
        else
            EXPECT_EQ(errno, EINVAL);
        // Without it a second name and another user are no reason to refuse.
        if (QLatin1String(c.caso) != QLatin1String("a link")) {
            EXPECT_TRUE(win::apriPerLeggere(f, nome(), &errore, true));
        }
    }
}

}  // namespace
