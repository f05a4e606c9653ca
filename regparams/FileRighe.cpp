#include "regparams/FileRighe.h"

#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace cellarix {

std::optional<QStringList> LeggiRigheFile(const QString& percorso, QString* errore)
{
    QFile file(win::resolvePath(percorso));
    if (!file.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = file.exists() ? file.errorString() : QStringLiteral("file non trovato");
        return std::nullopt;
    }
    const QByteArray dati = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errore)
            *errore = file.errorString();
        return std::nullopt;
    }
    QStringList righe;
    qsizetype inizio = 0;
    const qsizetype n = dati.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = dati[i];
        if (c != '\r' && c != '\n')
            continue;
        righe.append(cp1252::decode(QByteArrayView(dati).sliced(inizio, i - inizio)));
        if (c == '\r' && i + 1 < n && dati[i + 1] == '\n')
            ++i;
        inizio = i + 1;
    }
    if (inizio < n)
        righe.append(cp1252::decode(QByteArrayView(dati).sliced(inizio)));
    return righe;
}

QByteArray TestoRigheFile(const QStringList& righe)
{
    QByteArray dati;
    for (const QString& riga : righe) {
        dati += cp1252::encode(riga);
        dati += "\r\n";
    }
    return dati;
}

bool ScriviRigheFile(const QString& percorso, const QStringList& righe, QString* errore)
{
    return win::writeWholeFile(win::resolvePath(percorso), TestoRigheFile(righe), errore);
}

QString ChiaveRiga(const QString& riga)
{
    return riga.left(21).toUpper();
}

double ValoreNumerico(const QString& testo)
{
    QString t = testo;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString NumeroPerFile(const QString& testo)
{
    return QString(testo).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString NumeroPerForm(const QString& testo)
{
    return QString(testo).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace cellarix
