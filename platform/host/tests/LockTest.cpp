#include "platform/host/tests/AltroProgramma.h"
#include "platform/host/tests/HostFixture.h"

namespace cellarix::host::prova {
namespace {

constexpr int16_t ANGART = 1;

class LockTest : public HostTest {};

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
