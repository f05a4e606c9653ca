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
    const QByteArray windirPrima = qgetenv("CELLARIX_WINDIR");
    const QString cartellaPrima = CartellaWindows;
    {
        TempCompany azienda(QStringLiteral("007"));
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        const QString percorso = PercorsoDbVuoti();
        EXPECT_TRUE(percorso.endsWith(QStringLiteral("\\VE007VUO.MDB"))) << percorso.toStdString();
        EXPECT_TRUE(QFileInfo::exists(host::FileArchivio(azienda.cartellaArchivi())));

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

}  // namespace
}  // namespace cellarix::testing
