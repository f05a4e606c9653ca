// VELMEMPT: the empties management "Caricamento Situazione Vuoti e Reso Vuoti ".
#include "VELMEMPT/forms/gestvuo.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMEMPT"));
    cellarix::velmempt::gestvuo form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
