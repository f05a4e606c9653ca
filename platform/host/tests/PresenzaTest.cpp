#include "platform/host/Presenza.h"
#include "platform/host/RecordManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace cellarix::host {
namespace {

// Another program that makes its presence file in cartella and runs until killed; with nominati, a
// store of its own open there names the holders nominati tells.
class Altro {
public:
    explicit Altro(const QString& cartella, Nominati nominati = {}, bool notaFuori = false)
    {
        int p[2];
        if (::pipe(p) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(p[0]);
            if (nominati)
                RegistraNominati(this, cartella, nominati);
            const qint64 id = AssicuraPresenza(cartella) ? IdentitaPresenza() : 0;
            if (notaFuori)
                NotaFuoriDallArchivio(cartella, true);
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

QString nome(qint64 numero)
{
    return nome(quint64(-numero) >> 40, quint64(-numero) & 0xFFFFFFFFFF);
}

QStringList presenze(const QDir& d)
{
    return d.entryList({QStringLiteral("CELLARIX-PRESENZA-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                       QDir::Name);
}

QStringList nomi(std::initializer_list<qint64> numeri)
{
    QStringList n;
    for (const qint64 numero : numeri)
        n << nome(numero);
    n.sort();
    return n;
}

// A holder runs while its presence file is locked, and says who it is; killed, it is gone. Its file
// is removed by the next program that makes its own there once nothing names the holder: while a store's
// row or note does, the file stays and tells the holder gone. A program with no store open there cannot
// tell, and removes nothing. No list of the ended is kept.
TEST(Presenza, AHolderRunsWhileItsFileIsLockedAndItsFileGoesOnceNothingNamesIt)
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
    Altro terzo(cartella.path());
    ASSERT_TRUE(ConPresenza(secondo.id()));
    ASSERT_TRUE(ConPresenza(terzo.id()));
    EXPECT_EQ(presenze(d), nomi({altro.id(), secondo.id(), terzo.id()}));

    altro.uccidi();
    terzo.uccidi();
    EXPECT_EQ(TitolareDi(cartella.path(), altro.pid(), altro.id()).vita, Vita::Finito);
    EXPECT_EQ(TitolareDi(cartella.path(), terzo.pid(), terzo.id()).vita, Vita::Finito);
    // A row of this process's store names the first.
    const qint64 nominato = altro.id();
    RegistraNominati(&cartella, cartella.path(), [&](qint64 n) { return std::optional<bool>(n == nominato); });
    ASSERT_TRUE(AssicuraPresenza(cartella.path()));
    TogliNominati(&cartella);
    EXPECT_EQ(TitolareDi(cartella.path(), altro.pid(), altro.id()).vita, Vita::Finito);
    EXPECT_EQ(TitolareDi(cartella.path(), secondo.pid(), secondo.id()).vita, Vita::Vivo);
    EXPECT_EQ(TitolareDi(cartella.path(), 0, IdentitaPresenza()).vita, Vita::Vivo);
    EXPECT_EQ(presenze(d), nomi({altro.id(), secondo.id(), IdentitaPresenza()}));

    // The folder holds a store that this program has not open.
    const QString archivio = FileArchivio(cartella.path());
    QFile(archivio).open(QIODevice::WriteOnly);
    qint64 senzaArchivio = 0;
    {
        Altro a(cartella.path());
        senzaArchivio = a.id();
    }
    QFile::remove(archivio);
    EXPECT_EQ(presenze(d), nomi({altro.id(), secondo.id(), IdentitaPresenza(), senzaArchivio}));
    // The row gone, the first is named by nothing.
    qint64 quarto = 0;
    {
        Altro a(cartella.path(), [](qint64) { return std::optional<bool>(false); });
        quarto = a.id();
    }
    EXPECT_EQ(presenze(d), nomi({secondo.id(), IdentitaPresenza(), quarto}));
    // A note kept outside the store is no store's to tell of: its holder's file stays.
    qint64 conNota = 0;
    {
        Altro a(cartella.path(), {}, true);
        conNota = a.id();
    }
    {
        Altro a(cartella.path(), [](qint64) { return std::optional<bool>(false); });
        EXPECT_TRUE(presenze(d).contains(nome(conNota)));
        EXPECT_FALSE(presenze(d).contains(nome(quarto)));
        quarto = a.id();
    }
    // A store that cannot tell keeps them all.
    qint64 quinto = 0;
    {
        Altro a(cartella.path(), [](qint64) { return std::optional<bool>(); });
        quinto = a.id();
        EXPECT_EQ(presenze(d), nomi({secondo.id(), IdentitaPresenza(), conNota, quarto, quinto}));
    }
    // In a folder without a store only a pending change's name can name a holder.
    QFile(d.filePath(QStringLiteral("VE___PRW.TXT.x_1_") + QString::number(-quarto) + QStringLiteral(".sospeso")))
        .open(QIODevice::WriteOnly);
    {
        Altro a(cartella.path());
        EXPECT_EQ(presenze(d), nomi({secondo.id(), IdentitaPresenza(), conNota, quarto, a.id()}));
    }
}

// A holder whose presence file cannot tell is never taken for gone: its lock stands, and what is odd
// is said. A file made again under a live holder's name (a copy put back, a sync tool) is free but
// not the holder's. Nothing but a plain presence file whose lock is free and whose holder made it is
// ever removed.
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
    QFile(d.filePath(nome(ora, 6))).open(QIODevice::WriteOnly);
    Altro rimesso(cartella.path());
    ASSERT_TRUE(ConPresenza(rimesso.id()));
    QByteArray copia;
    {
        QFile f(d.filePath(nome(rimesso.id())));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        copia = f.readAll();
    }
    ASSERT_TRUE(QFile::remove(d.filePath(nome(rimesso.id()))));
    {
        QFile f(d.filePath(nome(rimesso.id())));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(copia), copia.size());
    }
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
        {"a copy put back, its holder alive", rimesso.id(), Vita::Incerto, "che lo segnala non è quello creato dal programma"},
        {"made again empty", numero(ora, 6), Vita::Incerto, "che lo segnala non è quello creato dal programma"},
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
        // Its store names nobody.
        Altro altro(cartella.path(), [](qint64) { return std::optional<bool>(false); });
        tidier = altro.id();
        ASSERT_TRUE(ConPresenza(tidier));
    }
    verifica("after tidying");
    QStringList restano = presenze(d);
    restano.removeAll(nome(tidier));
    QStringList attesi{QStringLiteral("CELLARIX-PRESENZA-XYZ.LCK"), nome(ora, 2), nome(ora, 3), nome(ora, 6),
                       nome(rimesso.id())};
    attesi.sort();
    restano.sort();
    EXPECT_EQ(restano, attesi) << restano.join(u' ').toStdString();
}

// An ended holder's presence file renamed over a live holder's, from the same folder or from another
// company's, keeps its own identity: it tells nothing of the live holder, whose lock stands.
TEST(Presenza, AnEndedHoldersFileRenamedOverALiveHoldersTellsNothingOfIt)
{
    QTemporaryDir cartella, altraAzienda;
    const QDir d(cartella.path()), altra(altraAzienda.path());
    Altro vivo(cartella.path());
    ASSERT_TRUE(ConPresenza(vivo.id()));
    for (const QDir& da : {d, altra}) {
        SCOPED_TRACE(da.path().toStdString());
        Altro finito(da.path());
        ASSERT_TRUE(ConPresenza(finito.id()));
        finito.uccidi();
        ASSERT_EQ(TitolareDi(da.path(), finito.pid(), finito.id()).vita, Vita::Finito);
        ASSERT_EQ(::rename(QFile::encodeName(da.filePath(nome(finito.id()))).constData(),
                           QFile::encodeName(d.filePath(nome(vivo.id()))).constData()),
                  0);
        const Titolare t = TitolareDi(cartella.path(), vivo.pid(), vivo.id());
        EXPECT_EQ(t.vita, Vita::Incerto);
        EXPECT_TRUE(t.chi.contains(QStringLiteral("non è quello creato dal programma"))) << t.chi.toStdString();
    }
}

// A presence file written before files named their identity (no line "file=") cannot tell of its
// holder; it goes, free, once nothing names the holder, and stays while something does.
TEST(Presenza, AFileOfTheEarlierFormatGoesOnceNothingNamesItsHolder)
{
    const quint64 ora = questoAvvio();
    if (ora == 0)
        GTEST_SKIP() << "the machine tells no boot id";
    QTemporaryDir cartella;
    const QDir d(cartella.path());
    const qint64 nominato = numero(ora, 7), libero = numero(ora, 8);
    for (const qint64 n : {nominato, libero}) {
        QFile f(d.filePath(nome(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("programma=VELMLART\nutente=anna\navvio=2026-12-18T08:00:00\npid=4242\n");
    }
    const Titolare t = TitolareDi(cartella.path(), 4242, libero);
    EXPECT_EQ(t.vita, Vita::Incerto);
    EXPECT_TRUE(t.chi.contains(QStringLiteral("non è quello creato dal programma"))) << t.chi.toStdString();
    {
        Altro a(cartella.path(), [&](qint64 n) { return std::optional<bool>(n == nominato); });
        EXPECT_TRUE(presenze(d).contains(nome(nominato)));
        EXPECT_FALSE(presenze(d).contains(nome(libero)));
    }
    {
        Altro a(cartella.path(), [](qint64) { return std::optional<bool>(false); });
        EXPECT_FALSE(presenze(d).contains(nome(nominato)));
    }
}

}  // namespace
}  // namespace cellarix::host
