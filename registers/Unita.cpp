#include "registers/Unita.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"
#include "shared/helpers/FileSospeso.h"
#include "shared/host/UnitaEsclusiva.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace cellarix::registri {

namespace {

void informa(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

bool sostituisci(const QString& da, const QString& a)
{
    return ::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0;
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

bool UnitaDefinitiva::PreparaFile(const QString& percorso, const QByteArray& dati, QString* errore)
{
    FileSospeso sospeso;
    if (!ScriviFileSospeso(percorso, dati, sospeso, errore))
        return false;
    if (!host::SegnaConferma(h_, sospeso.nome)) {
        if (errore)
            *errore = host::SpGetGuasto().testo;
        QFile::remove(sospeso.percorso);
        return false;
    }
    file_.push_back({sospeso.percorso, win::resolvePath(percorso), sospeso.nome});
    return true;
}

bool UnitaDefinitiva::Conferma()
{
    if (!aperta_)
        return false;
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
        // Already completed by a start that found it: nothing left to do.
        if (!sostituisci(f.temporaneo, f.destinazione) && QFile::exists(f.temporaneo)) {
            informa(QStringLiteral("Il file ") + f.destinazione + QStringLiteral(" non è stato aggiornato: ") +
                        QString::fromLocal8Bit(std::strerror(errno)) +
                        QStringLiteral(". Il prossimo avvio del programma lo completerà."),
                    titolo_);
            continue;
        }
        host::DimenticaConferma(h_, f.nome);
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

bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo)
{
    if (percorso.isEmpty())
        return false;
    const QString destinazione = win::resolvePath(percorso);
    return CompletaFileSospesi(
        h, percorso,
        [&](const FileSospeso& f) {
            if (!sostituisci(f.percorso, destinazione)) {
                informa(QStringLiteral("Una stampa definitiva interrotta ha lasciato il file ") + f.percorso +
                            QStringLiteral(", che non può essere messo al posto di ") + destinazione +
                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)),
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
