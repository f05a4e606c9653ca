// A definitive print completes the parameter file right after its commit: a program started in
// between finds the print's change waiting while the print still runs.
#include "VELMREXC/tests/Azienda.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <thread>

namespace cellarix::velmrexc {
namespace {

using testing::EsitoProgramma;

const QString kEseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC");

QStringList definitiva(const QString& file)
{
    return {QStringLiteral("set TData 01/01/2016"), QStringLiteral("key TData Tab"), QStringLiteral("set TDataF 31/01/2016"),
            QStringLiteral("key TDataF Tab"),       QStringLiteral("option Tstampa 1"), QStringLiteral("option dstampa 2"),
            QStringLiteral("answer Yes"),           QStringLiteral("answer Yes"),        QStringLiteral("savefile ") + file,
            QStringLiteral("click CmdOK"),          QStringLiteral("close")};
}

// What a print left beside the parameter file.
QStringList lasciati(const prova::AziendaAccise& a)
{
    const QFileInfo f(a.fileParametri());
    return f.dir().entryList({f.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// Started while the print is held between its commit and the parameter file, the program waits for
// the print as for a busy store and calls nothing interrupted: the print completes its file. Killed
// there instead, the print is told interrupted by the next start, which completes the file.
TEST(StampaInCorso, AStartBetweenAPrintsCommitAndItsFileWaitsForItAndCallsNothingInterrupted)
{
    prova::AziendaAccise intera;
    EsitoProgramma e = testing::EseguiProgramma(kEseguibile, intera, definitiva(QDir(intera.root()).filePath(QStringLiteral("r.txt"))));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();

    prova::AziendaAccise a;
    const QString inAttesa = QDir(a.root()).filePath(QStringLiteral("b-attende"));
    EsitoProgramma b;
    std::atomic<bool> finitoB{false};
    std::thread secondo;
    bool atteso = false;
    bool tenuto = false;
    e = testing::EseguiProgrammaFermato(
        kEseguibile, a, definitiva(QDir(a.root()).filePath(QStringLiteral("r.txt"))), QStringLiteral("conferma:1"),
        [&] {
            secondo = std::thread([&] {
                b = testing::EseguiProgramma(kEseguibile, a, {QStringLiteral("close")},
                                             {QStringLiteral("CELLARIX_ARRESTO_PROVA=segnala:attesa:1"),
                                              QStringLiteral("CELLARIX_ARRESTO_SEGNALE=") + inAttesa},
                                             QStringLiteral("b-"));
                finitoB = true;
            });
            // Bounded by the second run itself: it ends within the driver's wait.
            while (!QFile::exists(inAttesa) && !finitoB)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            atteso = QFile::exists(inAttesa);
        },
        &tenuto);
    if (secondo.joinable())
        secondo.join();
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(atteso) << b.log.join(u'\n').toStdString();
    EXPECT_EQ(b.stato, 0) << b.log.join(u'\n').toStdString() << b.errori.toStdString();
    EXPECT_TRUE(b.log.filter(QStringLiteral("interrott")).isEmpty()) << b.log.join(u'\n').toStdString();
    EXPECT_EQ(a.parametri(), intera.parametri());
    EXPECT_TRUE(lasciati(a).isEmpty()) << lasciati(a).join(u' ').toStdString();

    prova::AziendaAccise uccisa;
    e = testing::EseguiProgramma(kEseguibile, uccisa, definitiva(QDir(uccisa.root()).filePath(QStringLiteral("r.txt"))),
                                 {QStringLiteral("CELLARIX_ARRESTO_PROVA=conferma:1")});
    ASSERT_EQ(e.stato, -1) << e.log.join(u'\n').toStdString();
    e = testing::EseguiProgramma(kEseguibile, uccisa, {QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ")).size(), 1)
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(uccisa.parametri(), intera.parametri());
    EXPECT_TRUE(lasciati(uccisa).isEmpty()) << lasciati(uccisa).join(u' ').toStdString();
}

}  // namespace
}  // namespace cellarix::velmrexc
