// vastro: the host menu, standing in for the host suite's own. It starts the suite's programs from
// its own folder.
#include "platform/host/menu/FinestraMenu.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vastro"));
    cellarix::menu::FinestraMenu finestra(QCoreApplication::applicationDirPath());
    finestra.show();
    cellarix::ui::startScriptIfRequested(&finestra);
    return app.exec();
}
