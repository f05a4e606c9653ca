#pragma once
// A program's own entry in the host menu: the sections "[MENUn]" of the host configuration
// "vastro.ini" in the Windows folder.
#include <QString>

namespace cellarix {

// Adds a menu section for the program named Eseguibile (8 characters) unless a section's "Eseguibile"
// already ends with that name; the new section takes the highest menu number + 1. Then checks that the
// host configuration names a host folder and an active company. False when the program must end: the
// configuration file is missing, or names no host folder or no company (the user has been told).
// cartellaProgramma is the program's folder, written before the name.
bool CreaAggancioSuMenuVastro(const QString& Eseguibile, const QString& VoceMenu, const QString& separatore,
                              const QString& gruppo, const QString& cartellaProgramma);

// The end of every installation in the host menu: shows that the host configuration is missing.
void ConfigurazioneVastroMancante();

// The checks every installation ends with: fileIni names a host folder and an active company. False
// (the user has been told) when it does not.
bool ConfigurazioneVastroAttiva(const QString& fileIni);

}  // namespace cellarix
