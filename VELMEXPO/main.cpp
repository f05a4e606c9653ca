// VELMEXPO: the export of a dealer's documents in its customers' layouts.
#include "VELMEXPO/forms/Form1.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMEXPO"));
    cellarix::velmexpo::Form1 form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
