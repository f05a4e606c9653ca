#include "shared/host/UnitaEsclusiva.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"

namespace cellarix {

bool IniziaUnitaEsclusiva(qintptr h, const QString& titolo)
{
    if (host::IniziaTransazione(h, false)) {
        PuntoDiArresto("inizio");
        return true;
    }
    QString motivo = host::SpGetGuasto().testo;
    if (motivo.isEmpty())
        motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
    ui::beep();
    ui::messageBox(motivo, titolo, ui::Buttons::OK, ui::Icon::Information);
    return false;
}

UnitaEsclusiva::~UnitaEsclusiva()
{
    Annulla();
}

bool UnitaEsclusiva::Inizia()
{
    aperta_ = IniziaUnitaEsclusiva(h_, titolo_);
    return aperta_;
}

bool UnitaEsclusiva::Conferma(QString* motivo)
{
    if (!aperta_)
        return false;
    aperta_ = false;
    if (host::ConfermaTransazione(h_)) {
        PuntoDiArresto("conferma");
        return true;
    }
    if (motivo)
        *motivo = host::SpGetGuasto().testo;
    return false;
}

void UnitaEsclusiva::Annulla()
{
    if (aperta_) {
        host::AnnullaTransazione(h_);
    }
    aperta_ = false;
}

}  // namespace cellarix
