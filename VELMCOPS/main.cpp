// VELMCOPS: the cellar operations "Operazioni di Cantina".
#include "VELMCOPS/forms/OpeMenu.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMCOPS"));
    // Declared after app, so it is destroyed first: its destructor releases what is still held
    // while the QApplication object exists.
    cellarix::velmcops::OpeMenu menu;
    cellarix::ui::startScriptIfRequested(&menu);
    if (!menu.Form_Load())
        return 1;
    menu.show();
    return app.exec();
}
