#pragma once
// The focus a leave check gives back. It is set at once, inside the check, as the original did: a
// Tab keystroke still pending then moves on from there.
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace cellarix {

inline void rimettiFuoco(QWidget* controllo)
{
    if (controllo && controllo->isEnabled() && controllo->isVisible())
        controllo->setFocus(Qt::OtherFocusReason);
}

// After a modal dialog the window has its focus back only when the desktop says so, later: the
// Tab keystroke that follows a choice would find no control to leave. The field that opened the
// dialog takes the focus again at once.
inline void riprendiFuoco(QWidget* campo)
{
    if (!campo)
        return;
    if (QApplication::activeWindow() != campo->window())
        QApplication::setActiveWindow(campo->window());
    if (campo->isEnabled() && campo->isVisible())
        campo->setFocus(Qt::ActiveWindowFocusReason);
}

// The control that has the focus when a dialog opens, given it back when the dialog has closed.
class FuocoDaRiprendere {
public:
    FuocoDaRiprendere() : controllo_(QApplication::focusWidget()) {}
    ~FuocoDaRiprendere() { riprendiFuoco(controllo_); }
    FuocoDaRiprendere(const FuocoDaRiprendere&) = delete;
    FuocoDaRiprendere& operator=(const FuocoDaRiprendere&) = delete;

private:
    QPointer<QWidget> controllo_;
};

}  // namespace cellarix
