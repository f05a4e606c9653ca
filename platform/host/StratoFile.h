#pragma once
// A file layer of the store over the system's own: each file it opens is the layer's state S (whose
// first member, base, is the file SQLite sees) followed in memory by the system's file. Every
// method goes to the system's file but those the layer puts in metodi in its place.
#include <sqlite3.h>

namespace cellarix::host::detail {

template <class S>
struct StratoFile {
    static S* stato(sqlite3_file* f) { return reinterpret_cast<S*>(f); }
    static sqlite3_file* vero(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(stato(f) + 1); }

    static inline sqlite3_vfs* sistema = nullptr;
    static inline sqlite3_vfs strato{};
    static inline void (*prepara)(S*, int flag) = nullptr;  // a file's state before the system opens it
    static inline sqlite3_io_methods metodi{
        3,
        [](sqlite3_file* f) { return vero(f)->pMethods->xClose(vero(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 da) { return vero(f)->pMethods->xRead(vero(f), b, n, da); },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 da) {
            return vero(f)->pMethods->xWrite(vero(f), b, n, da);
        },
        [](sqlite3_file* f, sqlite3_int64 n) { return vero(f)->pMethods->xTruncate(vero(f), n); },
        [](sqlite3_file* f, int modo) { return vero(f)->pMethods->xSync(vero(f), modo); },
        [](sqlite3_file* f, sqlite3_int64* n) { return vero(f)->pMethods->xFileSize(vero(f), n); },
        [](sqlite3_file* f, int l) { return vero(f)->pMethods->xLock(vero(f), l); },
        [](sqlite3_file* f, int l) { return vero(f)->pMethods->xUnlock(vero(f), l); },
        [](sqlite3_file* f, int* r) { return vero(f)->pMethods->xCheckReservedLock(vero(f), r); },
        [](sqlite3_file* f, int op, void* a) { return vero(f)->pMethods->xFileControl(vero(f), op, a); },
        [](sqlite3_file* f) { return vero(f)->pMethods->xSectorSize(vero(f)); },
        [](sqlite3_file* f) { return vero(f)->pMethods->xDeviceCharacteristics(vero(f)); },
        [](sqlite3_file* f, int i, int n, int e, void volatile** p) {
            return vero(f)->pMethods->xShmMap(vero(f), i, n, e, p);
        },
        [](sqlite3_file* f, int da, int n, int modo) { return vero(f)->pMethods->xShmLock(vero(f), da, n, modo); },
        [](sqlite3_file* f) { vero(f)->pMethods->xShmBarrier(vero(f)); },
        [](sqlite3_file* f, int elimina) { return vero(f)->pMethods->xShmUnmap(vero(f), elimina); },
        [](sqlite3_file* f, sqlite3_int64 da, int n, void** p) { return vero(f)->pMethods->xFetch(vero(f), da, n, p); },
        [](sqlite3_file* f, sqlite3_int64 da, void* p) { return vero(f)->pMethods->xUnfetch(vero(f), da, p); },
    };

    // The layer, named nome, over the system's default layer of the moment; predefinito makes it the
    // default itself. The layer's own methods go into metodi before its first file opens.
    static bool registra(const char* nome, void (*preparaFile)(S*, int flag), bool predefinito)
    {
        sistema = sqlite3_vfs_find(nullptr);
        if (!sistema)
            return false;
        prepara = preparaFile;
        strato = *sistema;
        strato.zName = nome;
        strato.szOsFile = int(sizeof(S)) + sistema->szOsFile;
        strato.xOpen = apri;
        strato.pNext = nullptr;
        return sqlite3_vfs_register(&strato, predefinito ? 1 : 0) == SQLITE_OK;
    }

private:
    static_assert(sizeof(S) % 8 == 0, "the system's file follows the state 8-byte aligned");

    static int apri(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flag, int* uscita)
    {
        S* a = stato(f);
        a->base.pMethods = nullptr;
        prepara(a, flag);
        const int rc = sistema->xOpen(sistema, nome, vero(f), flag, uscita);
        if (vero(f)->pMethods) {
            // As many methods as the system's own file has (the same for every file it opens).
            metodi.iVersion = vero(f)->pMethods->iVersion;
            a->base.pMethods = &metodi;
        }
        return rc;
    }
};

}  // namespace cellarix::host::detail
