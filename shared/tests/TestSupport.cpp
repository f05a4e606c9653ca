/*
 * Gives the shared tests one application with a fixed name, and a fixture whose constructor
 * reports a temporary company that is not valid.
 */
#include "shared/tests/TestSupport.h"

#include "shared/config/Configurazione.h"

namespace cellarix::test {

void ensureApp()
{
    testing::ensureApp("shared_tests");
    // The message box title expected in LibrerieTest is this name.
    QApplication::setApplicationName(QStringLiteral("SHAREDTEST"));
}

void attiva(QWidget* finestra)
{
    EXPECT_TRUE(testing::attiva(finestra));
}

Azienda::Azienda()
{
    ensureApp();
    EXPECT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
}

QString Azienda::vastroIni() const { return CartellaWindows + QStringLiteral("vastro.ini"); }

void Azienda::scrivi(const QString& sezione, const QString& chiave, const QString& valore) const
{
    ScriviStringaIni(sezione, chiave, valore, vastroIni());
}

}  // namespace cellarix::test
