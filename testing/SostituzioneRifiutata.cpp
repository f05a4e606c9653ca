// Preloaded (LD_PRELOAD) into a program under test: the file that CELLARIX_PROVA_NON_SOSTITUIBILE
// names cannot be replaced, as a file made immutable cannot. A rename onto it fails with EPERM;
// every other rename, and everything else, is the system's. Unlike the immutable flag it needs no
// privilege, so the test runs the same as root and as a user.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Whether the rename's destination is the file named: the same file, however the path reaches it.
bool nonSostituibile(int cartella, const char* destinazione)
{
    const char* nome = std::getenv("CELLARIX_PROVA_NON_SOSTITUIBILE");
    if (!nome || !*nome || !destinazione)
        return false;
    struct stat file {}, dove {};
    return ::stat(nome, &file) == 0 && ::fstatat(cartella, destinazione, &dove, AT_SYMLINK_NOFOLLOW) == 0 &&
           file.st_dev == dove.st_dev && file.st_ino == dove.st_ino;
}

template <typename F>
F originale(const char* nome)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

}  // namespace

extern "C" {

int rename(const char* vecchio, const char* nuovo)
{
    if (nonSostituibile(AT_FDCWD, nuovo)) {
        errno = EPERM;
        return -1;
    }
    static const auto sistema = originale<int (*)(const char*, const char*)>("rename");
    return sistema(vecchio, nuovo);
}

int renameat(int da, const char* vecchio, int a, const char* nuovo)
{
    if (nonSostituibile(a, nuovo)) {
        errno = EPERM;
        return -1;
    }
    static const auto sistema = originale<int (*)(int, const char*, int, const char*)>("renameat");
    return sistema(da, vecchio, a, nuovo);
}

int renameat2(int da, const char* vecchio, int a, const char* nuovo, unsigned int modo)
{
    if (nonSostituibile(a, nuovo)) {
        errno = EPERM;
        return -1;
    }
    static const auto sistema = originale<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return sistema(da, vecchio, a, nuovo, modo);
}

}  // extern "C"
