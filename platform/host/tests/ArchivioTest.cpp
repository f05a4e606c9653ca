#include "platform/host/tests/AltroProgramma.h"
#include "platform/host/tests/HostFixture.h"
#include "testing/CollegamentoAlterno.h"
#include "testing/MontaggioFuse.h"
#include "testing/SenzaPrivilegi.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace cellarix::host::prova {
namespace {

constexpr int16_t ANGART = 1;

QByteArray codice(const QByteArray& gruppo, int n)
{
    return gruppo + QByteArray::number(n).rightJustified(2, '0');
}

// A scan of a group of articles that, at each record it reads, changes the records ahead of it:
// whoever changes them, the scan must show the store as it is at each step.
class ScansioneTest : public HostTest {
protected:
    enum class Cambio { Aggiunge, Cancella, Riscrive };

    // Articles gruppo00, gruppo02 ... gruppo38 in the store.
    void riempi(const QByteArray& gruppo)
    {
        for (int i = 0; i < 40; i += 2)
            scrivi(ANGART, articolo(codice(gruppo, i)));
    }

    // Reading record n (even), the change touches the record after it: n + 1 is added, n + 2 is
    // deleted or gets a new description.
    static QByteArray bersaglio(Cambio cambio, const QByteArray& gruppo, int n)
    {
        return codice(gruppo, cambio == Cambio::Aggiunge ? n + 1 : n + 2);
    }

    // The description of article c as a read by key 1 finds it now.
    QByteArray descrizione(const QByteArray& c)
    {
        QByteArray rec = articolo(c);
        EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
        return rec.mid(14, 8);
    }

    // "code description" of each record read.
    QStringList scansione(const QByteArray& gruppo, const std::function<void(int)>& aOgniRecord)
    {
        QStringList visti;
        QByteArray rec(687, ' ');
        for (int r = LetturaFirstRec32(H, ANGART, 1, rec, QString::fromLatin1(gruppo)); r > 0;
             r = LetturaNextRec32(H, ANGART, rec, 1, QString::fromLatin1(gruppo))) {
            visti << QString::fromLatin1(rec.mid(1, 4) + ' ' + rec.mid(14, 8));
            const int n = rec.mid(3, 2).toInt();
            if (n % 2 == 0 && n < 38)
                aOgniRecord(n);
        }
        EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
        return visti;
    }

    static QStringList atteso(Cambio cambio, const QByteArray& gruppo)
    {
        QStringList righe;
        for (int n = 0; n < 40; ++n) {
            const QString c = QString::fromLatin1(codice(gruppo, n));
            if (cambio == Cambio::Aggiunge && n < 39)
                righe << c + (n % 2 ? " aggiunto" : " articolo");
            else if (cambio == Cambio::Cancella && n % 4 == 0)
                righe << c + " articolo";
            else if (cambio == Cambio::Riscrive && n % 2 == 0)
                righe << c + (n == 0 ? " articolo" : " cambiato");
        }
        return righe;
    }
};

TEST_F(ScansioneTest, ChangesOfThisProgramAheadOfTheScanAreSeen)
{
    apri({ANGART});
    struct Caso {
        Cambio cambio;
        QByteArray gruppo;
        bool inTransazione;  // as the data tool works: its own writes are not committed yet
        bool copiando = false;  // pages read by copying (LettureComplete), the map back halfway
    };
    for (const Caso& caso : {Caso{Cambio::Aggiunge, "P1", false}, Caso{Cambio::Cancella, "P2", false},
                             Caso{Cambio::Riscrive, "P3", false}, Caso{Cambio::Aggiunge, "T1", true},
                             Caso{Cambio::Cancella, "T2", true}, Caso{Cambio::Riscrive, "T3", true},
                             Caso{Cambio::Aggiunge, "C1", false, true}, Caso{Cambio::Cancella, "C2", true, true},
                             Caso{Cambio::Riscrive, "C3", false, true}}) {
        riempi(caso.gruppo);
        if (caso.copiando)
            LettureComplete(H, true);
        if (caso.inTransazione) {
            // A scan before the transaction leaves rows read ahead behind.
            QByteArray rec(687, ' ');
            ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, rec, QString::fromLatin1(caso.gruppo)), 1);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1, QString::fromLatin1(caso.gruppo)), 1);
            ASSERT_TRUE(IniziaTransazione(H));
        }
        const QStringList visti = scansione(caso.gruppo, [&](int n) {
            if (caso.copiando && n == 10) {
                // Asked twice, undone once: still copying.
                LettureComplete(H, true);
                LettureComplete(H, false);
            } else if (caso.copiando && n == 20) {
                LettureComplete(H, false);
            }
            const QByteArray c = bersaglio(caso.cambio, caso.gruppo, n);
            switch (caso.cambio) {
            case Cambio::Aggiunge:
                scrivi(ANGART, articolo(c, "aggiunto"));
                break;
            case Cambio::Cancella:
                ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, articolo(c), 0), 1);
                break;
            case Cambio::Riscrive: {
                // Through a buffer of its own: the scan's buffer keeps its place.
                QByteArray altro = articolo(c);
                ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, altro, 0), 1);
                altro.replace(14, 8, "cambiato");
                ASSERT_EQ(RiscritturaRec32(H, ANGART, altro), 1);
                ASSERT_EQ(UnlockRec(H, ANGART, altro, 1), 1);
                break;
            }
            }
        });
        EXPECT_EQ(visti.join(u',').toStdString(), atteso(caso.cambio, caso.gruppo).join(u',').toStdString()) << caso.gruppo.constData();
        if (caso.inTransazione) {
            ASSERT_TRUE(ConfermaTransazione(H));
        }
    }
}

TEST_F(ScansioneTest, ChangesOfAnotherProcessAheadOfTheScanAreSeen)
{
    apri({ANGART});
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    struct Caso {
        Cambio cambio;
        QByteArray gruppo;
        QByteArray comando;
    };
    for (const Caso& caso : {Caso{Cambio::Aggiunge, "Q1", "add "}, Caso{Cambio::Cancella, "Q2", "delete "},
                             Caso{Cambio::Riscrive, "Q3", "describe "}}) {
        riempi(caso.gruppo);
        const QStringList visti = scansione(caso.gruppo, [&](int n) {
            ASSERT_EQ(altro.chiedi(caso.comando + bersaglio(caso.cambio, caso.gruppo, n)), "1 0");
        });
        EXPECT_EQ(visti.join(u',').toStdString(), atteso(caso.cambio, caso.gruppo).join(u',').toStdString()) << caso.gruppo.constData();
    }
}

// A scan that keeps what it looked up while the mark's number stays: the number must move with
// every commit, another program's or this one's, and with a mark seen in between by the other call.
TEST_F(ScansioneTest, TheMarksNumberStaysOnlyWhileNothingIsCommitted)
{
    apri({ANGART});
    riempi("G1");
    QByteArray rec(687, ' ');
    ASSERT_GT(LetturaFirstRec32(H, ANGART, 1, rec, QString()), 0);
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    const quint64 prima = GenerazioneArchivio(H);
    ASSERT_NE(prima, 0u);
    const QByteArray timbro = TimbroArchivio(H);
    EXPECT_EQ(GenerazioneArchivio(H), prima);

    ASSERT_EQ(altro.chiedi("describe G102"), "1 0");
    // Seen first by the mark's bytes, then by its number: the number moves all the same.
    EXPECT_NE(TimbroArchivio(H), timbro);
    const quint64 dopoAltro = GenerazioneArchivio(H);
    EXPECT_NE(dopoAltro, prima);
    EXPECT_EQ(GenerazioneArchivio(H), dopoAltro);

    scrivi(ANGART, articolo(codice("G1", 3)));
    EXPECT_NE(GenerazioneArchivio(H), dopoAltro);
}

TEST_F(ScansioneTest, ARunOfReadsSeesTheStoreAsItBeganWhileOthersCommitAndEveryReadAfterItSeesThem)
{
    apri({ANGART});
    riempi("L1");
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    const auto scansione = [&] { return this->scansione("L1", [](int) {}).join(u',').toStdString(); };
    const auto conCambiati = [](std::initializer_list<int> cambiati) {
        QStringList righe;
        for (int n = 0; n < 40; n += 2)
            righe << QString::fromLatin1(codice("L1", n)) +
                         QLatin1String(std::find(cambiati.begin(), cambiati.end(), n) != cambiati.end() ? " cambiato" : " articolo");
        return righe.join(u',').toStdString();
    };

    {
        ConLettureInBlocco blocco(H);
        EXPECT_EQ(descrizione("L100"), "articolo");
        // The other program's rewrite commits beside the run, which goes on seeing the store as it
        // began; a scan in the run reads its rows ahead after that commit, still as they were.
        ASSERT_EQ(altro.chiedi("describe L130"), "1 0");
        EXPECT_EQ(descrizione("L130"), "articolo");
        EXPECT_EQ(scansione(), conCambiati({}));
    }
    EXPECT_EQ(scansione(), conCambiati({30}));
    EXPECT_EQ(descrizione("L130"), "cambiato");

    // A scan begun in the run, after another commit, and gone on after the run: nothing the run read
    // ahead stands for the store as it is now.
    QByteArray rec(687, ' ');
    {
        ConLettureInBlocco blocco(H);
        EXPECT_EQ(descrizione("L100"), "articolo");
        ASSERT_EQ(altro.chiedi("describe L134"), "1 0");
        for (int r = LetturaFirstRec32(H, ANGART, 1, rec, QStringLiteral("L1")); r > 0 && rec.mid(1, 4) != "L132";
             r = LetturaNextRec32(H, ANGART, rec, 1, QStringLiteral("L1")))
            ;
        ASSERT_EQ(rec.mid(1, 4), "L132");
    }
    ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1, QStringLiteral("L1")), 1);
    EXPECT_EQ(rec.mid(1, 12) + rec.mid(14, 8), "L134        cambiato");

    // Committed between two runs: the second sees it.
    ASSERT_EQ(altro.chiedi("describe L104"), "1 0");
    {
        ConLettureInBlocco blocco(H);
        EXPECT_EQ(descrizione("L104"), "cambiato");
        EXPECT_EQ(scansione(), conCambiati({4, 30, 34}));
    }

    // A write of the run's own process ends the shared transaction: it is stored, and the reads after
    // it see it and what others committed before it.
    {
        ConLettureInBlocco blocco(H);
        EXPECT_EQ(descrizione("L106"), "articolo");
        ASSERT_EQ(altro.chiedi("describe L108"), "1 0");
        QByteArray rec = articolo("L106");
        ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
        rec.replace(14, 8, "cambiato");
        ASSERT_EQ(RiscritturaRec32(H, ANGART, rec), 1);
        ASSERT_EQ(UnlockRec(H, ANGART, rec, 1), 1);
        EXPECT_EQ(scansione(), conCambiati({4, 6, 8, 30, 34}));
    }

    // So does the release of a lock, after another program committed: the record is free again.
    {
        ConLettureInBlocco blocco(H);
        QByteArray rec = articolo("L110");
        ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
        EXPECT_EQ(descrizione("L100"), "articolo");
        ASSERT_EQ(altro.chiedi("describe L112"), "1 0");
        ASSERT_EQ(UnlockRec(H, ANGART, rec, 1), 1);
    }
    EXPECT_EQ(altro.chiedi("describe L110"), "1 0");
}

// A read of a whole file that hands each record to the caller: the buffer as First and Next would
// leave it, the store as it was at the first record; however the read ends, nothing of it stays open.
TEST_F(ScansioneTest, AReadOfEveryRecordGoesAsFirstAndNextWouldAndHoldsNothingAfterIt)
{
    apri({ANGART});
    riempi("T1");
    // Shorter than the buffer: the bytes after it stay as the record before left them.
    scrivi(ANGART, articolo("T105", "corto").left(600));
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");

    QList<QByteArray> attesi;
    QByteArray rec(687, 'x');
    for (int r = LetturaFirstRec32(H, ANGART, 1, rec); r > 0; r = LetturaNextRec32(H, ANGART, rec, 1))
        attesi << rec;
    QList<QByteArray> visti;
    rec = QByteArray(687, 'x');
    EXPECT_EQ(LetturaTuttiRec32(H, ANGART, rec,
                                [&] {
                                    visti << rec;
                                    // Committed by another program during the read: neither the read
                                    // nor a look-up inside it sees it.
                                    if (visti.size() == 1) {
                                        EXPECT_EQ(altro.chiedi("describe T130"), "1 0");
                                        EXPECT_EQ(descrizione("T130"), "articolo");
                                    }
                                    return true;
                                }),
              -1);
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
    EXPECT_EQ(visti, attesi);
    EXPECT_EQ(ImmagineCorrente(H, ANGART), articolo("T138"));
    EXPECT_EQ(descrizione("T130"), "cambiato");

    // A read of the same file inside the run, to its end: the run goes on where it was.
    int fuori = 0;
    int dentro = 0;
    QByteArray interno(687, ' ');
    EXPECT_EQ(LetturaTuttiRec32(H, ANGART, rec,
                                [&] {
                                    if (++fuori == 2) {
                                        EXPECT_EQ(LetturaTuttiRec32(H, ANGART, interno, [&] { return ++dentro > 0; }), -1);
                                    }
                                    return true;
                                }),
              -1);
    EXPECT_EQ(fuori, attesi.size());
    EXPECT_EQ(dentro, attesi.size());

    // Stopped by the caller at its third record.
    int n = 0;
    EXPECT_EQ(LetturaTuttiRec32(H, ANGART, rec, [&] { return ++n < 3; }), 1);
    EXPECT_EQ(SpGetErcode(), ErcodeFatto);
    EXPECT_EQ(rec.mid(1, 4), "T104");
    EXPECT_EQ(ImmagineCorrente(H, ANGART), articolo("T104"));

    // Ended by the caller's exception: the reads after it see what was committed during it.
    EXPECT_THROW(LetturaTuttiRec32(H, ANGART, rec,
                                   [&]() -> bool {
                                       EXPECT_EQ(altro.chiedi("describe T132"), "1 0");
                                       throw std::runtime_error("fermata");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(ImmagineCorrente(H, ANGART), articolo("T100"));
    EXPECT_EQ(descrizione("T132"), "cambiato");
}

TEST_F(ScansioneTest, AScanGoesOnFromTheBufferAfterAnotherScanOfTheSameFile)
{
    apri({ANGART});
    riempi("R1");
    QByteArray primo(687, ' ');
    QByteArray secondo(687, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, primo, "R1"), 1);
    ASSERT_EQ(LetturaNextRec32(H, ANGART, primo, 1, "R1"), 1);
    ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, secondo, "R1"), 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(LetturaNextRec32(H, ANGART, secondo, 1, "R1"), 1);
    EXPECT_EQ(secondo.mid(1, 4), "R110");
    ASSERT_EQ(LetturaNextRec32(H, ANGART, primo, 1, "R1"), 1);
    EXPECT_EQ(primo.mid(1, 4), "R104");
}

// Without a prefix too a scan goes on from what its buffer holds: the record served last, one
// another scan of the file was served before, or a key the program set itself.
TEST_F(ScansioneTest, AScanWithoutPrefixGoesOnFromWhatItsBufferHolds)
{
    apri({ANGART});
    riempi("S1");
    QByteArray primo(687, ' ');
    QByteArray secondo(687, ' ');
    ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, primo), 1);
    ASSERT_EQ(LetturaNextRec32(H, ANGART, primo, 1), 1);
    ASSERT_EQ(LetturaFirstRec32(H, ANGART, 1, secondo), 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(LetturaNextRec32(H, ANGART, secondo, 1), 1);
    ASSERT_EQ(LetturaNextRec32(H, ANGART, primo, 1), 1);
    EXPECT_EQ(primo.mid(1, 4), "S104");
    ASSERT_EQ(LetturaNextRec32(H, ANGART, secondo, 1), 1);
    EXPECT_EQ(secondo.mid(1, 4), "S112");
    secondo.replace(1, 4, "S131");
    ASSERT_EQ(LetturaNextRec32(H, ANGART, secondo, 1), 1);
    EXPECT_EQ(secondo.mid(1, 4), "S132");
    ASSERT_EQ(LetturaNextRec32(H, ANGART, secondo, 1), 1);
    EXPECT_EQ(secondo.mid(1, 4), "S134");
}

// A scan within a prefix reads nothing past it; from its last record a scan with another prefix,
// or none, goes on past it.
TEST_F(ScansioneTest, AScanPastTheEndOfAPrefixFindsTheRecordsAfterIt)
{
    apri({ANGART});
    riempi("P1");
    riempi("P2");
    for (const QString& poi : {QString(), QStringLiteral("P")}) {
        SCOPED_TRACE(poi.toStdString());
        QByteArray rec(687, ' ');
        int letti = 0;
        for (int r = LetturaFirstRec32(H, ANGART, 1, rec, QStringLiteral("P1")); r > 0;
             r = LetturaNextRec32(H, ANGART, rec, 1, QStringLiteral("P1")))
            ++letti;
        EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
        EXPECT_EQ(letti, 20);
        EXPECT_EQ(rec.mid(1, 4), "P138");
        ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1, poi), 1);
        EXPECT_EQ(rec.mid(1, 4), "P200");
        ASSERT_EQ(LetturaNextRec32(H, ANGART, rec, 1, poi), 1);
        EXPECT_EQ(rec.mid(1, 4), "P202");
    }
}

// Records kept as a scan or an earlier read fetched them are read again by key without asking the
// store only while nothing changed: whoever changes one, the next read shows the change.
TEST_F(ScansioneTest, ReadingAgainByKeyShowsEveryChange)
{
    apri({ANGART});
    RicordaLetture(H, ANGART, true);
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    enum class Chi { AltroProcesso, Programma, Transazione };
    struct Caso {
        Chi chi;
        bool cancella;
        QByteArray gruppo;
    };
    const auto descrizione = [](const QByteArray& codice) -> QByteArray {
        QByteArray rec = articolo(codice);
        return LetturaEqRec32(H, ANGART, 1, rec, 0) > 0 ? rec.mid(14, 8) : QByteArray("assente");
    };
    for (const Caso& caso : {Caso{Chi::AltroProcesso, false, "E1"}, Caso{Chi::AltroProcesso, true, "E2"},
                             Caso{Chi::Programma, false, "E3"}, Caso{Chi::Programma, true, "E4"},
                             Caso{Chi::Transazione, false, "E5"}, Caso{Chi::Transazione, true, "E6"}}) {
        SCOPED_TRACE(caso.gruppo.constData());
        riempi(caso.gruppo);
        scansione(caso.gruppo, [](int) {});
        const QByteArray bersaglio = codice(caso.gruppo, 4);
        ASSERT_EQ(descrizione(bersaglio), "articolo");
        if (caso.chi == Chi::AltroProcesso) {
            ASSERT_EQ(altro.chiedi((caso.cancella ? "delete " : "describe ") + bersaglio), "1 0");
        } else {
            if (caso.chi == Chi::Transazione) {
                ASSERT_TRUE(IniziaTransazione(H));
            }
            QByteArray rec = articolo(bersaglio);
            if (caso.cancella) {
                ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, rec, 0), 1);
            } else {
                ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
                rec.replace(14, 8, "cambiato");
                ASSERT_EQ(RiscritturaRec32(H, ANGART, rec), 1);
                ASSERT_EQ(UnlockRec(H, ANGART, rec, 1), 1);
            }
        }
        EXPECT_EQ(descrizione(bersaglio), caso.cancella ? "assente" : "cambiato");
        if (caso.chi == Chi::Transazione) {
            // What was read inside the transaction is not what the store keeps once it is undone.
            AnnullaTransazione(H);
            EXPECT_EQ(descrizione(bersaglio), "articolo");
        }
        EXPECT_EQ(descrizione(codice(caso.gruppo, 6)), "articolo");
    }
    RicordaLetture(H, ANGART, false);
}

// Inside a run that writes as one unit the records it keeps follow its own writes, and what it
// takes back.
TEST_F(ScansioneTest, InsideAUnitKeptRecordsFollowItsOwnWrites)
{
    apri({ANGART});
    RicordaLetture(H, ANGART, true);
    const auto descrizione = [](const QByteArray& codice) -> QByteArray {
        QByteArray rec = articolo(codice);
        return LetturaEqRec32(H, ANGART, 1, rec, 0) > 0 ? rec.mid(14, 8) : QByteArray("assente");
    };
    const auto cambia = [](const QByteArray& codice) {
        QByteArray rec = articolo(codice);
        ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
        rec.replace(14, 8, "cambiato");
        ASSERT_EQ(RiscritturaRec32(H, ANGART, rec), 1);
        ASSERT_EQ(UnlockRec(H, ANGART, rec, 1), 1);
    };
    riempi("K1");
    ASSERT_TRUE(IniziaTransazione(H, false));
    EXPECT_EQ(scansione("K1", [](int) {}).size(), 20);
    cambia("K104");
    EXPECT_EQ(descrizione("K104"), "cambiato");
    EXPECT_EQ(descrizione("K106"), "articolo");
    ASSERT_TRUE(IniziaTransazione(H));
    cambia("K106");
    EXPECT_EQ(descrizione("K106"), "cambiato");
    AnnullaTransazione(H);
    EXPECT_EQ(descrizione("K106"), "articolo");
    QByteArray rec = articolo("K108");
    ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, rec, 0), 1);
    EXPECT_EQ(descrizione("K108"), "assente");
    scrivi(ANGART, articolo("K108", "nuovo"));
    EXPECT_EQ(descrizione("K108"), "nuovo   ");
    EXPECT_EQ(scansione("K1", [](int) {}).size(), 20);
    AnnullaTransazione(H);
    EXPECT_EQ(descrizione("K104"), "articolo");
    EXPECT_EQ(descrizione("K108"), "articolo");
    RicordaLetture(H, ANGART, false);
}

// SQLite keeps a read lock on the "dead man switch" byte of the WAL index while the connection is
// open; a process that finds it free takes the index for abandoned and rebuilds it under the
// running program. The lock is seen from another process (a process never sees its own locks).
bool bloccoIndiceTenutoDa(const QString& fileDb, pid_t titolare)
{
    const pid_t figlio = fork();
    if (figlio == 0) {
        const int fd = ::open(QFile::encodeName(fileDb + QStringLiteral("-shm")).constData(), O_RDWR);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = 128;  // 120 + the 8 lock bytes of the index
        l.l_len = 1;
        const bool tenuto = fd >= 0 && fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK && l.l_pid == titolare;
        _exit(tenuto ? 0 : 1);
    }
    int stato = 0;
    waitpid(figlio, &stato, 0);
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

TEST_F(ScansioneTest, AScanLeavesSQLitesLocksOnTheWalIndexInPlace)
{
    apri({ANGART});
    riempi("L1");
    ASSERT_TRUE(bloccoIndiceTenutoDa(FileArchivio(azienda.cartellaArchivi()), getpid()));
    // Scanned ahead and read again by key: both look at the index header.
    RicordaLetture(H, ANGART, true);
    EXPECT_EQ(HostTest::scansione(ANGART, 1, 687, 1, 4, QStringLiteral("L1")).size(), 20);
    QByteArray rec = articolo("L104");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
    RicordaLetture(H, ANGART, false);
    EXPECT_TRUE(bloccoIndiceTenutoDa(FileArchivio(azienda.cartellaArchivi()), getpid()));
}

// Other programs start, read and write while a long scan runs: the scan neither dies nor misses
// or repeats a record.
TEST_F(ScansioneTest, ALongScanSurvivesOtherProgramsOpeningTheStore)
{
    apri({ANGART});
    ASSERT_TRUE(IniziaTransazione(H));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(AggiungiRecord(H, ANGART, articolo("M" + QByteArray::number(i).rightJustified(5, '0'))), 1);
    ASSERT_TRUE(ConfermaTransazione(H));
    int visti = 0;
    QByteArray precedente;
    QByteArray rec(687, ' ');
    for (int r = LetturaFirstRec32(H, ANGART, 1, rec, "M"); r > 0; r = LetturaNextRec32(H, ANGART, rec, 1, "M")) {
        ASSERT_GT(rec.mid(1, 6), precedente);
        precedente = rec.mid(1, 6);
        ++visti;
        if (visti % 100 == 0) {
            // Each one opens the store anew, reads and writes, and ends.
            AltroProgramma altro;
            ASSERT_EQ(altro.risposta(), "ready 1 1");
            ASSERT_EQ(altro.chiedi("add N" + QByteArray::number(visti)), "1 0");
            ASSERT_EQ(altro.chiedi("describe M" + QByteArray::number((visti + 50) % 2000).rightJustified(5, '0')), "1 0");
        }
    }
    EXPECT_EQ(SpGetErcode(), ErcodeFineLettura);
    EXPECT_EQ(visti, 2000);
}

// The movement library's postings inside a run that writes as one unit: each joins the unit, and
// one taken back leaves the others; only the outer confirmation stores them.
TEST_F(HostTest, TransactionsNest)
{
    apri({ANGART});
    const auto presente = [](const QByteArray& codice) {
        QByteArray rec = articolo(codice);
        return LetturaEqRec32(H, ANGART, 1, rec, 0) > 0;
    };
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_TRUE(IniziaTransazione(H, false));
    scrivi(ANGART, articolo("U1"));
    ASSERT_TRUE(IniziaTransazione(H));
    scrivi(ANGART, articolo("U2"));
    ASSERT_TRUE(ConfermaTransazione(H));
    ASSERT_TRUE(IniziaTransazione(H));
    scrivi(ANGART, articolo("U3"));
    ASSERT_TRUE(IniziaTransazione(H));
    scrivi(ANGART, articolo("U4"));
    ASSERT_TRUE(ConfermaTransazione(H));
    AnnullaTransazione(H);
    EXPECT_TRUE(presente("U2"));
    EXPECT_FALSE(presente("U3"));
    EXPECT_FALSE(presente("U4"));
    // Held to the end: another program reads, but does not see it yet.
    EXPECT_EQ(altro.chiedi("rewrite U1"), "-1 9512");
    ASSERT_TRUE(ConfermaTransazione(H));
    EXPECT_TRUE(presente("U1"));
    EXPECT_TRUE(presente("U2"));
    EXPECT_EQ(altro.chiedi("rewrite U2"), "1 0");
    EXPECT_FALSE(ConfermaTransazione(H));  // nothing open any more
}

// A note and its data are kept only by the confirmation of the outer transaction; noting the name
// again replaces the data, and a note given none reads back empty, as the notes that carry none.
TEST_F(HostTest, ANoteKeepsItsDataOnlyWhenItsTransactionIsConfirmed)
{
    const QByteArray dati("corsa\0\xff\r\n", 9);
    const auto letti = [](const QString& nome, int16_t atteso) {
        QByteArray d("prima");
        EXPECT_EQ(DatiConferma(H, nome, d), atteso) << nome.toStdString();
        return d;
    };
    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("n.1"), dati));
    EXPECT_EQ(letti(QStringLiteral("n.1"), 1), dati);  // seen by its own transaction
    AnnullaTransazione(H);
    EXPECT_EQ(letti(QStringLiteral("n.1"), 0), QByteArray());
    EXPECT_EQ(Confermato(H, QStringLiteral("n.1")), 0);

    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("n.1"), "da sostituire"));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("n.1"), dati));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("n.2")));
    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("n.3"), "interna"));
    AnnullaTransazione(H);
    ASSERT_TRUE(ConfermaTransazione(H));
    EXPECT_EQ(letti(QStringLiteral("n.1"), 1), dati);
    EXPECT_EQ(letti(QStringLiteral("n.2"), 1), QByteArray());
    EXPECT_EQ(Confermato(H, QStringLiteral("n.2")), 1);
    EXPECT_EQ(Confermato(H, QStringLiteral("n.3")), 0);

    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_TRUE(DimenticaConferma(H, QStringLiteral("n.1")));
    ASSERT_TRUE(ConfermaTransazione(H));
    EXPECT_EQ(letti(QStringLiteral("n.1"), 0), QByteArray());
    EXPECT_EQ(Confermato(H, QStringLiteral("n.2")), 1);
}

// Listed by prefix, the prefix is taken as it is: '%' and '_' are characters like any other.
TEST_F(HostTest, NotesAreListedByTheirPrefixTakenLiterally)
{
    const QStringList nomi = {QStringLiteral("ru"),      QStringLiteral("run%x"),   QStringLiteral("run.1"),
                              QStringLiteral("run.2"),   QStringLiteral("run.è"),   QStringLiteral("run_y"),
                              QStringLiteral("runa"),    QStringLiteral("rvn.1"),   QStringLiteral("x.run.1")};
    ASSERT_TRUE(IniziaTransazione(H));
    for (const QString& n : nomi)
        ASSERT_TRUE(SegnaConferma(H, n, n.toUtf8()));
    ASSERT_TRUE(ConfermaTransazione(H));

    const struct {
        const char* prefisso;
        QStringList attesi;
    } casi[] = {
        {"run.", {QStringLiteral("run.1"), QStringLiteral("run.2"), QStringLiteral("run.è")}},
        {"run%", {QStringLiteral("run%x")}},
        {"run_", {QStringLiteral("run_y")}},
        {"run", {QStringLiteral("run%x"), QStringLiteral("run.1"), QStringLiteral("run.2"), QStringLiteral("run.è"),
                 QStringLiteral("run_y"), QStringLiteral("runa")}},
        {"", nomi},
        {"zz", {}},
    };
    for (const auto& c : casi) {
        bool ok = false;
        EXPECT_EQ(ConfermeCon(H, QString::fromUtf8(c.prefisso), &ok), c.attesi) << c.prefisso;
        EXPECT_TRUE(ok) << c.prefisso;
    }
}

// A store made when notes carried no data keeps its notes, and takes notes with data once opened.
TEST_F(HostTest, AStoreWhoseNotesCarriedNoDataTakesThem)
{
    VBEnd(H);
    const QString file = FileArchivio(azienda.cartellaArchivi());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "DROP TABLE confermati;"
                               "CREATE TABLE confermati (nome TEXT NOT NULL PRIMARY KEY) WITHOUT ROWID;"
                               "INSERT INTO confermati (nome) VALUES ('vecchia')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    ASSERT_EQ(VBInit(H), 1);
    QByteArray dati("prima");
    EXPECT_EQ(DatiConferma(H, QStringLiteral("vecchia"), dati), 1);
    EXPECT_EQ(dati, QByteArray());
    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_TRUE(SegnaConferma(H, QStringLiteral("nuova"), "dati"));
    ASSERT_TRUE(ConfermaTransazione(H));
    EXPECT_EQ(DatiConferma(H, QStringLiteral("nuova"), dati), 1);
    EXPECT_EQ(dati, QByteArray("dati"));
    EXPECT_EQ(ConfermeCon(H, QString()), (QStringList{QStringLiteral("nuova"), QStringLiteral("vecchia")}));
}

// A transaction inside the unit that is taken back leaves every record as it found it, whether its
// changes were rewrites only (which need no savepoint) or rewrites before and after an insert, and
// reads served from kept rows show the same.
TEST_F(HostTest, ATransactionTakenBackInsideTheUnitPutsBackWhatItsRewritesReplaced)
{
    apri({ANGART});
    for (const QByteArray c : {"R1", "R2", "R3", "L1"})
        scrivi(ANGART, articolo(c, "prima"));
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_EQ(altro.chiedi("lock L1"), "1 0");
    RicordaLetture(H, ANGART, true);
    const auto descrizione = [](const QByteArray& c) {
        QByteArray rec = articolo(c, "?");
        return LetturaEqRec32(H, ANGART, 1, rec, 0) > 0 ? rec.mid(14, 8).trimmed() : QByteArray("assente");
    };
    const auto riscrivi = [&](const QByteArray& c, const QByteArray& d) {
        QByteArray rec = articolo(c, "?");
        ASSERT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 1), 1);
        rec.replace(14, d.size(), d);
        ASSERT_EQ(RiscritturaRec32(H, ANGART, rec), 1);
        ASSERT_EQ(UnlockRec(H, ANGART, rec), 1);
    };
    for (const QByteArray c : {"R1", "R2", "R3"})
        descrizione(c);  // kept
    const auto comePrima = [&] {
        EXPECT_EQ(descrizione("R1"), "prima");
        EXPECT_EQ(descrizione("R2"), "prima");
    };

    ASSERT_TRUE(IniziaTransazione(H, false));
    riscrivi("R3", "unita");
    // Rewrites only, one of them inside a transaction confirmed into the one taken back.
    ASSERT_TRUE(IniziaTransazione(H));
    riscrivi("R1", "dopo1");
    ASSERT_TRUE(IniziaTransazione(H));
    riscrivi("R2", "dopo2");
    ASSERT_TRUE(ConfermaTransazione(H));
    riscrivi("R1", "dopo1bis");
    EXPECT_EQ(descrizione("R1"), "dopo1bis");
    AnnullaTransazione(H);
    comePrima();
    EXPECT_EQ(descrizione("R3"), "unita");

    // A rewrite, an insert (which needs a savepoint), a rewrite of the same record again.
    ASSERT_TRUE(IniziaTransazione(H));
    riscrivi("R1", "uno");
    scrivi(ANGART, articolo("R4"));
    riscrivi("R1", "due");
    riscrivi("R2", "tre");
    AnnullaTransazione(H);
    comePrima();
    EXPECT_EQ(descrizione("R4"), "assente");

    // A rewrite, then one refused by another program's lock (a card updated, its movement's mark
    // refused): taken back, the first is undone.
    ASSERT_TRUE(IniziaTransazione(H));
    riscrivi("R1", "scheda");
    QByteArray l1 = articolo("L1", "marcato");
    EXPECT_EQ(RiscritturaRec32(H, ANGART, l1), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeRecordBloccato);
    AnnullaTransazione(H);
    comePrima();
    EXPECT_EQ(descrizione("L1"), "prima");

    // Confirmed: kept with the unit.
    ASSERT_TRUE(IniziaTransazione(H));
    riscrivi("R2", "tenuto");
    ASSERT_TRUE(ConfermaTransazione(H));
    ASSERT_TRUE(ConfermaTransazione(H));
    RicordaLetture(H, ANGART, false);
    EXPECT_EQ(descrizione("R1"), "prima");
    EXPECT_EQ(descrizione("R2"), "tenuto");
    EXPECT_EQ(descrizione("R3"), "unita");
}

// Inside the unit a read, locked or not, finds a record that was missing once this process adds it,
// and a deleted one again when the transaction that deleted it is taken back.
TEST_F(HostTest, InsideTheUnitALockedReadFindsWhatWasMissingOnceItIsThere)
{
    apri({ANGART});
    scrivi(ANGART, articolo("P1"));
    const auto trovato = [](const QByteArray& c, int16_t modo = 1) {
        QByteArray rec = articolo(c, "?");
        if (LetturaEqRec32(H, ANGART, 1, rec, modo) < 0)
            return false;
        if (modo == 1)
            UnlockRec(H, ANGART, rec);
        return true;
    };
    ASSERT_TRUE(IniziaTransazione(H, false));
    EXPECT_FALSE(trovato("N1"));
    EXPECT_FALSE(trovato("N1"));
    EXPECT_FALSE(trovato("N2", 0));
    scrivi(ANGART, articolo("N1"));
    EXPECT_TRUE(trovato("N1"));
    scrivi(ANGART, articolo("N2"));
    EXPECT_TRUE(trovato("N2", 0));
    ASSERT_TRUE(IniziaTransazione(H));
    ASSERT_EQ(CancellazioneRec32(H, ANGART, 1, articolo("P1")), 1);
    EXPECT_FALSE(trovato("P1", 0));
    AnnullaTransazione(H);
    EXPECT_TRUE(trovato("P1", 0));
    AnnullaTransazione(H);
    EXPECT_FALSE(trovato("N1"));
}

// Inside the unit, rewrites that leave the keys alone reach the store later and in another order
// than they were made: every read, by any key, in a scan or by equality, shows them at once; a
// rewrite that changes a key, a deletion and a transaction taken back work on them as on any other;
// another program sees none of them, and only the unit's confirmation stores them.
TEST_F(HostTest, InsideTheUnitEveryReadShowsItsRewritesAndOnlyItsConfirmationStoresThem)
{
    constexpr int16_t LISTINI = 29;
    apri({LISTINI});
    // Key 1 ascending, key 2 descending, key 3 as key 1; the price's text at 60.
    const auto prezzo = [](int i, const QByteArray& testo) {
        const QByteArray a = "A" + QByteArray::number(i).rightJustified(3, '0');
        const QByteArray b = "B" + QByteArray::number(99 - i).rightJustified(3, '0');
        return immagine(120, {{1, a}, {19, b}, {37, a}, {60, testo}});
    };
    for (int i = 0; i < 40; ++i)
        scrivi(LISTINI, prezzo(i, "prima"));
    const auto testi = [&](int16_t chiave) {
        QStringList t = scansione(LISTINI, chiave, 120, 60, 6);
        t.replaceInStrings(QStringLiteral(" "), QString());
        return t;
    };
    const auto riscrivi = [&](int i, const QByteArray& testo) {
        QByteArray rec = prezzo(i, "?");
        ASSERT_EQ(LetturaEqRec32(H, LISTINI, 1, rec, 1), 1);
        rec.replace(60, 6, testo.leftJustified(6));
        ASSERT_EQ(RiscritturaRec32(H, LISTINI, rec), 1);
        ASSERT_EQ(UnlockRec(H, LISTINI, rec), 1);
    };
    const auto letto = [&](int16_t chiave, int i) {
        QByteArray rec = prezzo(i, "?");
        return LetturaEqRec32(H, LISTINI, chiave, rec, 0) > 0 ? rec.mid(60, 6).trimmed() : QByteArray("assente");
    };
    // What another program finds stored: the records still as they were written first.
    const auto comeScritti = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(FileArchivio(azienda.cartellaArchivi())).constData(), &db,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM f29 WHERE substr(img, 61, 5) = CAST('prima' AS BLOB)",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    };

    for (const bool conferma : {false, true}) {
        SCOPED_TRACE(conferma ? "confirmed" : "taken back");
        ASSERT_TRUE(IniziaTransazione(H, false));
        // The rewrites in descending key order, odd ones twice, the second over other bytes too.
        for (int i = 39; i >= 0; --i) {
            riscrivi(i, "d" + QByteArray::number(i));
            if (i % 2)
                riscrivi(i, "e" + QByteArray::number(i) + "xyz");
        }
        QStringList attesi;
        for (int i = 0; i < 40; ++i)
            attesi << (i % 2 ? QStringLiteral("e%1xyz") : QStringLiteral("d%1")).arg(i).left(6);
        EXPECT_EQ(testi(1), attesi);
        EXPECT_EQ(letto(1, 7), "e7xyz");
        EXPECT_EQ(letto(2, 8), "d8");
        EXPECT_EQ(letto(3, 9), "e9xyz");
        EXPECT_EQ(testi(3), attesi);
        std::reverse(attesi.begin(), attesi.end());
        EXPECT_EQ(testi(2), attesi);

        // Rewritten again after the scans, then scanned by key 3 and read by key 1 and by key 2.
        riscrivi(11, "h11");
        EXPECT_EQ(testi(3).value(11), "h11");
        EXPECT_EQ(letto(1, 11), "h11");
        EXPECT_EQ(letto(2, 11), "h11");
        // A rewrite that moves record 5 in key 2's order keeps what was rewritten before it.
        riscrivi(5, "g5");
        QByteArray rec = prezzo(5, "?");
        ASSERT_EQ(LetturaEqRec32(H, LISTINI, 1, rec, 1), 1);
        rec.replace(19, 4, "C000");
        ASSERT_EQ(RiscritturaRec32(H, LISTINI, rec), 1);
        ASSERT_EQ(UnlockRec(H, LISTINI, rec), 1);
        EXPECT_EQ(scansione(LISTINI, 2, 120, 60, 6).last().trimmed(), "g5");
        // Rewritten, then deleted.
        riscrivi(6, "f6");
        rec = prezzo(6, "?");
        ASSERT_EQ(CancellazioneRec32(H, LISTINI, 1, rec, 0), 1);
        EXPECT_EQ(letto(1, 6), "assente");
        // Rewritten inside a transaction taken back: as before it, by every key.
        riscrivi(12, "i12");
        ASSERT_TRUE(IniziaTransazione(H));
        riscrivi(8, "g8");
        riscrivi(12, "g12");
        EXPECT_EQ(letto(3, 12), "g12");
        AnnullaTransazione(H);
        EXPECT_EQ(letto(1, 8), "d8");
        EXPECT_EQ(letto(2, 12), "i12");
        EXPECT_EQ(letto(3, 12), "i12");
        // And inside one confirmed into the unit.
        ASSERT_TRUE(IniziaTransazione(H));
        riscrivi(14, "j14");
        ASSERT_TRUE(ConfermaTransazione(H));
        EXPECT_EQ(letto(1, 14), "j14");

        EXPECT_EQ(comeScritti(), 40);
        if (conferma) {
            ASSERT_TRUE(ConfermaTransazione(H));
        } else {
            AnnullaTransazione(H);
            EXPECT_EQ(testi(1), QStringList(40, QStringLiteral("prima")));
            EXPECT_EQ(testi(2), QStringList(40, QStringLiteral("prima")));
            EXPECT_EQ(letto(1, 9), "prima");
        }
    }
    // As stored, read by a session of its own and by another program.
    VBEnd(H);
    ASSERT_EQ(VBInit(H), 1);
    apri({LISTINI});
    EXPECT_EQ(comeScritti(), 0);
    EXPECT_EQ(letto(1, 6), "assente");
    EXPECT_EQ(letto(1, 8), "d8");
    EXPECT_EQ(letto(1, 9), "e9xyz");
    EXPECT_EQ(letto(1, 11), "h11");
    EXPECT_EQ(letto(1, 12), "i12");
    EXPECT_EQ(letto(1, 14), "j14");
    EXPECT_EQ(scansione(LISTINI, 2, 120, 60, 6).last().trimmed(), "g5");
    EXPECT_EQ(testi(1).size(), 39);
}

// A run that takes the store's write lock without waiting is refused at once while another holds it.
TEST_F(HostTest, ARunThatMustNotWaitIsRefusedAtOnce)
{
    apri({ANGART});
    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_EQ(altro.chiedi("hold H1"), "1 0");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(IniziaTransazione(H, false));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::InUso);
    EXPECT_TRUE(SpGetGuasto().testo.startsWith(QStringLiteral("i dati dell'azienda sono in uso da un altro programma")));
    ASSERT_EQ(altro.chiedi("release H1"), "1 0");
    EXPECT_TRUE(IniziaTransazione(H, false));
    AnnullaTransazione(H);
}

// A store that another program is writing to at length (a load, a posting).
TEST_F(HostTest, ProgramsStartAndReadWhileAnotherHoldsALongWrite)
{
    apri({ANGART});
    scrivi(ANGART, articolo("A"));
    VBEnd(H);
    ChiudiArchivio();  // the store is opened anew below, under the other program's write

    AltroProgramma altro;
    ASSERT_EQ(altro.risposta(), "ready 1 1");
    ASSERT_EQ(altro.chiedi("hold Z"), "1 0");
    ImpostaAttesaArchivio(300);

    ASSERT_EQ(VBInit(H), 1);
    apri({ANGART});
    QByteArray rec = articolo("A");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
    rec = articolo("Z");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), -1);  // not confirmed yet
    EXPECT_EQ(SpGetErcode(), ErcodeChiaveInesistente);

    // Only a write waits, and then gives up with its reason.
    EXPECT_EQ(ScritturaRec32(H, ANGART, articolo("B")), -1);
    EXPECT_EQ(SpGetErcode(), ErcodeErroreArchivio);
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::InUso);
    EXPECT_TRUE(SpGetGuasto().testo.contains(QStringLiteral("in uso da un altro programma")))
        << SpGetGuasto().testo.toStdString();
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), -1);
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::Nessuno);  // the next call has its own outcome

    ASSERT_EQ(altro.chiedi("release Z"), "1 0");
    EXPECT_EQ(LetturaEqRec32(H, ANGART, 1, rec, 0), 1);
    EXPECT_EQ(ScritturaRec32(H, ANGART, articolo("B")), 1);
    ImpostaAttesaArchivio(10000);
}

// Pages of a store: its size, and how many of the table's records spill out of their page.
std::pair<int, int> PagineArchivio(const QString& file, const char* tabella)
{
    sqlite3* db = nullptr;
    std::pair<int, int> p{0, -1};
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            p.first = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        const QByteArray sql = QByteArray("SELECT count(*) FROM dbstat WHERE pagetype = 'overflow' AND name = '") +
                               tabella + "'";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            p.second = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return p;
}

// Records of 1,400 bytes (an invoice's) lie whole in the pages of a store; a store made with smaller
// pages gets them when it is compacted, each record as it was.
TEST_F(HostTest, RecordsOfAnInvoicesLengthLieWholeInTheStoresPagesAndCompactingBringsAnOldStoreToThem)
{
    constexpr int16_t TFATTU = 17;
    apri({TFATTU});
    for (int n = 0; n < 40; ++n) {
        const QByteArray codice = QByteArray::number(1000 + n);
        scrivi(TFATTU, immagine(1383, {{0, "F" + codice}, {1300, "fine " + codice}}));
    }
    const QStringList prima = scansione(TFATTU, 1, 1383, 1300, 9);
    ASSERT_EQ(prima.size(), 40);
    VBEnd(H);
    const QString file = FileArchivio(azienda.cartellaArchivi());
    EXPECT_EQ(PagineArchivio(file, "f17"), std::make_pair(8192, 0));

    // The same store in pages of 4 KB, as stores were made before: each record spills.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=4096; VACUUM; PRAGMA journal_mode=WAL",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_EQ(PagineArchivio(file, "f17"), std::make_pair(4096, 40));

    QString errore;
    ASSERT_TRUE(CompattaArchivio(&errore)) << errore.toStdString();
    EXPECT_EQ(PagineArchivio(file, "f17"), std::make_pair(8192, 0));
    ASSERT_EQ(VBInit(H), 1);
    apri({TFATTU});
    EXPECT_EQ(scansione(TFATTU, 1, 1383, 1300, 9), prima);
    // Still a store in WAL mode: another program reads while this one writes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Each way a company's store can be unusable, as VBInit and the file opens report it.
TEST(ArchivioGuastoTest, AStoreThatCannotBeUsedSaysWhy)
{
    struct Caso {
        const char* nome;
        std::function<bool(const QString& file)> guasta;
        Guasto tipo;
        const char* testo;
    };
    const auto scriviFile = [](const QString& file, const QByteArray& contenuto) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenuto) == contenuto.size();
    };
    const Caso casi[] = {
        {"missing", [](const QString& f) { return QFile::remove(f); }, Guasto::Mancante, "non esiste"},
        {"empty", [&](const QString& f) { return scriviFile(f, ""); }, Guasto::NonArchivio,
         "non è un archivio dell'azienda"},
        {"text", [&](const QString& f) { return scriviFile(f, QByteArray(8192, 'x')); }, Guasto::NonArchivio,
         "non è un archivio dell'azienda"},
        {"another database",
         [](const QString& f) {
             sqlite3* db = nullptr;
             const bool ok = QFile::remove(f) &&
                             sqlite3_open(QFile::encodeName(f).constData(), &db) == SQLITE_OK &&
                             sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr) == SQLITE_OK;
             sqlite3_close(db);
             return ok;
         },
         Guasto::NonArchivio, "non è un archivio dell'azienda"},
        {"damaged",
         [](const QString& f) {
             // The page that lists the tables, overwritten past the file header.
             QFile file(f);
             return file.open(QIODevice::ReadWrite) && file.seek(100) && file.write(QByteArray(3000, '\x7F')) == 3000;
         },
         Guasto::Danneggiato, "è danneggiato"},
    };
    for (const Caso& caso : casi) {
        cellarix::testing::TempCompany azienda;
        ASSERT_TRUE(azienda.isValid());
        const QString file = FileArchivio(azienda.cartellaArchivi());
        ASSERT_TRUE(caso.guasta(file)) << caso.nome;

        EXPECT_EQ(VBInit(5), 0) << caso.nome;
        EXPECT_EQ(SpGetGuasto().tipo, caso.tipo) << caso.nome;
        EXPECT_TRUE(SpGetGuasto().testo.contains(file)) << caso.nome;
        EXPECT_TRUE(SpGetGuasto().testo.contains(QString::fromUtf8(caso.testo)))
            << caso.nome << ": " << SpGetGuasto().testo.toStdString();
        // A program that goes on without checking VBInit learns it from the first open.
        EXPECT_LT(AperturaFile(5, ANGART, 0), 0) << caso.nome;
        EXPECT_EQ(SpGetErcode(), ErcodeArchivioMancante) << caso.nome;
        EXPECT_EQ(SpGetGuasto().tipo, caso.tipo) << caso.nome;
        VBEnd(5);
        // Nothing was made of the file.
        if (caso.tipo == Guasto::Mancante) {
            EXPECT_FALSE(QFile::exists(file)) << caso.nome;
        }
    }
}

TEST(ArchivioGuastoTest, AReadOnlyStoreSaysSo)
{
    cellarix::testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    const QString file = FileArchivio(azienda.cartellaArchivi());
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // The file's permissions bind as they bind a user.
    const cellarix::testing::SenzaPrivilegi utente;
    ASSERT_TRUE(utente.attivo());
    EXPECT_EQ(VBInit(5), 0);
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::SolaLettura);
    EXPECT_TRUE(SpGetGuasto().testo.contains(QStringLiteral("sola lettura"))) << SpGetGuasto().testo.toStdString();
    VBEnd(5);
}

TEST(ArchivioGuastoTest, WithoutAConfiguredCompanyTheConfigurationIsNamed)
{
    cellarix::testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    ASSERT_TRUE(QFile::remove(azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI")));
    EXPECT_EQ(VBInit(5), 0);
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::Configurazione);
    EXPECT_TRUE(SpGetGuasto().testo.contains(QStringLiteral("VASTRO.INI"))) << SpGetGuasto().testo.toStdString();
    VBEnd(5);
}

// A configuration file that is there and is no plain file is named by its own name, with what it is.
TEST(ArchivioGuastoTest, AConfigurationFileThatIsNoPlainFileIsNamed)
{
    const struct {
        const char* caso;
        bool parpe;  // the company's PARPE.INI, else VASTRO.INI
        bool pipe;   // else a folder
    } casi[] = {{"VASTRO.INI a pipe", false, true}, {"VASTRO.INI a folder", false, false},
                {"PARPE.INI a pipe", true, true}, {"PARPE.INI a folder", true, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        cellarix::testing::TempCompany azienda;
        ASSERT_TRUE(azienda.isValid());
        const QString file = c.parpe ? azienda.cartellaHost() + QStringLiteral("/D_AZI/") + azienda.codice() +
                                           QStringLiteral("PARPE.INI")
                                     : azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI");
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(c.pipe ? ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0 : QDir().mkdir(file));
        EXPECT_EQ(VBInit(5), 0);
        EXPECT_EQ(SpGetGuasto().tipo, Guasto::Configurazione);
        EXPECT_EQ(SpGetGuasto().testo, QStringLiteral("la configurazione ") + file +
                                           QStringLiteral(" non può essere letta: non è un file ordinario: è ") +
                                           (c.pipe ? QStringLiteral("una pipe") : QStringLiteral("una cartella")));
        VBEnd(5);
        QString errore;
        EXPECT_FALSE(CompattaArchivio(&errore));
        EXPECT_EQ(errore, SpGetGuasto().testo);
    }
}

TEST(ArchivioGuastoTest, OnlyCreatingMakesAStoreAndNeverOverAnEmptyFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString errore;
    EXPECT_FALSE(ApriArchivio(dir.path(), &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("non esiste")));
    EXPECT_FALSE(QFile::exists(FileArchivio(dir.path())));

    QFile vuoto(FileArchivio(dir.path()));
    ASSERT_TRUE(vuoto.open(QIODevice::WriteOnly));
    vuoto.close();
    EXPECT_FALSE(CreaArchivio(dir.path(), &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("non è un archivio"))) << errore.toStdString();
    EXPECT_EQ(QFileInfo(vuoto).size(), 0);
}

// What a folder holds, with each entry's size and time: equal while nothing was written there.
QStringList contenuto(const QString& cartella)
{
    QStringList voci;
    for (const QFileInfo& i : QDir(cartella).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name))
        voci << i.fileName() + u' ' + QString::number(i.size()) + u' ' +
                    QString::number(i.lastModified().toMSecsSinceEpoch());
    return voci;
}

// A store reached through a user-space filesystem, as a network client reaches a server's folder:
// neither opened, made nor compacted, and nothing written there (no log, no shared memory, no folder).
TEST(ArchivioGuastoTest, AStoreThroughAUserSpaceMountIsRefusedWithNothingWrittenThere)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server")), rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(rete));
    QString errore;
    ASSERT_TRUE(CreaArchivio(server, &errore)) << errore.toStdString();
    ChiudiArchivio();
    const cellarix::testing::MontaggioFuse montaggio(server, rete);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    const QStringList prima = contenuto(server);
    ASSERT_EQ(prima.size(), 1) << prima.join(u'\n').toStdString();

    EXPECT_FALSE(ApriArchivio(rete, &errore));
    EXPECT_TRUE(errore.startsWith(QStringLiteral("la cartella ") + rete +
                                  QStringLiteral(" non è su un disco di questo computer (file system fuse): i dati "
                                                 "dell'azienda non possono essere condivisi")))
        << errore.toStdString();
    EXPECT_EQ(SpGetGuasto().tipo, Guasto::NonLocale);
    EXPECT_FALSE(CreaArchivio(rete + QStringLiteral("/nuova"), &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("non è su un disco di questo computer"))) << errore.toStdString();
    ChiudiArchivio();
    EXPECT_EQ(contenuto(server).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
}

// The store reached through a link that another process points now at a local store, now at one on a
// network folder (rete, showing server), while loads run: each load stores on the local store or is
// refused in words, and nothing is written on the server's.
void CarichiSuUnCollegamentoAlterno(const QString& radice, const QString& server, const QString& rete)
{
    const QString locale = radice + QStringLiteral("/locale"), archivi = radice + QStringLiteral("/archivi");
    ASSERT_TRUE(QDir().mkpath(archivi));
    constexpr int kCarichi = 150;
    const QStringList prima = contenuto(server);
    int rifiutati = 0;
    QList<QByteArray> caricati;
    {
        const cellarix::testing::CollegamentoAlterno link(FileArchivio(archivi), FileArchivio(locale), FileArchivio(rete), 50);
        ASSERT_TRUE(link.avviato());
        for (int i = 0; i < kCarichi; ++i) {
            QString errore;
            if (!ApriArchivio(archivi, &errore)) {
                EXPECT_EQ(SpGetGuasto().tipo, Guasto::NonLocale) << errore.toStdString();
                EXPECT_TRUE(errore.contains(QStringLiteral(", che non è su un disco di questo computer (file system ")))
                    << errore.toStdString();
                ++rifiutati;
                continue;
            }
            // On the store opened: the handle starts no session of the configuration's company.
            const QByteArray codice = "L" + QByteArray::number(i);
            EXPECT_EQ(AperturaFile(7, ANGART, 2), 1);
            EXPECT_EQ(ScritturaRec32(7, ANGART, articolo(codice)), 1);
            ChiudiArchivio();
            caricati << codice;
        }
    }
    EXPECT_EQ(contenuto(server).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
    EXPECT_EQ(rifiutati + caricati.size(), kCarichi);
    QString errore;
    ASSERT_TRUE(ApriArchivio(locale, &errore)) << errore.toStdString();
    ASSERT_EQ(AperturaFile(7, ANGART, 2), 1);
    for (const QByteArray& codice : caricati) {
        QByteArray rec = articolo(codice);
        EXPECT_EQ(LetturaEqRec32(7, ANGART, 1, rec, 0), 1) << codice.constData();
    }
    ChiudiArchivio();
}

TEST(ArchivioGuastoTest, LoadsThroughALinkSwitchedOntoAUserSpaceMountStoreOnlyLocally)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = radice.filePath(QStringLiteral("server")), rete = radice.filePath(QStringLiteral("rete"));
    ASSERT_TRUE(QDir().mkpath(rete));
    QString errore;
    ASSERT_TRUE(CreaArchivio(server, &errore)) << errore.toStdString();
    ASSERT_TRUE(CreaArchivio(radice.filePath(QStringLiteral("locale")), &errore)) << errore.toStdString();
    ChiudiArchivio();
    const cellarix::testing::MontaggioFuse montaggio(server, rete);
    if (!montaggio.perche().isEmpty())
        GTEST_SKIP() << montaggio.perche().toStdString();
    CarichiSuUnCollegamentoAlterno(radice.path(), server, rete);
}

// The same where the test setting reports the server's folder as a network one: it runs anywhere.
TEST(ArchivioGuastoTest, LoadsThroughALinkSwitchedOntoANetworkFolderStoreOnlyLocally)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString server = QDir(radice.path()).canonicalPath() + QStringLiteral("/server");
    QString errore;
    ASSERT_TRUE(CreaArchivio(server, &errore)) << errore.toStdString();
    ASSERT_TRUE(CreaArchivio(radice.filePath(QStringLiteral("locale")), &errore)) << errore.toStdString();
    ChiudiArchivio();
    qputenv("CELLARIX_PROVA_DISCO", ("nfs4=" + server).toLocal8Bit());
    CarichiSuUnCollegamentoAlterno(radice.path(), server, server);
    qunsetenv("CELLARIX_PROVA_DISCO");
}

// The company that the configuration names, in a folder the test setting reports as a network one: the
// start and a compaction refuse it in words, and nothing is written in it.
TEST(ArchivioGuastoTest, ACompanyInANetworkFolderIsNeitherStartedNorCompacted)
{
    cellarix::testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    ChiudiArchivio();
    const QString archivi = azienda.cartellaArchivi();
    const QStringList prima = contenuto(archivi);
    qputenv("CELLARIX_PROVA_DISCO", ("cifs=" + archivi).toLocal8Bit());
    EXPECT_EQ(VBInit(5), 0);
    const GuastoArchivio guasto = SpGetGuasto();
    EXPECT_EQ(guasto.tipo, Guasto::NonLocale);
    EXPECT_TRUE(guasto.testo.startsWith(QStringLiteral("la cartella ") + archivi +
                                        QStringLiteral(" non è su un disco di questo computer (file system cifs)")))
        << guasto.testo.toStdString();
    EXPECT_LT(AperturaFile(5, ANGART, 0), 0);
    VBEnd(5);
    QString errore;
    EXPECT_FALSE(CompattaArchivio(&errore));
    EXPECT_EQ(errore, guasto.testo);
    qunsetenv("CELLARIX_PROVA_DISCO");
    EXPECT_EQ(contenuto(archivi).join(u'\n').toStdString(), prima.join(u'\n').toStdString());
    EXPECT_EQ(VBInit(5), 1);
    VBEnd(5);
}

}  // namespace
}  // namespace cellarix::host::prova
