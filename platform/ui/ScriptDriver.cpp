#include "platform/ui/ScriptDriver.h"

#include "platform/ui/AttesaMostrata.h"
#include "platform/ui/Printers.h"
#include "platform/ui/Schermo.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRecorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace cellarix::ui {

namespace {

constexpr int kErrorStatus = 2;

// A scripted run offscreen gets a screen of the size its windows are measured against: the platform's
// own, 800x600, is smaller than windows made to the screen's measure (the preview) may be, and no
// window could be seen to lie off the smallest screen. The platform reads its screens from a file
// named in QT_QPA_PLATFORM; the file is made before main (the platform starts with the application)
// and goes, with the variable as it was for the programs this one starts, once the platform is up.
// The file lives in memory and is named through /proc: Qt splits the variable at every ':', so no
// folder's name (TMPDIR's) may appear there, and a run that aborts leaves nothing on disk.
class SchermoSenzaSchermo {
public:
    SchermoSenzaSchermo()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || qEnvironmentVariableIsEmpty("CELLARIX_UI_SCRIPT"))
            return;
        const int fd = ::memfd_create("cellarix-schermo", MFD_CLOEXEC);
        if (fd < 0)
            return;
        // As the tests' own offscreen screen: no frame, 96 dots to the inch.
        const QByteArray schermi = QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "offscreen", )"
                                                  R"("x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, )"
                                                  R"("logicalBaseDpi": 96, "dpr": 1}]})")
                                       .arg(kLarghezzaSchermo)
                                       .arg(kAltezzaSchermo)
                                       .toLatin1();
        const QByteArray nome = "/proc/self/fd/" + QByteArray::number(fd);
        if (::write(fd, schermi.constData(), size_t(schermi.size())) != schermi.size() ||
            ::access(nome.constData(), R_OK) != 0) {
            ::close(fd);
            return;
        }
        fd_ = fd;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + nome);
    }

    ~SchermoSenzaSchermo()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Once the application's platform has read it.
    void platformaAvviata()
    {
        if (fd_ < 0)
            return;
        ::close(fd_);
        fd_ = -1;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    int fd_ = -1;
};

SchermoSenzaSchermo schermoSenzaSchermo;

void platformaAvviata()
{
    schermoSenzaSchermo.platformaAvviata();
}

Q_COREAPP_STARTUP_FUNCTION(platformaAvviata)

QHash<QString, ScriptVerb>& addedVerbs()
{
    static QHash<QString, ScriptVerb> verbs;
    return verbs;
}

class ScriptRunner;
ScriptRunner* running = nullptr;

struct Key {
    int code;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

std::optional<Key> parseKey(const QString& word)
{
    struct Named {
        const char* name;
        int code;
        const char* text;
    };
    static const Named named[] = {
        {"Tab", Qt::Key_Tab, "\t"},         {"Enter", Qt::Key_Return, "\r"},  {"Return", Qt::Key_Return, "\r"},
        {"Escape", Qt::Key_Escape, "\x1b"}, {"Esc", Qt::Key_Escape, "\x1b"},  {"Backspace", Qt::Key_Backspace, "\b"},
        {"Delete", Qt::Key_Delete, ""},     {"Del", Qt::Key_Delete, ""},      {"Space", Qt::Key_Space, " "},
        {"Up", Qt::Key_Up, ""},             {"Down", Qt::Key_Down, ""},       {"Left", Qt::Key_Left, ""},
        {"Right", Qt::Key_Right, ""},       {"Home", Qt::Key_Home, ""},       {"End", Qt::Key_End, ""},
        {"PageUp", Qt::Key_PageUp, ""},     {"PageDown", Qt::Key_PageDown, ""}, {"Insert", Qt::Key_Insert, ""},
    };
    if (word.compare(QLatin1String("Shift+Tab"), Qt::CaseInsensitive) == 0)
        return Key{Qt::Key_Backtab, Qt::ShiftModifier, QString()};
    // Shift with a moving key selects, as a user selects a field's text from the keyboard.
    const bool shift = word.startsWith(QLatin1String("Shift+"), Qt::CaseInsensitive);
    const QString nome = shift ? word.mid(6) : word;
    for (const Named& n : named)
        if (nome.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0 && (!shift || *n.text == '\0'))
            return Key{n.code, shift ? Qt::ShiftModifier : Qt::NoModifier, QString::fromLatin1(n.text)};
    // Ctrl with a letter: the control character the keyboard gives with it (Ctrl+A, select all).
    if (word.size() == 6 && word.startsWith(QLatin1String("Ctrl+"), Qt::CaseInsensitive) &&
        word.at(5).toUpper() >= QLatin1Char('A') && word.at(5).toUpper() <= QLatin1Char('Z')) {
        const char16_t lettera = word.at(5).toUpper().unicode();
        return Key{int(lettera), Qt::ControlModifier, QString(QChar(char16_t(lettera - u'@')))};
    }
    if (word.size() >= 2 && word.size() <= 3 && word.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = word.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return Key{Qt::Key_F1 + n - 1, Qt::NoModifier, QString()};
    }
    if (word.size() == 1 && word.at(0).unicode() > 0x20 && word.at(0).unicode() < 0x100) {
        const QChar c = word.at(0);
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        return Key{c.toUpper().unicode(), mods, QString(c)};
    }
    return std::nullopt;
}

class ScriptRunner : public QObject {
public:
    ScriptRunner(QWidget* mainForm, const QString& scriptPath, const QString& logPath)
        : QObject(QCoreApplication::instance()), main_(mainForm), printers_(false)
    {
        if (!logPath.isEmpty()) {
            log_.setFileName(logPath);
            if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                std::fprintf(stderr, "cannot write the UI log %s\n", qPrintable(logPath));
        }
        QFile script(scriptPath);
        if (script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (QString line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                lines_.append(line);
            }
        } else {
            startupError_ = QStringLiteral("cannot read the script ") + scriptPath;
        }

        // The replies to the questions the start-up asks stand first: the start-up runs before any line.
        for (skipBlankLines(); next_ < lines_.size(); ++next_, skipBlankLines()) {
            const QString riga = lines_[next_].trimmed();
            if (!riga.startsWith(QLatin1String("startanswer "), Qt::CaseInsensitive))
                break;
            const auto answer = answerFromWord(riga.mid(12).trimmed());
            if (!answer) {
                startupError_ = QStringLiteral("the answer must be Yes, No, OK or Cancel: ") + riga;
                break;
            }
            recorder_.queueQuestionAnswer(*answer, lines_[next_]);
        }
        recorder_.setLineSink([this](const QString& line) { write(line); });
        recorder_.setErrorSink([this](const QString& source, const QString& reason) {
            fail(source.isEmpty() ? runningLine() : source, reason);
        });
        // A question nobody expected must not be answered for the user: the run stops there.
        recorder_.setQuestionsNeedAnswer(true);
        setUi(&recorder_);
        setPrinterSystem(&printers_);
        // The script decides when the program ends; a form that closes itself is checked by the next step.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { programEnded(); });
        running = this;
        qApp->installEventFilter(this);
        schedule(0);
    }

    // Every window a script shows is measured as it appears: one that runs off the smallest screen
    // fails the run, so that no form of the suite grows past it unnoticed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Offscreen nobody sees what a window paints: its exposures are not passed on, so that no
        // widget is painted (a run's progress texts would repaint the whole form ten times a second).
        if (event->type() == QEvent::Expose && senzaSchermo_ && watched->isWindowType())
            return true;
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
                misura(w, QString(), false);
                // Where it stands is known once the window's own handlers of the show have run.
                const QString linea = runningLine();
                QTimer::singleShot(0, w, [this, w, linea] {
                    if (w->isVisible())
                        misura(w, linea);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void misura(QWidget* w, const QString& linea = QString(), bool posizione = true)
    {
        const QString fuori = FuoriSchermo(*w, posizione);
        if (!fuori.isEmpty())
            fail(linea.isEmpty() ? runningLine() : linea, fuori);
    }

    ~ScriptRunner() override
    {
        running = nullptr;
        setUi(nullptr);
        setPrinterSystem(nullptr);
    }

private:
    struct Running {
        QPointer<QWidget> modalAtStart;
        QString line;
    };

    // The line whose work shows what appears now: the innermost one running, else the last one run.
    QString runningLine() const
    {
        if (!running_.empty())
            return running_.back().line;
        if (next_ == 0)
            return QStringLiteral("(start-up)");
        return next_ >= lines_.size() ? QStringLiteral("(end of script)") : lines_[next_ - 1];
    }

    // One step at a time is pending: a step asked for again is moved, never added, so that a step
    // asked for while events are processed (below) does not start a second chain of lines.
    void schedule(int ms)
    {
        if (!stepTimer_) {
            stepTimer_ = new QTimer(this);
            stepTimer_->setSingleShot(true);
            connect(stepTimer_, &QTimer::timeout, this, [this] { step(); });
        }
        stepTimer_->start(ms);
    }

    // The next line may run when no line is running, or when the running one has opened a modal dialog
    // (its own, not the one it was started in) and waits for it to close.
    bool ready() const
    {
        if (running_.empty())
            return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != running_.back().modalAtStart;
    }

    void skipBlankLines()
    {
        while (next_ < lines_.size()) {
            const QString trimmed = lines_[next_].trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
                return;
            ++next_;
        }
    }

    // Before it is first shown the main form is loading (a start-up dialog may be open), not closed.
    bool mainFormClosed()
    {
        if (main_ && main_->isVisible())
            mainShown_ = true;
        return !main_ || (mainShown_ && !main_->isVisible());
    }

    // Quits the loop running now and, should the program go on to start its main loop after a
    // start-up dialog, that one too.
    static void quit(int status)
    {
        QCoreApplication::exit(status);
        QTimer::singleShot(0, QCoreApplication::instance(), [status] { QCoreApplication::exit(status); });
    }

    void step()
    {
        if (stopped_)
            return;
        if (!startupError_.isEmpty()) {
            fail(QStringLiteral("(script)"), startupError_);
            return;
        }
        if (!ready()) {
            schedule(5);
            return;
        }
        // Shows, activations and closes asked for by the last line are done before the next one looks.
        // One of them may open a modal dialog (a field's focus handler does, at the form's first
        // activation): it is the last line's, and the script goes on inside it, which needs a step
        // that runs while the dialog's loop blocks this one.
        running_.push_back({QApplication::activeModalWidget(), runningLine()});
        schedule(5);
        QCoreApplication::processEvents();
        running_.pop_back();
        if (stopped_)
            return;
        if (!ready()) {
            schedule(5);
            return;
        }
        skipBlankLines();
        if (running_.empty() && mainFormClosed()) {
            end();
            return;
        }
        if (next_ >= lines_.size()) {
            if (!running_.empty()) {
                QWidget* modal = QApplication::activeModalWidget();
                fail(QStringLiteral("(end of script)"),
                     QStringLiteral("the dialog %1 is still open")
                         .arg(modal ? nameOf(modal) : QStringLiteral("(unnamed)")));
                return;
            }
            closeMainForm();
            if (!stopped_ && !mainFormClosed())
                fail(QStringLiteral("(end of script)"), QStringLiteral("the main form did not close"));
            else
                end();
            return;
        }
        const QString line = lines_[next_++];
        schedule(0);
        running_.push_back({QApplication::activeModalWidget(), line});
        const QString reason = perform(line);
        running_.pop_back();
        if (!reason.isEmpty())
            fail(line, reason);
    }

    // The main form is closed (by `close`, the script's end or the program itself): what is left
    // of the script is a fault, and so is a reply nobody used.
    void end()
    {
        if (stopped_)
            return;
        skipBlankLines();
        if (next_ < lines_.size()) {
            fail(lines_[next_], QStringLiteral("the main form is closed"));
            return;
        }
        const QStringList unused = recorder_.unusedReplies();
        if (!unused.isEmpty()) {
            fail(unused.first(), QStringLiteral("no message box or save dialog used this reply"));
            return;
        }
        stopped_ = true;
        quit(0);
    }

    void closeMainForm()
    {
        if (main_)
            main_->close();
    }

    void fail(const QString& line, const QString& reason)
    {
        if (stopped_)
            return;
        write(QStringLiteral("ERROR\t") + logField(line) + QLatin1Char('\t') + logField(reason));
        stopped_ = true;
        quit(kErrorStatus);
    }

    void programEnded()
    {
        if (stopped_)
            return;
        skipBlankLines();
        if (next_ < lines_.size())
            write(QStringLiteral("ERROR\t") + logField(lines_[next_]) +
                  QStringLiteral("\tthe program ended before this line"));
        stopped_ = true;
    }

public:
    void write(const QString& line)
    {
        if (stopped_)
            return;
        const QByteArray bytes = line.toUtf8() + '\n';
        if (log_.isOpen()) {
            log_.write(bytes);
            log_.flush();
        } else {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        }
    }

private:
    static QString nameOf(QWidget* w)
    {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }

    // Where a user can act: the modal dialog that is open and the windows it opened, else the main
    // form, then the other windows shown.
    QList<QWidget*> scopes() const
    {
        QList<QWidget*> out;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            out.append(modal);
        else if (main_)
            out.append(main_.data());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !out.contains(w) && (!modal || openedBy(w, modal)))
                out.append(w);
        return out;
    }

    static bool openedBy(const QWidget* w, const QWidget* dialog)
    {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == dialog)
                return true;
        return false;
    }

    template <typename T>
    static T* findIn(QWidget* scope, const QString& name)
    {
        if (scope->objectName() == name)
            if (T* t = qobject_cast<T*>(scope))
                return t;
        return scope->findChild<T*>(name);
    }

    template <typename T>
    T* find(const QString& name) const
    {
        // The first place holds the control nearly always: the other windows are listed only when not.
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* first = modal ? modal : main_.data();
        if (first)
            if (T* t = findIn<T>(first, name))
                return t;
        for (QWidget* scope : scopes())
            if (scope != first)
                if (T* t = findIn<T>(scope, name))
                    return t;
        return nullptr;
    }

    // Why no control the user can reach is named so: none is, or the one there is lies in a window
    // behind the modal dialog that is open, which a user cannot click.
    QString noControl(const QString& name) const
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QList<QWidget*> behind;
            if (main_)
                behind.append(main_.data());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !behind.contains(w))
                    behind.append(w);
            const QList<QWidget*> reachable = scopes();
            for (QWidget* w : behind)
                if (!reachable.contains(w) && findIn<QObject>(w, name))
                    return QStringLiteral("%1 lies in the window %2, behind the open dialog %3")
                        .arg(name, nameOf(w), nameOf(modal));
        }
        return QStringLiteral("no control named %1").arg(name);
    }

    // A user can act only on a control that is shown and enabled (its window and the frames around it
    // too): a line on any other would pass silently for a choice the program never took.
    static QString unreachable(const QWidget* w, const QString& name)
    {
        if (!w->isVisible())
            return QStringLiteral("%1 is hidden").arg(name);
        if (!w->isEnabled())
            return QStringLiteral("%1 is disabled").arg(name);
        return {};
    }

    static void focus(QWidget* w, Qt::FocusReason reason)
    {
        QWidget* window = w->window();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QCoreApplication::processEvents();
        }
        w->setFocus(reason);
    }

    // Where keys typed into w arrive: the focus widget when it is w or inside it (a combo's line edit).
    static QWidget* keyTarget(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        if (f && (f == w || w->isAncestorOf(f)))
            return f;
        return w;
    }

    static void press(QWidget* target, const Key& key)
    {
        QPointer<QWidget> guard(target);
        // A key press that is not the window system's gives shortcuts (accelerators, QShortcut) their
        // chance first, as a key typed on the keyboard does: the application does it on delivery.
        QKeyEvent down(QEvent::KeyPress, key.code, key.modifiers, key.text);
        QApplication::sendEvent(target, &down);
        QWidget* receiver = QApplication::focusWidget();
        if (!receiver)
            receiver = guard.data();
        if (receiver) {
            QKeyEvent up(QEvent::KeyRelease, key.code, key.modifiers, key.text);
            QApplication::sendEvent(receiver, &up);
        }
    }

    static void userClick(QWidget* w)
    {
        QPointer<QWidget> guard(w);
        if (!w->isEnabled() || !w->isVisible())
            return;
        if (w->focusPolicy() & Qt::ClickFocus)
            focus(w, Qt::MouseFocusReason);
        // The control that lost the focus may have run a check that disabled, hid or removed this one.
        if (!guard || !guard->isEnabled() || !guard->isVisible())
            return;
        if (auto* button = qobject_cast<QAbstractButton*>(guard.data())) {
            button->click();
            return;
        }
        const QPointF centre(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(centre);
        QMouseEvent down(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        if (guard) {
            QMouseEvent up(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QApplication::sendEvent(guard.data(), &up);
        }
    }

    // A double click as under the mouse: on the first character of a text field's text (where a
    // double click selects a word of its own), else in the middle of the control.
    static void userDoubleClick(QWidget* w)
    {
        QPointer<QWidget> guard(w);
        if (w->focusPolicy() & Qt::ClickFocus)
            focus(w, Qt::MouseFocusReason);
        if (!guard || !guard->isEnabled() || !guard->isVisible())
            return;
        QPointF punto(w->width() / 2.0, w->height() / 2.0);
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty()) {
            const int fine = edit->cursorPosition();
            edit->setCursorPosition(0);
            const QRectF primo = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
            edit->setCursorPosition(fine);
            punto = QPointF(primo.center().x() + 2, primo.center().y());
        }
        const QPointF global = w->mapToGlobal(punto);
        for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                        QEvent::MouseButtonRelease}) {
            if (!guard)
                return;
            const bool giu = tipo != QEvent::MouseButtonRelease;
            QMouseEvent e(tipo, punto, global, Qt::LeftButton, giu ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(guard.data(), &e);
        }
    }

    // What the user gives a window while the program waits and runs no event loop: the window system
    // keeps it for the window (not for a control), to hand it over once the program listens again.
    QString inWait(const QString& what, const QString& argument)
    {
        if (what == QLatin1String("click")) {
            QPointer<QWidget> w = find<QWidget>(argument);
            if (!w)
                return noControl(argument);
            allaProssimaAttesa([w] {
                if (!w || !w->window()->windowHandle())
                    return;
                QWindow* finestra = w->window()->windowHandle();
                const QPointF punto = w->mapTo(w->window(), QPointF(w->width() / 2.0, w->height() / 2.0));
                const QPointF globale = w->window()->mapToGlobal(punto);
                for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    const bool giu = tipo == QEvent::MouseButtonPress;
                    QCoreApplication::postEvent(finestra, new QMouseEvent(tipo, punto, punto, globale, Qt::LeftButton,
                                                                          giu ? Qt::LeftButton : Qt::NoButton,
                                                                          Qt::NoModifier));
                }
            });
            return {};
        }
        if (what == QLatin1String("key")) {
            const std::optional<Key> key = parseKey(argument);
            if (!key)
                return QStringLiteral("unknown key \"%1\"").arg(argument);
            allaProssimaAttesa([key = *key] {
                QWidget* attiva = QApplication::activeWindow();
                if (!attiva || !attiva->windowHandle())
                    return;
                for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(attiva->windowHandle(),
                                                new QKeyEvent(tipo, key.code, key.modifiers, key.text));
            });
            return {};
        }
        return QStringLiteral("inwait takes click NAME or key KEY");
    }

    // Runs one line; returns why it could not, or an empty text.
    QString perform(const QString& line)
    {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        const QString text = line.mid(start);
        const qsizetype sp = text.indexOf(QLatin1Char(' '));
        const QString command = (sp < 0 ? text : text.left(sp)).toLower();
        const QString rest = sp < 0 ? QString() : text.mid(sp + 1);
        // NAME and the rest of the line, which keeps its blanks.
        const qsizetype sp2 = rest.indexOf(QLatin1Char(' '));
        const QString name = sp2 < 0 ? rest : rest.left(sp2);
        const QString argument = sp2 < 0 ? QString() : rest.mid(sp2 + 1);

        if (command == QLatin1String("answer")) {
            const auto answer = answerFromWord(rest.trimmed());
            if (!answer)
                return QStringLiteral("the answer must be Yes, No, OK or Cancel");
            recorder_.queueAnswer(*answer, line);
            return {};
        }
        if (command == QLatin1String("startanswer"))
            return QStringLiteral("startanswer stands only at the head of the script");
        if (command == QLatin1String("savefile")) {
            const QString path = rest.trimmed();
            recorder_.queueSaveFile(path.isEmpty() ? std::nullopt : std::optional<QString>(path), line);
            return {};
        }
        if (command == QLatin1String("close")) {
            if (!rest.trimmed().isEmpty())
                return QStringLiteral("close takes nothing after it");
            // A user cannot close the main form behind a modal dialog.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != main_)
                return QStringLiteral("the dialog %1 is still open").arg(nameOf(modal));
            closeMainForm();
            if (mainFormClosed())
                end();
            return {};
        }
        if (command == QLatin1String("inwait"))
            return inWait(name, argument.trimmed());
        if (const auto added = addedVerbs().constFind(command); added != addedVerbs().constEnd())
            return (*added)(rest);
        if (name.isEmpty())
            return command == QLatin1String("set") || command == QLatin1String("check") ||
                           command == QLatin1String("option") || command == QLatin1String("select") ||
                           command == QLatin1String("key") || command == QLatin1String("click") ||
                           command == QLatin1String("dblclick")
                       ? QStringLiteral("a control name is missing")
                       : QStringLiteral("unknown command");

        if (command == QLatin1String("set"))
            return setText(name, argument);
        if (command == QLatin1String("check")) {
            const QString value = argument.trimmed();
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                return QStringLiteral("check takes 0 or 1");
            auto* box = find<QAbstractButton>(name);
            if (!box)
                return noControl(name);
            if (!box->isCheckable())
                return QStringLiteral("%1 is not a check box").arg(name);
            if (const QString why = unreachable(box, name); !why.isEmpty())
                return why;
            if (box->isChecked() != (value == QLatin1String("1")))
                userClick(box);
            return {};
        }
        if (command == QLatin1String("option")) {
            bool ok = false;
            const int index = argument.trimmed().toInt(&ok);
            if (!ok || index < 0)
                return QStringLiteral("option takes an index from 0");
            const QString nameIndex = name + QLatin1Char('_') + QString::number(index);
            QAbstractButton* button = find<QAbstractButton>(nameIndex);
            if (!button)
                if (auto* group = find<QButtonGroup>(name))
                    button = group->button(index);
            if (!button)
                return noControl(nameIndex);
            if (const QString why = unreachable(button, nameIndex); !why.isEmpty())
                return why;
            userClick(button);
            return {};
        }
        if (command == QLatin1String("select"))
            return select(name, argument);
        if (command == QLatin1String("key")) {
            const auto key = parseKey(argument.trimmed());
            if (!key)
                return QStringLiteral("unknown key \"%1\"").arg(argument.trimmed());
            auto* w = find<QWidget>(name);
            if (!w)
                return noControl(name);
            if (const QString why = unreachable(w, name); !why.isEmpty())
                return why;
            focus(w, Qt::OtherFocusReason);
            press(keyTarget(w), *key);
            return {};
        }
        if (command == QLatin1String("click")) {
            if (!argument.isEmpty())
                return QStringLiteral("click takes a name alone");
            auto* w = find<QWidget>(name);
            if (!w)
                return noControl(name);
            if (const QString why = unreachable(w, name); !why.isEmpty())
                return why;
            userClick(w);
            return {};
        }
        if (command == QLatin1String("dblclick")) {
            if (!argument.isEmpty())
                return QStringLiteral("dblclick takes a name alone");
            auto* w = find<QWidget>(name);
            if (!w)
                return noControl(name);
            if (const QString why = unreachable(w, name); !why.isEmpty())
                return why;
            userDoubleClick(w);
            return {};
        }
        return QStringLiteral("unknown command");
    }

    QString setText(const QString& name, const QString& text)
    {
        auto* w = find<QWidget>(name);
        if (!w)
            return noControl(name);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo && !combo->isEditable())
            return QStringLiteral("%1 is a list: use select").arg(name);
        auto* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
        auto* textEdit = qobject_cast<QTextEdit*>(w);
        auto* plain = qobject_cast<QPlainTextEdit*>(w);
        auto* spin = qobject_cast<QAbstractSpinBox*>(w);
        if (!edit && !textEdit && !plain && !spin)
            return QStringLiteral("%1 does not take text").arg(name);
        if (const QString why = unreachable(w, name); !why.isEmpty())
            return why;
        QPointer<QWidget> guard(w);
        focus(w, Qt::MouseFocusReason);
        if (!guard)
            return {};
        // What the user types replaces the whole text.
        if (edit)
            edit->selectAll();
        else if (textEdit)
            textEdit->selectAll();
        else if (plain)
            plain->selectAll();
        else
            spin->selectAll();
        if (text.isEmpty()) {
            press(keyTarget(w), Key{Qt::Key_Delete, Qt::NoModifier, QString()});
            return {};
        }
        for (const QChar c : text) {
            if (!guard)
                break;
            const int code = c.unicode() < 0x100 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
            press(keyTarget(guard.data()), Key{code, Qt::NoModifier, QString(c)});
        }
        return {};
    }

    QString select(const QString& name, const QString& text)
    {
        auto* w = find<QWidget>(name);
        if (!w)
            return noControl(name);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            int index = combo->findText(text, Qt::MatchExactly);
            if (index < 0)
                index = combo->findText(text, Qt::MatchStartsWith);
            if (index < 0)
                return QStringLiteral("%1 has no entry \"%2\"").arg(name, text);
            if (const QString why = unreachable(combo, name); !why.isEmpty())
                return why;
            QPointer<QComboBox> guard(combo);
            focus(combo, Qt::MouseFocusReason);
            if (!guard)
                return {};
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
            if (guard)
                Q_EMIT combo->textActivated(combo->itemText(index));
            return {};
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* model = view->model();
            if (!model || model->rowCount(view->rootIndex()) == 0)
                return QStringLiteral("%1 has no entry \"%2\"").arg(name, text);
            const auto* list = qobject_cast<QListView*>(view);
            const QModelIndex first = model->index(0, list ? list->modelColumn() : 0, view->rootIndex());
            QModelIndexList found = model->match(first, Qt::DisplayRole, text, 1, Qt::MatchExactly);
            if (found.isEmpty())
                found = model->match(first, Qt::DisplayRole, text, 1, Qt::MatchStartsWith);
            if (found.isEmpty())
                return QStringLiteral("%1 has no entry \"%2\"").arg(name, text);
            if (const QString why = unreachable(view, name); !why.isEmpty())
                return why;
            QPointer<QAbstractItemView> guard(view);
            focus(view, Qt::MouseFocusReason);
            if (!guard)
                return {};
            const QPersistentModelIndex index = found.first();
            view->scrollTo(index);
            view->setCurrentIndex(index);
            Q_EMIT view->pressed(index);
            if (guard)
                Q_EMIT view->clicked(index);
            return {};
        }
        return QStringLiteral("%1 is not a combo or list box").arg(name);
    }

    QPointer<QWidget> main_;
    UiRecorder recorder_;
    QtPrinterSystem printers_;
    QFile log_;
    QStringList lines_;
    qsizetype next_ = 0;
    QString startupError_;
    std::vector<Running> running_;
    QTimer* stepTimer_ = nullptr;
    bool stopped_ = false;
    bool mainShown_ = false;
    const bool senzaSchermo_ = QGuiApplication::platformName() == QLatin1String("offscreen");
};

}  // namespace

void addScriptVerb(const QString& verb, ScriptVerb run)
{
    addedVerbs().insert(verb.toLower(), std::move(run));
}

void writeScriptLog(const QString& line)
{
    if (running)
        running->write(line);
}

bool startScriptIfRequested(QWidget* mainForm)
{
    ui();  // routes cellarix::win::beep() to the UI service
    const QString script = qEnvironmentVariable("CELLARIX_UI_SCRIPT");
    if (script.isEmpty() || !mainForm)
        return false;
    new ScriptRunner(mainForm, script, qEnvironmentVariable("CELLARIX_UI_LOG"));
    return true;
}

}  // namespace cellarix::ui
