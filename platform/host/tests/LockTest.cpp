#include "platform/host/tests/AltroProgramma.h"
#include "platform/host/tests/HostFixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <cstdio>
#include <unistd.h>

namespace cellarix::host::prova {
namespace {

constexpr int16_t ANGART = 1;

class LockTest : public HostTest {};

// The other program in a pid namespace of its own, with its own /proc, as in a container.
const QStringList kAltroSpazio{QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                               QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};

// Why this machine cannot run a program in a pid namespace of its own; empty when it can.
QString senzaAltroSpazio()
{
    QProcess p;
    p.start(kAltroSpazio.first(), kAltroSpazio.mid(1) << QStringLiteral("true"));
    if (!p.waitForStarted(10000))
        return QStringLiteral("unshare cannot be started");
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("unshare --pid is refused (it needs root or user namespaces): ") +
               QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// This process's start time as /proc gives it: how rows written before presence files named it.
qint64 avvioInProc(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray riga = f.readAll();
    return riga.mid(riga.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
}

// Runs sql on the store of the folder, as another connection.
bool suArchivio(const QString& cartella, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(FileArchivio(cartella)).constData(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray descrizione(const char* codice)
{
    QByteArray rec = articolo(codice);
    return LetturaEqRec32(101, ANGART, 1, rec, 0) == 1 ? rec.mid(14, 8) : QByteArray("illeggibile");
}

// A program in another pid namespace on the same disk finds no process of ours in its /proc, and we
// none of its: each one's lock stands for the other all the same, no record rewritten, and the one
// refused is told whose the lock is. Killed, its lock goes with it.
TEST_F(LockTest, AHolderInAnotherPidNamespaceKeepsItsLockAndLeavesOursAlone)
{
    if (const QString perche = senzaAltroSpazio(); !perche.isEmpty())
        GTEST_SKIP() << "no pid namespace for the other program: " << perche.toStdString();
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    ASSERT_EQ(ScritturaRec32(H, ANGART, articolo("B")), 1);  // stays locked: ours
    AltroProgramma altro(kAltroSpazio);
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);

    EXPECT_EQ(altro.chiedi("describe B"), rifiuto);
    EXPECT_EQ(altro.chiedi("lock B"), rifiuto);
    EXPECT_EQ(descrizione("B"), "articolo");

    ASSERT_EQ(altro.chiedi("lock A"), "1 0");
    QByteArray rec = articolo("A", "nostro");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_TRUE(SpGetTitolare().startsWith(QStringLiteral("host_lock_helper (avviato il "))) << SpGetTitolare().toStdString();
    rec = articolo("A", "nostro");
    EXPECT_EQ(RiscritturaRec32(H, ANGART, rec), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_EQ(descrizione("A"), "articolo");

    altro.termina();
    rec = articolo("A");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
    AltroProgramma dopo(kAltroSpazio);
    ASSERT_EQ(dopo.risposta(), "ready 1 1");
    EXPECT_EQ(dopo.chiedi("lock A"), rifiuto);
}

// Lock rows written before presence files name a process by its id and start time: a running one
// keeps its lock, one that ended (or whose id names another process now) leaves it to be taken.
TEST_F(LockTest, ALockRowWrittenBeforePresenceFilesHoldsAsItDid)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    {
        AltroProgramma altro;
        ASSERT_EQ(altro.risposta(), "ready 1 1");
        ASSERT_EQ(altro.chiedi("lock A"), "1 0");
        altro.termina();
    }
    // The row as a program of before would have written it: this process, alive.
    const qint64 pid = ::getpid();
    ASSERT_TRUE(suArchivio(azienda.cartellaArchivi(), "UPDATE blocchi SET pid = " + QByteArray::number(pid) +
                                                          ", avvio = " + QByteArray::number(avvioInProc(pid))));
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);
    EXPECT_EQ(altro.chiedi("lock A"), rifiuto);
    EXPECT_EQ(altro.chiedi("describe A"), rifiuto);
    EXPECT_EQ(descrizione("A"), "articolo");
    // The same id started at another time: a process that ended.
    ASSERT_TRUE(suArchivio(azienda.cartellaArchivi(), "UPDATE blocchi SET avvio = avvio + 1"));
    EXPECT_EQ(altro.chiedi("describe A"), "1 0");
    EXPECT_EQ(descrizione("A"), "cambiato");
}

QStringList presenze(const QString& cartella)
{
    return QDir(cartella).entryList({QStringLiteral("CELLARIX-PRESENZA-*")},
                                    QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
}

// A live holder's presence file deleted and made again with the same lines (a folder put back from a
// copy, a sync tool): the file is there and free, but not the holder's. The lock stands, the record is
// not rewritten, and the refusal says why the holder cannot be told.
TEST_F(LockTest, AHolderWhosePresenceFileWasPutBackKeepsItsLock)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    const QString cartella = azienda.cartellaArchivi();
    const QStringList prima = presenze(cartella);
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_EQ(altro.chiedi("lock A"), "1 0");
    QStringList suo = presenze(cartella);
    suo.removeIf([&](const QString& n) { return prima.contains(n); });
    ASSERT_EQ(suo.size(), 1) << suo.join(u' ').toStdString();
    const QString file = QDir(cartella).filePath(suo.front());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray copia = f.readAll();
    f.close();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(copia), copia.size());
    f.close();

    QByteArray rec = articolo("A", "nostro");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_TRUE(SpGetTitolare().contains(QStringLiteral("che lo segnala non è quello creato dal programma")))
        << SpGetTitolare().toStdString();
    rec = articolo("A", "nostro");
    EXPECT_EQ(RiscritturaRec32(H, ANGART, rec), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_EQ(descrizione("A"), "articolo");
}

// An ended program's presence file renamed over a live holder's: the file under the holder's name is
// free and its own, but names another holder. The lock stands and the record is not rewritten.
TEST_F(LockTest, AnEndedProgramsPresenceFileRenamedOverAHoldersLeavesItsLockStanding)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    scrivi(ANGART, articolo("B"));
    const QString cartella = azienda.cartellaArchivi();
    QStringList viste = presenze(cartella);
    const auto nuova = [&] {
        QStringList n = presenze(cartella);
        n.removeIf([&](const QString& x) { return viste.contains(x); });
        viste += n;
        return n.value(0);
    };
    AltroProgramma titolare;
    ASSERT_EQ(titolare.risposta(), "ready 1 1");
    ASSERT_EQ(titolare.chiedi("lock A"), "1 0");
    const QString suo = nuova();
    ASSERT_FALSE(suo.isEmpty());
    QString finito;
    {
        AltroProgramma altro;
        ASSERT_EQ(altro.risposta(), "ready 1 1");
        ASSERT_EQ(altro.chiedi("lock B"), "1 0");  // its row keeps its file
        finito = nuova();
        altro.termina();
    }
    ASSERT_FALSE(finito.isEmpty());
    ASSERT_TRUE(::rename(QFile::encodeName(QDir(cartella).filePath(finito)).constData(),
                         QFile::encodeName(QDir(cartella).filePath(suo)).constData()) == 0);

    AltroProgramma terzo;
    ASSERT_EQ(terzo.risposta(), "ready 1 1");
    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);
    EXPECT_EQ(terzo.chiedi("describe A"), rifiuto);
    EXPECT_EQ(terzo.chiedi("lock A"), rifiuto);
    QByteArray rec = articolo("A", "nostro");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_TRUE(SpGetTitolare().contains(QStringLiteral("che lo segnala non è quello creato dal programma")))
        << SpGetTitolare().toStdString();
    EXPECT_EQ(descrizione("A"), "articolo");
}

// An ended holder's presence file stays while a lock row names it, and tells it ended; once nothing
// names it, the next program that makes its own removes it. Nothing else is kept of ended programs.
TEST_F(LockTest, AnEndedHoldersFileStaysOnlyWhileARowNamesIt)
{
    apri({ANGART});
    for (const char* c : {"A", "B", "C", "D"})
        scrivi(ANGART, articolo(c));
    const QString cartella = azienda.cartellaArchivi();
    const QStringList nostra = presenze(cartella);
    ASSERT_EQ(nostra.size(), 1) << nostra.join(u' ').toStdString();
    const auto nuove = [&](const QStringList& prima) {
        QStringList n = presenze(cartella);
        n.removeIf([&](const QString& x) { return prima.contains(x); });
        return n;
    };
    QStringList primo;
    {
        AltroProgramma altro;
        ASSERT_EQ(altro.risposta(), "ready 1 1");
        ASSERT_EQ(altro.chiedi("lock A"), "1 0");
        primo = nuove(nostra);
        altro.termina();
    }
    QStringList secondo;
    {
        AltroProgramma altro;
        ASSERT_EQ(altro.risposta(), "ready 1 1");
        ASSERT_EQ(altro.chiedi("lock B"), "1 0");
        ASSERT_EQ(altro.chiedi("unlock B"), "1 0");
        secondo = nuove(nostra + primo);
        altro.termina();
    }
    ASSERT_EQ(primo.size(), 1);
    ASSERT_EQ(secondo.size(), 1);
    AltroProgramma terzo;
    ASSERT_EQ(terzo.risposta(), "ready 1 1");
    ASSERT_EQ(terzo.chiedi("lock C"), "1 0");
    const QStringList dopoTerzo = presenze(cartella);
    EXPECT_TRUE(dopoTerzo.contains(primo.front()));
    EXPECT_FALSE(dopoTerzo.contains(secondo.front()));
    EXPECT_EQ(dopoTerzo.size(), 3) << dopoTerzo.join(u' ').toStdString();  // ours, the first's, the third's

    // The first holder's file tells it ended: its lock is taken over, and its row goes.
    QByteArray rec = articolo("A");
    ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
    ASSERT_EQ(UnlockRec(H, ANGART, rec, 1), 1);
    AltroProgramma quarto;
    ASSERT_EQ(quarto.risposta(), "ready 1 1");
    ASSERT_EQ(quarto.chiedi("lock D"), "1 0");
    const QStringList dopoQuarto = presenze(cartella);
    EXPECT_FALSE(dopoQuarto.contains(primo.front()));
    EXPECT_EQ(dopoQuarto.size(), 3) << dopoQuarto.join(u' ').toStdString();  // ours, the third's, the fourth's
}

TEST_F(LockTest, AnotherProcessIsRefusedAtOnceUntilTheLockGoes)
{
    apri({ANGART});
    ASSERT_EQ(ScritturaRec32(H, ANGART, articolo("A")), 1);  // stays locked: no unlock
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");

    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);
    EXPECT_EQ(altro.chiedi("lock A"), rifiuto);
    EXPECT_EQ(altro.chiedi("rewrite A"), rifiuto);

    // Our own lock is no obstacle to us, under any handle.
    QByteArray rec = articolo("A");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
    EXPECT_EQ(LetturaEqRec32(0, ANGART, 1, rec, 1), 1);
    EXPECT_EQ(UnlockRec(H, ANGART, rec, 2), 1);
    EXPECT_EQ(SpGetErcode(), ErcodeFatto);

    // Now the other program holds it.
    EXPECT_EQ(altro.chiedi("lock A"), "1 0");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_EQ(RiscritturaRec32(H, ANGART, rec), -1);
    EXPECT_EQ(CancellazioneRec32(H, ANGART, 1, rec, 0), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);  // reading without a lock is never refused

    // The other program ends without unlocking: its lock ends with it.
    altro.termina();
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
    EXPECT_EQ(RiscritturaRec32(H, ANGART, rec), 1);
}

TEST_F(LockTest, ClosingTheFileOrEndingTheSessionReleasesItsLocks)
{
    constexpr qintptr Finestra = 303;
    ASSERT_EQ(VBInit(Finestra), 1);
    apri({ANGART});
    apri({ANGART}, Finestra);
    ASSERT_EQ(ScritturaRec32(Finestra, ANGART, articolo("A")), 1);
    ASSERT_EQ(ScritturaRec32(H, ANGART, articolo("B")), 1);
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);
    ASSERT_EQ(altro.chiedi("lock A"), rifiuto);

    ChiusuraFile(Finestra, ANGART);
    EXPECT_EQ(altro.chiedi("lock A"), "1 0");
    EXPECT_EQ(altro.chiedi("lock B"), rifiuto);  // the main form's lock is still there
    VBEnd(H);
    EXPECT_EQ(altro.chiedi("lock B"), "1 0");
    VBEnd(Finestra);
}

// Inside a run that writes as one unit the locks it takes and releases are its own business: the
// store holds, after it, the locks still held at its end, and nothing of a run taken back. Another
// program's lock from before the run refuses inside it as anywhere.
TEST_F(LockTest, ARunAsOneUnitStoresTheLocksStillHeldAtItsEnd)
{
    constexpr qintptr Finestra = 304;
    apri({ANGART});
    apri({ANGART}, Finestra);
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G"})
        scrivi(ANGART, articolo(c));
    ASSERT_EQ(ScritturaRec32(H, ANGART, articolo("P")), 1);  // ours, from before the run
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_EQ(altro.chiedi("lock D"), "1 0");
    const QByteArray rifiuto = "-1 " + QByteArray::number(ErcodeRecordBloccato);
    const auto blocca = [](const char* c, qintptr h = H) {
        QByteArray rec = articolo(c);
        return LetturaEqRec32(h, ANGART, 1, rec, 1);
    };
    const auto sblocca = [](const char* c) {
        UnlockRec(H, ANGART, articolo(c), 1);
        return SpGetErcode();
    };

    ASSERT_TRUE(IniziaTransazione(H, false));
    EXPECT_EQ(blocca("A"), 1);
    EXPECT_EQ(blocca("B"), 1);
    QByteArray b = articolo("B", "rivisto");
    EXPECT_EQ(RiscritturaRec32(H, ANGART, b), 1);
    EXPECT_EQ(sblocca("B"), ErcodeFatto);
    EXPECT_EQ(sblocca("B"), ErcodeChiaveInesistente);
    EXPECT_EQ(sblocca("P"), ErcodeFatto);
    EXPECT_EQ(blocca("D"), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    QByteArray d = articolo("D", "rivisto");
    EXPECT_EQ(RiscritturaRec32(H, ANGART, d), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    // A transaction taken back inside the run takes back its locks and releases too.
    ASSERT_TRUE(IniziaTransazione(H));
    EXPECT_EQ(blocca("C"), 1);
    EXPECT_EQ(sblocca("A"), ErcodeFatto);
    AnnullaTransazione(H);
    EXPECT_EQ(sblocca("C"), ErcodeChiaveInesistente);
    // Closing a window's file releases what it locked in the run.
    EXPECT_EQ(blocca("F", Finestra), 1);
    EXPECT_EQ(blocca("G", Finestra), 1);
    EXPECT_EQ(ScritturaRec32(H, ANGART, articolo("N")), 1);
    ChiusuraFile(Finestra, ANGART);
    ASSERT_TRUE(ConfermaTransazione(H));

    EXPECT_EQ(altro.chiedi("lock A"), rifiuto);
    EXPECT_EQ(altro.chiedi("lock N"), rifiuto);
    for (const char* c : {"B", "C", "F", "G", "P"})
        EXPECT_EQ(altro.chiedi(QByteArray("lock ") + c), "1 0") << c;

    // A run taken back leaves no lock of its own.
    ASSERT_TRUE(IniziaTransazione(H, false));
    EXPECT_EQ(blocca("E"), 1);
    EXPECT_EQ(sblocca("A"), ErcodeFatto);
    AnnullaTransazione(H);
    EXPECT_EQ(altro.chiedi("lock E"), "1 0");
    EXPECT_EQ(altro.chiedi("lock A"), rifiuto);
    EXPECT_EQ(sblocca("A"), ErcodeFatto);
}

}  // namespace
}  // namespace cellarix::host::prova
