#pragma once
// The suite's installation at every start of the article editor: its entries in the host menu
// ("[MENUn]" of "vastro.ini") and the add-in block of the document-entry add-on in "vastrovb.ini",
// both in the Windows folder.
#include <QList>
#include <QString>

#include <cstdint>

namespace cellarix::velmedit {

struct ProgrammaSuite {
    QString programma;  // the 8-character program name
    QString voce;       // "VoceMenu"
    QString separatore; // "1" or "0"
};

// The suite's programs in menu order for the installation kind (option TIPO_DI_INSTALLAZIONE):
// 0 the whole suite, 1 the reduced set, anything else none.
QList<ProgrammaSuite> ProgrammiSuite(int16_t tipoInstallazione);

// Writes each suite program under its own number where its section does not already name it; an
// entry of another program found there is moved first to a free number after the suite's, and
// sections above the suite's numbers stay as they are. Then checks that the host configuration names
// the host folder and a company. False when the program must end (the user has been told: no
// "vastro.ini", no host folder, no company). cartellaWindows and cartellaProgramma end in "\".
// Entries that could not be written leave a message for the user in nonScritte, the file as it was
// after the last entry written.
bool RegistraVociMenu(const QString& cartellaWindows, const QString& cartellaProgramma, int16_t tipoInstallazione,
                      QString* nonScritte = nullptr);

// Appends the add-in block of the document-entry add-on to "vastrovb.ini" unless the file already
// holds its section "[Vasocx321.VELMADOC]" (any letter case); the file is created when missing.
// tipoInputDiDefault "7" leaves out the section of orders and commitments. False when the file
// could not be written (it is then left as it was); errore then holds the message for the user.
bool RegistraDocaddon(const QString& cartellaWindows, const QString& cartellaProgramma,
                      const QString& tipoInputDiDefault, QString* errore = nullptr);

}  // namespace cellarix::velmedit
