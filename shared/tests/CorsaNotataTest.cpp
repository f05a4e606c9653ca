#include "shared/helpers/CorsaNotata.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cellarix {
namespace {

QStringList tabelle(db::Database& d)
{
    QStringList nomi;
    for (auto rs = d.openSnapshot(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")); !rs->eof();
         rs->moveNext())
        nomi << rs->value(QStringLiteral("name")).toString();
    return nomi;
}

// A program in a pid namespace of its own, with its own /proc (as in a container), on this disk.
class AltroSpazio {
public:
    // Runs fai there; the program then stays until killed.
    explicit AltroSpazio(const std::function<bool()>& fai)
    {
        int numero[2], esito[2];
        if (::pipe(numero) != 0 || ::pipe(esito) != 0) {
            perche_ = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        medio_ = ::fork();
        if (medio_ == 0) {
            pid_t figlio = -EINVAL;
            if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
                figlio = -errno;
            } else if ((figlio = ::fork()) == 0) {
                char c = 'P';
                if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("proc", "/proc", "proc", 0, nullptr) == 0)
                    c = fai() ? 'S' : 'N';
                if (::write(esito[1], &c, 1) != 1)
                    ::_exit(1);
                for (;;)
                    ::pause();
            }
            if (::write(numero[1], &figlio, sizeof figlio) != sizeof figlio || figlio < 0)
                ::_exit(1);
            int stato = 0;
            ::waitpid(figlio, &stato, 0);
            ::_exit(0);
        }
        ::close(numero[1]);
        ::close(esito[1]);
        if (medio_ < 0 || ::read(numero[0], &figlio_, sizeof figlio_) != sizeof figlio_ || figlio_ < 0) {
            perche_ = QStringLiteral("unshare(CLONE_NEWPID) is refused (it needs root or user namespaces): ") +
                      QString::fromLocal8Bit(std::strerror(figlio_ < 0 ? -figlio_ : errno));
            figlio_ = -1;
        } else if (char c = 0; ::read(esito[0], &c, 1) != 1 || c != 'S') {
            perche_ = c == 'P' ? QStringLiteral("its own /proc cannot be mounted") : QStringLiteral("it failed");
        }
        ::close(numero[0]);
        ::close(esito[0]);
    }
    ~AltroSpazio() { uccidi(); }

    // Why it could not run; empty when it did.
    QString perche() const { return perche_; }

    // Kills it, as a crash would.
    void uccidi()
    {
        if (figlio_ > 0)
            ::kill(figlio_, SIGKILL);
        figlio_ = -1;
        if (medio_ > 0)
            ::waitpid(medio_, nullptr, 0);
        medio_ = -1;
    }

private:
    pid_t medio_ = -1;
    pid_t figlio_ = -1;
    QString perche_;
};

void crea(const QString& percorso, std::unique_ptr<db::Database>& d)
{
    db::Database::create(percorso, {{QStringLiteral("t"),
                                     {{QStringLiteral("c"), db::FieldType::Text, 10}},
                                     {{QStringLiteral("pk"), {QStringLiteral("c")}}}}});
    d = db::Database::open(percorso);
}

// A run going on in a program that sees another /proc is no interrupted run; killed, it is one.
TEST(CorsaNotata, ARunInAnotherPidNamespaceIsToldOnlyOnceKilled)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vuoti.mdb"));
    std::unique_ptr<db::Database> d;
    crea(percorso, d);
    AltroSpazio altro([&] {
        auto suo = db::Database::open(percorso);
        return !NotaCorsa(*suo, QStringLiteral("altrove")).isEmpty();
    });
    if (!altro.perche().isEmpty())
        GTEST_SKIP() << "no pid namespace for the other program: " << altro.perche().toStdString();
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
    altro.uccidi();
    const QList<CorsaInterrotta> corse = CorseInterrotte(*d);
    ASSERT_EQ(corse.size(), 1);
    EXPECT_EQ(corse[0].cosa, QStringLiteral("altrove"));
}

// A note written before presence files names a process by its id and start time, as /proc gives
// them: it is judged as it was.
TEST(CorsaNotata, ANoteWrittenBeforePresenceFilesHoldsAsItDid)
{
    QTemporaryDir cartella;
    std::unique_ptr<db::Database> d;
    crea(cartella.filePath(QStringLiteral("vuoti.mdb")), d);
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray riga = stat.readAll();
    const qint64 avvio = riga.mid(riga.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
    const auto vecchia = [&](qint64 inizio, const QString& cosa) {
        const QString nome = NotaCorsa(*d, cosa);
        d->execute(QStringLiteral("UPDATE corseinterrotte SET dati=? WHERE nome=?"),
                   {QStringLiteral("%1 %2 %3 ").arg(::getpid()).arg(inizio).arg(QDateTime::currentMSecsSinceEpoch()) + cosa,
                    nome});
    };
    vecchia(avvio, QStringLiteral("viva"));
    vecchia(avvio + 1, QStringLiteral("finita"));
    const QList<CorsaInterrotta> corse = CorseInterrotte(*d);
    ASSERT_EQ(corse.size(), 1);
    EXPECT_EQ(corse[0].cosa, QStringLiteral("finita"));
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
}

// A note of a run whose process still runs is no interrupted run: a start leaves it where it is.
// The run's commit takes it back, and the database holds no trace of it. A note whose process has
// ended is told once, also to a start of another process.
TEST(CorsaNotata, OnlyARunWhoseProcessEndedIsToldAndOnce)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vuoti.mdb"));
    db::Database::create(percorso, {{QStringLiteral("t"),
                                     {{QStringLiteral("c"), db::FieldType::Text, 10}},
                                     {{QStringLiteral("pk"), {QStringLiteral("c")}}}}});
    auto d = db::Database::open(percorso);
    const QStringList prima = tabelle(*d);

    const QString nome = NotaCorsa(*d, QStringLiteral("in corso"));
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
    d->beginTrans();
    RitiraNotaCorsa(*d, nome);
    d->commitTrans();
    EXPECT_EQ(tabelle(*d), prima);

    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        auto altro = db::Database::open(percorso);
        ::_exit(NotaCorsa(*altro, QStringLiteral("uccisa")).isEmpty() ? 1 : 0);
    }
    int stato = 0;
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    ASSERT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    const QList<CorsaInterrotta> corse = CorseInterrotte(*d);
    ASSERT_EQ(corse.size(), 1);
    EXPECT_EQ(corse[0].cosa, QStringLiteral("uccisa"));
    EXPECT_LE(qAbs(corse[0].inizio.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
    EXPECT_EQ(tabelle(*d), prima);
}

// A run that cannot be noted (another workstation writes the database past the wait) does not start:
// the note's failure is the run's, never given up in silence.
TEST(CorsaNotata, ANoteTheBusyDatabaseRefusesStopsTheRun)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vuoti.mdb"));
    db::Database::create(percorso, {{QStringLiteral("t"),
                                     {{QStringLiteral("c"), db::FieldType::Text, 10}},
                                     {{QStringLiteral("pk"), {QStringLiteral("c")}}}}});
    auto d = db::Database::open(percorso);
    const QStringList prima = tabelle(*d);
    auto altro = db::Database::open(percorso);
    altro->beginTrans();
    altro->execute(QStringLiteral("INSERT INTO t (c) VALUES ('altro')"));
    qputenv("CELLARIX_ATTESA_PROVA", "300");  // the wait, shortened for the test
    EXPECT_THROW(NotaCorsa(*d, QStringLiteral("in attesa")), db::DbError);
    qunsetenv("CELLARIX_ATTESA_PROVA");
    altro->rollback();
    EXPECT_EQ(tabelle(*d), prima);
    EXPECT_TRUE(CorseInterrotte(*d).isEmpty());
}

}  // namespace
}  // namespace cellarix
