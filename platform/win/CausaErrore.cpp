#include "platform/win/CausaErrore.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace cellarix::win {

namespace {

struct Causa {
    int errore;
    const char* testo;
};

// Whatever a file, a folder, a disk or a network disk can answer an office program.
constexpr Causa kCause[] = {
    {ENOSPC, "il disco è pieno"},
    {EDQUOT, "lo spazio concesso sul disco è esaurito"},
    {EFBIG, "il file supera la dimensione massima consentita"},
    {EOVERFLOW, "il file è troppo grande per essere letto"},
    {EACCES, "mancano i permessi necessari"},
    {EPERM, "mancano i permessi necessari"},
    {EROFS, "il disco è in sola lettura"},
    {EISDIR, "al suo posto c'è una cartella"},
    {ENOENT, "il file o la cartella non esiste"},
    {ENOTDIR, "una parte del percorso è un file e non una cartella"},
    {ENAMETOOLONG, "il nome del file è troppo lungo"},
    {ETXTBSY, "il file è in uso"},
    // A mount point, mostly (a file or a folder the system mounted something on), or a device.
    {EBUSY, "il file è occupato dal sistema, ad esempio come punto di montaggio"},
    {EINVAL, "il sistema ha rifiutato l'operazione su questo file"},
    {EIO, "il disco non ha potuto leggere o scrivere i dati"},
    {EREMOTEIO, "il disco di rete non ha potuto leggere o scrivere i dati"},
    {ELOOP, "il percorso rimanda a se stesso attraverso troppi collegamenti"},
    {EMLINK, "il file ha troppi collegamenti"},
    {ENXIO, "il dispositivo del file non è collegato"},
    {ENODEV, "il dispositivo del file non esiste"},
    {ENOMEDIUM, "nell'unità non c'è alcun disco"},
    {EMEDIUMTYPE, "il disco nell'unità non è del tipo atteso"},
    {EMFILE, "il programma ha aperto troppi file"},
    {ENFILE, "il sistema ha aperto troppi file"},
    {EXDEV, "il file non può essere spostato su un altro disco"},
    {ESPIPE, "il file non è un file ordinario e non si può leggere a salti"},
    {ENOTTY, "l'operazione non si può fare su questo tipo di file"},
    {EEXIST, "il file esiste già"},
    {ENOTEMPTY, "la cartella non è vuota"},
    {ENOMEM, "la memoria non è sufficiente"},
    {EAGAIN, "il file è momentaneamente occupato"},
    {EINTR, "l'operazione è stata interrotta"},
    {ECANCELED, "l'operazione è stata annullata"},
    {EBADF, "il file non è aperto nel modo richiesto"},
    {ENOLCK, "il sistema non può bloccare altri file"},
    {EDEADLK, "il blocco del file avrebbe fermato i programmi che lo attendono"},
    {ENOSYS, "l'operazione non è supportata dal disco"},
    {EOPNOTSUPP, "l'operazione non è supportata dal disco"},
    {EPIPE, "il programma che riceveva i dati li ha rifiutati"},
    {EILSEQ, "il nome del file contiene caratteri non validi"},
    {EUCLEAN, "il disco è danneggiato e va controllato"},
    {ESTALE, "il file sul disco di rete non è più disponibile"},
    {ETIMEDOUT, "il disco di rete non ha risposto in tempo"},
    {ENOTCONN, "il disco di rete non è collegato"},
    {ECONNREFUSED, "il disco di rete ha rifiutato il collegamento"},
    {ECONNRESET, "il collegamento con il disco di rete si è interrotto"},
    {ECONNABORTED, "il collegamento con il disco di rete si è interrotto"},
    {EHOSTDOWN, "il disco di rete non è raggiungibile"},
    {EHOSTUNREACH, "il disco di rete non è raggiungibile"},
    {ENETDOWN, "la rete non è disponibile"},
    {ENETUNREACH, "la rete non è raggiungibile"},
    {ENOBUFS, "la memoria del sistema per la rete non è sufficiente"},
};

// The highest error number the system has a text of its own for.
constexpr int kUltimoErrore = 200;

QString sistema(int errore) { return QString::fromLocal8Bit(std::strerror(errore)); }

// The system's text in the C locale, as Qt also gives it whatever the locale.
QString inglese(int errore)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? QString::fromLatin1(strerror_l(errore, c)) : sistema(errore);
}

const Causa* causaDi(int errore)
{
    for (const Causa& c : kCause)
        if (c.errore == errore)
            return &c;
    return nullptr;
}

QString sconosciuta(int errore)
{
    return QStringLiteral("il sistema ha dato una causa sconosciuta (numero %1)").arg(errore);
}

// Whether the system mounted something on percorso itself: the system neither replaces nor removes it.
bool puntoDiMontaggio(const QString& percorso)
{
    struct statx s {};
    const QByteArray nome = QFile::encodeName(percorso);
    if (::statx(AT_FDCWD, nome.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &s) != 0)
        return false;
    if (s.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (s.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A system that cannot tell: another disk than its folder's.
    struct stat cartella {};
    return ::stat(QFile::encodeName(QFileInfo(percorso).absolutePath()).constData(), &cartella) == 0 &&
           (cartella.st_dev != makedev(s.stx_dev_major, s.stx_dev_minor));
}

// The part of testo before a cause text that ends it: the whole text, or after a blank.
bool finisceCon(const QString& testo, const QString& causa, qsizetype* prima)
{
    if (causa.isEmpty() || !testo.endsWith(causa, Qt::CaseInsensitive))
        return false;
    *prima = testo.size() - causa.size();
    return *prima == 0 || testo.at(*prima - 1) == u' ';
}

}  // namespace

QString causaErrore(int errore)
{
    if (const Causa* c = causaDi(errore))
        return QString::fromUtf8(c->testo);
    if (errore == 0)
        return QStringLiteral("il sistema non ha indicato la causa");
    return sconosciuta(errore);
}

QString causaErrore(int errore, const QString& percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    struct stat s {};
    if ((errore == EACCES || errore == EPERM) && ::stat(nome.constData(), &s) == 0 && S_ISREG(s.st_mode) &&
        !(s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return QStringLiteral("il file è in sola lettura");
    if (errore == EBUSY && puntoDiMontaggio(percorso))
        return QStringLiteral("il file è un punto di montaggio del sistema, che non permette di sostituirlo né di "
                              "rimuoverlo");
    if (errore == ENOENT) {
        const QFileInfo info(percorso);
        return QFileInfo(info.absolutePath()).isDir() ? QStringLiteral("il file non esiste")
                                                      : QStringLiteral("la cartella non esiste");
    }
    return causaErrore(errore);
}

namespace {

// causaErrore(testoSistema), with the file's path for a cause that the file itself tells more closely.
QString causaDalTesto(const QString& testoSistema, const QString& percorso)
{
    // The longest text that ends the message: one cause's text may end another's.
    qsizetype migliore = -1, prima = 0;
    int trovato = 0;
    for (int e = 1; e <= kUltimoErrore; ++e) {
        for (const QString& suo : {sistema(e), inglese(e)}) {
            qsizetype p = 0;
            if (suo.startsWith(QLatin1String("Unknown error")) || !finisceCon(testoSistema, suo, &p))
                continue;
            if (suo.size() > migliore) {
                migliore = suo.size();
                prima = p;
                trovato = e;
            }
        }
    }
    if (trovato != 0)
        return testoSistema.left(prima) +
               (trovato == EBUSY && !percorso.isEmpty() ? causaErrore(trovato, percorso) : causaErrore(trovato));
    // What the system or Qt says of a number it has no text for.
    static const QRegularExpression ignoto(QStringLiteral("(?:^| )Unknown error(?: (-?\\d+))?$"));
    const QRegularExpressionMatch m = ignoto.match(testoSistema);
    if (m.hasMatch()) {
        const qsizetype inizio = m.capturedStart() == 0 ? 0 : m.capturedStart() + 1;
        return testoSistema.left(inizio) + (m.captured(1).isEmpty() ? QStringLiteral("il sistema non ha indicato la causa")
                                                                    : sconosciuta(m.captured(1).toInt()));
    }
    return testoSistema;
}

}  // namespace

QString causaErrore(const QString& testoSistema)
{
    return causaDalTesto(testoSistema, {});
}

QString causaErrore(const QFileDevice& file)
{
    return causaDalTesto(file.errorString(), file.fileName());
}

}  // namespace cellarix::win
