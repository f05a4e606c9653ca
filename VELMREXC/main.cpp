// VELMREXC: the excise register "Registro merci  in sospensione di Accisa".
#include "VELMREXC/forms/FrmVbRegAcc.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMREXC"));
    cellarix::velmrexc::FrmVbRegAcc form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
