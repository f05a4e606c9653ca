#include "platform/win/CausaErrore.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace cellarix::win {

namespace {

struct Causa {
    int errore;
    const char* testo;
    // The system's own text in the C locale, as Qt also gives it whatever the locale.
    const char* inglese;
};

constexpr Causa kCause[] = {
    {ENOSPC, "il disco è pieno", "No space left on device"},
    {EDQUOT, "lo spazio concesso sul disco è esaurito", "Disk quota exceeded"},
    {EFBIG, "il file supera la dimensione massima consentita", "File too large"},
    {EACCES, "mancano i permessi necessari", "Permission denied"},
    {EPERM, "mancano i permessi necessari", "Operation not permitted"},
    {EROFS, "il disco è in sola lettura", "Read-only file system"},
    {EISDIR, "al suo posto c'è una cartella", "Is a directory"},
    {ENOENT, "il file o la cartella non esiste", "No such file or directory"},
    {ENOTDIR, "una parte del percorso è un file e non una cartella", "Not a directory"},
    {ENAMETOOLONG, "il nome del file è troppo lungo", "File name too long"},
    {ETXTBSY, "il file è in uso", "Text file busy"},
    {EBUSY, "il file è in uso", "Device or resource busy"},
};

QString sistema(int errore) { return QString::fromLocal8Bit(std::strerror(errore)); }

}  // namespace

QString causaErrore(int errore)
{
    for (const Causa& c : kCause)
        if (c.errore == errore)
            return QString::fromUtf8(c.testo);
    return sistema(errore);
}

QString causaErrore(int errore, const QString& percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    struct stat s {};
    if ((errore == EACCES || errore == EPERM) && ::stat(nome.constData(), &s) == 0 && S_ISREG(s.st_mode) &&
        !(s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return QStringLiteral("il file è in sola lettura");
    if (errore == ENOENT) {
        const QFileInfo info(percorso);
        return QFileInfo(info.absolutePath()).isDir() ? QStringLiteral("il file non esiste")
                                                      : QStringLiteral("la cartella non esiste");
    }
    return causaErrore(errore);
}

QString causaErrore(const QString& testoSistema)
{
    for (const Causa& c : kCause) {
        for (const QString& suo : {sistema(c.errore), QString::fromLatin1(c.inglese)}) {
            if (!testoSistema.endsWith(suo, Qt::CaseInsensitive))
                continue;
            // Only a whole text, or one that ends a longer message after its separator.
            const qsizetype prima = testoSistema.size() - suo.size();
            if (prima == 0 || testoSistema.at(prima - 1) == u' ')
                return testoSistema.left(prima) + QString::fromUtf8(c.testo);
        }
    }
    return testoSistema;
}

QString causaErrore(const QFileDevice& file) { return causaErrore(file.errorString()); }

}  // namespace cellarix::win
