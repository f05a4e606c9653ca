// Preloaded (LD_PRELOAD) into a program under test: whenever the program gives back the lock of the
// folder of the file that CELLARIX_PROVA_FILE_CONTESO names (a flock on the folder, freed by its
// close) after reading that file under it without replacing it, it stops until the file that
// CELLARIX_PROVA_SEGNALE_CONTESO names, which it makes, is removed. Meanwhile the test writes the
// file as another program would: a program that writes later what it read under a lock it gave
// back puts the file back over that write.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// RTLD_NEXT looks past this library for the next definition of nome, so a wrapper reaches the
// system's function instead of calling itself.
template <typename F>
F originale(const char* nome)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

// Null when the variable is unset or empty; the checks below then match nothing and every wrapper
// only forwards its call.
const char* file()
{
    const char* nome = std::getenv("CELLARIX_PROVA_FILE_CONTESO");
    return nome && *nome ? nome : nullptr;
}

// Device and inode together identify a file, so two spellings of a path, or a relative and an
// absolute one, still compare equal.
bool stesso(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock of the folder held now: its descriptor, and what was done to the file under it.
int bloccoCartella = -1;
// Both flags belong to the lock held now: flock clears them when it records a folder, close reads
// them when that folder is given back.
bool letto = false;
bool sostituito = false;

bool eLaCartella(int fd)
{
    const char* nome = file();
    if (!nome)
        return false;
    std::string cartella(nome);
    const std::string::size_type barra = cartella.rfind('/');
    // "/tmp/a.dat" gives "/tmp", "/a.dat" gives "/" and a bare "a.dat" gives ".".
    cartella = barra == std::string::npos ? std::string(".") : barra == 0 ? std::string("/") : cartella.substr(0, barra);
    struct stat c {}, d {};
    return ::stat(cartella.c_str(), &c) == 0 && ::fstat(fd, &d) == 0 && S_ISDIR(d.st_mode) && stesso(c, d);
}

// A read is inferred from a read-only open made while the lock is held; an open for writing or for
// both does not count.
void aperto(int fd, int modo)
{
    const char* nome = file();
    if (fd < 0 || bloccoCartella < 0 || !nome || (modo & O_ACCMODE) != O_RDONLY)
        return;
    struct stat f {}, d {};
    if (::stat(nome, &f) == 0 && ::fstat(fd, &d) == 0 && stesso(f, d))
        letto = true;
}

// A rename replaces a link itself and not what it points to, so the destination is examined
// without following it.
bool suFile(int cartella, const char* destinazione)
{
    const char* nome = file();
    struct stat f {}, d {};
    return nome && destinazione && ::stat(nome, &f) == 0 &&
           ::fstatat(cartella, destinazione, &d, AT_SYMLINK_NOFOLLOW) == 0 && stesso(f, d);
}

void attendi()
{
    const char* segnale = std::getenv("CELLARIX_PROVA_SEGNALE_CONTESO");
    if (!segnale || !*segnale)
        return;
    // The system's own open and close are used here, so that the signal file does not pass through
    // the wrappers.
    const int fd = originale<int (*)(const char*, int, ...)>("open")(segnale, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    originale<int (*)(int)>("close")(fd);
    struct stat s {};
    // Ten million nanoseconds: the signal file is looked for every 10 ms, and the wait ends as
    // soon as stat no longer finds it.
    const timespec passo{0, 10'000'000};
    while (::stat(segnale, &s) == 0)
        ::nanosleep(&passo, nullptr);
}

int modoDi(int flag, va_list& argomenti)
{
    // The mode may be taken from the arguments only when the flags require one. O_TMPFILE shares
    // bits with O_DIRECTORY, hence the comparison with the whole mask.
    return (flag & O_CREAT) || (flag & O_TMPFILE) == O_TMPFILE ? va_arg(argomenti, int) : 0;
}

}  // namespace

extern "C" {

int flock(int fd, int operazione)
{
    static const auto sistema = originale<int (*)(int, int)>("flock");
    const int r = sistema(fd, operazione);
    // Only an exclusive lock that was granted counts, with LOCK_NB or without; while one folder is
    // recorded, a further lock leaves the record alone.
    if (r == 0 && (operazione & LOCK_EX) && bloccoCartella < 0 && eLaCartella(fd)) {
        bloccoCartella = fd;
        letto = sostituito = false;
    }
    return r;
}

int close(int fd)
{
    static const auto sistema = originale<int (*)(int)>("close");
    // Without the check on fd, close(-1) would match the -1 that means no lock is held.
    const bool lascia = fd >= 0 && fd == bloccoCartella;
    const int r = sistema(fd);
    if (lascia) {
        // The descriptor is already closed at this point, so another writer can take the folder's
        // lock during the wait. Waiting before the close would keep that writer out.
        bloccoCartella = -1;
        if (letto && !sostituito)
            attendi();
    }
    return r;
}

int open(const char* nome, int flag, ...)
{
    static const auto sistema = originale<int (*)(const char*, int, ...)>("open");
    va_list argomenti;
    va_start(argomenti, flag);
    const int modo = modoDi(flag, argomenti);
    va_end(argomenti);
    const int fd = sistema(nome, flag, modo);
    aperto(fd, flag);
    return fd;
}

// A separate symbol from open: a program built for large files may call this one, and its reads
// would otherwise go unnoticed.
int open64(const char* nome, int flag, ...)
{
    static const auto sistema = originale<int (*)(const char*, int, ...)>("open64");
    va_list argomenti;
    va_start(argomenti, flag);
    const int modo = modoDi(flag, argomenti);
    va_end(argomenti);
    const int fd = sistema(nome, flag, modo);
    aperto(fd, flag);
    return fd;
}

int openat(int cartella, const char* nome, int flag, ...)
{
    static const auto sistema = originale<int (*)(int, const char*, int, ...)>("openat");
    va_list argomenti;
    va_start(argomenti, flag);
    const int modo = modoDi(flag, argomenti);
    va_end(argomenti);
    const int fd = sistema(cartella, nome, flag, modo);
    // The descriptor alone is enough to recognise the file, so a name relative to cartella needs
    // no resolving.
    aperto(fd, flag);
    return fd;
}

int openat64(int cartella, const char* nome, int flag, ...)
{
    static const auto sistema = originale<int (*)(int, const char*, int, ...)>("openat64");
    va_list argomenti;
    va_start(argomenti, flag);
    const int modo = modoDi(flag, argomenti);
    va_end(argomenti);
    const int fd = sistema(cartella, nome, flag, modo);
    aperto(fd, flag);
    return fd;
}

int rename(const char* vecchio, const char* nuovo)
{
    static const auto sistema = originale<int (*)(const char*, const char*)>("rename");
    const bool suIlFile = bloccoCartella >= 0 && suFile(AT_FDCWD, nuovo);
    const int r = sistema(vecchio, nuovo);
    // A failed rename leaves the file as it was, so only a successful one spares the program the
    // stop in close.
    if (r == 0 && suIlFile)
        sostituito = true;
    return r;
}

int renameat(int da, const char* vecchio, int a, const char* nuovo)
{
    static const auto sistema = originale<int (*)(int, const char*, int, const char*)>("renameat");
    const bool suIlFile = bloccoCartella >= 0 && suFile(a, nuovo);
    const int r = sistema(da, vecchio, a, nuovo);
    if (r == 0 && suIlFile)
        sostituito = true;
    return r;
}

int renameat2(int da, const char* vecchio, int a, const char* nuovo, unsigned int modo)
{
    static const auto sistema = originale<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const bool suIlFile = bloccoCartella >= 0 && suFile(a, nuovo);
    const int r = sistema(da, vecchio, a, nuovo, modo);
    if (r == 0 && suIlFile)
        sostituito = true;
    return r;
}

}  // extern "C"
