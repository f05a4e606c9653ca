#pragma once
// The UI script driver: runs a program as a user would, from a script, for black-box tests.
//
// A program's main calls startScriptIfRequested(mainForm) once its main form exists, and returns
// QApplication::exec()'s result. Called before the form's start-up, the script also answers the boxes
// and drives the dialogs that the start-up shows (the printer choice when none is stored). When CELLARIX_UI_SCRIPT names a file, the recorder of UiRecorder.h
// becomes the UI service (its log goes to CELLARIX_UI_LOG, or to standard error), the printer list is
// the PDF printer alone, and the script's lines run one after another from the event loop:
//
//   set NAME TEXT       focus NAME, select its text and type TEXT key by key (change handlers run)
//   check NAME 0|1      click the check box when it is not already in that state
//   option NAME INDEX   click the option button NAME_INDEX (or button INDEX of the button group NAME)
//   select NAME TEXT    choose the entry TEXT of a combo or list box (else the first entry that begins
//                       with TEXT), as a click on it
//   key NAME KEY        focus NAME, then press KEY: Tab, Shift+Tab, Enter, Escape, Backspace, Delete,
//                       Space, Up, Down, Left, Right, Home, End, PageUp, PageDown, F1..F12, Ctrl+A..Ctrl+Z,
//                       or one character
//   click NAME          click the button (it takes the focus first, as under the mouse)
//   dblclick NAME       double-click NAME with the mouse: on the first character of a text field's text
//   answer Yes|No|OK|Cancel   the reply to the next message box; every question (a box with more than
//                       one button: OKCancel, YesNo, YesNoCancel) needs one, a box with OK alone takes it
//   startanswer Yes|No|OK|Cancel   at the head of the script only: the reply to a question the
//                       start-up asks (queued before the start-up, which runs before the first line)
//   savefile [PATH]     the reply to the next save dialog; without PATH the dialog is cancelled
//   close               close the main form through its normal close path; the script ends there
//   inwait click NAME   a click on NAME that the user gives while the next shown wait for data another
//                       program holds lasts: the window system keeps it for the window, as it keeps a
//                       real click, at the control's place then
//   inwait key KEY      the same for a key typed then, for whatever has the focus of the active window
//
// Empty lines and lines beginning with "#" are skipped. While a modal dialog is open a name is looked
// up in it and in the windows it opened alone, as a user can reach nothing else; otherwise in the main
// form, then in the other windows shown. A line that opens a modal dialog does not stop the script: the
// next line runs inside the dialog, and the one after the dialog's close runs once the line that opened
// it has finished. The end of the script closes the main form as `close` does.
//
// Faults are logged as ERROR<TAB>line<TAB>reason and end the program with status 2: a name that no
// control has, a control of a window behind the modal dialog that is open ("NAME lies in the window
// WINDOW, behind the open dialog DIALOG"), a control that is disabled or hidden ("NAME is disabled",
// "NAME is hidden": a user cannot act on it, not even to leave it as it stands), a malformed line,
// a reply no box or dialog used, an answer the box did not offer, a question that no `answer` was
// queued for (the box is logged, then
// "ERROR<TAB>line<TAB>no answer was queued for the question "TEXT" (BUTTONS)"; it gets Cancel, else No,
// so nothing the script did not choose is done), the script ending with a modal dialog open, a main
// form that refuses to close at the end, a window that does not fit a 1366x768 screen or lies off it,
// a box shown while the program holds the company store's write lock.
// "line" is the script line that was running, "(start-up)" before the first, "(end of script)" for the
// close after the last. A program that quits on its own before the last line gets an ERROR line for the
// first line not run.
//
// On the offscreen platform the windows of a scripted run are never painted: nobody sees them, and a
// long run's progress texts would otherwise repaint the whole form ten times a second. Started with
// QT_QPA_PLATFORM=offscreen alone, a scripted run has a 1366x768 screen, the one it measures against.
//
// When CELLARIX_PRINT_LOG names a file (with or without a script), every printer object of the program
// also appends what it draws there as each document ends or is aborted, one line per event in the words
// of PrintRecord::lines() (RecordingPrinter.h): "1/2 0.000 0.333 Courier 17cpi 12 - portrait|text" is
// document/page, x and y in inches, font name, size, style and the page's orientation, then the text;
// "NEWPAGE 1/2", "END 1" and "ABORT 1" mark the page breaks and the document's end (an empty font name
// leaves two blanks). The file is never emptied; the PDF is written as ever.
#include <QWidget>

#include <functional>

namespace cellarix::ui {

// True when a script was started. Also routes cellarix::win::beep() to the UI service.
bool startScriptIfRequested(QWidget* mainForm);

// A verb that a library adds to the script language (the host document control adds `field`, `row`
// and `event`): it gets the rest of the line after the verb and one blank, blanks kept, and returns
// why it could not run, or an empty text. A line that opens a modal dialog is driven as any other.
using ScriptVerb = std::function<QString(const QString& rest)>;
void addScriptVerb(const QString& verb, ScriptVerb run);

// Appends a line to the running script's UI log; nothing when no script runs.
void writeScriptLog(const QString& line);

}  // namespace cellarix::ui
