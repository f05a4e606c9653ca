#include "platform/host/ArrestoSincronia.h"

#include "platform/host/StratoFile.h"
#include "platform/win/PuntoDiArresto.h"

#include <QByteArray>
#include <QtGlobal>

#include <sqlite3.h>

#include <cstring>

namespace cellarix::host {

namespace {

// The store's files as the system's file layer opens them. Only the sync of a log that holds a
// commit's frame is a commit's sync.
struct FileAvvolto {
    sqlite3_file base;
    bool log;
    bool conferma;  // a commit's frame written to the log since its last sync
};
using Strato = detail::StratoFile<FileAvvolto>;

int scrivi(sqlite3_file* f, const void* b, int n, sqlite3_int64 da)
{
    // A frame's header (after the log's own 32 bytes) gives in its bytes 4 to 7 the size of the
    // database after a commit, zero in any other frame.
    FileAvvolto* a = Strato::stato(f);
    if (a->log && n == 24 && da >= 32) {
        const auto* c = static_cast<const unsigned char*>(b);
        if (c[4] | c[5] | c[6] | c[7])
            a->conferma = true;
    }
    return Strato::vero(f)->pMethods->xWrite(Strato::vero(f), b, n, da);
}
int sincronizza(sqlite3_file* f, int modo)
{
    FileAvvolto* a = Strato::stato(f);
    if (a->conferma) {
        a->conferma = false;
        PuntoDiArresto("sincronia");
    }
    return Strato::vero(f)->pMethods->xSync(Strato::vero(f), modo);
}

}  // namespace

void PreparaArrestoSincronia()
{
    static bool fatto = false;
    if (fatto || !qgetenv("CELLARIX_ARRESTO_PROVA").startsWith("sincronia:"))
        return;
    fatto = true;
    Strato::metodi.xWrite = scrivi;
    Strato::metodi.xSync = sincronizza;
    Strato::registra(
        "cellarix-arresto",
        [](FileAvvolto* a, int flag) {
            a->log = (flag & SQLITE_OPEN_WAL) != 0;
            a->conferma = false;
        },
        true);
}

}  // namespace cellarix::host
