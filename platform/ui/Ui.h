#pragma once
// The user-interface services every program asks of the desktop: message boxes, the beep, the
// hourglass pointer, the save-file dialog and the help viewer. They go through one replaceable
// service, so that tests and the UI script driver put a recorder in place of the real dialogs.
#include <QString>

#include <optional>
#include <vector>

namespace cellarix::ui {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Exclamation, Information, Question };
// The values are the ones the original message box returned, so code ported from it can compare them.
enum class Answer { OK = 1, Cancel = 2, Yes = 6, No = 7 };

struct BoxRequest {
    QString text;
    QString title;                        // a null title shows the program's name
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    std::optional<Answer> defaultButton;  // unset: the first button
};

struct SaveFileRequest {
    QString title;             // empty: "Salva con nome"
    QString folder;            // a local path; a missing folder leaves the choice to the dialog
    QString fileName;          // proposed name
    QString defaultExtension;  // without the dot; added to a chosen name that has none
    QString filter;            // name filter offered, "*.txt"; empty: every file
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual Answer messageBox(const BoxRequest& box) = 0;
    virtual void beep() = 0;
    // Nesting safe: the pointer is normal again only after the last pop; a pop too many is ignored.
    virtual void pushHourglass() = 0;
    virtual void popHourglass() = 0;
    // The chosen path; nullopt when the dialog was cancelled. No overwrite question is asked.
    virtual std::optional<QString> saveFile(const SaveFileRequest& request) = 0;
    // Shows a help document in the desktop's viewer; false when none could show it.
    virtual bool openDocument(const QString& path) = 0;
};

// The service in use: the Qt dialogs unless setUi() put another in place.
Ui& ui();
// Puts service in place (nullptr: the Qt dialogs again) and returns the previous one. The caller keeps
// ownership. Also routes cellarix::win::beep() to the service.
Ui* setUi(Ui* service);

// Puts a service in place for a scope (a test), then the previous one back.
class ScopedUi {
public:
    explicit ScopedUi(Ui& service);
    ~ScopedUi();
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

private:
    Ui* previous_;
};

Answer messageBox(const QString& text, const QString& title = QString(), Buttons buttons = Buttons::OK,
                  Icon icon = Icon::None, std::optional<Answer> defaultButton = std::nullopt);
void beep();
std::optional<QString> saveFileDialog(const SaveFileRequest& request);

// The hourglass pointer for the life of the object.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The Linux counterpart of a Windows help file ("CELLARIX.HLP"): an .html, .htm or .pdf file of the
// same base name in the same folder, names compared without regard to case. Empty when none exists.
QString helpDocumentFor(const QString& helpFile);
// Opens helpFile's counterpart at its start; without one (or without a viewer) says so in a message box.
void requestHelp(const QString& helpFile);

// What a box offers and answers without a reply.
std::vector<Answer> answersOf(Buttons buttons);
Answer defaultAnswer(const BoxRequest& box);
QString resolvedTitle(const BoxRequest& box);

// Words of the UI log and of the script's "answer" line.
QString iconWord(Icon icon);          // none, critical, exclamation, information, question
QString buttonsWord(Buttons buttons); // OK, OKCancel, YesNo, YesNoCancel
QString answerWord(Answer answer);    // OK, Cancel, Yes, No
std::optional<Answer> answerFromWord(const QString& word);  // case ignored

// Qt's own Italian texts (standard buttons, file and print dialogs), installed on the application.
// Every program that links this library gets them when its QApplication starts; false when Qt's
// translation is not installed, and then Qt speaks English.
bool installQtItalian();

}  // namespace cellarix::ui
