#pragma once
// A program's side of a repair's mark (platform/db/SegnoRiparazione.h): the question at its start and
// the refusal of a store while the mark holds.
#include "platform/db/SegnoRiparazione.h"

#include <QString>

namespace cellarix {

// A start on a database a repair left marked: the question naming the file, the records lost and the
// kept copy, in the terms the program's user knows the database by; Yes confirms that the listed tables
// start again from what the repair kept. True when the program may store (no mark, or confirmed); false
// on No, after which the program does what seNo tells the user.
bool SceltaDopoRiparazione(const QString& percorso, const QString& seNo, const db::TerminiSegno& termini = {});

// Before a store: false, after a box saying that cosa was not stored and why, while a repair's mark
// holds for the database (a program started before the repair, or one told at its start and answered No).
bool RegistrazioneConsentita(const QString& percorso, const QString& cosa);

}  // namespace cellarix
