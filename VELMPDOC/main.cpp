// VELMPDOC: the delivery-note printing "Stampa  Documenti di Trasporto di Vastro".
#include "VELMPDOC/forms/FrmVbStBo.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMPDOC"));
    cellarix::velmpdoc::FrmVbStBo form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
