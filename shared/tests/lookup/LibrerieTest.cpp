/*
 * Checks how a program starts and ends the host libraries, opens its files and reports what goes
 * wrong, and how the company name is read. The tests run on a temporary company. Message boxes are
 * not shown but recorded, so righeUi tells both which text appeared and that none did. Whether a
 * file is still open is found out by reading from it and looking at the error code.
 */
#include "platform/host/RecordManager.h"
#include "shared/host/LeggiAzienda.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "shared/tests/TestSupport.h"

#include <QFile>

#include <stdexcept>

using namespace cellarix;

namespace {

class Librerie : public test::Azienda {
protected:
    static constexpr qintptr H = 31;
    // Some tests have already ended the handle by then; this covers those that have not, or that
    // stopped at a failed ASSERT.
    ~Librerie() override { host::VBEnd(H); }
};

TEST_F(Librerie, StartAndEndForTheHandle)
{
    ASSERT_EQ(InizializzaLibrerie(H), 1);
    ASSERT_EQ(host::AperturaFile(H, 14, 0), 1);
    QByteArray rec(225, ' ');
    // The blank key need not find a record: any outcome other than the "file not open" code means
    // that the file is open.
    const auto letturaRiesce = [&] {
        host::LetturaEqRec32(H, 14, 1, rec, 0);
        return host::SpGetErcode() != host::ErcodeFileNonAperto;
    };
    // Neither 0 nor -1 may end the libraries of another handle, so the read still works after
    // both.
    TerminaLibrerie(0);
    TerminaLibrerie(-1);
    EXPECT_TRUE(letturaRiesce());
    TerminaLibrerie(H);
    EXPECT_FALSE(letturaRiesce());
    EXPECT_TRUE(righeUi().isEmpty());
}

int16_t nonParte(qintptr) { return 0; }
// The exception text must reach the user, at the end of the message checked below.
int16_t manca(qintptr) { throw std::runtime_error("Impossibile trovare la libreria"); }

TEST_F(Librerie, AFailedStartGivesZeroAndOnlyAFailingCallShowsTheMessage)
{
    EXPECT_EQ(InizializzaLibrerie(H, nonParte), 0);
    EXPECT_TRUE(righeUi().isEmpty());
    EXPECT_EQ(InizializzaLibrerie(H, manca), 0);
    // The recorder writes a box on one line with tabs between its parts, and a line break in the
    // text as a backslash and an n.
    EXPECT_EQ(righeUi(), (QStringList{"BOX\tSHAREDTEST\tnone\tOK\tErrore in inizializzazione della KELBOOT32.DLL.\\n"
                                      "Codice di errore Impossibile trovare la libreria"}));
}

// The store that failed is named with its reason instead of the file the program tried first;
// a file the store simply lacks keeps the program's own message.
TEST_F(Librerie, AnOpenFailureOfTheStoreNamesItAndItsReason)
{
    const QString testo = QStringLiteral("Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare.");
    ASSERT_EQ(host::VBInit(H), 1);
    // The open fails although the store itself is in order, so the message stays as given.
    ASSERT_LT(host::AperturaFile(H, 7, 2), 0);  // no such host file
    EXPECT_EQ(MessaggioAperturaFallita(testo), testo);
    host::VBEnd(H);

    // The handle has been ended above, so the store can be emptied here and met in that state by
    // the next VBInit.
    const QString store = host::FileArchivio(azienda.cartellaArchivi());
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    EXPECT_EQ(host::VBInit(H), 0);
    ASSERT_LT(host::AperturaFile(H, 8, 2), 0);
    EXPECT_EQ(MessaggioAperturaFallita(testo),
              QStringLiteral("Impossibile aprire l'archivio dell'azienda: il file ") + store +
                  QStringLiteral(" non è un archivio dell'azienda. Impossibile continuare."));
}

// A program that cannot open one of its files ends with nothing of the host left open.
TEST_F(Librerie, AFailedOpenClosesTheProgramsFilesAndEndsTheLibraries)
{
    QByteArray rec(225, ' ');
    const auto letturaRiesce = [&] {
        host::LetturaEqRec32(H, 14, 1, rec, 0);
        return host::SpGetErcode() != host::ErcodeFileNonAperto;
    };
    constexpr int16_t chiusura[] = {14};
    constexpr FileDaAprire buoni[] = {{14, "TABAZI di"}};
    // On success the file is open and no box has been recorded; the closing call then undoes both
    // steps.
    ASSERT_TRUE(ApriLibrerieEFile(H, buoni, chiusura));
    EXPECT_TRUE(letturaRiesce());
    ChiudiFileELibrerie(H, chiusura);
    EXPECT_FALSE(letturaRiesce());
    EXPECT_TRUE(righeUi().isEmpty());

    // File 14 opens and file 7 fails. The given name goes into the message as it stands, and the
    // read at the end shows that file 14 was closed again.
    constexpr FileDaAprire conUnoMancante[] = {{14, "TABAZI di"}, {7, "ANGART DI"}};
    EXPECT_FALSE(ApriLibrerieEFile(H, conUnoMancante, chiusura));
    EXPECT_EQ(righeUi(), (QStringList{"BOX\tERRORE\tnone\tOK\tImpossibile aprire il file ANGART DI Vastro. Impossibile continuare."}));
    EXPECT_FALSE(letturaRiesce());
}

TEST_F(Librerie, CompanyNameAsStoredWithNulAsBlankOrEmptyWhenMissing)
{
    ASSERT_EQ(host::VBInit(H), 1);
    ASSERT_EQ(host::AperturaFile(H, 14, 0), 1);
    // No AZ1 record has been written yet, so the name is empty and not blanks.
    EXPECT_EQ(LeggiAzienda(H), "");

    using namespace rec::RecAzienda_AZ1;
    rec::Record azienda(type);
    azienda.set(CodTabella, u"AZ1");
    azienda.set(CodiceTab, u"");
    // The name goes into the image directly, 40 bytes from offset 15, to get NULs as padding; the
    // result must have blanks there.
    azienda.image().replace(15, 40, QByteArray("Cantina Vallerosa").leftJustified(40, '\0'));
    ASSERT_EQ(host::ScritturaRec32(H, 14, azienda.image()), 1);
    host::UnlockRec(H, 14, azienda.image(), 1);
    // Another kind of the table with the same code must not be taken for it.
    rec::Record altra(type);
    altra.set(CodTabella, u"AZ2");
    altra.set(RagioneSociale, u"Non questa");
    ASSERT_EQ(host::ScritturaRec32(H, 14, altra.image()), 1);
    host::UnlockRec(H, 14, altra.image(), 1);

    EXPECT_EQ(LeggiAzienda(H), QString("Cantina Vallerosa").leftJustified(40));
}

}  // namespace
