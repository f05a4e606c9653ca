#include "shared/host/UnitaEsclusiva.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"

namespace cellarix {

bool IniziaUnitaEsclusiva(qintptr h, const QString& titolo)
{
    bool presa = host::IniziaTransazione(h, false);
    if (!presa && host::SpGetGuasto().tipo == host::Guasto::InUso) {
        // Another program's write is waited for as every writer waits for it, before the lock is ours:
        // no box can come while this process holds it.
        PuntoDiArresto("attesa");
        ui::Hourglass clessidra;
        presa = host::IniziaTransazione(h);
    }
    if (presa) {
        PuntoDiArresto("inizio");
        return true;
    }
    const host::GuastoArchivio guasto = host::SpGetGuasto();
    QString motivo = guasto.testo;
    if (motivo.isEmpty())
        motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
    motivo[0] = motivo[0].toUpper();
    if (guasto.tipo == host::Guasto::InUso)
        motivo += QStringLiteral(". ") + NienteRegistratoInUso();
    ui::beep();
    ui::messageBox(motivo, titolo, ui::Buttons::OK, ui::Icon::Information);
    return false;
}

QString NienteRegistratoInUso()
{
    return QStringLiteral("Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha "
                          "terminato.");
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
