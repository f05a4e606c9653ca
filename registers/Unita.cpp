#include "registers/Unita.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/helpers/FileSospeso.h"
#include "shared/host/UnitaEsclusiva.h"
#include "shared/output/DispositivoUscita.h"

#include <QFile>

namespace cellarix::registri {

namespace {

void informa(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

}  // namespace

QString StampaNonRegistrata()
{
    return QStringLiteral("La stampa definitiva non è stata registrata: nessun movimento è stato segnato come stampato "
                          "e i progressivi sono rimasti invariati. Ripetere la stampa.");
}

UnitaDefinitiva::~UnitaDefinitiva()
{
    if (aperta_)
        Annulla();
}

bool UnitaDefinitiva::Inizia()
{
    aperta_ = IniziaUnitaEsclusiva(h_, titolo_);
    return aperta_;
}

bool UnitaDefinitiva::PreparaFile(const QString& percorso, const QByteArray& deposito, ApplicaDeposito applica,
                                  QString* errore)
{
    FileSospeso sospeso;
    if (!ScriviFileSospeso(percorso, deposito, sospeso, errore))
        return false;
    if (!host::SegnaConferma(h_, sospeso.nome)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        QFile::remove(sospeso.percorso);
        return false;
    }
    file_.push_back({sospeso.percorso, win::resolvePath(percorso), sospeso.nome, std::move(applica)});
    return true;
}

bool UnitaDefinitiva::Conferma()
{
    if (!aperta_)
        return false;
    // Killed from here on, the printout is whole whether or not the store has the run.
    QString errore;
    if (uscita_ && !uscita_->completa_dispositivo(&errore)) {
        Annulla();
        informa(QStringLiteral("La stampa definitiva non è stata registrata: ") + errore, titolo_);
        return false;
    }
    PuntoDiArresto("completata");
    aperta_ = false;
    if (!host::ConfermaTransazione(h_)) {
        const QString motivo = host::SpGetGuasto().testo;
        for (const FileInAttesa& f : file_)
            QFile::remove(f.temporaneo);
        file_.clear();
        informa(QStringLiteral("La stampa definitiva non è stata registrata: ") + motivo, titolo_);
        return false;
    }
    PuntoDiArresto("conferma");
    for (const FileInAttesa& f : file_) {
        // Gone: already completed by a start that found it.
        if (!QFile::exists(f.temporaneo))
            continue;
        QString errore;
        if (!f.applica(f.temporaneo, f.destinazione, &errore)) {
            informa(QStringLiteral("Il file ") + f.destinazione + QStringLiteral(" non è stato aggiornato: ") + errore +
                        QStringLiteral(". Il prossimo avvio del programma lo completerà."),
                    titolo_);
            continue;
        }
        // Applied again, should a kill come before both are gone, the change gives the same lines.
        host::DimenticaConferma(h_, f.nome);
        QFile::remove(f.temporaneo);
    }
    file_.clear();
    return true;
}

void UnitaDefinitiva::Annulla()
{
    if (aperta_)
        host::AnnullaTransazione(h_);
    aperta_ = false;
    for (const FileInAttesa& f : file_)
        QFile::remove(f.temporaneo);
    file_.clear();
}

bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo, const ApplicaDeposito& applica)
{
    if (percorso.isEmpty())
        return false;
    const QString destinazione = win::resolvePath(percorso);
    return CompletaFileSospesi(
        h, percorso,
        [&](const FileSospeso& f) {
            QString errore;
            if (!applica(f.percorso, destinazione, &errore)) {
                informa(QStringLiteral("Una stampa definitiva interrotta ha lasciato il file ") + f.percorso +
                            QStringLiteral(", che non può essere riportato in ") + destinazione +
                            QStringLiteral(": ") + errore,
                        titolo);
                return false;
            }
            informa(QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ") + destinazione +
                        QStringLiteral(" non era stato aggiornato: è stato completato."),
                    titolo);
            return true;
        },
        [&](const FileSospeso&) {
            informa(QStringLiteral("Una stampa definitiva interrotta non era stata registrata: il suo aggiornamento del "
                                   "file ") +
                        destinazione + QStringLiteral(" è stato scartato."),
                    titolo);
        });
}

}  // namespace cellarix::registri
