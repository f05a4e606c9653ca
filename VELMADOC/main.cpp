// VELMADOC: the document-entry add-on of the host's delivery notes, invoices and commitments.
#include "VELMADOC/forms/VasVb.h"
#include "platform/control/FinestraHost.h"
#include "shared/config/Configurazione.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMADOC"));
    cellarix::CartellaWindows = cellarix::DirWindows();
    cellarix::velmadoc::VasVb form;
    // Each row's dialog opens once: the host raises the row's confirmation alone.
    cellarix::control::DescrizioneHost documento = cellarix::control::documentoMagazzino();
    documento.soloConferma = true;
    return cellarix::control::eseguiAddOn(form.controllo(), documento, [&form] {
        form.Form_Load();
        return form.caricato();
    });
}
