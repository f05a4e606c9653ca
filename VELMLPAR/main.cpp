// VELMLPAR: the customer and supplier listing "Stampe Parametriche da Anagrafiche, Clienti, Fornitori".
#include "VELMLPAR/forms/FrmVbStCF.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMLPAR"));
    cellarix::velmlpar::FrmVbStCF form;
    // The script, when there is one, also answers what the start-up asks.
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
