#include "platform/win/DiscoLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace cellarix::win {

namespace {

using Classe = TipoDisco::Classe;

struct Conosciuto {
    quint32 magia;
    Classe classe;
    const char* nomi;  // as mount tables name it, separated by blanks; the first names the kind
};

// statfs's f_type of the kinds met where a company's folder may be kept.
constexpr Conosciuto kConosciuti[] = {
    // Disks of this machine, its memory, and the layers over them.
    {0xEF53, Classe::Locale, "ext4 ext3 ext2"},
    {0x58465342, Classe::Locale, "xfs"},
    {0x9123683E, Classe::Locale, "btrfs"},
    {0x01021994, Classe::Locale, "tmpfs"},
    {0x858458F6, Classe::Locale, "ramfs"},
    {0x2FC12FC1, Classe::Locale, "zfs"},
    {0xF2F52010, Classe::Locale, "f2fs"},
    {0x3153464A, Classe::Locale, "jfs"},
    {0x52654973, Classe::Locale, "reiserfs"},
    {0x3434, Classe::Locale, "nilfs2"},
    {0xCA451A4E, Classe::Locale, "bcachefs"},
    {0xA501FCF5, Classe::Locale, "vxfs"},
    {0x4D44, Classe::Locale, "vfat msdos"},
    {0x2011BAB0, Classe::Locale, "exfat"},
    {0x5346544E, Classe::Locale, "ntfs3 ntfs"},
    {0x4244, Classe::Locale, "hfs"},
    {0x482B, Classe::Locale, "hfsplus"},
    {0xF995E849, Classe::Locale, "hpfs"},
    {0x15013346, Classe::Locale, "udf"},
    {0x9660, Classe::Locale, "iso9660"},
    {0x00011954, Classe::Locale, "ufs"},
    {0x137F, Classe::Locale, "minix"},
    {0x138F, Classe::Locale, "minix"},
    {0x2468, Classe::Locale, "minix"},
    {0x2478, Classe::Locale, "minix"},
    {0x4D5A, Classe::Locale, "minix"},
    {0x72B6, Classe::Locale, "jffs2"},
    {0x794C7630, Classe::Locale, "overlay"},
    {0x61756673, Classe::Locale, "aufs"},
    {0x73717368, Classe::Locale, "squashfs"},
    {0xE0F5E1E2, Classe::Locale, "erofs"},
    {0x28CD3D45, Classe::Locale, "cramfs"},
    {0xF15F, Classe::Locale, "ecryptfs"},
    // Network and cluster filesystems: their locks and shared memory do not reach the other machines.
    {0x6969, Classe::Rete, "nfs nfs4"},
    {0x517B, Classe::Rete, "smbfs"},
    {0xFF534D42, Classe::Rete, "cifs"},
    {0xFE534D42, Classe::Rete, "smb3 smb2"},
    {0x01021997, Classe::Rete, "9p"},
    {0x00C36400, Classe::Rete, "ceph"},
    {0x5346414F, Classe::Rete, "afs"},
    {0x6B414653, Classe::Rete, "kafs"},
    {0x73757245, Classe::Rete, "coda"},
    {0x564C, Classe::Rete, "ncpfs ncp"},
    {0x0BD00BD0, Classe::Rete, "lustre"},
    {0x01161970, Classe::Rete, "gfs2"},
    {0x7461636F, Classe::Rete, "ocfs2"},
    {0x47504653, Classe::Rete, "gpfs"},
    {0x19830326, Classe::Rete, "beegfs fhgfs"},
    {0x20030528, Classe::Rete, "orangefs pvfs2"},
    {0xAAD7AAEA, Classe::Rete, "panfs"},
    {0x013111A8, Classe::Rete, "ibrix"},
    {0xBEEFDEAD, Classe::Rete, "snfs"},
    {0x61636673, Classe::Rete, "acfs"},
    {0x786F4256, Classe::Rete, "vboxsf"},
    {0xBACBACBC, Classe::Rete, "vmhgfs"},
    {0x7C7C6673, Classe::Rete, "prl_fs"},
    {0x00C0FFEE, Classe::Rete, "hostfs"},
    // A program in user space serves it (sshfs, a cloud drive, a virtual machine's shared folder,
    // but also NTFS through ntfs-3g): which machine it reaches is not known here.
    {0x65735546, Classe::Utente, "fuse fuseblk"},
};

const Conosciuto* conosciuto(quint64 magia)
{
    for (const Conosciuto& c : kConosciuti)
        if (c.magia == magia)
            return &c;
    return nullptr;
}

QString primoNome(const Conosciuto& c)
{
    const char* fine = c.nomi;
    while (*fine && *fine != ' ')
        ++fine;
    return QString::fromLatin1(c.nomi, fine - c.nomi);
}

// The kind a mount table's name tells (the test setting gives no magic).
TipoDisco dalNome(const QString& nome)
{
    TipoDisco t;
    t.nome = nome;
    t.classe = Classe::Ignoto;
    if (nome == QLatin1String("fuse") || nome == QLatin1String("fuseblk") || nome.startsWith(QLatin1String("fuse.")) ||
        nome == QLatin1String("virtiofs")) {
        t.classe = Classe::Utente;
        return t;
    }
    for (const Conosciuto& c : kConosciuti)
        if (QString::fromLatin1(c.nomi).split(u' ').contains(nome, Qt::CaseInsensitive)) {
            t.classe = c.classe;
            break;
        }
    return t;
}

// The mount table's name of the filesystem of the device dev ("fuse.sshfs", "nfs4"); empty when the
// table does not show it.
QString nomeMontato(dev_t dev)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray numeri = QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev));
    for (const QByteArray& riga : f.readAll().split('\n')) {
        const QList<QByteArray> campi = riga.split(' ');
        if (campi.size() < 3 || campi[2] != numeri)
            continue;
        const qsizetype trattino = campi.indexOf("-", 3);
        if (trattino > 0 && trattino + 1 < campi.size())
            return QString::fromUtf8(campi[trattino + 1]);
    }
    return {};
}

// The test setting: the kind it gives the folder cartella (canonical), when it names it or a folder above.
std::optional<TipoDisco> tipoDiProva(const QString& cartella)
{
    const QString prova = qEnvironmentVariable("CELLARIX_PROVA_DISCO");
    const qsizetype uguale = prova.indexOf(u'=');
    if (uguale <= 0)
        return std::nullopt;
    const QFileInfo finta(prova.mid(uguale + 1));
    const QString radice = finta.exists() ? finta.canonicalFilePath() : finta.absoluteFilePath();
    if (radice.isEmpty() || (cartella != radice && !cartella.startsWith(radice + u'/')))
        return std::nullopt;
    return dalNome(prova.left(uguale));
}

bool ammesso(const TipoDisco& t)
{
    if (t.classe == Classe::Locale)
        return true;
    if (t.classe == Classe::Rete)
        return false;
    static const QRegularExpression separatori(QStringLiteral("[,;\\s]+"));
    const QStringList ammessi = qEnvironmentVariable("CELLARIX_DISCHI_LOCALI").split(separatori, Qt::SkipEmptyParts);
    for (const QString& a : ammessi) {
        if (a.compare(t.nome, Qt::CaseInsensitive) == 0)
            return true;
        // A magic number as stat -f prints it, with or without "0x".
        bool numero = false;
        const quint64 magia = (a.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? a.mid(2) : a).toULongLong(&numero, 16);
        if (numero && t.magia != 0 && magia == t.magia)
            return true;
    }
    return false;
}

// The kind statfs told of a file of the device dev.
TipoDisco daDisco(const struct statfs& disco, dev_t dev)
{
    TipoDisco t;
    t.magia = quint64(quint32(disco.f_type));
    const Conosciuto* c = conosciuto(t.magia);
    t.classe = c ? c->classe : Classe::Ignoto;
    // The mount table names a local kind by its magic just as well: it is read only for the others.
    if (t.classe != Classe::Locale)
        t.nome = nomeMontato(dev);
    if (t.nome.isEmpty())
        t.nome = c ? primoNome(*c) : QStringLiteral("0x") + QString::number(t.magia, 16);
    return t;
}

// The kind of the file open on the descriptor fd; Locale when it cannot be asked.
TipoDisco tipoAperto(int fd)
{
    if (qEnvironmentVariableIsSet("CELLARIX_PROVA_DISCO")) {
        const QString aperto = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        if (!aperto.isEmpty())
            if (auto prova = tipoDiProva(aperto))
                return *prova;
    }
    struct statfs disco {};
    struct stat st {};
    if (::fstatfs(fd, &disco) != 0 || ::fstat(fd, &st) != 0)
        return {};
    return daDisco(disco, st.st_dev);
}

// Where the file percorso lies: a link followed to its end, also when what it names does not exist yet.
QString destinazione(const QString& percorso)
{
    QString p = QFileInfo(percorso).absoluteFilePath();
    for (int salti = 0; salti < 40; ++salti) {
        const QFileInfo f(p);
        if (const QString canonico = f.canonicalFilePath(); !canonico.isEmpty())
            return canonico;
        if (!f.isSymLink())
            break;
        p = f.symLinkTarget();
    }
    return p;
}

QString rischio(const QString& t)
{
    return QStringLiteral(": i dati dell'azienda non possono essere condivisi in modo sicuro attraverso una cartella di "
                          "rete, perché le scritture possono andare perse e gli archivi danneggiarsi. Per lavorare sulla "
                          "stessa azienda da più postazioni, ogni utente apra una sessione sul computer che tiene gli "
                          "archivi (per esempio con il desktop remoto) e lavori lì, non attraverso una cartella condivisa") +
           t;
}

QString rimedio(const TipoDisco& t)
{
    if (t.classe == Classe::Rete)
        return {};
    return QStringLiteral(". Se il file system %1 è su un disco di questo computer, l'amministratore del sistema "
                          "può ammetterlo nella variabile d'ambiente CELLARIX_DISCHI_LOCALI")
        .arg(t.nome);
}

QString fileRifiutato(const QString& nome, const QString& dove, const TipoDisco& t)
{
    const QString dettaglio = dove == nome ? QStringLiteral("il file %1 non è su un disco di questo computer (file system %2)")
                                                 .arg(nome, t.nome)
                                           : QStringLiteral("il file %1 è un collegamento a %2, che non è su un disco di "
                                                            "questo computer (file system %3)")
                                                 .arg(nome, dove, t.nome);
    return dettaglio + rischio(rimedio(t));
}

// The descriptors SQLite opens on this thread while apriDatabaseLocale waits for its open, with the
// names it opened them under. Closing a descriptor of a database drops every lock this process holds
// on it, so the one SQLite holds is looked at, never another opened beside it.
using ApriDiSistema = int (*)(const char*, int, int);
ApriDiSistema apriDiSistema = nullptr;
thread_local std::vector<std::pair<QByteArray, int>>* apertiQui = nullptr;

int apriAnnotando(const char* nome, int flags, int modo)
{
    const int fd = apriDiSistema(nome, flags, modo);
    if (fd >= 0 && apertiQui)
        apertiQui->emplace_back(QByteArray(nome), fd);
    return fd;
}

// SQLite's file layer lets its system calls be replaced: its open is taken once, before the first
// database is opened through it.
void annotaAperture()
{
    static const bool annotato = [] {
        sqlite3_vfs* sistema = sqlite3_vfs_find("unix");
        if (!sistema || sistema->iVersion < 3 || !sistema->xGetSystemCall || !sistema->xSetSystemCall)
            return false;
        apriDiSistema = reinterpret_cast<ApriDiSistema>(sistema->xGetSystemCall(sistema, "open"));
        return apriDiSistema &&
               sistema->xSetSystemCall(sistema, "open", reinterpret_cast<sqlite3_syscall_ptr>(apriAnnotando)) == SQLITE_OK;
    }();
    Q_UNUSED(annotato);
}

}  // namespace

TipoDisco tipoDisco(const QString& cartella)
{
    // The nearest folder that exists: a store or a database about to be made there lands on its disk.
    QString esistente = QFileInfo(cartella).absoluteFilePath();
    struct statfs disco {};
    for (;;) {
        if (::statfs(QFile::encodeName(esistente).constData(), &disco) == 0)
            break;
        const QString sopra = QFileInfo(esistente).absolutePath();
        if ((errno != ENOENT && errno != ENOTDIR) || sopra == esistente)
            return {};
        esistente = sopra;
    }
    if (qEnvironmentVariableIsSet("CELLARIX_PROVA_DISCO")) {
        const QString canonica = QFileInfo(esistente).canonicalFilePath();
        if (auto prova = tipoDiProva(canonica.isEmpty() ? esistente : canonica))
            return *prova;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(esistente).constData(), &st) != 0)
        st.st_dev = 0;
    return daDisco(disco, st.st_dev);
}

QString cartellaNonLocale(const QString& cartella)
{
    const TipoDisco t = tipoDisco(cartella);
    if (ammesso(t))
        return {};
    return QStringLiteral("la cartella %1 non è su un disco di questo computer (file system %2)")
               .arg(QDir::cleanPath(QFileInfo(cartella).absoluteFilePath()), t.nome) +
           rischio(rimedio(t));
}

QString fileNonLocale(const QString& percorso, int aperto)
{
    const QFileInfo file(percorso);
    if (QString perche = cartellaNonLocale(file.absolutePath()); !perche.isEmpty())
        return perche;
    const QString nome = QDir::cleanPath(file.absoluteFilePath());
    const QString dove = destinazione(percorso);
    // The file itself (a mount of its own), the folder of its journals, then what was opened.
    TipoDisco t = tipoDisco(dove);
    if (ammesso(t))
        t = tipoDisco(QFileInfo(dove).absolutePath());
    if (ammesso(t) && aperto >= 0)
        t = tipoAperto(aperto);
    if (ammesso(t))
        return {};
    return fileRifiutato(nome, dove, t);
}

QString descrittoreNonLocale(const QString& percorso, int aperto)
{
    const TipoDisco t = tipoAperto(aperto);
    if (ammesso(t))
        return {};
    const QString nome = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    const QString dove = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(aperto)).symLinkTarget();
    return fileRifiutato(nome, dove.isEmpty() ? nome : dove, t);
}

int apriDatabaseLocale(const QString& percorso, sqlite3** db, int flags, const char* strato, QString* perche)
{
    annotaAperture();
    std::vector<std::pair<QByteArray, int>> aperti;
    auto* prima = std::exchange(apertiQui, &aperti);
    const int rc = sqlite3_open_v2(QFile::encodeName(percorso).constData(), db, flags, strato);
    apertiQui = prima;
    if (rc != SQLITE_OK)
        return rc;
    // The main file is the one SQLite opened under the name it keeps; its journals go beside it.
    const char* principale = sqlite3_db_filename(*db, "main");
    int fd = -1;
    for (const auto& [nome, d] : aperti)
        if (principale && nome == principale)
            fd = d;
    // No descriptor opened: SQLite took again one it keeps for a file another connection of this
    // process holds (judged when that one opened it), or its open could not be followed. The name
    // SQLite opened is judged then, a link followed.
    const QString rifiuto = fd >= 0 ? descrittoreNonLocale(percorso, fd)
                                    : fileNonLocale(principale ? QFile::decodeName(principale) : percorso);
    if (rifiuto.isEmpty())
        return SQLITE_OK;
    sqlite3_close_v2(*db);
    *db = nullptr;
    if (perche)
        *perche = rifiuto;
    return SQLITE_CANTOPEN;
}

}  // namespace cellarix::win
