#include "shared/tests/TestSupport.h"

#include "shared/config/Configurazione.h"

#include <QTest>
#include <QTimer>

namespace cellarix::test {

void ensureApp()
{
    static int argc = 1;
    static char nome[] = "shared_tests";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("SHAREDTEST"));
        return a;
    }();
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

void attiva(QWidget* finestra)
{
    finestra->show();
    QApplication::setActiveWindow(finestra);
    finestra->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(finestra));
}

Azienda::Azienda()
{
    ensureApp();
    EXPECT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
}

QString Azienda::vastroIni() const { return CartellaWindows + QStringLiteral("vastro.ini"); }

void Azienda::scrivi(const QString& sezione, const QString& chiave, const QString& valore) const
{
    ScriviStringaIni(sezione, chiave, valore, vastroIni());
}

}  // namespace cellarix::test
