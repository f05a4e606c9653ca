/*
 * Exercises a throwaway company through the host's record calls. One test opens its empty store
 * and then checks that the environment and the sessions are put back, one loads JSON lines and
 * reads them back by key, and one checks that loading leaves a file already open on another handle
 * usable. Reading needs the file open on the handle.
 */
#include "testing/TempCompany.h"

#include "platform/host/RecordManager.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace cellarix::testing {
namespace {

TEST(TempCompanyTest, TheHostFindsTheCompanyAndTheEnvironmentComesBack)
{
    // Taken before the company exists, since they are compared with the values found after the
    // inner block has destroyed it.
    const QByteArray windirPrima = qgetenv("CELLARIX_WINDIR");
    const QString cartellaPrima = CartellaWindows;
    {
        TempCompany azienda(QStringLiteral("007"));
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        const QString percorso = PercorsoDbVuoti();
        EXPECT_TRUE(percorso.endsWith(QStringLiteral("\\VE007VUO.MDB"))) << percorso.toStdString();
        EXPECT_TRUE(QFileInfo::exists(host::FileArchivio(azienda.cartellaArchivi())));

        // Handle 1 is started here and not ended in the block, so the VBEnd after it shows whether
        // the company's end closed the session.
        ASSERT_EQ(host::VBInit(1), 1);
        ASSERT_EQ(host::AperturaFile(1, 1, 2), 1);
        QByteArray rec(687, ' ');
        EXPECT_LT(host::LetturaFirstRec32(1, 1, 1, rec), 0);  // an empty store
        EXPECT_EQ(host::SpGetErcode(), host::ErcodeFineLettura);
    }
    EXPECT_EQ(qgetenv("CELLARIX_WINDIR"), windirPrima);
    EXPECT_EQ(CartellaWindows, cartellaPrima);
    // Its sessions ended with it.
    EXPECT_EQ(host::VBEnd(1), 0);
}

TEST(TempCompanyTest, LoadsRecordsFromJsonLinesAllOrNone)
{
    TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    QString errore;
    ASSERT_TRUE(azienda.carica(R"({"type": "RecAngart", "CodArt": "VINO001", "DescrArt": "Rosso"}
{"type": "RecAngart", "CodArt": "VINO002", "Capacita": 0.75})", &errore))
        << errore.toStdString();
    // A refused line keeps nothing of its file, not even the good lines before it.
    EXPECT_FALSE(azienda.carica(R"({"type": "RecAngart", "CodArt": "VINO003"}
{"type": "RecAngart", "CodArt": "VINO001"})", &errore));
    // VINO001 is already stored by the first load, so the second line is refused. VINO003, good in
    // itself, must then be absent from the codes read below.
    EXPECT_TRUE(errore.startsWith(QStringLiteral("line 2:"))) << errore.toStdString();

    ASSERT_EQ(host::VBInit(1), 1);
    ASSERT_EQ(host::AperturaFile(1, 1, 2), 1);
    QByteArray rec(687, ' ');
    QStringList codici;
    // Walks key 1 until a read returns zero or less; the code is the 13 bytes from offset 1.
    for (int r = host::LetturaFirstRec32(1, 1, 1, rec); r > 0; r = host::LetturaNextRec32(1, 1, rec, 1))
        codici << QString::fromLatin1(rec.mid(1, 13)).trimmed();
    EXPECT_EQ(codici, (QStringList{QStringLiteral("VINO001"), QStringLiteral("VINO002")}));
    EXPECT_EQ(rec.mid(14, 5), QByteArray("     "));  // fields not named are blank
}

TEST(TempCompanyTest, LoadingLeavesTheTestsOpenFilesAsTheyWere)
{
    TempCompany azienda;
    ASSERT_TRUE(azienda.isValid());
    ASSERT_EQ(host::AperturaFile(2, 1, 2), 1);  // a handle the test never started
    ASSERT_TRUE(azienda.carica(R"({"type": "RecAngart", "CodArt": "VINO001"})"));
    QByteArray rec(687, ' ');
    EXPECT_EQ(host::LetturaFirstRec32(2, 1, 1, rec), 1) << host::SpGetErcode();
}

}  // namespace
}  // namespace cellarix::testing
