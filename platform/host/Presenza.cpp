#include "platform/host/Presenza.h"

#include "platform/host/Processo.h"
#include "platform/host/RecordManager.h"
#include "platform/win/CausaErrore.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::host {

namespace {

constexpr int kBitToken = 40;
constexpr quint64 kToken = (quint64(1) << kBitToken) - 1;
constexpr quint64 kAvvio = (quint64(1) << 20) - 1;

const QString kPrefisso = QStringLiteral("CELLARIX-PRESENZA-");
const QString kPresenza = QStringLiteral(".LCK");
// A presence file being made: renamed to its name only once locked, so that no presence file is
// ever seen free while its program runs.
const QString kNuova = QStringLiteral(".NUOVO");
const QString kFiniti = QStringLiteral(".FINITI");

// A list of ended holders is read whole: past this size it is no list of ours.
constexpr qint64 kMassimoFiniti = qint64(64) << 20;

// The machine's boot, as 20 bits of its boot id (the same in every namespace); 0 when not told.
quint64 avvioMacchina()
{
    static const quint64 avvio = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (!f.open(QIODevice::ReadOnly))
            return quint64(0);
        QByteArray id = f.read(64).trimmed();
        id.replace('-', "");
        bool ok = false;
        const quint64 v = id.left(5).toULongLong(&ok, 16);
        return ok ? v & kAvvio : 0;
    }();
    return avvio;
}

QString esadecimale(quint64 v, int cifre)
{
    return QStringLiteral("%1").arg(v, cifre, 16, QLatin1Char('0')).toUpper();
}

QString nomePresenza(quint64 avvio, quint64 token, const QString& suffisso = kPresenza)
{
    return kPrefisso + esadecimale(avvio, 5) + u'-' + esadecimale(token, 10) + suffisso;
}

QString nomeFiniti(quint64 avvio)
{
    return kPrefisso + esadecimale(avvio, 5) + kFiniti;
}

// The boot and the token a name of ours carries, with its suffix; false for any other name.
bool leggiNome(const QString& nome, quint64* avvio, quint64* token, QString* suffisso)
{
    if (!nome.startsWith(kPrefisso))
        return false;
    const QString resto = nome.mid(kPrefisso.size());
    bool ok1 = false, ok2 = true;
    *avvio = resto.left(5).toULongLong(&ok1, 16);
    *token = 0;
    if (resto.size() > 5 && resto[5] == u'-') {
        *token = resto.mid(6, 10).toULongLong(&ok2, 16);
        *suffisso = resto.mid(16);
        ok2 = ok2 && resto.size() > 16 && resto.mid(6, 10).size() == 10;
    } else {
        *suffisso = resto.mid(5);
    }
    return ok1 && ok2 && nome == (*suffisso == kFiniti ? nomeFiniti(*avvio) : nomePresenza(*avvio, *token, *suffisso));
}

QByteArray codifica(const QString& percorso)
{
    return QFile::encodeName(percorso);
}

// A plain file with one link, not a link itself, opened without following one: the descriptor, or
// -1 with errno set (EINVAL for a file of another kind).
int apriFile(const QString& percorso, struct stat* st)
{
    const QByteArray nome = codifica(percorso);
    if (::lstat(nome.constData(), st) != 0)
        return -1;
    if (!S_ISREG(st->st_mode) || st->st_nlink != 1) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(nome.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat aperto {};
    if (::fstat(fd, &aperto) != 0 || aperto.st_dev != st->st_dev || aperto.st_ino != st->st_ino) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Whether percorso still names the file open on fd (nobody renamed or replaced it meanwhile).
bool stessoFile(const QString& percorso, const struct stat& aperto)
{
    struct stat st {};
    return ::lstat(codifica(percorso).constData(), &st) == 0 && st.st_dev == aperto.st_dev && st.st_ino == aperto.st_ino;
}

QByteArray leggiTutto(int fd, qint64 massimo)
{
    QByteArray dati;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        dati.append(buf, n);
        if (dati.size() > massimo)
            break;
    }
    return dati;
}

// When this process started, from the system; now when it does not tell.
QDateTime avvioProcesso()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    const long tick = ::sysconf(_SC_CLK_TCK);
    if (tick > 0 && stat.open(QIODevice::ReadOnly) && uptime.open(QIODevice::ReadOnly)) {
        const QByteArray riga = stat.readAll();
        const qsizetype chiusa = riga.lastIndexOf(')');
        const QList<QByteArray> campi = chiusa < 0 ? QList<QByteArray>() : riga.mid(chiusa + 2).split(' ');
        bool ok1 = false, ok2 = false;
        const double su = uptime.readAll().split(' ').value(0).toDouble(&ok1);
        const qint64 partito = campi.size() > 19 ? campi[19].toLongLong(&ok2) : 0;
        if (ok1 && ok2)
            return QDateTime::currentDateTime().addMSecs(-qint64((su - double(partito) / double(tick)) * 1000));
    }
    return QDateTime::currentDateTime();
}

QString utente()
{
    struct passwd pw {};
    struct passwd* trovato = nullptr;
    char buf[1024];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &trovato) == 0 && trovato)
        return QString::fromLocal8Bit(trovato->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

// The identity of the file open on fd: device, inode and, where the file system keeps it, when the
// file was made. A copy put in its place, even on the same inode number, is another.
QByteArray identitaFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    QByteArray id = QByteArray::number(quint64(st.st_dev), 16) + ':' + QByteArray::number(quint64(st.st_ino), 16);
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        id += ':' + QByteArray::number(sx.stx_btime.tv_sec) + '.' + QByteArray::number(sx.stx_btime.tv_nsec);
    return id;
}

// Where the mark of a note kept outside the store stands: the first line, "fuori=0" or "fuori=1".
constexpr off_t kPosizioneFuori = 6;

// The line of a presence file that names its holder: the name the file was made under.
QByteArray rigaTitolare(quint64 avvio, quint64 token)
{
    return "titolare=" + (esadecimale(avvio, 5) + u'-' + esadecimale(token, 10)).toLatin1();
}

// What a presence file tells of its program, which file it is (identita) and whose (avvio, token).
QByteArray contenuto(const QByteArray& identita, quint64 avvio, quint64 token)
{
    return "fuori=0\nfile=" + identita + '\n' + rigaTitolare(avvio, token) + "\nprogramma=" +
           QByteArray(program_invocation_short_name) + "\nutente=" + utente().toUtf8() +
           "\navvio=" + avvioProcesso().toString(Qt::ISODate).toUtf8() + "\npid=" + QByteArray::number(::getpid()) + '\n';
}

// Whether dati, read from the file open on fd, are what its holder wrote in that very file.
bool fileDelTitolare(const QByteArray& dati, int fd)
{
    const QByteArray id = identitaFile(fd);
    return !id.isEmpty() && ('\n' + dati).contains("\nfile=" + id + '\n');
}

// Whether dati name the holder (avvio, token) whose name the file stands under. A holder's file
// renamed over another's keeps its own identity, but names its own holder.
bool nominaIlTitolare(const QByteArray& dati, quint64 avvio, quint64 token)
{
    return ('\n' + dati).contains('\n' + rigaTitolare(avvio, token) + '\n');
}

// Written before presence files named their identity: no line "file=".
bool formatoDiPrima(const QByteArray& dati)
{
    return dati.startsWith("programma=") && !('\n' + dati).contains("\nfile=");
}

// The program a presence file names, for the user.
QString descrizione(const QByteArray& dati)
{
    QHash<QByteArray, QString> voci;
    for (const QByteArray& riga : dati.split('\n')) {
        const qsizetype uguale = riga.indexOf('=');
        if (uguale > 0)
            voci.insert(riga.left(uguale), QString::fromUtf8(riga.mid(uguale + 1)).left(64));
    }
    const QString programma = voci.value("programma");
    if (programma.isEmpty())
        return QStringLiteral("un altro programma");
    QStringList dettagli;
    const QDateTime avvio = QDateTime::fromString(voci.value("avvio"), Qt::ISODate);
    if (avvio.isValid())
        dettagli << QStringLiteral("avviato il %1 alle %2")
                        .arg(avvio.toString(QStringLiteral("dd/MM/yyyy")), avvio.toString(QStringLiteral("HH:mm")));
    if (!voci.value("utente").isEmpty())
        dettagli << QStringLiteral("utente ") + voci.value("utente");
    return programma +
           (dettagli.isEmpty() ? QString() : QStringLiteral(" (") + dettagli.join(QStringLiteral(", ")) + u')');
}

Titolare incerto(const QString& percorso, const QString& perche)
{
    return {Vita::Incerto, QStringLiteral("un programma di cui non si può sapere se è ancora in funzione (il file ") +
                               QDir::toNativeSeparators(percorso) + u' ' + perche + u')'};
}

// Whether the list of ended holders of the boot in cartella names token; false when it cannot tell.
bool elencatoFinito(const QDir& cartella, quint64 avvio, quint64 token)
{
    struct stat st {};
    const int fd = apriFile(cartella.filePath(nomeFiniti(avvio)), &st);
    if (fd < 0)
        return false;
    const QByteArray dati = '\n' + leggiTutto(fd, kMassimoFiniti);
    ::close(fd);
    return dati.contains('\n' + esadecimale(token, 10).toLatin1() + '\n');
}

struct Nominante {
    const void* chi;
    QString cartella;
    std::thread::id filo;
    Nominati nominati;
};

struct Stato {
    std::mutex m;
    pid_t pid = 0;        // the process the rest belongs to: a forked child starts again
    qint64 identita = 0;  // 0 until asked
    QHash<QString, int> tenuti;  // folder -> the presence file held there
    QHash<QString, int> fuori;   // folder -> notes kept there outside the store
    std::vector<Nominante> nominanti;
};

Stato& stato()
{
    // Never destroyed: a store the record manager still holds at the exit lets go of its names here.
    static Stato& s = *new Stato;
    return s;
}

// Called with the state locked.
void perQuestoProcesso(Stato& s)
{
    const pid_t io = ::getpid();
    if (s.pid == io)
        return;
    // A forked child holds its parent's descriptors: closing them lets go of nothing of the parent's.
    for (const int fd : std::as_const(s.tenuti))
        ::close(fd);
    s.tenuti.clear();
    s.fuori.clear();
    // A child may not use its parent's store connections.
    s.nominanti.clear();
    s.identita = 0;
    s.pid = io;
}

qint64 identita(Stato& s)
{
    perQuestoProcesso(s);
    if (s.identita == 0) {
        quint64 token = 0;
        while (token == 0)
            token = QRandomGenerator::system()->generate64() & kToken;
        s.identita = -qint64((avvioMacchina() << kBitToken) | token);
    }
    return s.identita;
}

QString chiaveCartella(const QString& cartella)
{
    const QFileInfo info(cartella);
    const QString canonica = info.canonicalFilePath();
    return canonica.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonica;
}

// Whether anything kept in cartella names the holder numero: a store's rows or notes, or a pending
// file, whose name carries the number. False only when the folder holds no store, or every store open
// there on this thread says no.
bool nominato(Stato& s, const QDir& cartella, qint64 numero)
{
    const QString chiave = cartella.path();
    const auto filo = std::this_thread::get_id();
    bool chiesto = false;
    for (const Nominante& n : s.nominanti) {
        if (n.cartella != chiave)
            continue;
        if (n.filo != filo)
            return true;
        const std::optional<bool> detto = n.nominati(numero);
        if (!detto || *detto)
            return true;
        chiesto = true;
    }
    if (!chiesto && QFileInfo::exists(FileArchivio(chiave)))
        return true;
    const QString numeroNome = u'_' + QString::number(-numero);
    return !cartella.entryList({u'*' + numeroNome + u'*'}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

// Removes the presence files of ended holders in cartella: only files of ours (the name, a plain file
// with one link), only while their lock is free, of this boot only when it is the file its holder made
// and nothing names the holder any more. Presence files still being made, left by a program stopped
// before their rename, are no row's. Files and lists of another boot go, as every holder of that boot
// has ended.
void riordina(Stato& s, const QDir& cartella, qint64 mia)
{
    const quint64 ora = avvioMacchina();
    const quint64 v = quint64(-mia);
    for (const QString& nome : cartella.entryList({kPrefisso + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        quint64 avvio = 0, token = 0;
        QString suffisso;
        if (!leggiNome(nome, &avvio, &token, &suffisso) || ((avvio << kBitToken) | token) == v)
            continue;
        const QString percorso = cartella.filePath(nome);
        struct stat st {};
        if (suffisso == kFiniti) {
            if (avvio != ora && avvio != 0 && ora != 0 && ::lstat(codifica(percorso).constData(), &st) == 0 &&
                S_ISREG(st.st_mode))
                ::unlink(codifica(percorso).constData());
            continue;
        }
        if (suffisso != kPresenza && suffisso != kNuova)
            continue;
        const int fd = apriFile(percorso, &st);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stessoFile(percorso, st)) {
            bool via = suffisso == kNuova;
            if (suffisso == kPresenza && avvio == ora) {
                const QByteArray dati = leggiTutto(fd, 4096);
                via = (fileDelTitolare(dati, fd) || formatoDiPrima(dati)) && !dati.startsWith("fuori=1") &&
                      !nominato(s, cartella, -qint64((avvio << kBitToken) | token));
            } else if (suffisso == kPresenza) {
                via = avvio != 0 && ora != 0;
            }
            if (via)
                ::unlink(codifica(percorso).constData());
        }
        ::close(fd);
    }
}

}  // namespace

qint64 IdentitaPresenza()
{
    Stato& s = stato();
    const std::lock_guard<std::mutex> g(s.m);
    return identita(s);
}

bool AssicuraPresenza(const QString& cartella, QString* errore)
{
    if (cartella.isEmpty()) {
        if (errore)
            *errore = QStringLiteral("la cartella degli archivi dell'azienda non è nota");
        return false;
    }
    Stato& s = stato();
    const std::lock_guard<std::mutex> g(s.m);
    const qint64 mia = identita(s);
    const QString chiave = chiaveCartella(cartella);
    if (s.tenuti.contains(chiave))
        return true;
    const QDir dir(chiave);
    riordina(s, dir, mia);
    const quint64 v = quint64(-mia);
    const QString percorso = dir.filePath(nomePresenza(v >> kBitToken, v & kToken));
    const QString nuova = dir.filePath(nomePresenza(v >> kBitToken, v & kToken, kNuova));
    int causa = 0;
    // Another program's tidying may take the file being made before it is locked: made again.
    for (int prova = 0; prova < 3; ++prova) {
        const int fd = ::open(codifica(nuova).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            causa = errno;
            if (causa == EEXIST && ::unlink(codifica(nuova).constData()) == 0)
                continue;
            break;
        }
        struct stat st {};
        QByteArray identita;
        QByteArray dati;
        // Readable by every user of the company, whose programs look at its lock.
        const bool fatto = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && ::fchmod(fd, 0644) == 0 &&
                           !(identita = identitaFile(fd)).isEmpty() &&
                           !(dati = contenuto(identita, v >> kBitToken, v & kToken)).isEmpty() &&
                           ::write(fd, dati.constData(), size_t(dati.size())) == dati.size() &&
                           stessoFile(nuova, st) &&
                           ::rename(codifica(nuova).constData(), codifica(percorso).constData()) == 0 &&
                           stessoFile(percorso, st);
        causa = errno;
        if (fatto) {
            s.tenuti.insert(chiave, fd);
            return true;
        }
        ::close(fd);
        // Taken by a tidying (its lock held, or the file gone): made again; anything else is told.
        if (causa != ENOENT && causa != EWOULDBLOCK) {
            ::unlink(codifica(nuova).constData());
            break;
        }
    }
    if (errore)
        *errore = QStringLiteral("il file %1 non può essere creato: %2")
                      .arg(QDir::toNativeSeparators(percorso), win::causaErrore(causa ? causa : EIO, percorso));
    return false;
}

void RegistraNominati(const void* chi, const QString& cartella, Nominati nominati)
{
    Stato& s = stato();
    const std::lock_guard<std::mutex> g(s.m);
    perQuestoProcesso(s);
    s.nominanti.push_back({chi, QDir(chiaveCartella(cartella)).path(), std::this_thread::get_id(), std::move(nominati)});
}

void TogliNominati(const void* chi)
{
    Stato& s = stato();
    const std::lock_guard<std::mutex> g(s.m);
    std::erase_if(s.nominanti, [chi](const Nominante& n) { return n.chi == chi; });
}

void NotaFuoriDallArchivio(const QString& cartella, bool fatta)
{
    Stato& s = stato();
    const std::lock_guard<std::mutex> g(s.m);
    perQuestoProcesso(s);
    const QString chiave = chiaveCartella(cartella);
    const int fd = s.tenuti.value(chiave, -1);
    int& quante = s.fuori[chiave];
    const int prima = quante;
    quante = fatta ? quante + 1 : std::max(0, quante - 1);
    if (fd >= 0 && (prima == 0) != (quante == 0)) {
        const char segno = quante > 0 ? '1' : '0';
        // A mark that fails to be written only leaves the note's holder untold once it ends: the safe side.
        (void)::pwrite(fd, &segno, 1, kPosizioneFuori);
    }
}

Titolare TitolareDi(const QString& cartella, qint64 pid, qint64 avvio)
{
    if (!ConPresenza(avvio)) {
        // Written before presence files: judged as then.
        if (ProcessoVivo(pid, avvio))
            return {Vita::Vivo, QStringLiteral("un altro programma (processo %1)").arg(pid)};
        return {Vita::Finito, QString()};
    }
    if (avvio == IdentitaPresenza())
        return {Vita::Vivo, QStringLiteral("questo programma")};
    if (cartella.isEmpty())
        return {Vita::Incerto, QStringLiteral("un programma di cui non si può sapere se è ancora in funzione")};
    const quint64 v = quint64(-avvio);
    const quint64 boot = v >> kBitToken;
    const quint64 token = v & kToken;
    const QDir dir(chiaveCartella(cartella));
    const QString percorso = dir.filePath(nomePresenza(boot, token));
    const auto mancante = [&]() -> Titolare {
        // Removed only once its lock was free, and listed first: or the machine started again since.
        const quint64 ora = avvioMacchina();
        if ((boot != 0 && ora != 0 && boot != ora) || elencatoFinito(dir, boot, token))
            return {Vita::Finito, QString()};
        return incerto(percorso, QStringLiteral("che lo segnala non c'è più"));
    };
    struct stat st {};
    const int fd = apriFile(percorso, &st);
    if (fd < 0) {
        const int causa = errno;
        if (causa == ENOENT)
            return mancante();
        if (causa == EINVAL || causa == ELOOP)
            return incerto(percorso, QStringLiteral("che lo segnala non è un file ordinario"));
        return incerto(percorso, QStringLiteral("che lo segnala non può essere letto: ") + win::causaErrore(causa, percorso));
    }
    const QByteArray dati = leggiTutto(fd, 4096);
    const QString chi = descrizione(dati);
    const quint64 ora = avvioMacchina();
    if (boot != 0 && ora != 0 && boot != ora) {
        ::close(fd);
        return {Vita::Finito, chi};
    }
    // Free or not, a file its holder did not make, or one that names another holder, tells nothing of it.
    if (!fileDelTitolare(dati, fd) || !nominaIlTitolare(dati, boot, token)) {
        ::close(fd);
        return incerto(percorso, QStringLiteral("che lo segnala non è quello creato dal programma: è stato sostituito"));
    }
    const int preso = ::flock(fd, LOCK_SH | LOCK_NB);
    const int causa = errno;
    ::close(fd);
    if (preso == 0)
        return {Vita::Finito, chi};
    if (causa == EWOULDBLOCK)
        return {Vita::Vivo, chi};
    return incerto(percorso, QStringLiteral("che lo segnala non può essere controllato: ") + win::causaErrore(causa, percorso));
}

}  // namespace cellarix::host
