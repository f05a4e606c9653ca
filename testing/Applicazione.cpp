#include "testing/Applicazione.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>
#include <QTimer>

namespace cellarix::testing {

void ensureApp(const char* nome)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(nome), nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

void quandoModale(std::function<void(QWidget*)> azione)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        if (QWidget* modale = QApplication::activeModalWidget()) {
            timer->stop();
            // Under load the dialog can still be settling (its own queued start-up, activation): the
            // action's typing and focus changes must land on the dialog as the user would see it.
            attiva(modale);
            azione(modale);
            // Only now: the waits above run events, and a deleted timer takes this lambda with it.
            timer->deleteLater();
        }
    });
    timer->start();
}

bool attiva(QWidget* finestra)
{
    finestra->show();
    QApplication::setActiveWindow(finestra);
    finestra->activateWindow();
    return QTest::qWaitForWindowActive(finestra);
}

namespace {

QString nome(const QWidget* w)
{
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
             : QStringLiteral("(none)");
}

}  // namespace

QStringList giroTab(QWidget* primo, bool indietro, int limite)
{
    QStringList giro;
    primo->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < limite; ++i) {
        QWidget* fuoco = QApplication::focusWidget();
        if (!fuoco)
            break;
        QTest::keyClick(fuoco, indietro ? Qt::Key_Backtab : Qt::Key_Tab, indietro ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        QWidget* arrivo = QApplication::focusWidget();
        giro << nome(arrivo);
        if (arrivo == primo || !arrivo)
            break;
    }
    return giro;
}

QStringList controlliTab(QWidget* finestra)
{
    QStringList nomi;
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (w->window() != finestra || !w->isEnabled() || !w->isVisible() || w->focusProxy() ||
            w->focusPolicy() == Qt::NoFocus)
            continue;
        // Of a group of option buttons only the chosen one is a stop: the arrows reach the others.
        auto* bottone = qobject_cast<QAbstractButton*>(w);
        const QButtonGroup* gruppo = bottone ? bottone->group() : nullptr;
        if (gruppo && gruppo->exclusive() && gruppo->checkedButton() && !bottone->isChecked())
            continue;
        nomi << nome(w);
    }
    return nomi;
}

}  // namespace cellarix::testing
