// Barmaker: the barcode generator "Genera Barcode per [v/astro]", started by hand.
#include "Barmaker/forms/TipoOp.h"
#include "platform/ui/ScriptDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Barmaker"));
    cellarix::barmaker::TipoOp form;
    cellarix::ui::startScriptIfRequested(&form);
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
