#include "testing/Applicazione.h"

#include <QApplication>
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
            timer->deleteLater();
            azione(modale);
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

}  // namespace cellarix::testing
