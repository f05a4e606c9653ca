// VELMTOOL: the article and movement tool kit "Tools Kit per V/astro".
#include "VELMTOOL/forms/Form1.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMTOOL"));
    cellarix::velmtool::Form1 form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
