#include "platform/host/Presenza.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace cellarix::host {
namespace {

// Another program that makes its presence file in cartella and runs until killed.
class Altro {
public:
    explicit Altro(const QString& cartella)
    {
        int p[2];
        if (::pipe(p) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(p[0]);
            const qint64 id = AssicuraPresenza(cartella) ? IdentitaPresenza() : 0;
            if (::write(p[1], &id, sizeof id) != sizeof id)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(p[1]);
        if (pid_ < 0 || ::read(p[0], &id_, sizeof id_) != sizeof id_)
            id_ = 0;
        ::close(p[0]);
    }
    ~Altro() { uccidi(); }
    void uccidi()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    qint64 id() const { return id_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    qint64 id_ = 0;
};

// The number of a holder of the given boot (-1: this boot) and token, and its presence file's name.
quint64 questoAvvio()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().replace('-', "").left(5).toULongLong(nullptr, 16);
}
qint64 numero(quint64 avvio, quint64 token)
{
    return -qint64((avvio << 40) | token);
}
QString nome(quint64 avvio, quint64 token, const char* suffisso = ".LCK")
{
    return QStringLiteral("CELLARIX-PRESENZA-%1-%2")
               .arg(avvio, 5, 16, QLatin1Char('0'))
               .arg(token, 10, 16, QLatin1Char('0'))
               .toUpper() +
           QLatin1String(suffisso);
}

QStringList presenze(const QDir& d)
{
    return d.entryList({QStringLiteral("CELLARIX-PRESENZA-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// A holder runs while its presence file is locked, and says who it is; killed, it is gone. Its file
// is then tidied by the next program that makes its own there, which lists it as ended first: gone
// it stays.
TEST(Presenza, AHolderRunsWhileItsFileIsLockedAndStaysGoneOnceTidied)
{
    QTemporaryDir cartella;
    const QDir d(cartella.path());
    Altro altro(cartella.path());
    ASSERT_TRUE(ConPresenza(altro.id()));
    ASSERT_NE(altro.id(), IdentitaPresenza());
    const Titolare vivo = TitolareDi(cartella.path(), altro.pid(), altro.id());
    EXPECT_EQ(vivo.vita, Vita::Vivo);
    EXPECT_TRUE(vivo.chi.startsWith(QStringLiteral("host_tests (avviato il "))) << vivo.chi.toStdString();

    // Made by another program meanwhile, a presence file of a live holder is left alone.
    Altro secondo(cartella.path());
    ASSERT_TRUE(ConPresenza(secondo.id()));
    EXPECT_EQ(presenze(d).size(), 2);

    altro.uccidi();
    EXPECT_EQ(TitolareDi(cartella.path(), altro.pid(), altro.id()).vita, Vita::Finito);
    ASSERT_TRUE(AssicuraPresenza(cartella.path()));
    EXPECT_EQ(TitolareDi(cartella.path(), altro.pid(), altro.id()).vita, Vita::Finito);
    EXPECT_EQ(TitolareDi(cartella.path(), secondo.pid(), secondo.id()).vita, Vita::Vivo);
    EXPECT_EQ(TitolareDi(cartella.path(), 0, IdentitaPresenza()).vita, Vita::Vivo);
    const QStringList dopo = presenze(d);
    EXPECT_EQ(dopo.size(), 3) << dopo.join(u' ').toStdString();  // ours, the second's, the list of the ended
    EXPECT_TRUE(std::any_of(dopo.begin(), dopo.end(), [](const QString& n) { return n.endsWith(QLatin1String(".FINITI")); }));
}

// A holder whose presence file cannot tell is never taken for gone: its lock stands, and what is odd
// is said. Nothing but a plain presence file whose lock is free is ever removed.
TEST(Presenza, AHolderTheFileCannotTellOfStandsAndOnlyFreePresenceFilesGo)
{
    const quint64 ora = questoAvvio();
    if (ora == 0)
        GTEST_SKIP() << "the machine tells no boot id";
    const quint64 altroAvvio = ora ^ 1;
    QTemporaryDir cartella;
    const QDir d(cartella.path());
    const QString fuori = d.filePath(QStringLiteral("fuori"));
    QFile(fuori).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(fuori, d.filePath(nome(ora, 2))));
    ASSERT_TRUE(d.mkdir(nome(ora, 3)));
    QFile(d.filePath(nome(altroAvvio, 4))).open(QIODevice::WriteOnly);
    QFile(d.filePath(QStringLiteral("CELLARIX-PRESENZA-XYZ.LCK"))).open(QIODevice::WriteOnly);
    struct Caso {
        const char* cosa;
        qint64 numero;
        Vita vita;
        const char* detto;
    };
    const Caso casi[] = {
        {"missing, this boot, never listed", numero(ora, 1), Vita::Incerto, "che lo segnala non c'è più"},
        {"a link", numero(ora, 2), Vita::Incerto, "che lo segnala non è un file ordinario"},
        {"a folder", numero(ora, 3), Vita::Incerto, "che lo segnala non è un file ordinario"},
        {"missing, another boot", numero(altroAvvio, 5), Vita::Finito, ""},
        {"free, another boot", numero(altroAvvio, 4), Vita::Finito, ""},
    };
    const auto verifica = [&](const char* quando) {
        for (const Caso& c : casi) {
            const Titolare t = TitolareDi(cartella.path(), 77, c.numero);
            EXPECT_EQ(t.vita, c.vita) << quando << ": " << c.cosa;
            EXPECT_TRUE(t.chi.contains(QString::fromUtf8(c.detto))) << quando << ": " << c.cosa << ": " << t.chi.toStdString();
        }
    };
    verifica("before tidying");
    qint64 tidier = 0;
    {
        Altro altro(cartella.path());
        tidier = altro.id();
        ASSERT_TRUE(ConPresenza(tidier));
    }
    verifica("after tidying");
    QStringList restano = presenze(d);
    restano.removeIf([&](const QString& n) {
        return n.endsWith(QLatin1String(".FINITI")) || n == nome(quint64(-tidier) >> 40, quint64(-tidier) & 0xFFFFFFFFFF);
    });
    QStringList attesi{QStringLiteral("CELLARIX-PRESENZA-XYZ.LCK"), nome(ora, 2), nome(ora, 3)};
    attesi.sort();
    restano.sort();
    EXPECT_EQ(restano, attesi) << restano.join(u' ').toStdString();
}

}  // namespace
}  // namespace cellarix::host
