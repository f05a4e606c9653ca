// VELMCOMM: the commission add-on of the host's journal entry ("Prima Nota").
#include "VELMCOMM/forms/FormVelmcomm.h"
#include "platform/control/FinestraHost.h"
#include "shared/config/Configurazione.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMCOMM"));
    cellarix::CartellaWindows = cellarix::DirWindows();
    cellarix::velmcomm::FormVelmcomm form;
    return cellarix::control::eseguiAddOn(form.controllo(), cellarix::control::primaNota());
}
