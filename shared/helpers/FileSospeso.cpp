#include "shared/helpers/FileSospeso.h"

#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace cellarix {

namespace {

const QString kSuffisso = QStringLiteral(".sospeso");

}  // namespace

bool ScriviFileSospeso(const QString& percorso, const QByteArray& dati, FileSospeso& sospeso, QString* errore)
{
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString temporaneo = win::resolvePath(percorso) + QLatin1Char('.') + token + kSuffisso;
    QFile f(temporaneo);
    const auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = perche;
        f.close();
        QFile::remove(temporaneo);
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fallito(f.errorString());
    if (f.write(dati) != dati.size() || ::fsync(f.handle()) != 0)
        return fallito(f.error() != QFileDevice::NoError ? f.errorString() : QString::fromLocal8Bit(std::strerror(errno)));
    f.close();
    sospeso = {temporaneo, QFileInfo(temporaneo).fileName().chopped(kSuffisso.size())};
    return true;
}

QList<FileSospeso> FileSospesi(const QString& percorso)
{
    const QFileInfo file(win::resolvePath(percorso));
    QList<FileSospeso> trovati;
    for (const QString& s : file.dir().entryList({file.fileName() + QStringLiteral(".*") + kSuffisso},
                                                 QDir::Files | QDir::Hidden))
        trovati.append({file.dir().filePath(s), s.chopped(kSuffisso.size())});
    return trovati;
}

bool CompletaFileSospesi(qintptr h, const QString& percorso, const std::function<bool(const FileSospeso&)>& completa,
                         const std::function<void(const FileSospeso&)>& scartato)
{
    const QList<FileSospeso> sospesi = FileSospesi(percorso);
    if (sospesi.isEmpty() || !host::IniziaTransazione(h, false))
        return false;
    bool trovati = false;
    for (const FileSospeso& f : sospesi) {
        const int16_t stato = host::Confermato(h, f.nome);
        if (stato < 0)
            continue;
        trovati = true;
        if (stato == 1) {
            if (completa(f)) {
                host::DimenticaConferma(h, f.nome);
                QFile::remove(f.percorso);
            }
        } else {
            QFile::remove(f.percorso);
            if (scartato)
                scartato(f);
        }
    }
    host::ConfermaTransazione(h);
    return trovati;
}

}  // namespace cellarix
