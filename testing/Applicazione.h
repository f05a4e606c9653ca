#pragma once
// What widget tests share: one QApplication for the whole test program, a way to act on a modal
// dialog once it shows, and an active window so that the focus can move.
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

}  // namespace cellarix::testing
