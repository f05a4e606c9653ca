// VELMPEMP: the empties statements "Stampa/Manutenzione  Vuoti".
#include "VELMPEMP/forms/FrmVbStVuo.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMPEMP"));
    cellarix::velmpemp::FrmVbStVuo form;
    cellarix::ui::startScriptIfRequested(&form);
    // Form_Load has already told the user the reason when it returns false, so the program ends
    // with code 1 and never shows the window.
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
