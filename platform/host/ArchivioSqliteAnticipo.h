#pragma once
// What the read-ahead of forward scans rests on. The WAL-index header is read, never written,
// through SQLite's own mapping; a stamp taken from it, with the connection's counts of changes and
// of changes taken back, tells in nanoseconds whether anything was committed or taken back since:
// rows read ahead (and records kept) are served only while the stamp they were read under holds.
#include <QByteArray>
#include <QByteArrayView>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace cellarix::host::detail {

// Read-only view of the header of SQLite's WAL index (the "-shm" file, whose layout SQLite
// documents). Every commit of any process rewrites it, so an equal header means that nothing was
// committed since it was taken; comparing costs nanoseconds, where asking SQLite costs a read
// transaction. The header is read through the mapping SQLite itself holds for the connection:
// a descriptor of our own on "-shm", once closed, would drop every POSIX lock the process holds
// on it, SQLite's among them, and the next program to open the store would rebuild the index
// under this one.
class IntestazioneWal {
public:
    static constexpr size_t Byte = 48;
    using Copia = std::array<unsigned char, Byte>;

    // Only once the store has been read in WAL mode: the connection has then mapped the index.
    bool apri(sqlite3* db)
    {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
            f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
            return false;
        volatile void* m = nullptr;
        // Region 0 as the connection has it; never created or grown from here.
        if (f->pMethods->xShmMap(f, 0, 32768, 0, &m) != SQLITE_OK || !m)
            return false;
        mappa_ = static_cast<const volatile unsigned char*>(m);
        return true;
    }

    bool aperta() const { return mappa_ != nullptr; }

    Copia leggi() const
    {
        Copia c;
        std::memcpy(c.data(), const_cast<const unsigned char*>(mappa_), Byte);
        std::atomic_thread_fence(std::memory_order_acquire);
        return c;
    }

    // Whether the header is still c: asked once per record a scan is served, so compared in place
    // a word at a time instead of copied first.
    bool uguale(const Copia& c) const
    {
        static_assert(Byte == 6 * sizeof(quint64));
        const auto parola = [](const volatile unsigned char* p, size_t i) {
            quint64 w;
            std::memcpy(&w, const_cast<const unsigned char*>(p) + i * sizeof w, sizeof w);
            return w;
        };
        const auto nostra = [&c](size_t i) {
            quint64 w;
            std::memcpy(&w, c.data() + i * sizeof w, sizeof w);
            return w;
        };
        const quint64 diversi = (parola(mappa_, 0) ^ nostra(0)) | (parola(mappa_, 1) ^ nostra(1)) |
                                (parola(mappa_, 2) ^ nostra(2)) | (parola(mappa_, 3) ^ nostra(3)) |
                                (parola(mappa_, 4) ^ nostra(4)) | (parola(mappa_, 5) ^ nostra(5));
        std::atomic_thread_fence(std::memory_order_acquire);
        return diversi == 0;
    }

private:
    // Owned by SQLite's connection, which outlives every read of it.
    const volatile unsigned char* mappa_ = nullptr;
};

// Rows read ahead for a forward scan of one file in the order of one key. They are served while
// the store is provably unchanged since they were read; otherwise the scan seeks again from the
// caller's position, as a scan without them would.
struct Anticipo {
    // A row's image: where it lies in immagini. Its keys are the image's own, worked out only for
    // the few rows that need them; a QByteArray of it is made only for the row handed out.
    struct Riga {
        qsizetype inizio;
        qsizetype quanti;
    };

    int16_t file = -1;
    int16_t n = 0;
    quint64 uso = 0;
    bool valido = false;
    bool finito = false;       // the read reached the end of the order, or entro
    QByteArray entro;          // the key n the rows were read below (empty: no bound)
    int lotto = 0;             // rows asked for by the last read
    qsizetype servita = -1;    // the row served last
    char tipoPosizione = 0;    // the kind (offset 1) finePosizione was worked out for
    int finePosizione = -1;    // where a row's position ends for that kind; -1: not worked out
    IntestazioneWal::Copia intestazione{};
    sqlite3_int64 modifiche = 0;
    quint64 annullamenti = 0;
    std::vector<Riga> righe;
    QByteArray immagini;  // every row's image, each followed by a NUL; the images handed out share it
    QByteArray precedenti;  // the previous batch's, still held by the row served last

    QByteArrayView riga(qsizetype i) const
    {
        const Riga& r = righe[size_t(i)];
        return QByteArrayView(immagini.constData() + r.inizio, r.quanti);
    }
    // The row's image as a QByteArray that shares the batch's storage instead of copying it; the
    // NUL after it in the storage ends it, as every QByteArray's data is ended.
    QByteArray immagine(qsizetype i)
    {
        const Riga& r = righe[size_t(i)];
        QByteArray::DataPointer& d = immagini.data_ptr();
        if (!d.d_ptr())
            return QByteArray(immagini.constData() + r.inizio, r.quanti);
        d.d_ptr()->ref();
        return QByteArray(QByteArray::DataPointer(d.d_ptr(), d.data() + r.inizio, r.quanti));
    }
    // The same into dest. A scan's dest holds the row before it, in the same storage as a rule:
    // then only where it points changes, with no count of its users taken and given back.
    void serviIn(qsizetype i, QByteArray& dest)
    {
        const Riga& r = righe[size_t(i)];
        QByteArray::DataPointer& d = immagini.data_ptr();
        QByteArray::DataPointer& x = dest.data_ptr();
        if (d.d_ptr() && x.d_ptr() == d.d_ptr()) {
            x.ptr = d.data() + r.inizio;
            x.size = r.quanti;
        } else {
            dest = immagine(i);
        }
    }
};

// When the store was last seen: the WAL-index header, this connection's count of changes and of
// changes taken back. Two equal stamps mean that nothing was committed in between, by any process,
// and that this connection's own transaction neither changed nor took back anything.
struct Timbro {
    IntestazioneWal::Copia intestazione{};
    sqlite3_int64 modifiche = -1;
    quint64 annullamenti = 0;
    bool operator==(const Timbro&) const = default;
};

}  // namespace cellarix::host::detail
