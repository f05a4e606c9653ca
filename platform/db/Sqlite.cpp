/*
 * Sits between the program and SQLite: opens database files, turns SQLite's results into numbered
 * errors with Italian texts, and converts values between columns and QVariant. openFile prepares a
 * connection with its wait handler, collation and date function; later failures go through
 * errorOf, which picks a number and lets error() write the text, and failureCause rewords such an
 * error for a box. Compactions and repairs in different processes keep apart through flock:
 * UpkeepLock holds a lock file beside the database, holdUpkeepFile locks the new file, awaitUpkeep
 * waits, and removeLeftoverUpkeep clears what dead runs left. Within the process, a mutex guards a
 * count of open files.
 */
#include "platform/db/Sqlite.h"

#include "platform/win/AttesaDati.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/DiscoLocale.h"
#include "platform/win/FileLetto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::db {

// what() gives number and description together in UTF-8, while description_ keeps the bare text
// that failureCause compares. The description is inserted last, so a percent sign in it is not
// taken for a placeholder.
DbError::DbError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("%1: %2").arg(number).arg(description).toStdString()),
      number_(number),
      description_(description)
{
}

namespace detail {

QString resolve(const QString& path)
{
    return win::resolvePath(path);
}

namespace {

// For /dati/conti.db this gives /dati/.conti.db.upkeep-lock. The ending falls outside the pattern
// of isUpkeepName, so the clearing of leftovers does not touch the lock file.
QString upkeepLockFile(const QString& linuxPath)
{
    const QFileInfo fi(linuxPath);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".upkeep-lock");
}

// The names runs give their new files (and SQLite their journals); the one name all runs once shared
// included.
bool isUpkeepName(const QString& name, const QString& database)
{
    // The database name is escaped because its dots would otherwise match other characters. For
    // conti.db it accepts .conti.db.upkeep and .conti.db.4711-00ab34cd56ef7890.upkeep-journal, but
    // not .conti.db.upkeep-lock. A change to the names made by upkeepFile has to be made here too,
    // or leftovers are no longer found.
    const QRegularExpression own(QStringLiteral("^\\.") + QRegularExpression::escape(database) +
                                 QStringLiteral("\\.(?:[0-9]+-[0-9a-f]{16}\\.)?upkeep(?:-journal)?$"));
    return own.match(name).hasMatch();
}

DbError lockRefused(const QString& file, const QString& why)
{
    return DbError(err::CannotOpen, QStringLiteral("Il file '%1' non può essere aperto: %2.").arg(file, why));
}

}  // namespace

// The process id and 64 random bits, padded to 16 hex digits, keep two runs from choosing the same
// name and fit the pattern of isUpkeepName. The arguments fill the last literal alone, so a
// percent sign in the database's name stays as it is.
QString upkeepFile(const QString& linuxPath)
{
    const QFileInfo fi(linuxPath);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
           QStringLiteral(".%1-%2.upkeep")
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

namespace {

// The lock file as it stands: made here when missing, so that any user of the folder can take its lock
// after us (read access is enough for it), or opened for reading whoever made it. Never through a link,
// never anything but a plain file with this one name. -1 when the name went away meanwhile.
int openLockFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    // O_EXCL tells the run that makes the file from one that finds it, and refuses a link under
    // the name. O_NONBLOCK keeps the open from hanging should the name be a pipe.
    int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // Past the user's mask: the folder is shared, and the next run may be another user's.
    if (fd >= 0) ::fchmod(fd, 0644);
    else if (errno == EEXIST) fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // errno is copied at once, since the lstat calls below may overwrite it. ENOENT after EEXIST
    // means the holder removed its file between the two opens: take() then starts another round.
    if (fd < 0) {
        const int e = errno;
        struct stat l {};
        if (e == ENOENT) return -1;
        // ELOOP can also come from links in the folders above, so lstat confirms that the name
        // itself is a link before the message says so.
        if (e == ELOOP && ::lstat(name.constData(), &l) == 0 && S_ISLNK(l.st_mode))
            throw lockRefused(file, QStringLiteral("è un collegamento"));
        // When lstat finds the file, it exists and just its reading is denied, which the user is
        // told in those words; otherwise the general refusal below applies.
        if (e == EACCES && ::lstat(name.constData(), &l) == 0)
            throw DbError(err::CannotOpen,
                          QStringLiteral("Il file '%1' non può essere letto: %2.").arg(file, win::causaErrore(e)));
        throw lockRefused(file, win::causaErrore(e, file));
    }
    // A second hard link would mean that the lock name is also some other file. A link count of 0,
    // a file removed just after the open, passes here and is caught by stillNamed once the lock is
    // taken.
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_nlink > 1) {
        ::close(fd);
        throw lockRefused(file, QStringLiteral("non è un file del programma"));
    }
    // The descriptor comes back unlocked, and the caller has to close it.
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    // An inode number is unique within one device only, hence both are compared.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open as fd.
bool stillNamed(const QByteArray& name, int fd)
{
    // False once the file was unlinked, replaced or given a second name. lstat is used so that a
    // link put under the name does not count as the file, even if it leads there.
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink == 1 && ::lstat(name.constData(), &named) == 0 &&
           sameFile(opened, named);
}

}  // namespace

// Returning does not mean that the lock is held: take() gives up quietly when another run has it
// and wait is false, or when the waiting is ended. It throws when the lock file cannot be used at
// all.
UpkeepLock::UpkeepLock(const QString& linuxPath, bool wait) : file_(upkeepLockFile(linuxPath))
{
    take(wait);
}

// Opens the lock file, locks it, then checks that the name still leads to it. The last step
// matters because a holder unlinks its file on release: B waits on file 10, A unlinks it and
// closes, C makes file 11 and locks it. B now gets the lock on 10, which excludes nobody, so it
// drops it and goes on to 11.
void UpkeepLock::take(bool wait)
{
    const QByteArray name = QFile::encodeName(file_);
    // Counted across rounds, so that moving on to a newer lock file continues the same wait
    // instead of starting it afresh.
    int waits = 0;
    // Each round past the first follows a run that ended and took its file away, or a file removed by
    // another hand: the lock is the file under the name now.
    for (int round = 0; round < 1000; ++round) {
        const int fd = openLockFile(file_);
        if (fd < 0) continue;
        int r = 0, e = 0;
        for (;;) {
            r = ::flock(fd, LOCK_EX | LOCK_NB);
            e = errno;
            // EWOULDBLOCK alone means that another run holds the lock. Other errors leave the loop
            // at once and are thrown below.
            if (r == 0 || e != EWOULDBLOCK || !wait) break;
            if (waits == 0) PuntoDiArresto("attesa");
            waited_ = true;
            // The same function serves as SQLite's busy handler in openFile, where zero means stop
            // trying. Here r is then still nonzero and e still EWOULDBLOCK, so take() returns
            // without the lock.
            if (!win::attendiDati(nullptr, waits++)) break;
        }
        if (r != 0) {
            ::close(fd);
            if (e == EWOULDBLOCK) return;
            throw lockRefused(file_, win::causaErrore(e, file_));
        }
        // fd_ is set here and nowhere else in take(), so a member still at -1 tells that no lock
        // was gained.
        if (stillNamed(name, fd)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

// Checks that a lock taken earlier still counts, and takes it again on the file now under the name
// if it does not. True means that it is held on return. A false result, or an exception, means
// that the caller has no lock and must not go on as if it had.
bool UpkeepLock::renew()
{
    if (fd_ < 0) return false;
    if (stillNamed(QFile::encodeName(file_), fd_)) return true;
    // Whoever made the file under the name since then holds it, or will: it is waited for.
    const int gone = fd_;
    // Cleared before take(), which may throw or give up: with the old number left in fd_, the
    // destructor would close a descriptor already closed here, which by then may belong to another
    // file.
    fd_ = -1;
    try {
        take(true);
    } catch (...) {
        ::close(gone);
        throw;
    }
    ::close(gone);
    // The wait may have been ended without the lock, so the state is asked again rather than taken
    // as true.
    return held();
}

UpkeepLock::~UpkeepLock()
{
    // Without the lock, the file under the name belongs to another run and must stay.
    if (fd_ < 0) return;
    // Removed while still held, so that one waiting on it finds it gone and makes the name anew; only
    // while the name is still this file: one removed by another hand may since be another run's.
    const QByteArray name = QFile::encodeName(file_);
    if (stillNamed(name, fd_)) ::unlink(name.constData());
    ::close(fd_);
}

// Waits until no run holds the lock file, without taking part as a run: it creates nothing and
// keeps no lock. True when there is no lock file or its lock is free, false when the waiting was
// ended while a run still held it.
bool awaitUpkeep(const QString& linuxPath)
{
    const QString file = upkeepLockFile(linuxPath);
    // A run makes the file before anything else; what is no plain file is nobody's run.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat s {};
    // A failed fstat or something other than a plain file counts as free, so the loop is skipped
    // and the caller is not held up.
    bool free = ::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode);
    for (int waits = 0; !free; ++waits) {
        // A shared lock is refused while a run holds its exclusive one, but several waiting
        // programs can have it together. Errors other than EWOULDBLOCK end the wait as free. The
        // lock goes with the descriptor closed below.
        free = ::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (free) break;
        if (waits == 0) PuntoDiArresto("attesa");
        if (!win::attendiDati(nullptr, waits)) break;
    }
    ::close(fd);
    return free;
}

namespace {

// The wildcard is a coarse first choice that also catches the lock file; isUpkeepName then keeps
// the names of new files and their journals. QDir::Hidden is needed because these names begin with
// a dot.
QStringList upkeepNames(const QString& linuxPath)
{
    const QFileInfo fi(linuxPath);
    QStringList names = fi.absoluteDir().entryList({u'.' + fi.fileName() + QStringLiteral(".*")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([&](const QString& name) { return !isUpkeepName(name, fi.fileName()); });
    return names;
}

}  // namespace

// Tells that something is there, not that it was abandoned: the lock file and the new file of a
// run still going count as well.
bool upkeepLeftBehind(const QString& linuxPath)
{
    return QFileInfo::exists(upkeepLockFile(linuxPath)) || !upkeepNames(linuxPath).isEmpty();
}

// Removes new files and journals whose run has ended. The run holds an exclusive lock on its new
// file through holdUpkeepFile, and the system drops that lock when the process dies, so a file
// still locked belongs to a living run and is kept.
void removeLeftoverUpkeep(const QString& linuxPath)
{
    const QDir dir = QFileInfo(linuxPath).absoluteDir();
    for (const QString& name : upkeepNames(linuxPath)) {
        // A journal goes with its new file.
        const QString own = name.endsWith(QLatin1String("-journal")) ? name.chopped(8) : name;
        const int fd =
            ::open(QFile::encodeName(dir.filePath(own)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const bool going = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) ::close(fd);
        if (!going) QFile::remove(dir.filePath(name));
    }
}

// Makes the new file and locks it for the run. The lock lasts as long as the returned descriptor,
// so the caller keeps it open while working on the file; closing it early would let
// removeLeftoverUpkeep delete the file. On failure it returns -1 with errno telling the cause.
int holdUpkeepFile(const QString& temp, const QString& linuxPath)
{
    struct stat database {};
    // The new file is to take the database's place, so it gets the same permissions, or 0644 when
    // the database cannot be read for them. The mask leaves out the setuid, setgid and sticky
    // bits.
    const mode_t mode =
        ::stat(QFile::encodeName(linuxPath).constData(), &database) == 0 ? database.st_mode & 0777 : 0644;
    // Created for the owner alone and opened up by fchmod, which the process's mask does not cut
    // down as it would a mode given here. O_EXCL refuses a name already taken, and that file is
    // left as it was.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::fchmod(fd, mode);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close and unlink may change errno, which the caller reads for the cause of the refusal.
        const int e = errno;
        ::close(fd);
        ::unlink(QFile::encodeName(temp).constData());
        errno = e;
        return -1;
    }
    return fd;
}

// Also false when the file cannot be opened for reading, so false does not prove that the file is
// someone else's.
bool isOurFile(const QString& linuxPath)
{
    QFile f;
    return win::apriPerLeggere(f, linuxPath) && isOurFile(f);
}

// Reads from the current position, so the file must stand at its start, and it is left 100 bytes
// further on. A file shorter than SQLite's 100-byte header, an empty one included, is not ours.
bool isOurFile(QFile& file)
{
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16))) return false;
    const auto b = reinterpret_cast<const unsigned char*>(head.constData());
    // SQLite keeps the application id big-endian at offset 68, whatever the machine: bytes 00 00
    // 01 02 make 258. Each byte is widened before its shift, so that the top one does not run into
    // the sign of an int.
    const uint32_t id = (uint32_t(b[68]) << 24) | (uint32_t(b[69]) << 16) | (uint32_t(b[70]) << 8) | b[71];
    return id == uint32_t(kApplicationId);
}

namespace {

// Gives the text of a number with its %1 still open; error() fills it. A number without a case
// gets the general text at the end.
QString describe(int number)
{
    switch (number) {
    case err::InvalidUseOfNull: return QStringLiteral("Uso non valido di un valore Null.");
    case err::NoCurrentIndex: return QStringLiteral("Operazione non valida senza un indice corrente.");
    case err::UpdateWithoutEdit:
        return QStringLiteral("Salvataggio di un record di cui non è stato iniziato l'inserimento o la modifica.");
    case err::NoCurrentRecord: return QStringLiteral("Nessun record corrente.");
    case err::DuplicateKey:
        return QStringLiteral("La modifica non è stata eseguita perché creerebbe valori duplicati nell'indice o nella "
                              "chiave primaria della tabella.");
    case err::FileNotFound: return QStringLiteral("Il file '%1' non esiste.");
    case err::ReadOnly: return QStringLiteral("Impossibile aggiornare: l'archivio o l'oggetto è di sola lettura.");
    case err::NoTransaction:
        return QStringLiteral("Conferma o annullamento di una transazione che non è stata iniziata.");
    case err::DiskError: return QStringLiteral("Errore del disco o della rete: %1.");
    case err::InvalidPath: return QStringLiteral("'%1' non è un percorso valido.");
    case err::FileInUse: return QStringLiteral("Impossibile usare '%1': il file è già in uso.");
    case err::Damaged:
        return QStringLiteral("Impossibile aprire l'archivio '%1': non è un archivio riconosciuto oppure il file è "
                              "danneggiato.");
    case err::CannotOpen: return QStringLiteral("Il file '%1' non può essere aperto.");
    case err::NullInIndex: return QStringLiteral("Un indice o una chiave primaria non può contenere un valore Null.");
    case err::TooFewParameters: return QStringLiteral("Parametri insufficienti: ne erano attesi %1.");
    case err::SelectInExecute: return QStringLiteral("Impossibile eseguire una query di selezione.");
    case err::TableNotFound: return QStringLiteral("La tabella o la query '%1' non esiste.");
    case err::ExtraCharacters: return QStringLiteral("Caratteri presenti dopo la fine dell'istruzione SQL.");
    case err::FieldTooSmall:
        return QStringLiteral("Il campo è troppo piccolo per i dati che si è tentato di inserire.");
    case err::RecordDeleted: return QStringLiteral("Il record è stato eliminato.");
    case err::DatabaseExists: return QStringLiteral("L'archivio esiste già.");
    case err::Locked:
        // What the user can do about it, since the other program is theirs to wait for or close.
        return QStringLiteral("L'archivio è bloccato da un altro programma che lo sta usando. Attendere che l'altro "
                              "programma abbia terminato, oppure chiuderlo, e riprovare.");
    case err::NotSupported: return QStringLiteral("Operazione non consentita per questo tipo di oggetto.");
    case err::ItemNotFound: return QStringLiteral("Elemento non trovato nella raccolta.");
    case err::NullNotAllowed:
        return QStringLiteral("Il campo '%1' non può contenere un valore Null perché è obbligatorio.");
    case err::ZeroLength: return QStringLiteral("Il campo '%1' non può contenere un testo vuoto.");
    case err::ObjectClosed: return QStringLiteral("Oggetto non valido o non più disponibile: l'archivio è stato chiuso.");
    case err::ConversionError: return QStringLiteral("Errore di conversione del tipo di dati.");
    case err::TypeMismatch: return QStringLiteral("Tipo di dati non corrispondente nell'espressione di criterio.");
    case err::NotAnIndex: return QStringLiteral("'%1' non è un indice di questa tabella.");
    case err::TableExists: return QStringLiteral("La tabella '%1' esiste già.");
    case err::InvalidStatement:
        return QStringLiteral("Istruzione SQL non valida: è prevista 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' o "
                              "'UPDATE'.");
    case err::CreateSyntax: return QStringLiteral("Errore di sintassi nell'istruzione CREATE TABLE.");
    case err::FieldSyntax: return QStringLiteral("Errore di sintassi nella definizione del campo.");
    case err::AlterSyntax: return QStringLiteral("Errore di sintassi nell'istruzione ALTER TABLE.");
    case err::DropSyntax: return QStringLiteral("Errore di sintassi nell'istruzione DROP TABLE o DROP INDEX.");
    default: return QStringLiteral("Errore del motore dell'archivio.");
    }
}

// SQLite's own texts are English: what reaches the user is told from its result code instead.
QString sqliteCause(int rc)
{
    // The low byte is the primary code, so extended codes share its text: SQLITE_IOERR_READ is
    // 266, that is 10 + 256, and is told as SQLITE_IOERR, 10.
    switch (rc & 0xff) {
    case SQLITE_ERROR: return QStringLiteral("istruzione SQL non valida per questo archivio");
    case SQLITE_INTERNAL: return QStringLiteral("errore interno del motore dell'archivio");
    case SQLITE_PERM: return QStringLiteral("accesso negato");
    case SQLITE_ABORT: return QStringLiteral("operazione annullata");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("l'archivio è bloccato da un altro programma");
    case SQLITE_NOMEM: return QStringLiteral("memoria insufficiente");
    case SQLITE_READONLY: return QStringLiteral("l'archivio è di sola lettura");
    case SQLITE_INTERRUPT: return QStringLiteral("operazione interrotta");
    case SQLITE_IOERR: return QStringLiteral("errore di lettura o scrittura del file");
    case SQLITE_CORRUPT: return QStringLiteral("il file dell'archivio è danneggiato");
    case SQLITE_FULL: return QStringLiteral("il disco è pieno");
    case SQLITE_CANTOPEN: return QStringLiteral("il file non può essere aperto");
    case SQLITE_PROTOCOL: return QStringLiteral("errore nel protocollo di blocco del file");
    case SQLITE_SCHEMA: return QStringLiteral("la struttura dell'archivio è cambiata durante l'operazione");
    case SQLITE_TOOBIG: return QStringLiteral("il dato è troppo grande");
    case SQLITE_CONSTRAINT: return QStringLiteral("un vincolo della tabella non è rispettato");
    case SQLITE_MISMATCH: return QStringLiteral("tipo di dati non corrispondente");
    case SQLITE_MISUSE: return QStringLiteral("uso non corretto del motore dell'archivio");
    case SQLITE_NOLFS: return QStringLiteral("il sistema non gestisce file così grandi");
    case SQLITE_AUTH: return QStringLiteral("autorizzazione negata");
    case SQLITE_RANGE: return QStringLiteral("parametro fuori intervallo");
    case SQLITE_NOTADB: return QStringLiteral("il file non è un archivio");
    default: return QStringLiteral("codice %1 del motore SQLite.").arg(rc);
    }
}

}  // namespace

// The placeholder is looked for first because QString::arg logs a warning on a text that has none.
// An argument given for such a text is dropped.
DbError error(int number, const QString& arg)
{
    QString text = describe(number);
    if (text.contains(QLatin1String("%1"))) text = text.arg(arg).trimmed();
    return DbError(number, text);
}

// Names the table as well as the item for the two numbers where it helps: ItemNotFound with "nome"
// and "clienti" says which field is missing from which table. Other numbers go to error() with the
// item alone.
DbError errorIn(int number, const QString& item, const QString& table)
{
    if (number == err::ItemNotFound)
        return DbError(number, table.isEmpty() ? QStringLiteral("Il campo '%1' non esiste.").arg(item)
                                               : QStringLiteral("Il campo '%1' non esiste nella tabella '%2'.").arg(item, table));
    if (number == err::NotAnIndex && !table.isEmpty())
        return DbError(number, QStringLiteral("'%1' non è un indice della tabella '%2'.").arg(item, table));
    return error(number, item);
}

// Shares its number with other refusals to open, so failureCause knows it by its text, which it
// rebuilds by calling this function again.
DbError replacedError(const QString& path)
{
    // Only a repair or a compaction puts a new file in the database's place: what this program holds open
    // is no longer the database, and only a new start opens the new one.
    return DbError(err::CannotOpen, QStringLiteral("Il file '%1' è stato riparato o compattato da un altro programma "
                                                   "mentre questo lo teneva aperto: chiudere il programma e avviarlo di "
                                                   "nuovo.")
                                        .arg(path));
}

// Also recognised by failureCause through its text, not its number; a caller that needs this
// meaning has to use this function rather than a wording of its own.
DbError readOnlyError(const QString& path)
{
    return DbError(err::CannotOpen, QStringLiteral("Il file '%1' è di sola lettura.").arg(path));
}

// For results that have no number of their own: they share err::SyntaxError, and the text alone
// tells them apart.
DbError sqliteError(int rc)
{
    return DbError(err::SyntaxError, QStringLiteral("Errore del motore dell'archivio: ") + sqliteCause(rc) + u'.');
}

// Goes from the most exact evidence to the least: the extended constraint code, then the primary
// code, then the wording of SQLite's message. Call it before another SQLite call on the same
// connection, which may replace the stored error. Without a connection it works from rc alone;
// path is used for the texts.
DbError errorOf(sqlite3* db, int rc, const QString& path)
{
    // Asked from the connection because rc may be just the primary code when extended results were
    // not switched on.
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Gives what follows a fixed part of SQLite's message, or an empty text when that part is
    // missing.
    const auto after = [&msg](const char* prefix) {
        const qsizetype at = msg.indexOf(QLatin1String(prefix));
        return at < 0 ? QString() : msg.mid(at + qsizetype(std::strlen(prefix))).trimmed();
    };
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return error(err::DuplicateKey);
    // "NOT NULL constraint failed: clienti.nome" leaves "clienti.nome", of which the part after
    // the last dot, "nome", is shown.
    case SQLITE_CONSTRAINT_NOTNULL: return error(err::NullNotAllowed, after("failed:").section(QLatin1Char('.'), -1));
    case SQLITE_CONSTRAINT_CHECK: {
        // The checks are named "<rule>:<field>" when the table is created.
        const QString name = after("failed:");
        const QString field = name.section(QLatin1Char(':'), 1);
        if (name.startsWith(QLatin1String("len:"))) return error(err::FieldTooSmall);
        if (name.startsWith(QLatin1String("zl:"))) return error(err::ZeroLength, field);
        if (name.startsWith(QLatin1String("req:"))) return error(err::NullInIndex);
        if (name.startsWith(QLatin1String("type:"))) return error(err::TypeMismatch);
        return sqliteError(ext);
    }
    default: break;
    }
    switch (ext & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return error(err::Locked);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return error(err::Damaged, path);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return error(err::CannotOpen, path);
    case SQLITE_READONLY: {
        // A write refused on a file this connection opened and read: the refusal tells why.
        int moved = 0;
        // A plain read-only code can also come from a file that was replaced under the connection,
        // so the connection is asked whether its file has moved before the file is called
        // read-only.
        if (ext == SQLITE_READONLY_DBMOVED ||
            (db && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved))
            return replacedError(path);
        // SQLITE_READONLY_DIRECTORY is left out because there it is the folder that refuses the
        // journal. It ends as CannotOpen below, and failureCause then looks at the folder.
        if (ext != SQLITE_READONLY_DIRECTORY && db && sqlite3_db_readonly(db, "main") == 1) return readOnlyError(path);
        // The connection may count as writable while the system refuses the write itself; these
        // three causes are told as a read-only file too.
        const int sistema = db ? sqlite3_system_errno(db) : 0;
        if (ext == SQLITE_READONLY && (sistema == EROFS || sistema == EACCES || sistema == EPERM))
            return readOnlyError(path);
        return error(err::CannotOpen, path);
    }
    case SQLITE_IOERR:
    case SQLITE_FULL: {
        // The cause the system gave, as the user reads it; a full database file has none of its own.
        const int sistema = db ? sqlite3_system_errno(db) : 0;
        if (sistema != 0) return error(err::DiskError, win::causaErrore(sistema));
        return error(err::DiskError, (ext & 0xff) == SQLITE_FULL ? win::causaErrore(ENOSPC) : sqliteCause(ext));
    }
    case SQLITE_CONSTRAINT: return error(err::DuplicateKey);
    default: break;
    }
    // What remains is mostly SQLITE_ERROR, one code for many faults, so the English message
    // decides.
    if (msg.startsWith(QLatin1String("no such table:"))) return error(err::TableNotFound, after("table:"));
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String(" already exists")))
        return error(err::TableExists, msg.mid(6, msg.size() - 6 - 15).remove(QLatin1Char('"')));
    // A name that is no column is reported as a parameter without a value. SQLite stops at the
    // first such name, so the number told is 1 even if the statement has more of them.
    if (msg.startsWith(QLatin1String("no such column:"))) return error(err::TooFewParameters, QStringLiteral("1"));
    // This text and the next are the ones datevalueFunction sets; they must be changed in both
    // places together.
    if (msg.startsWith(QLatin1String("datevalue:"))) return error(err::TypeMismatch);
    if (msg == QLatin1String("Invalid use of Null")) return error(err::InvalidUseOfNull);
    return sqliteError(ext);
}

// Makes a name usable in SQL whatever it contains, by doubling the quotes inside it: a"b becomes
// "a""b".
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// ---- dates ----

QDate parseDate(const QString& text)
{
    // The day comes first: 03/04/24 is 3 April 2024, and 03/04/85 is 3 April 1985.
    static const QRegularExpression dmy(
        QStringLiteral(R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4}|\d{2})$)"));
    // A time may follow and is checked for its form alone; parseDate drops it, and dateFromStored
    // reads it from the text itself.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString t = text.trimmed();
    if (auto m = dmy.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years as the engine reads them: 00-29 this century, 30-99 the last one.
        if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
        // A date that does not exist, such as 31/02/2024, makes an invalid QDate, so callers test
        // isValid() for this case as for a text of another form.
        return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

// The form dates have in the database: 5 March 2024 at midnight becomes "2024-03-05", at half past
// two "2024-03-05 14:30:00". Year first, the texts sort in order of time. Midnight is left out, so
// a plain date and a date with time zero are stored alike; milliseconds are lost.
QString storedDate(const QDateTime& value)
{
    const QString date = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.time() == QTime(0, 0)) return date;
    return date + value.time().toString(QStringLiteral(" HH:mm:ss"));
}

namespace {

QDateTime dateFromStored(const QString& text)
{
    const QDate d = parseDate(text);
    // Accepts the ISO form alone: in "05/03/2024" the fifth character is '3', not '-', so a
    // day-first text comes back invalid.
    if (!d.isValid() || text.size() < 10 || text[4] != QLatin1Char('-')) return {};
    QTime time(0, 0);
    // The time starts at position 11, after the date and its separator: 16 characters reach the
    // minutes, 19 the seconds. A time out of range makes the whole value invalid instead of
    // falling back to midnight.
    if (text.size() >= 16) {
        time = QTime::fromString(text.mid(11), text.size() >= 19 ? QStringLiteral("HH:mm:ss")
                                                                   : QStringLiteral("HH:mm"));
        if (!time.isValid()) return {};
    }
    return QDateTime(d, time);
}

// ---- engine functions and collation ----

// Text compares without regard to case and to trailing blanks.
int jetCollate(void*, int n1, const void* p1, int n2, const void* p2)
{
    // Indexes that use this collation are sorted on disk by its answers, so changing how it
    // compares would leave the existing ones out of order and searches through them would miss
    // rows. The lengths come in bytes and the texts have no closing zero to rely on.
    auto a = static_cast<const unsigned char*>(p1);
    auto b = static_cast<const unsigned char*>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ') --n1;
    while (n2 > 0 && b[n2 - 1] == ' ') --n2;
    // Plain ASCII is compared byte by byte without building strings. One byte of 0x80 or more on
    // either side sends both texts through QString, since a letter may then take several bytes.
    bool ascii = true;
    for (int i = 0; i < n1 && ascii; ++i) ascii = a[i] < 0x80;
    for (int i = 0; i < n2 && ascii; ++i) ascii = b[i] < 0x80;
    if (ascii) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            const int x = std::tolower(a[i]), y = std::tolower(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        // Equal as far as the shorter one goes, so the shorter comes first: "Ros" before "ROSSI",
        // while "Rossi " and "ROSSI" are equal.
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    const QString x = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
    const QString y = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
    return x.compare(y, Qt::CaseInsensitive);
}

// datevalue(text): the date of a "dd/mm/yyyy" (or ISO) text.
void datevalueFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL raises an error instead of giving NULL back; errorOf turns this exact text into
    // InvalidUseOfNull, and the one below into TypeMismatch.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_error(ctx, "Invalid use of Null", -1);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const QDate d = parseDate(text);
    if (!d.isValid()) {
        sqlite3_result_error(ctx, "datevalue: not a date", -1);
        return;
    }
    const QByteArray out = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which end with this function.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Throws with the reason win::fileNonLocale gives; an empty reason lets the file through. asGiven
// is used in the message alone, so the user can be shown the path in another form than the one
// tested.
void requireLocalFolder(const QString& linuxPath, const QString& asGiven, int opened)
{
    if (const QString why = win::fileNonLocale(linuxPath, opened); !why.isEmpty())
        throw DbError(err::CannotOpen, QStringLiteral("Il file '%1' non può essere aperto: %2.").arg(asGiven, why));
}

// The caller owns the connection and gives it to closeFile. Without create, a missing file is an
// error and none is made.
sqlite3* openFile(const QString& linuxPath, bool create)
{
    requireLocalFolder(linuxPath, linuxPath);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // Judged again on what was opened: the name may lead elsewhere by now.
    QString why;
    const int rc = win::apriDatabaseLocale(linuxPath, &db, flags, nullptr, &why);
    if (!why.isEmpty())
        throw DbError(err::CannotOpen, QStringLiteral("Il file '%1' non può essere aperto: %2.").arg(linuxPath, why));
    if (rc != SQLITE_OK) {
        // SQLite may hand out a connection even when the opening fails. The error is read from it
        // first, as closing it takes the message away. Damage keeps its own number; other causes
        // become CannotOpen, whose reason failureCause looks for in the file.
        const DbError e = db ? errorOf(db, rc, linuxPath) : error(err::CannotOpen, linuxPath);
        sqlite3_close_v2(db);
        throw e.number() == err::Damaged ? e : error(err::CannotOpen, linuxPath);
    }
    sqlite3_extended_result_codes(db, 1);
    // Other workstations may hold the file for a moment: a write waits for them as for the company's
    // store, and shows that it waits.
    sqlite3_busy_handler(db, win::attendiDati, nullptr);
    // Collations and functions belong to a connection, not to the file. A connection opened
    // without this one cannot use tables or indexes declared with JET.
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, jetCollate);
    sqlite3_create_function(db, "datevalue", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            datevalueFunction, nullptr, nullptr);
    return db;
}

// With statements still unfinished, sqlite3_close_v2 puts off the real closing until the last of
// them is finalized. A null connection is allowed.
void closeFile(sqlite3* db)
{
    sqlite3_close_v2(db);
}

// The text may hold several statements. When one fails, those before it stay done unless the
// caller has opened a transaction. Rows a statement returns are dropped.
void run(sqlite3* db, const QString& sql, const QString& path)
{
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw errorOf(db, rc, path);
}

// False means that the file is damaged; whatever keeps the check from being made, such as a lock
// or a disk error, is thrown instead, so a busy database is not taken for a broken one.
bool quickCheck(sqlite3* db, const QString& path)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        const DbError e = errorOf(db, rc, path);
        if (e.number() == err::Damaged) return false;
        throw e;
    }
    rc = sqlite3_step(st);
    bool sound = false;
    if (rc == SQLITE_ROW) {
        // A sound file gives a single row "ok"; otherwise the rows describe faults, so the first
        // row is enough.
        sound = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    } else if (rc != SQLITE_DONE) {
        // Built before sqlite3_finalize, which may change the error the connection holds.
        const DbError e = errorOf(db, rc, path);
        sqlite3_finalize(st);
        if (e.number() == err::Damaged) return false;
        throw e;
    }
    sqlite3_finalize(st);
    return sound;
}

// ---- values ----

FieldInfo fieldFromDeclaration(const QString& name, const char* declaredType)
{
    // SQLite keeps the declared type as free text, so it is matched by its beginning, and for INT
    // anywhere in it. DATETIME gives Date, VARCHAR(40) gives Text with size 40. A column without a
    // declared type, such as an expression, is Text with no size read.
    FieldInfo f;
    f.name = name;
    const QString decl = QString::fromUtf8(declaredType ? declaredType : "").trimmed().toUpper();
    static const QRegularExpression size(QStringLiteral(R"(\((\d+)\))"));
    if (decl.startsWith(QLatin1String("DATE")) || decl.startsWith(QLatin1String("TIME"))) {
        f.type = FieldType::Date;
    } else if (decl.contains(QLatin1String("INT")) || decl.startsWith(QLatin1String("LONG")) ||
               decl.startsWith(QLatin1String("SHORT")) || decl.startsWith(QLatin1String("BYTE")) ||
               decl.startsWith(QLatin1String("COUNTER"))) {
        f.type = FieldType::Long;
    } else if (decl.startsWith(QLatin1String("DOUBLE")) || decl.startsWith(QLatin1String("REAL")) ||
               decl.startsWith(QLatin1String("FLOAT")) || decl.startsWith(QLatin1String("SINGLE")) ||
               decl.startsWith(QLatin1String("CURRENCY")) || decl.startsWith(QLatin1String("NUMERIC"))) {
        f.type = FieldType::Double;
    } else {
        f.type = FieldType::Text;
        if (auto m = size.match(decl); m.hasMatch()) f.size = m.captured(1).toInt();
    }
    return f;
}

// Parameters are counted from 1. Dates go through storedDate, so a bound value has the same form
// as a stored one and compares with it as text.
void bind(sqlite3_stmt* st, int i, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // A Bool is bound as 0 or 1, along with the whole numbers.
        sqlite3_bind_int64(st, i, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, value.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray s = storedDate(QDateTime(value.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray s = storedDate(value.toDateTime()).toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        // The bytes live just to the end of this block, hence SQLITE_TRANSIENT.
        const QByteArray s = value.toString().toUtf8();
        sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Follows the type of the value in this row, which in SQLite may differ from the column's declared
// type. Columns are counted from 0, unlike the parameters of bind. NULL gives an invalid QVariant.
QVariant rawValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        // The length is passed along, so a text with a zero character inside is not cut there.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

// Brings a value to its field's type where it fits, and otherwise hands it over as stored rather
// than losing it: 3000000000 in a Long field stays a 64-bit number, and "n.d." in a Date field
// stays text. Callers therefore cannot count on the type without looking at it.
QVariant columnValue(sqlite3_stmt* st, int i, FieldType type)
{
    const QVariant raw = rawValue(st, i);
    if (raw.isNull()) return QVariant();
    switch (type) {
    case FieldType::Long:
        if (raw.metaType().id() == QMetaType::LongLong) {
            const qlonglong n = raw.toLongLong();
            if (n >= INT32_MIN && n <= INT32_MAX) return QVariant(int(n));
        }
        return raw;
    case FieldType::Double:
        // A column may store a whole amount as an integer: 5 is given back as 5.0, so the field
        // keeps one type from row to row.
        if (raw.metaType().id() == QMetaType::LongLong) return QVariant(raw.toDouble());
        return raw;
    case FieldType::Date:
        if (raw.metaType().id() == QMetaType::QString) {
            const QDateTime d = dateFromStored(raw.toString());
            if (d.isValid()) return QVariant(d);
        }
        return raw;
    case FieldType::Text:
        return raw.metaType().id() == QMetaType::QString ? raw : QVariant(raw.toString());
    }
    return raw;
}

namespace {

// "12,5" fails as it stands and is read as 12.5 after the comma is replaced. "1.234,5" is refused
// because it has both signs, and "1.234" is taken with a decimal point, not as a thousand. out may
// be overwritten even when the result is false.
bool parseNumber(const QString& text, double& out)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    out = t.toDouble(&ok);
    if (ok) return true;
    // The regional form the programs type: decimal comma, no thousands separator.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        out = t.toDouble(&ok);
    }
    return ok;
}

}  // namespace

// Makes a value ready for a field of the given type; false means that it cannot be stored there.
// Null passes for every type, since whether a field may be empty is not decided here.
bool convertFor(FieldType type, const QVariant& in, QVariant& out)
{
    if (in.isNull() || !in.isValid()) {
        out = QVariant();
        return true;
    }
    const int id = in.metaType().id();
    const bool text = id == QMetaType::QString || id == QMetaType::QByteArray;
    switch (type) {
    case FieldType::Text:
        // The two kinds of date give different texts: a QDate becomes 05/03/2024, a QDateTime the
        // stored form 2024-03-05.
        if (id == QMetaType::QDate) out = in.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (id == QMetaType::QDateTime) out = storedDate(in.toDateTime());
        else out = in.toString();
        return true;
    case FieldType::Double: {
        double d = 0;
        if (text) {
            if (!parseNumber(in.toString(), d)) return false;
        } else {
            bool ok = false;
            d = in.toDouble(&ok);
            if (!ok || id == QMetaType::QDate || id == QMetaType::QDateTime) return false;
        }
        out = d;
        return true;
    }
    case FieldType::Long: {
        double d = 0;
        if (text) {
            if (!parseNumber(in.toString(), d)) return false;
        } else {
            bool ok = false;
            d = in.toDouble(&ok);
            if (!ok || id == QMetaType::QDate || id == QMetaType::QDateTime) return false;
        }
        // The engine rounds a fractional value into a whole-number field.
        const double r = std::nearbyint(d);
        if (r < INT32_MIN || r > INT32_MAX) return false;
        out = int(r);
        return true;
    }
    case FieldType::Date: {
        if (id == QMetaType::QDate) {
            out = QDateTime(in.toDate(), QTime(0, 0));
        } else if (id == QMetaType::QDateTime) {
            out = in.toDateTime();
        } else if (text) {
            const QString s = in.toString();
            // The stored form is tried first because it keeps the time: "2024-03-05 14:30" stays
            // at half past two. A day-first text such as "5/3/2024" comes in through parseDate, at
            // midnight.
            QDateTime d = dateFromStored(s.trimmed());
            if (!d.isValid()) d = QDateTime(parseDate(s), QTime(0, 0));
            if (!d.isValid()) return false;
            out = d;
        } else {
            return false;
        }
        // A QDateTime given from outside may itself be invalid and is refused here.
        return out.toDateTime().isValid();
    }
    }
    return false;
}

// ---- files open in this process ----

namespace {
// Held for each use of openFiles() below, as connections may be opened and closed from several
// threads.
QMutex openMutex;
// Never destroyed: a database a static object holds is closed at exit, after the statics made
// later than it, this one among them.
QHash<QString, int>& openFiles()
{
    // Counts the openings per file, by the key of fileKey; a file without an entry is not open.
    static auto* files = new QHash<QString, int>;
    return *files;
}
QString fileKey(const QString& path)
{
    // The canonical path follows links, so two names of one file share a count. It is empty for a
    // file that does not exist, and the absolute path then stands in.
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}
}  // namespace

// The caller keeps the returned key for unregisterOpen. Worked out again at closing, it could
// differ if the file had been moved or removed meanwhile, and the count would stay up.
QString registerOpen(const QString& linuxPath)
{
    QMutexLocker lock(&openMutex);
    const QString key = fileKey(linuxPath);
    ++openFiles()[key];
    return key;
}

void unregisterOpen(const QString& key)
{
    QMutexLocker lock(&openMutex);
    // Of two openings the first closing leaves 1 and the entry stays; the second reaches 0 and
    // removes it, as isOpenHere asks just whether the entry exists.
    if (--openFiles()[key] <= 0) openFiles().remove(key);
}

// Knows the openings registered in this process; a file open in another program is not seen here.
bool isOpenHere(const QString& linuxPath)
{
    QMutexLocker lock(&openMutex);
    return openFiles().contains(fileKey(linuxPath));
}

}  // namespace detail

// Words an error as a clause in lower case without a full stop, to be put into a longer sentence.
// It also looks at the file as it is now, since several causes share one number.
QString failureCause(const DbError& e, const QString& path)
{
    const QString file = win::displayPath(path);
    // Errors may have been raised with the path as given or as resolved, so the comparisons below
    // try both forms.
    const QFileInfo info(detail::resolve(path));
    switch (e.number()) {
    case err::FileNotFound: return QStringLiteral("il file %1 non esiste").arg(file);
    case err::Locked:
    case err::FileInUse:
        return QStringLiteral("il file %1 è in uso da un altro programma: riprovare quando ha terminato").arg(file);
    case err::Damaged:
        // A repair that refused tells why in its own words.
        if (!e.description().isEmpty() && e.description() != detail::error(err::Damaged, path).description() &&
            e.description() != detail::error(err::Damaged, info.filePath()).description())
            break;
        return QStringLiteral("il file %1 è danneggiato").arg(file);
    case err::CannotOpen:
    case err::ReadOnly: {
        // Rebuilds the error with the function that would have made it and compares the texts,
        // because the number CannotOpen alone does not tell these cases apart.
        const auto toldAs = [&](DbError (*told)(const QString&)) {
            return e.description() == told(path).description() || e.description() == told(info.filePath()).description();
        };
        if (toldAs(detail::replacedError))
            return QStringLiteral("il file %1 è stato riparato o compattato da un altro programma mentre questo lo "
                                  "teneva aperto: chiudere il programma e avviarlo di nuovo")
                .arg(file);
        if (toldAs(detail::readOnlyError))
            return QStringLiteral("il file %1 è in sola lettura").arg(file);
        // The engine tells a refused write and a refused open alike: the file says which it was.
        const QByteArray name = QFile::encodeName(info.filePath());
        // Looks for a file with no write permission for anyone; access() would not show this to a
        // user who may write regardless of permissions.
        struct stat s {};
        if (::stat(name.constData(), &s) == 0 && S_ISREG(s.st_mode) && !(s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            return QStringLiteral("il file %1 è in sola lettura").arg(file);
        // What stands under the name and is no file was told by the opening itself, naming it.
        if (e.description() != detail::error(err::CannotOpen, path).description() &&
            e.description() != detail::error(err::CannotOpen, info.filePath()).description()) {
            // A text other than the general one already carries its reason, so it is passed on
            // without its full stop.
            QString told = e.description().trimmed();
            if (told.endsWith(u'.')) told.chop(1);
            return told;
        }
        if (info.exists() && ::access(name.constData(), R_OK) != 0)
            return QStringLiteral("il file %1 non può essere letto: accesso negato").arg(file);
        // SQLite makes its journal beside the database, so a folder that refuses new files stops a
        // write even when the file itself allows it.
        if (info.exists() && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0)
            return QStringLiteral("la cartella del file %1 non consente la scrittura").arg(file);
        return QStringLiteral("il file %1 non può essere aperto").arg(file);
    }
    default: break;
    }
    // The engine's own description names what is wrong (a field with its table, a disk's cause).
    QString description = e.description().trimmed();
    // "Il campo 'nome' non esiste." becomes "il campo 'nome' non esiste" after the file's name.
    // The test for an empty text guards the access to its first character.
    if (description.endsWith(u'.')) description.chop(1);
    if (!description.isEmpty()) description[0] = description[0].toLower();
    return QStringLiteral("il file %1: %2").arg(file, description);
}

}  // namespace cellarix::db
