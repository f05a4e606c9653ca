// A program's own entry in the host menu: which sections count as its entry and the number a new one takes.
#include "platform/ui/UiRecorder.h"
#include "shared/config/Configurazione.h"
#include "shared/host/MenuVastro.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace cellarix;

namespace {

// Each test writes its own VASTRO.INI in a temporary company, calls aggancia() and reads the file
// back. Message boxes go to the recorder, so a test can compare their text or check that there
// were none.
class MenuVastro : public ::testing::Test {
protected:
    QString ini() const { return azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"); }
    // The host configuration with the menu lines given after its "AMBIENTE" section.
    void menu(const QStringList& righe)
    {
        ASSERT_TRUE(azienda.scriviFile(ini(), QStringList{QStringLiteral("[AMBIENTE]"),
                                                          QStringLiteral("Dir vastro=") + azienda.cartellaHost() + u'/',
                                                          QStringLiteral("Codice Azienda=001")} +
                                                  righe));
    }
    // The program is VELMAGOR in every test, so what differs between them is only the ini file
    // found.
    bool aggancia()
    {
        return CreaAggancioSuMenuVastro(QStringLiteral("VELMAGOR"), QStringLiteral("Impegni per Agente"),
                                        QStringLiteral("1"), QStringLiteral("Ordin"), QStringLiteral("C:\\CELLARIX"));
    }
    // Gives an empty string when the section is missing, which is how a test sees that no entry
    // was added.
    QString eseguibile(const char* sezione) const
    {
        return LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), QString::fromLatin1(sezione), ini());
    }

    cellarix::testing::TempCompany azienda;
    ui::UiRecorder registro;
    // Declared after registro because it holds on to it: members are built in this order and
    // destroyed in reverse.
    ui::ScopedUi scoped{registro};
};

// The headers that count are 1, 2 and 4, the last in spite of the blanks around it, so the new
// entry is MENU5. The gap at 3 is not filled, and MENUX gives no number.
TEST_F(MenuVastro, ANewEntryTakesTheHighestNumberPlusOne)
{
    menu({QStringLiteral("[MENU1]"), QStringLiteral("Eseguibile=C:\\C\\VELMEDIT"), QStringLiteral("  [MENU4]  "),
          QStringLiteral("Eseguibile=C:\\C\\VELMLART"), QStringLiteral("[Menu9]"), QStringLiteral("Eseguibile=C:\\C\\X"),
          QStringLiteral("[MENUX]"), QStringLiteral("Eseguibile=C:\\C\\VELMTOOL"), QStringLiteral("[MENU2]"),
          QStringLiteral("Eseguibile=C:\\C\\velmagor")});
    EXPECT_TRUE(aggancia());
    // A mixed-case header is no menu section, and a path ending in small letters is another program.
    EXPECT_EQ(eseguibile("MENU5"), QStringLiteral("C:\\CELLARIX\\VELMAGOR"));
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("Gruppo"), QString(), QStringLiteral("MENU5"), ini()), QStringLiteral("Ordin"));
    EXPECT_TRUE(registro.lines().isEmpty());
}

TEST_F(MenuVastro, AnEntryOfTheProgramUnderAnyNumberIsKept)
{
    menu({QStringLiteral("[MENU7]"), QStringLiteral("VoceMenu=Altro testo"), QStringLiteral("Eseguibile=/opt/bin/VELMAGOR")});
    EXPECT_TRUE(aggancia());
    // MENU8 is where a second entry would have gone, one above the 7 already there.
    EXPECT_EQ(eseguibile("MENU8"), QString());
    // The existing text stays, although the call passed "Impegni per Agente".
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("VoceMenu"), QString(), QStringLiteral("MENU7"), ini()),
              QStringLiteral("Altro testo"));
}

TEST_F(MenuVastro, AMissingHostFolderEndsTheProgramAfterTheEntry)
{
    // Written directly because menu() puts in the "Dir vastro" line that has to be absent here.
    ASSERT_TRUE(azienda.scriviFile(ini(), {QStringLiteral("[AMBIENTE]"), QStringLiteral("Codice Azienda=001")}));
    EXPECT_FALSE(aggancia());
    // The entry is there even though the call returned false: it is written before the folder
    // check ends the work. With no menu section in the file, numbering starts at 1.
    EXPECT_EQ(eseguibile("MENU1"), QStringLiteral("C:\\CELLARIX\\VELMAGOR"));
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\tNon risulta "
                                                           "la cartella di allocazione dei Files di Vastro. Impossibile "
                                                           "Proseguire")});
}

TEST_F(MenuVastro, NoConfigurationFile)
{
    // Removing succeeds only if the file exists, so this also confirms that the temporary company
    // comes with one.
    ASSERT_TRUE(QFile::remove(ini()));
    EXPECT_FALSE(aggancia());
    EXPECT_EQ(registro.lines(), QStringList{QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\tIl File di "
                                                           "Configurazione VASTRO.INI Non Esiste. Impossibile Proseguire")});
}

}  // namespace
