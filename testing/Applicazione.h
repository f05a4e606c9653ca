#pragma once
// What widget tests share: one QApplication for the whole test program, a way to act on a modal
// dialog once it shows, and an active window so that the focus can move.
#include <QStringList>
#include <QWidget>

#include <functional>

namespace cellarix::testing {

// Creates the program's QApplication on first use (never destroyed: Qt's own objects may outlive
// one torn down at exit). nome is the program's name, shown as the title of boxes without one.
void ensureApp(const char* nome = "cellarix_tests");

// Calls azione with the modal dialog as soon as one is showing (from within its exec()).
void quandoModale(std::function<void(QWidget*)> azione);

// Shows the window and waits until it is active: widgets need that for the focus to move.
bool attiva(QWidget* finestra);

// The round the focus makes from primo with Tab (Shift+Tab when indietro), each key pressed on the
// control that has the focus as a user would (leave checks run): the object names of the controls
// reached, primo last. Stops after limite keys when the focus never comes back to primo.
QStringList giroTab(QWidget* primo, bool indietro = false, int limite = 300);

// The object names of the controls of finestra a user can reach: enabled, shown, taking the focus;
// of a group of option buttons, the chosen one.
QStringList controlliTab(QWidget* finestra);

}  // namespace cellarix::testing
