// A company's folder on a filesystem that is not a disk of this machine is refused, in words that name
// it; the folder's write lock is taken there by nobody, and a lock that cannot be taken writes nothing.
#include "platform/win/AttesaDati.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/DiscoLocale.h"
#include "platform/win/Windows.h"
#include "testing/MontaggioFuse.h"
#include "testing/SenzaPrivilegi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace cellarix;

namespace {

// An environment variable set for a scope, then given back.
class Variabile {
public:
    Variabile(const char* nome, const QString& valore) : nome_(nome), prima_(qgetenv(nome)), c_era_(qEnvironmentVariableIsSet(nome))
    {
        qputenv(nome, valore.toLocal8Bit());
    }
    ~Variabile()
    {
        if (c_era_)
            qputenv(nome_, prima_);
        else
            qunsetenv(nome_);
    }

private:
    const char* nome_;
    QByteArray prima_;
    bool c_era_;
};

QStringList voci(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(DiscoLocale, AUserSpaceMountIsRefusedUnlessTheSettingNamesItsKind)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString sorgente = radice.filePath(QStringLiteral("server")), punto = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(sorgente) && QDir().mkpath(punto));
    const cellarix::testing::MontaggioFuse montaggio(sorgente, punto);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();

    EXPECT_TRUE(win::cartellaNonLocale(radice.path()).isEmpty());
    const win::TipoDisco tipo = win::tipoDisco(punto);
    EXPECT_EQ(tipo.classe, win::TipoDisco::Classe::Utente);
    EXPECT_EQ(tipo.magia, 0x65735546u);
    EXPECT_EQ(tipo.nome, QStringLiteral("fuse"));  // as the mount table names bindfs's
    // A folder not made yet lies where it would be made.
    for (const QString& cartella : {punto, punto + QStringLiteral("/azienda/001")}) {
        const QString perche = win::cartellaNonLocale(cartella);
        EXPECT_TRUE(perche.startsWith(QStringLiteral("la cartella ") + cartella +
                                      QStringLiteral(" non è su un disco di questo computer (file system fuse)")))
            << perche.toStdString();
        EXPECT_TRUE(perche.contains(QStringLiteral("le scritture possono andare perse e gli archivi danneggiarsi")));
        EXPECT_TRUE(perche.contains(QStringLiteral("ogni utente apra una sessione sul computer che tiene gli archivi")));
        EXPECT_TRUE(perche.contains(QStringLiteral("CELLARIX_DISCHI_LOCALI")));
    }
    {
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("fuseblk, fuse"));
        EXPECT_TRUE(win::cartellaNonLocale(punto).isEmpty());
    }
    {
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("0x65735546"));
        EXPECT_TRUE(win::cartellaNonLocale(punto).isEmpty());
    }
    {
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("ext4;65735546"));
        EXPECT_TRUE(win::cartellaNonLocale(punto).isEmpty());
    }
    {
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("fuse.sshfs fuseblk"));
        EXPECT_FALSE(win::cartellaNonLocale(punto).isEmpty());
    }
    // The folder's lock is not taken there, and nothing is written.
    QString errore;
    EXPECT_FALSE(win::writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                         punto + QStringLiteral("/VE___PRW.TXT"), &errore));
    EXPECT_EQ(errore, win::cartellaNonLocale(punto));
    EXPECT_TRUE(voci(sorgente).isEmpty()) << voci(sorgente).join(u' ').toStdString();
}

// A file in a local folder is judged where it lies: a link onto a mount is refused as the mount's folder
// would be, also when what it names is not made yet, and so is a descriptor opened through it.
TEST(DiscoLocale, AFileLinkedOntoAUserSpaceMountIsRefusedNamingTheLink)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString sorgente = radice.filePath(QStringLiteral("server")), punto = radice.filePath(QStringLiteral("rete")),
                  locale = radice.filePath(QStringLiteral("archivi"));
    ASSERT_TRUE(QDir().mkpath(sorgente) && QDir().mkpath(punto) && QDir().mkpath(locale));
    const cellarix::testing::MontaggioFuse montaggio(sorgente, punto);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    {
        QFile f(punto + QStringLiteral("/VE001VUO.MDB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString proprio = locale + QStringLiteral("/VE001AGE.MDB");
    {
        QFile f(proprio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(win::fileNonLocale(proprio).isEmpty());
    for (const char* nome : {"VE001VUO.MDB", "host.db"}) {  // the second not made yet
        SCOPED_TRACE(nome);
        const QString link = locale + u'/' + QLatin1String(nome), meta = punto + u'/' + QLatin1String(nome);
        ASSERT_EQ(::symlink(QFile::encodeName(meta).constData(), QFile::encodeName(link).constData()), 0);
        const QString perche = win::fileNonLocale(link);
        EXPECT_TRUE(perche.startsWith(QStringLiteral("il file ") + link + QStringLiteral(" è un collegamento a ") + meta +
                                      QStringLiteral(", che non è su un disco di questo computer (file system fuse): i "
                                                     "dati dell'azienda non possono essere condivisi")))
            << perche.toStdString();
        EXPECT_TRUE(perche.contains(QStringLiteral("CELLARIX_DISCHI_LOCALI")));
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("fuse"));
        EXPECT_TRUE(win::fileNonLocale(link).isEmpty());
    }
    // What was opened counts, whatever the name leads to now.
    QFile aperto(punto + QStringLiteral("/VE001VUO.MDB"));
    ASSERT_TRUE(aperto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(win::fileNonLocale(proprio, aperto.handle()).startsWith(QStringLiteral("il file ") + proprio +
                                                                        QStringLiteral(" non è su un disco")));
}

// A database is judged on the file SQLite opened, whatever its name led to before: a name that leads
// onto a network folder is refused, naming where it led, with the connection closed and nothing made
// there; one that leads to a local file is opened.
TEST(DiscoLocale, ADatabaseIsJudgedOnTheFileSqliteOpened)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString base = QDir(radice.path()).canonicalPath();
    const QString rete = base + QStringLiteral("/rete"), locale = base + QStringLiteral("/archivi");
    ASSERT_TRUE(QDir().mkpath(rete) && QDir().mkpath(locale));
    for (const QString& f : {rete + QStringLiteral("/VE001VUO.MDB"), locale + QStringLiteral("/VE001AGE.MDB")})
        ASSERT_TRUE(QFile(f).open(QIODevice::WriteOnly));
    const QString link = locale + QStringLiteral("/VE001VUO.MDB");
    ASSERT_EQ(::symlink(QFile::encodeName(rete + QStringLiteral("/VE001VUO.MDB")).constData(),
                        QFile::encodeName(link).constData()),
              0);
    const Variabile prova("CELLARIX_PROVA_DISCO", QStringLiteral("nfs4=") + rete);
    sqlite3* db = nullptr;
    QString perche;
    EXPECT_EQ(win::apriDatabaseLocale(link, &db, SQLITE_OPEN_READWRITE, nullptr, &perche), SQLITE_CANTOPEN);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(perche, win::fileNonLocale(link));
    EXPECT_TRUE(perche.startsWith(QStringLiteral("il file ") + link + QStringLiteral(" è un collegamento a ") + rete +
                                  QStringLiteral("/VE001VUO.MDB, che non è su un disco di questo computer (file system "
                                                 "nfs4)")))
        << perche.toStdString();
    EXPECT_EQ(voci(rete), QStringList{QStringLiteral("VE001VUO.MDB")});

    perche.clear();
    ASSERT_EQ(win::apriDatabaseLocale(locale + QStringLiteral("/VE001AGE.MDB"), &db, SQLITE_OPEN_READWRITE, nullptr, &perche),
              SQLITE_OK);
    EXPECT_TRUE(perche.isEmpty()) << perche.toStdString();
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(DiscoLocale, ANetworkKindIsRefusedWhateverTheSettingSaysAnOtherKindOnlyUntilItIsNamed)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(rete) && QDir().mkpath(radice.filePath(QStringLiteral("rete2"))));
    const struct {
        const char* nome;
        win::TipoDisco::Classe classe;
    } casi[] = {
        {"nfs", win::TipoDisco::Classe::Rete},      {"nfs4", win::TipoDisco::Classe::Rete},
        {"cifs", win::TipoDisco::Classe::Rete},     {"smb3", win::TipoDisco::Classe::Rete},
        {"9p", win::TipoDisco::Classe::Rete},       {"ceph", win::TipoDisco::Classe::Rete},
        {"afs", win::TipoDisco::Classe::Rete},      {"coda", win::TipoDisco::Classe::Rete},
        {"ncpfs", win::TipoDisco::Classe::Rete},    {"lustre", win::TipoDisco::Classe::Rete},
        {"gfs2", win::TipoDisco::Classe::Rete},     {"ocfs2", win::TipoDisco::Classe::Rete},
        {"fuse.sshfs", win::TipoDisco::Classe::Utente}, {"fuseblk", win::TipoDisco::Classe::Utente},
        {"virtiofs", win::TipoDisco::Classe::Utente},   {"quelchesia", win::TipoDisco::Classe::Ignoto},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString nome = QLatin1String(c.nome);
        const Variabile prova("CELLARIX_PROVA_DISCO", nome + u'=' + rete);
        EXPECT_EQ(win::tipoDisco(rete).classe, c.classe);
        EXPECT_EQ(win::tipoDisco(rete).nome, nome);
        const QString perche = win::cartellaNonLocale(rete + QStringLiteral("/001"));
        EXPECT_TRUE(perche.startsWith(QStringLiteral("la cartella ") + rete + QStringLiteral("/001 non è su un disco di "
                                                                                              "questo computer (file system ") +
                                      nome + u')'))
            << perche.toStdString();
        // Only the folder named and what lies under it.
        EXPECT_TRUE(win::cartellaNonLocale(radice.path()).isEmpty());
        EXPECT_TRUE(win::cartellaNonLocale(radice.filePath(QStringLiteral("rete2"))).isEmpty());
        const Variabile ammessi("CELLARIX_DISCHI_LOCALI", QStringLiteral("ext4 ") + nome);
        EXPECT_EQ(win::cartellaNonLocale(rete).isEmpty(), c.classe != win::TipoDisco::Classe::Rete);
    }
}

TEST(FolderWriteLock, AFolderOnANetworkIsNeitherLockedNorWrittenButTheWindowsFolderIs)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString windows = radice.filePath(QStringLiteral("windows")), archivi = radice.filePath(QStringLiteral("archivi"));
    ASSERT_TRUE(QDir().mkpath(windows) && QDir().mkpath(archivi));
    const Variabile windir("CELLARIX_WINDIR", windows);
    const Variabile prova("CELLARIX_PROVA_DISCO", QStringLiteral("nfs4=") + radice.path());
    QString errore;
    EXPECT_TRUE(win::writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                        windows + QStringLiteral("/CANTINA.INI"), &errore))
        << errore.toStdString();
    for (const QString& file : {archivi + QStringLiteral("/VE___PRW.TXT"), archivi + QStringLiteral("/VE__BREM.TXT")}) {
        errore.clear();
        EXPECT_FALSE(win::writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), file, &errore));
        EXPECT_EQ(errore, win::cartellaNonLocale(archivi));
        EXPECT_FALSE(win::writeWholeFile(file, "righe\r\n", &errore));
        const win::FolderWriteLock blocco(file);
        EXPECT_FALSE(blocco.held());
        EXPECT_EQ(blocco.error(), win::cartellaNonLocale(archivi));
    }
    EXPECT_TRUE(voci(archivi).isEmpty()) << voci(archivi).join(u' ').toStdString();
}

TEST(FolderWriteLock, ALockThatCannotBeTakenWritesNothingAndSaysWhy)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    // A folder its user may write in and not read: it cannot be opened to be locked.
    const QString cartella = radice.filePath(QStringLiteral("senza-lettura"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/VE___PRW.TXT");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[S]\r\nk=vecchio\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(cartella, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    {
        const cellarix::testing::SenzaPrivilegi utente;
        QString errore;
        EXPECT_FALSE(win::writeWholeFile(file, "nuovo\r\n", &errore));
        const QString atteso = QStringLiteral("la cartella ") + cartella +
                               QStringLiteral(" non può essere bloccata per scrivervi: ") + win::causaErrore(EACCES);
        EXPECT_EQ(errore, atteso);
        errore.clear();
        EXPECT_FALSE(win::writeProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("nuovo"), file, &errore));
        EXPECT_EQ(errore, atteso);
        // Nested, the lock tells the same.
        const win::FolderWriteLock fuori(file);
        const win::FolderWriteLock dentro(file);
        EXPECT_FALSE(dentro.held());
        EXPECT_EQ(dentro.error(), atteso);
    }
    ASSERT_TRUE(QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(voci(cartella), QStringList{QStringLiteral("VE___PRW.TXT")});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nk=vecchio\r\n"));
    // Taken once it can be.
    QString errore;
    EXPECT_TRUE(win::writeWholeFile(file, "nuovo\r\n", &errore)) << errore.toStdString();
}

namespace {

// What the wait showed, and another program's lock that the test lets go at a step of it.
QList<win::FaseAttesa> fasi;
int altro = -1;
int lasciaAlPasso = -1;

void registra(win::FaseAttesa f)
{
    fasi << f;
    if (f == win::FaseAttesa::Passo && --lasciaAlPasso == 0) {
        ::close(altro);
        altro = -1;
    }
}

}  // namespace

// Another program holds the folder's lock (a descriptor of its own, as a process has): a writer waits for
// it the one wait, shown, and is refused after it in words naming the folder, writing nothing; a lock let
// go during the wait is taken, and the write goes through.
TEST(FolderWriteLock, ALockHeldElsewhereIsWaitedForTheOneWaitShownThenRefused)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString cartella = QDir(radice.path()).canonicalPath();
    const QString file = cartella + QStringLiteral("/VE___PRW.TXT");
    const Variabile attesa("CELLARIX_ATTESA_PROVA", QStringLiteral("300"));
    const win::GancioAttesa prima = win::impostaGancioAttesa(registra);
    struct Caso {
        int lasciaAlPasso;  // -1: held past the wait
        bool scritto;
    };
    for (const Caso c : {Caso{-1, false}, Caso{3, true}}) {
        fasi.clear();
        lasciaAlPasso = c.lasciaAlPasso;
        altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(altro, 0);
        ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
        QElapsedTimer t;
        t.start();
        QString errore;
        EXPECT_EQ(win::writeWholeFile(file, "nuovo\r\n", &errore), c.scritto) << c.lasciaAlPasso;
        if (altro >= 0)
            ::close(altro);
        ASSERT_FALSE(fasi.isEmpty());
        EXPECT_EQ(fasi.first(), win::FaseAttesa::Inizio);
        EXPECT_TRUE(fasi.contains(win::FaseAttesa::Passo));
        if (c.scritto) {
            EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
            EXPECT_FALSE(fasi.contains(win::FaseAttesa::Fine));
            EXPECT_EQ(voci(cartella), QStringList{QStringLiteral("VE___PRW.TXT")});
            continue;
        }
        EXPECT_GE(t.elapsed(), 300);
        EXPECT_EQ(fasi.last(), win::FaseAttesa::Fine);
        EXPECT_EQ(errore, QStringLiteral("la cartella ") + cartella + QStringLiteral(" è in uso da un altro programma"));
        EXPECT_TRUE(win::isFolderBusy(QStringLiteral("VE___PRW.TXT: ") + errore));
        EXPECT_TRUE(voci(cartella).isEmpty()) << voci(cartella).join(u' ').toStdString();
        altro = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(altro, LOCK_EX | LOCK_NB), 0);
        {
            const win::FolderWriteLock blocco(file);
            EXPECT_FALSE(blocco.held());
            EXPECT_TRUE(blocco.busy());
            EXPECT_EQ(blocco.error(), errore);
        }
        ::close(altro);
    }
    win::impostaGancioAttesa(prima);
}
