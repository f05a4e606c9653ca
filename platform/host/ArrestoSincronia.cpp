#include "platform/host/ArrestoSincronia.h"

#include "platform/win/PuntoDiArresto.h"

#include <QByteArray>
#include <QtGlobal>

#include <sqlite3.h>

#include <cstring>

namespace cellarix::host {

namespace {

// The store's files as the system's file layer opens them, each followed in memory by its own. Only
// the sync of a log that holds a commit's frame is a commit's sync.
struct FileAvvolto {
    sqlite3_file base;
    bool log;
    bool conferma;  // a commit's frame written to the log since its last sync
    sqlite3_file* vero() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* sistema = nullptr;
sqlite3_vfs avvolto;
sqlite3_io_methods metodi;

sqlite3_file* vero(sqlite3_file* f) { return reinterpret_cast<FileAvvolto*>(f)->vero(); }

int chiudi(sqlite3_file* f) { return vero(f)->pMethods->xClose(vero(f)); }
int leggi(sqlite3_file* f, void* b, int n, sqlite3_int64 da) { return vero(f)->pMethods->xRead(vero(f), b, n, da); }
int scrivi(sqlite3_file* f, const void* b, int n, sqlite3_int64 da)
{
    // A frame's header (after the log's own 32 bytes) gives in its bytes 4 to 7 the size of the
    // database after a commit, zero in any other frame.
    auto* a = reinterpret_cast<FileAvvolto*>(f);
    if (a->log && n == 24 && da >= 32) {
        const auto* c = static_cast<const unsigned char*>(b);
        if (c[4] | c[5] | c[6] | c[7])
            a->conferma = true;
    }
    return vero(f)->pMethods->xWrite(vero(f), b, n, da);
}
int tronca(sqlite3_file* f, sqlite3_int64 n) { return vero(f)->pMethods->xTruncate(vero(f), n); }
int sincronizza(sqlite3_file* f, int modo)
{
    auto* a = reinterpret_cast<FileAvvolto*>(f);
    if (a->conferma) {
        a->conferma = false;
        PuntoDiArresto("sincronia");
    }
    return vero(f)->pMethods->xSync(vero(f), modo);
}
int dimensione(sqlite3_file* f, sqlite3_int64* n) { return vero(f)->pMethods->xFileSize(vero(f), n); }
int blocca(sqlite3_file* f, int l) { return vero(f)->pMethods->xLock(vero(f), l); }
int sblocca(sqlite3_file* f, int l) { return vero(f)->pMethods->xUnlock(vero(f), l); }
int riservato(sqlite3_file* f, int* r) { return vero(f)->pMethods->xCheckReservedLock(vero(f), r); }
int controllo(sqlite3_file* f, int op, void* a) { return vero(f)->pMethods->xFileControl(vero(f), op, a); }
int settore(sqlite3_file* f) { return vero(f)->pMethods->xSectorSize(vero(f)); }
int caratteristiche(sqlite3_file* f) { return vero(f)->pMethods->xDeviceCharacteristics(vero(f)); }
int mappaShm(sqlite3_file* f, int i, int n, int e, void volatile** p)
{
    return vero(f)->pMethods->xShmMap(vero(f), i, n, e, p);
}
int bloccaShm(sqlite3_file* f, int da, int n, int modo) { return vero(f)->pMethods->xShmLock(vero(f), da, n, modo); }
void barrieraShm(sqlite3_file* f) { vero(f)->pMethods->xShmBarrier(vero(f)); }
int liberaShm(sqlite3_file* f, int elimina) { return vero(f)->pMethods->xShmUnmap(vero(f), elimina); }
int prendi(sqlite3_file* f, sqlite3_int64 da, int n, void** p) { return vero(f)->pMethods->xFetch(vero(f), da, n, p); }
int rendi(sqlite3_file* f, sqlite3_int64 da, void* p) { return vero(f)->pMethods->xUnfetch(vero(f), da, p); }

int apri(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flag, int* uscita)
{
    auto* a = reinterpret_cast<FileAvvolto*>(f);
    a->base.pMethods = nullptr;
    a->log = (flag & SQLITE_OPEN_WAL) != 0;
    a->conferma = false;
    const int rc = sistema->xOpen(sistema, nome, a->vero(), flag, uscita);
    if (a->vero()->pMethods) {
        // As many methods as the system's own file has.
        metodi.iVersion = a->vero()->pMethods->iVersion;
        a->base.pMethods = &metodi;
    }
    return rc;
}

}  // namespace

void PreparaArrestoSincronia()
{
    static bool fatto = false;
    if (fatto || !qgetenv("CELLARIX_ARRESTO_PROVA").startsWith("sincronia:"))
        return;
    fatto = true;
    sistema = sqlite3_vfs_find(nullptr);
    if (!sistema)
        return;
    avvolto = *sistema;
    avvolto.zName = "cellarix-arresto";
    avvolto.szOsFile = int(sizeof(FileAvvolto)) + sistema->szOsFile;
    avvolto.xOpen = apri;
    metodi = {3,         chiudi,    leggi,    scrivi,          tronca,    sincronizza, dimensione,
              blocca,    sblocca,   riservato, controllo,      settore,   caratteristiche, mappaShm,
              bloccaShm, barrieraShm, liberaShm, prendi,       rendi};
    sqlite3_vfs_register(&avvolto, 1);
}

}  // namespace cellarix::host
