#pragma once
// What the user sees while a write waits for a store or a database another program holds: the
// hourglass, a line in every status panel, the windows painted again (a box closed just before leaves
// nothing of itself behind). Put in place as the program's QApplication is made.
#include "platform/win/AttesaDati.h"

#include <QString>

namespace cellarix::ui {

// The status panels' line during a wait.
QString testoAttesaDati();

// The hook of win::attendiDati. Nothing of the user's input is processed and no event loop is run:
// only the program's own windows are painted.
void mostraAttesaDati(win::FaseAttesa fase);

}  // namespace cellarix::ui
