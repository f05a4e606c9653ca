/*
 * Runs a job as one exclusive transaction of the store and words the refusals for the user's
 * boxes. Inizia takes the lock through IniziaUnitaEsclusiva, then Conferma or Annulla ends the
 * unit; aperta_ records whether one is still pending, so the destructor annuls only what was left
 * open. The CausaRifiuto overloads reduce a store failure or a database error to a text and a busy
 * flag, which a single one of them turns into the final sentence.
 */
#include "shared/host/UnitaEsclusiva.h"

#include "platform/db/Database.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"

namespace cellarix {

bool IniziaUnitaEsclusiva(qintptr h, const QString& titolo)
{
    // The first try passes false, so the hourglass shows only when the store turns out to be busy.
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
    // Copied before the beep and the box, so the text and icon rest on the failure of the last
    // attempt.
    const host::GuastoArchivio guasto = host::SpGetGuasto();
    QString motivo = guasto.testo;
    if (motivo.isEmpty())
        motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
    motivo[0] = motivo[0].toUpper();
    if (guasto.tipo == host::Guasto::InUso)
        motivo += QStringLiteral(". ") + NienteRegistratoInUso();
    ui::beep();
    ui::messageBox(motivo, titolo, ui::Buttons::OK,
                   guasto.tipo == host::Guasto::InUso ? ui::Icon::Exclamation : ui::Icon::Information);
    return false;
}

QString NienteRegistratoInUso()
{
    return QStringLiteral("Non è stato registrato nulla: il lavoro si può ripetere quando l'altro programma ha "
                          "terminato.");
}

QString CausaRifiuto(QString motivo, bool inUso)
{
    if (motivo.isEmpty())
        motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
    if (!motivo.endsWith(u'.'))
        motivo += u'.';
    return inUso ? motivo + u' ' + NienteRegistratoInUso() : motivo;
}

QString ConMaiuscola(QString testo)
{
    if (!testo.isEmpty())
        testo[0] = testo[0].toUpper();
    return testo;
}

QString CausaRifiuto(const host::GuastoArchivio& guasto)
{
    return CausaRifiuto(guasto.testo, guasto.tipo == host::Guasto::InUso);
}

QString CausaRifiuto(const db::DbError& errore, const QString& percorso)
{
    // Both codes mean that another program holds the file, so only here is the advice to repeat
    // the job added.
    if (errore.number() == db::err::Locked || errore.number() == db::err::FileInUse)
        return CausaRifiuto(QStringLiteral("il file %1 è in uso da un altro programma").arg(win::displayPath(percorso)),
                            true);
    return CausaRifiuto(db::failureCause(errore, percorso), false);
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
    // Cleared before the outcome is known: after a refused confirmation neither Annulla nor the
    // destructor calls AnnullaTransazione.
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
