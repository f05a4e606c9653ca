// VELMAGOR: the agents' commitments print "Impegni per Agente".
#include "VELMAGOR/forms/FormImpegni.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

// Attaches a requested UI script before Form_Load, so it already serves the start-up's boxes; a
// refused start returns 1 without showing the form.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMAGOR"));
    cellarix::velmagor::FormImpegni form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
