#pragma once
// The conventions every form of the suite follows, installed once per control:
//  - a field that takes the focus turns yellow, and white again when it loses it (a disabled field
//    shows the button-face colour);
//  - while a field has the focus the status panel shows its hint;
//  - F4 in a code field opens its look-up;
//  - in a list form Enter (or a double click) takes the highlighted entry and Esc closes the form;
//  - the focus moves on as a Tab keystroke would, so that the leave checks run.
// And, for every form of the program without a call: each box of a control array of boxes (a
// QButtonGroup that is not exclusive) is a Tab stop of its own, in the form's tab order; a group of
// option buttons stays one stop, its chosen option, the arrow keys moving between its options. In
// every text field Ctrl+A selects the whole text, and a double click on a figure ("-4", "13,5")
// selects the whole figure, sign included, as a word of its own.
// The hourglass during a scan is ui::Hourglass (platform/ui/Ui.h).
#include <QColor>
#include <QString>

#include <functional>

class QAbstractItemView;
class QDialog;
class QWidget;

namespace cellarix::ui {
class StatusPanel;
}

namespace cellarix {

inline const QColor kColoreFuoco{255, 255, 0};     // 65535 on Windows
inline const QColor kColoreNormale{255, 255, 255};  // 16777215

struct Campo {
    QString suggerimento;                     // hint shown while the field has the focus
    std::function<QString()> suggerimentoDa;  // a hint worked out when the focus arrives (wins)
    bool svuotaPannello = true;               // leaving the field empties the panel
    std::function<void()> entrata;            // after colour and hint
    std::function<void()> uscita;             // the leave check, after the colour
    std::function<void()> f4;                 // look-up; F4 with any shift state
};

// Installs the conventions on campo for the life of the control. pannello may be null.
void installaCampo(QWidget* campo, ui::StatusPanel* pannello, Campo opzioni = {});

// F4 alone, for controls that take no colour (option buttons, lists).
void installaF4(QWidget* campo, std::function<void()> f4);

// Moves the focus on from the control that has it by volte Tab keystrokes, once the running handler
// has ended (as the keystrokes of the original reached the form after it): each control left runs its
// leave check.
void InviaTab(int volte = 1);

// Puts w in the middle of the screen, as every form of the suite opens.
void CentraForm(QWidget* w);

// Enter in lista or a double click on an entry calls scegli; Esc anywhere in form calls annulla.
// The form's close box calls neither.
void installaTastiLista(QDialog* form, QAbstractItemView* lista, std::function<void()> scegli,
                        std::function<void()> annulla);

}  // namespace cellarix
