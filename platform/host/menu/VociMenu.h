#pragma once
// The host menu's entries: the sections "[MENUn]" of the host configuration VASTRO.INI, each with
// "VoceMenu" (the text), "Eseguibile" (program folder and name), "Gruppo" and "Separatore".
#include <QList>
#include <QString>

namespace cellarix::menu {

struct VoceMenu {
    int numero = 0;     // n of "[MENUn]": the entry's place in the menu
    QString voce;       // "VoceMenu"
    QString eseguibile; // "Eseguibile"
    QString gruppo;     // "Gruppo"
    bool separatore = false;  // "Separatore" "1": a separator line stands before the entry
};

// VASTRO.INI in the Windows folder (the name matched without regard to case).
QString fileConfigurazione();

// The entries of fileIni in menu order. Section names are matched without regard to case; a section
// whose n is not a number is no menu entry.
QList<VoceMenu> leggiVociMenu(const QString& fileIni);

// The program an "Eseguibile" names: its last path component (after "\" or "/"), without ".exe".
QString nomeProgramma(const QString& eseguibile);

// The program file of that name in cartellaProgrammi (letter case ignored when the exact name is
// missing); empty when there is none.
QString percorsoProgramma(const QString& cartellaProgrammi, const QString& nome);

}  // namespace cellarix::menu
