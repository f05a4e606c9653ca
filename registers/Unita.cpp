#include "registers/Unita.h"

#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace cellarix::registri {

namespace {

const QString kSuffisso = QStringLiteral(".sospeso");

void informa(const QString& testo, const QString& titolo)
{
    ui::messageBox(testo, titolo, ui::Buttons::OK, ui::Icon::Information);
}

// The temporary file of an interrupted unit: "<name>.<token>.sospeso" beside the file; the name
// noted in the store is "<name>.<token>".
QString nomeNotato(const QString& temporaneo)
{
    return QFileInfo(temporaneo).fileName().chopped(kSuffisso.size());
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
    if (host::IniziaTransazione(h_, false)) {
        aperta_ = true;
        PuntoDiArresto("inizio");
        return true;
    }
    QString motivo = host::SpGetGuasto().testo;
    if (motivo.isEmpty())
        motivo = QStringLiteral("i dati dell'azienda non sono accessibili");
    ui::beep();
    informa(motivo, titolo_);
    return false;
}

bool UnitaDefinitiva::PreparaFile(const QString& percorso, const QByteArray& dati, QString* errore)
{
    const QString destinazione = win::resolvePath(percorso);
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString temporaneo = destinazione + QLatin1Char('.') + token + kSuffisso;
    QFile f(temporaneo);
    const auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = perche;
        f.close();
        QFile::remove(temporaneo);
        return false;
    };
    // Unbuffered and synced: a full disk is seen here, never in a late flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fallito(f.errorString());
    if (f.write(dati) != dati.size() || ::fsync(f.handle()) != 0)
        return fallito(f.error() != QFileDevice::NoError ? f.errorString() : QString::fromLocal8Bit(std::strerror(errno)));
    f.close();
    const QString nome = nomeNotato(temporaneo);
    if (!host::SegnaConferma(h_, nome))
        return fallito(host::SpGetGuasto().testo);
    file_.push_back({temporaneo, destinazione, nome});
    return true;
}

bool UnitaDefinitiva::Conferma()
{
    if (!aperta_)
        return false;
    aperta_ = false;
    if (!host::ConfermaTransazione(h_)) {
        const QString motivo = host::SpGetGuasto().testo;
        for (const FileSospeso& f : file_)
            QFile::remove(f.temporaneo);
        file_.clear();
        informa(QStringLiteral("La stampa definitiva non è stata registrata: ") + motivo, titolo_);
        return false;
    }
    PuntoDiArresto("conferma");
    for (const FileSospeso& f : file_) {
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
    for (const FileSospeso& f : file_)
        QFile::remove(f.temporaneo);
    file_.clear();
}

bool CompletaFileSospeso(qintptr h, const QString& percorso, const QString& titolo)
{
    if (percorso.isEmpty())
        return false;
    const QFileInfo destinazione(win::resolvePath(percorso));
    const QStringList sospesi = destinazione.dir().entryList({destinazione.fileName() + QStringLiteral(".*") + kSuffisso},
                                                            QDir::Files | QDir::Hidden);
    if (sospesi.isEmpty())
        return false;
    // A unit that is running holds the write lock: its file is not left over.
    if (!host::IniziaTransazione(h, false))
        return false;
    bool trovati = false;
    for (const QString& s : sospesi) {
        const QString temporaneo = destinazione.dir().filePath(s);
        const QString nome = nomeNotato(temporaneo);
        const int16_t stato = host::Confermato(h, nome);
        if (stato < 0)
            continue;
        trovati = true;
        if (stato == 1) {
            if (sostituisci(temporaneo, destinazione.filePath())) {
                host::DimenticaConferma(h, nome);
                informa(QStringLiteral("Una stampa definitiva interrotta era stata registrata ma il file ") +
                            destinazione.filePath() + QStringLiteral(" non era stato aggiornato: è stato completato."),
                        titolo);
            } else {
                informa(QStringLiteral("Una stampa definitiva interrotta ha lasciato il file ") + temporaneo +
                            QStringLiteral(", che non può essere messo al posto di ") + destinazione.filePath() +
                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)),
                        titolo);
            }
        } else {
            QFile::remove(temporaneo);
            informa(QStringLiteral("Una stampa definitiva interrotta non era stata registrata: il suo aggiornamento del "
                                   "file ") +
                        destinazione.filePath() + QStringLiteral(" è stato scartato."),
                    titolo);
        }
    }
    host::ConfermaTransazione(h);
    return trovati;
}

}  // namespace cellarix::registri
