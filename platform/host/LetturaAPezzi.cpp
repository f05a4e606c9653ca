// On a virtual machine each read of the system costs microseconds whatever its size: a run that
// reads a whole store page by page spends most of its reading there. In WAL mode the main file
// changes only when this connection writes it (a checkpoint) or when a checkpoint of any
// connection copies pages of the log into it, which moves the log's header or its count of pages
// copied back (nBackfill, which a checkpoint sets after writing): pieces read before are handed out
// while both are as they were and this connection wrote nothing. A page the log holds for the
// reader is read from the log, never from here; a reader that ignores the log (all of it copied
// back) stops every checkpoint from writing the file while it reads.
#include "platform/host/LetturaAPezzi.h"

#include "platform/host/StratoFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace cellarix::host::detail {

namespace {

// A file control of this layer's own, never passed to the system's.
constexpr int kControlloPezzi = 0x4358'5001;
constexpr int kBytePezzo = 64 * 1024;
// A scan goes on through one or two places of the file at a time: a few pieces hold them. Each piece
// more is memory touched for the first time, a fault a page, which costs more than the reads it saves.
constexpr size_t kPezzi = 4;
// The WAL index's header (48 bytes), and the count of pages copied back that follows its two copies.
constexpr size_t kByteIntestazione = 48;
constexpr size_t kPosizioneCopiati = 96;

using Timbro = std::array<unsigned char, kByteIntestazione + 4>;

struct Pezzo {
    sqlite3_int64 da = -1;
    int byte = 0;
    std::uint64_t uso = 0;
    std::unique_ptr<char[]> dati;
};

struct Pezzi {
    Timbro timbro{};
    bool timbrato = false;
    sqlite3_int64 dimensione = -1;
    std::uint64_t orologio = 0;
    // Where the last read began: a read a little after it goes on through the file, and is worth a
    // piece; one far from it is a look-up (a key's pages lie anywhere), whose piece would be mostly
    // pages never asked for.
    sqlite3_int64 ultima = -1;
    std::array<Pezzo, kPezzi> pezzi;

    void dimentica()
    {
        timbrato = false;
        dimensione = -1;
        for (Pezzo& p : pezzi)
            p.da = -1;
    }
};

struct File {
    sqlite3_file base;
    bool principale;
    const volatile unsigned char* indice;  // region 0 of the WAL index, as the connection maps it
    Pezzi* pezzi;                          // while reading in pieces
};
using Strato = StratoFile<File>;

File* file(sqlite3_file* f) { return Strato::stato(f); }
sqlite3_file* vero(sqlite3_file* f) { return Strato::vero(f); }

void dimentica(sqlite3_file* f)
{
    if (Pezzi* p = file(f)->pezzi)
        p->dimentica();
}

// Serves the read from a piece, read now if need be; false when it must go to the system.
bool daPezzo(File* a, void* b, int n, sqlite3_int64 da)
{
    Pezzi& p = *a->pezzi;
    if (!a->indice || n <= 0 || n > kBytePezzo)
        return false;
    Timbro t;
    std::memcpy(t.data(), const_cast<const unsigned char*>(a->indice), kByteIntestazione);
    std::memcpy(t.data() + kByteIntestazione, const_cast<const unsigned char*>(a->indice) + kPosizioneCopiati, 4);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (!p.timbrato || t != p.timbro) {
        p.dimentica();
        p.timbro = t;
        p.timbrato = true;
    }
    const sqlite3_int64 inizio = da - da % kBytePezzo;
    if (da + n > inizio + kBytePezzo)
        return false;
    Pezzo* pezzo = nullptr;
    for (Pezzo& q : p.pezzi) {
        if (q.da == inizio) {
            pezzo = &q;
            break;
        }
    }
    const sqlite3_int64 prima = p.ultima;
    p.ultima = da;
    if (!pezzo) {
        if (prima < 0 || da < prima || da - prima >= kBytePezzo)
            return false;
        if (p.dimensione < 0 && vero(&a->base)->pMethods->xFileSize(vero(&a->base), &p.dimensione) != SQLITE_OK) {
            p.dimensione = -1;
            return false;
        }
        if (inizio >= p.dimensione)
            return false;
        pezzo = &*std::min_element(p.pezzi.begin(), p.pezzi.end(),
                                   [](const Pezzo& x, const Pezzo& y) { return x.uso < y.uso; });
        if (!pezzo->dati)
            pezzo->dati.reset(new char[kBytePezzo]);
        pezzo->da = -1;
        const int byte = int(std::min<sqlite3_int64>(kBytePezzo, p.dimensione - inizio));
        if (vero(&a->base)->pMethods->xRead(vero(&a->base), pezzo->dati.get(), byte, inizio) != SQLITE_OK)
            return false;
        pezzo->da = inizio;
        pezzo->byte = byte;
    }
    if (da + n > pezzo->da + pezzo->byte)
        return false;
    pezzo->uso = ++p.orologio;
    std::memcpy(b, pezzo->dati.get() + (da - inizio), size_t(n));
    return true;
}

int chiudi(sqlite3_file* f)
{
    delete file(f)->pezzi;
    file(f)->pezzi = nullptr;
    return vero(f)->pMethods->xClose(vero(f));
}
int leggi(sqlite3_file* f, void* b, int n, sqlite3_int64 da)
{
    if (file(f)->pezzi && daPezzo(file(f), b, n, da))
        return SQLITE_OK;
    return vero(f)->pMethods->xRead(vero(f), b, n, da);
}
int scrivi(sqlite3_file* f, const void* b, int n, sqlite3_int64 da)
{
    dimentica(f);
    return vero(f)->pMethods->xWrite(vero(f), b, n, da);
}
int tronca(sqlite3_file* f, sqlite3_int64 n)
{
    dimentica(f);
    return vero(f)->pMethods->xTruncate(vero(f), n);
}
int controllo(sqlite3_file* f, int op, void* a)
{
    if (op != kControlloPezzi)
        return vero(f)->pMethods->xFileControl(vero(f), op, a);
    File* x = file(f);
    if (!x->principale)
        return SQLITE_NOTFOUND;
    if (*static_cast<int*>(a) != 0) {
        if (!x->pezzi)
            x->pezzi = new Pezzi;
    } else {
        delete x->pezzi;
        x->pezzi = nullptr;
    }
    return SQLITE_OK;
}
int mappaShm(sqlite3_file* f, int i, int n, int e, void volatile** p)
{
    const int rc = vero(f)->pMethods->xShmMap(vero(f), i, n, e, p);
    if (i == 0 && rc == SQLITE_OK && *p && size_t(n) >= kPosizioneCopiati + 4)
        file(f)->indice = static_cast<const volatile unsigned char*>(*p);
    return rc;
}
int liberaShm(sqlite3_file* f, int elimina)
{
    file(f)->indice = nullptr;
    dimentica(f);
    return vero(f)->pMethods->xShmUnmap(vero(f), elimina);
}

}  // namespace

const char* NomeLetturaAPezzi()
{
    static const char* nome = []() -> const char* {
        sqlite3_io_methods& m = Strato::metodi;
        m.xClose = chiudi;
        m.xRead = leggi;
        m.xWrite = scrivi;
        m.xTruncate = tronca;
        m.xFileControl = controllo;
        m.xShmMap = mappaShm;
        m.xShmUnmap = liberaShm;
        const auto prepara = [](File* a, int flag) {
            a->principale = (flag & SQLITE_OPEN_MAIN_DB) != 0;
            a->indice = nullptr;
            a->pezzi = nullptr;
        };
        return Strato::registra("cellarix-pezzi", prepara, false) ? Strato::strato.zName : nullptr;
    }();
    return nome;
}

void LetturaAPezzi(sqlite3* db, bool si)
{
    int valore = si ? 1 : 0;
    sqlite3_file_control(db, "main", kControlloPezzi, &valore);
}

}  // namespace cellarix::host::detail
