// VELMRTRA: the trade register "Registro di Commercializzazione Vino".
#include "VELMRTRA/forms/FrmVbRegcom.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMRTRA"));
    cellarix::velmrtra::FrmVbRegcom form;
    // The script, when there is one, also answers what the start-up asks.
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
