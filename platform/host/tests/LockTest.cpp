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

}  // namespace
}  // namespace cellarix::host::prova
