// VELMEDIT: the article editor "Anagrafica articoli vini e bevande ", which also installs the suite.
#include "VELMEDIT/forms/articoli.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMEDIT"));
    cellarix::velmedit::articoli form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
