#pragma once
// What the user sees while a write waits for a store or a database another program holds: the
// hourglass, a line in every status panel, the windows painted again (a box closed just before leaves
// nothing of itself behind). Put in place as the program's QApplication is made.
#include "platform/win/AttesaDati.h"

#include <QString>

#include <functional>

namespace cellarix::ui {

// The status panels' line during a wait.
QString testoAttesaDati();

// The hook of win::attendiDati. Nothing of the user's input is processed and no event loop is run:
// only the program's own windows are painted. What the user clicked or typed while the wait showed,
// kept by the window system meanwhile, is dropped as it comes, never played back on whatever the
// screen shows once the wait is over.
void mostraAttesaDati(win::FaseAttesa fase);

// Puts the program's waits in jobs (win::LavoroConAttese): its start, then whatever it does from one
// moment it waits for the user to the next. Put in place as the program's QApplication is made.
void seguiLavori();

// For the UI script driver: what a user does while the next shown wait lasts (input given to a window
// as the window system gives it), done once as that wait shows.
void allaProssimaAttesa(std::function<void()> azione);

}  // namespace cellarix::ui
