// VELMSTAT: the sales statistics and the agents' assignments, "Stampa  Statistiche".
#include "VELMSTAT/forms/FrmVbStSt.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMSTAT"));
    cellarix::velmstat::FrmVbStSt form;
    // The script, when there is one, also answers what the start-up asks.
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
