// The record store on SQLite: one database file per company archive folder, one table per host
// file (f<number>) holding each record's keys and its image, and a table of record locks.
#include "platform/host/Archivio.h"
#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>
#include <QSet>

#include <sqlite3.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <array>
#include <atomic>
#include <unordered_map>
#include <cstring>
#include <memory>
#include <vector>

namespace cellarix::host {

namespace {

// Other programs may hold the store for a moment; a write waits this long before it fails.
constexpr int attesaPredefinitaMs = 10000;

// Fields 3 (state) and 22 (start time) of /proc/<pid>/stat; false when the process does not exist.
bool statoProcesso(qint64 pid, char* stato, qint64* avvio)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray riga = f.readAll();
    // The command name in parentheses may hold blanks: count fields after its closing one.
    const qsizetype chiusa = riga.lastIndexOf(')');
    if (chiusa < 0)
        return false;
    const QList<QByteArray> campi = riga.mid(chiusa + 2).split(' ');
    if (campi.size() < 20)
        return false;
    *stato = campi[0].isEmpty() ? '?' : campi[0][0];
    *avvio = campi[19].toLongLong();
    return true;
}

// A lock counts while its holder runs: a process that ended (or whose id now names a newer
// process) left it void.
bool vivo(qint64 pid, qint64 avvio)
{
    char stato = 0;
    qint64 avvioAttuale = 0;
    if (!statoProcesso(pid, &stato, &avvioAttuale))
        return false;
    return stato != 'Z' && stato != 'X' && avvioAttuale == avvio;
}

QByteArray tabella(int16_t file)
{
    return "f" + QByteArray::number(file);
}

QByteArray colonna(int16_t n)
{
    return "k" + QByteArray::number(n);
}

void legaBlob(sqlite3_stmt* s, int indice, QByteArrayView b)
{
    // A null or empty array must still be an empty blob (the lowest key), never NULL. The bytes
    // are not copied: every statement is reset before the caller's array goes.
    if (b.isEmpty())
        sqlite3_bind_zeroblob(s, indice, 0);
    else
        sqlite3_bind_blob(s, indice, b.data(), int(b.size()), SQLITE_STATIC);
}

QByteArray colonnaBlob(sqlite3_stmt* s, int indice)
{
    const void* dati = sqlite3_column_blob(s, indice);
    const int quanti = sqlite3_column_bytes(s, indice);
    return dati ? QByteArray(static_cast<const char*>(dati), quanti) : QByteArray();
}

// A QByteArray of part of another that shares its storage instead of copying it. The part is
// followed by a NUL in the storage, as every QByteArray's data is.
QByteArray fetta(QByteArray& tutto, qsizetype da, qsizetype quanti)
{
    QByteArray::DataPointer& d = tutto.data_ptr();
    if (!d.d_ptr())
        return QByteArray(tutto.constData() + da, quanti);
    d.d_ptr()->ref();
    return QByteArray(QByteArray::DataPointer(d.d_ptr(), d.data() + da, quanti));
}

GuastoArchivio guastoDa(int codiceSqlite, const QString& file, const char* messaggio)
{
    GuastoArchivio g;
    switch (codiceSqlite & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        g.tipo = Guasto::InUso;
        g.testo = QStringLiteral("i dati dell'azienda sono in uso da un altro programma (archivio %1)").arg(file);
        break;
    case SQLITE_CORRUPT:
        g.tipo = Guasto::Danneggiato;
        g.testo = QStringLiteral("l'archivio dell'azienda %1 è danneggiato").arg(file);
        break;
    case SQLITE_NOTADB:
        g.tipo = Guasto::NonArchivio;
        g.testo = QStringLiteral("il file %1 non è un archivio dell'azienda").arg(file);
        break;
    case SQLITE_READONLY:
        g.tipo = Guasto::SolaLettura;
        g.testo = QStringLiteral("l'archivio dell'azienda %1 è in sola lettura").arg(file);
        break;
    case SQLITE_FULL:
        g.tipo = Guasto::DiscoPieno;
        g.testo = QStringLiteral("il disco dell'archivio dell'azienda %1 è pieno").arg(file);
        break;
    default:
        g.tipo = Guasto::Altro;
        g.testo = QStringLiteral("l'archivio dell'azienda %1 non è accessibile (%2)")
                      .arg(file, QString::fromUtf8(messaggio ? messaggio : sqlite3_errstr(codiceSqlite)));
        break;
    }
    return g;
}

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

private:
    // Owned by SQLite's connection, which outlives every read of it.
    const volatile unsigned char* mappa_ = nullptr;
};

// Rows read ahead for a forward scan of one file in the order of one key. They are served while
// the store is provably unchanged since they were read; otherwise the scan seeks again from the
// caller's position, as a scan without them would.
struct Anticipo {
    struct Riga {
        qsizetype chiave;   // offsets into chiavi: key n, then (key n != 1) key 1
        int lunghezzaN;
        int lunghezza1;
        QByteArray immagine;
    };

    int16_t file = -1;
    int16_t n = 0;
    quint64 uso = 0;
    bool valido = false;
    bool finito = false;       // the read reached the end of the order
    int lotto = 0;             // rows asked for by the last read
    qsizetype servita = -1;    // the row served last
    IntestazioneWal::Copia intestazione{};
    sqlite3_int64 modifiche = 0;
    quint64 annullamenti = 0;
    std::vector<Riga> righe;
    QByteArray chiavi;
    QByteArray immagini;  // every row's image, each followed by a NUL; the rows' images share it
    QByteArray precedenti;  // the previous batch's, still held by the row served last

    QByteArrayView chiaveN(const Riga& r) const { return QByteArrayView(chiavi.constData() + r.chiave, r.lunghezzaN); }
    QByteArrayView chiave1(const Riga& r) const
    {
        return QByteArrayView(chiavi.constData() + r.chiave + r.lunghezzaN, r.lunghezza1);
    }
};

// The first read of a scan asks for a couple of rows, each read that follows for twice as many:
// a program that reads two records pays for little more, a long scan for few reads.
constexpr int lottoIniziale = 2;
constexpr int lottoMassimo = 512;

// When the store was last seen: the WAL-index header, this connection's count of changes and of
// changes taken back. Two equal stamps mean that nothing was committed in between, by any process,
// and that this connection's own transaction neither changed nor took back anything.
struct Timbro {
    IntestazioneWal::Copia intestazione{};
    sqlite3_int64 modifiche = -1;
    quint64 annullamenti = 0;
    bool operator==(const Timbro&) const = default;
};

// The records of the files a program asked to keep (RicordaLetture), as its scans and reads
// fetched them while the store stayed as one stamp shows it. An equality read by key 1 of one of
// them is answered from here while the stamp holds, instead of by a statement whose read
// transaction costs many times the read: a program that collects records in one scan and then
// reads each again by key pays for the scan only. Rows lie in one region of memory of their own
// (in huge pages where the system gives them: touching tens of megabytes page by page costs more
// than reading them), indexed by file and key 1.
class Letti {
public:
    // More than this and what was kept is forgotten: the reads start keeping again from there. The
    // room follows the store: a file kept whole fits, however large the company grows.
    static constexpr size_t byteMinimi = 64u << 20;

    Letti() = default;
    Letti(const Letti&) = delete;
    Letti& operator=(const Letti&) = delete;
    ~Letti() { rilascia(); }

    bool ricorda(int16_t file) const { return file >= 0 && size_t(file) < file_.size() && file_[size_t(file)]; }

    // dimensione: what the store holds, which no file kept can exceed.
    void imposta(int16_t file, bool si, qint64 dimensione)
    {
        if (file < 0 || size_t(file) >= file_.size())
            return;
        if (si && !zona_) {
            const size_t tutto = size_t(std::max<qint64>(dimensione, 0));
            byteMassimi_ = std::max(byteMinimi, (tutto + allineamento - 1) & ~(allineamento - 1));
        }
        file_[size_t(file)] = si;
        if (std::none_of(file_.begin(), file_.end(), [](bool f) { return f; }))
            rilascia();
    }

    // A row read at stamp t; a key already kept at that stamp has the same image.
    void aggiungi(const Timbro& t, int16_t file, QByteArrayView k1, QByteArrayView immagine)
    {
        if (!ricorda(file))
            return;
        if (t != timbro_)
            svuota(t);
        const size_t serve = (sizeof(Testa) + size_t(k1.size()) + size_t(immagine.size()) + 7) & ~size_t(7);
        if (serve > byteMassimi_ / 4 || k1.size() > 0xFFFF)
            return;
        if (!zona_ && !riserva())
            return;
        if (usati_ + serve > byteMassimi_)
            svuota(t);
        if ((voci_ + 1) * 2 > posti_.size())
            cresci();
        const quint32 h = hash(file, k1);
        size_t i = h & maschera_;
        for (; posti_[i] != 0; i = (i + 1) & maschera_) {
            if (quint32(posti_[i] >> 32) == h && uguale(posti_[i], file, k1))
                return;
        }
        char* p = zona_ + usati_;
        const Testa testa{file, quint16(k1.size()), quint32(immagine.size())};
        std::memcpy(p, &testa, sizeof testa);
        std::memcpy(p + sizeof testa, k1.data(), size_t(k1.size()));
        std::memcpy(p + sizeof testa + size_t(k1.size()), immagine.data(), size_t(immagine.size()));
        posti_[i] = quint64(h) << 32 | quint64(usati_ + 1);
        usati_ += serve;
        ++voci_;
    }

    // The image of the record with key 1 k1, read at stamp t; false when none was kept.
    bool cerca(const Timbro& t, int16_t file, QByteArrayView k1, QByteArray& immagine) const
    {
        if (voci_ == 0 || t != timbro_ || !ricorda(file))
            return false;
        const quint32 h = hash(file, k1);
        for (size_t i = h & maschera_; posti_[i] != 0; i = (i + 1) & maschera_) {
            if (quint32(posti_[i] >> 32) == h && uguale(posti_[i], file, k1)) {
                const char* p = zona_ + (posti_[i] & 0xFFFFFFFFu) - 1;
                Testa testa;
                std::memcpy(&testa, p, sizeof testa);
                immagine = QByteArray(p + sizeof testa + testa.lunghezzaChiave, qsizetype(testa.lunghezzaImmagine));
                return true;
            }
        }
        return false;
    }

    // This connection alone took the store from stamp prima to dopo, changing only the record of
    // file with key 1 k1 (nuova its image now, null when it is gone): what was kept stays good at
    // dopo. Called for a change inside a transaction, which no other process can commit under.
    void segui(const Timbro& prima, const Timbro& dopo, int16_t file, QByteArrayView k1, const QByteArray* nuova)
    {
        if (prima != timbro_)
            return;
        if (voci_ > 0) {
            const quint32 h = hash(file, k1);
            for (size_t i = h & maschera_; posti_[i] != 0; i = (i + 1) & maschera_) {
                if (quint32(posti_[i] >> 32) != h || !uguale(posti_[i], file, k1))
                    continue;
                char* p = zona_ + (posti_[i] & 0xFFFFFFFFu) - 1;
                Testa testa;
                std::memcpy(&testa, p, sizeof testa);
                if (!nuova || nuova->size() != qsizetype(testa.lunghezzaImmagine)) {
                    // Gone or of another length: rare enough to start keeping again.
                    svuota(dopo);
                    return;
                }
                std::memcpy(p + sizeof testa + testa.lunghezzaChiave, nuova->constData(), size_t(nuova->size()));
                break;
            }
        }
        timbro_ = dopo;
    }

private:
    struct Testa {
        int16_t file;
        quint16 lunghezzaChiave;
        quint32 lunghezzaImmagine;
    };
    static constexpr size_t allineamento = 2u << 20;

    static quint32 hash(int16_t file, QByteArrayView k1) { return quint32(qHash(k1, size_t(file) * 0x9E3779B9u)); }

    bool uguale(quint64 posto, int16_t file, QByteArrayView k1) const
    {
        const char* p = zona_ + (posto & 0xFFFFFFFFu) - 1;
        Testa testa;
        std::memcpy(&testa, p, sizeof testa);
        return testa.file == file && QByteArrayView(p + sizeof testa, testa.lunghezzaChiave) == k1;
    }

    bool riserva()
    {
        void* m = mmap(nullptr, byteMassimi_ + allineamento, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED)
            return false;
        mappa_ = static_cast<char*>(m);
        zona_ = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mappa_) + allineamento - 1) & ~(allineamento - 1));
        madvise(zona_, byteMassimi_, MADV_HUGEPAGE);
        return true;
    }

    // Cheap whatever was kept: a program that writes between its reads changes the stamp each time.
    void svuota(const Timbro& t)
    {
        timbro_ = t;
        usati_ = 0;
        voci_ = 0;
        posti_.clear();
        maschera_ = 0;
    }

    void cresci()
    {
        const std::vector<quint64> vecchi = std::move(posti_);
        posti_.assign(std::max<size_t>(4096, vecchi.size() * 2), 0);
        maschera_ = posti_.size() - 1;
        for (const quint64 p : vecchi) {
            if (p == 0)
                continue;
            size_t i = (p >> 32) & maschera_;
            while (posti_[i] != 0)
                i = (i + 1) & maschera_;
            posti_[i] = p;
        }
    }

    // Nothing is kept any more: the memory goes back to the system.
    void rilascia()
    {
        if (mappa_)
            munmap(mappa_, byteMassimi_ + allineamento);
        mappa_ = zona_ = nullptr;
        posti_ = {};
        maschera_ = 0;
        svuota({});
    }

    std::array<bool, 256> file_{};
    size_t byteMassimi_ = byteMinimi;
    Timbro timbro_;
    char* mappa_ = nullptr;
    char* zona_ = nullptr;
    size_t usati_ = 0;
    std::vector<quint64> posti_;  // open addressing: hash << 32 | offset + 1, 0 for a free place
    size_t maschera_ = 0;
    size_t voci_ = 0;
};

enum Istruzione : quint32 {
    Trova = 1,
    Uguale,
    AltriBlocchi,
    TogliBlocchiProcesso,
    Blocca,
    Inserisci,
    Aggiorna,
    CancellaUguale,
    Cancella,
    TogliBlocchiRecord,
    Sblocca,
    SbloccaHandle,
    Anticipa,
    HaBlocco,
    HaBlocchiHandle,
    SegnaConferma,
    Confermato,
    DimenticaConferma,
    AggiornaImmagine,
    BlocchiPresenti,
};

class ArchivioSqlite final : public Archivio {
public:
    ArchivioSqlite(sqlite3* db, const QString& file) : db_(db), file_(file) {}

    ~ArchivioSqlite() override
    {
        for (sqlite3_stmt* s : std::as_const(istruzioni_))
            sqlite3_finalize(s);
        for (const auto& [sql, s] : fissi_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // The schema of a company store; with crea the missing tables are made, else a store without
    // them is refused. Never takes the write lock for a store that is whole.
    bool preparaSchema(bool crea, GuastoArchivio* guasto);

    int16_t cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                  bool inclusivo, QByteArray& immagine) override;
    bool continua(int16_t file, int16_t n, QByteArrayView rec, QByteArray& immagine) override;
    int16_t trova(int16_t file, const QByteArray& k1, QByteArray& immagine) override;
    int16_t leggiUguale(int16_t file, int16_t n, const QByteArray& chiave, QByteArray& immagine) override;
    int16_t leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                           const Proprietario& chi, QByteArray& immagine) override;
    int16_t scrivi(int16_t file, const QByteArray& immagine, const Proprietario& chi) override;
    int16_t aggiungi(int16_t file, const QByteArray& immagine) override;
    int16_t riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                     const Proprietario& chi, QByteArray& salvata) override;
    int16_t cancella(int16_t file, int16_t n, const Posizione& dove,
                     const Proprietario& chi) override;
    bool sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi) override;
    void sbloccaHandle(const Proprietario& chi, int16_t file) override;
    bool iniziaTransazione(bool attendi) override;
    bool confermaTransazione() override;
    void annullaTransazione() override;
    bool segnaConferma(const QString& nome) override;
    int confermato(const QString& nome) override;
    bool dimenticaConferma(const QString& nome) override;
    GuastoArchivio ultimoGuasto() const override { return guasto_; }
    void impostaAttesa(int millisecondi) override
    {
        attesaMs_ = millisecondi;
        sqlite3_busy_timeout(db_, millisecondi);
    }
    void ricordaLetture(int16_t file, bool si) override { letti_.imposta(file, si, dimensione()); }
    QByteArray timbro() override
    {
        if (!anticipoPossibile())
            return {};
        const Timbro t = timbroAttuale();
        // Asked once per record by a scan that keeps what it looked up: while the store stays as it
        // was, the same bytes are handed out again (shared, not made anew).
        if (t == timbroDato_ && !timbroDatoByte_.isEmpty())
            return timbroDatoByte_;
        QByteArray b(qsizetype(t.intestazione.size() + sizeof t.modifiche + sizeof t.annullamenti), Qt::Uninitialized);
        char* p = b.data();
        std::memcpy(p, t.intestazione.data(), t.intestazione.size());
        p += t.intestazione.size();
        std::memcpy(p, &t.modifiche, sizeof t.modifiche);
        std::memcpy(p + sizeof t.modifiche, &t.annullamenti, sizeof t.annullamenti);
        timbroDato_ = t;
        timbroDatoByte_ = b;
        return b;
    }

private:
    // A prepared statement, reset and unbound when the use ends, so that it holds no read
    // transaction open between calls.
    class Uso {
    public:
        explicit Uso(sqlite3_stmt* s) : s_(s) {}
        ~Uso()
        {
            if (s_) {
                sqlite3_reset(s_);
                sqlite3_clear_bindings(s_);
            }
        }
        Uso(const Uso&) = delete;
        Uso& operator=(const Uso&) = delete;
        sqlite3_stmt* operator*() const { return s_; }
        explicit operator bool() const { return s_ != nullptr; }

    private:
        sqlite3_stmt* s_;
    };

    // Each call that changes anything runs in a transaction of its own, or in a savepoint when the
    // data tool has one open. IMMEDIATE takes the write lock at once, so that a check and the change
    // that follows it see the same records.
    class Transazione {
    public:
        explicit Transazione(ArchivioSqlite& a) : a_(a)
        {
            interna_ = !sqlite3_get_autocommit(a_.db_);
            ok_ = (!interna_ || a_.apriRinviati()) && a_.esegui(interna_ ? "SAVEPOINT chiamata" : "BEGIN IMMEDIATE");
            if (ok_ && interna_)
                a_.apriSegno();
        }
        ~Transazione()
        {
            if (ok_ && !chiusa_) {
                if (interna_) {
                    a_.esegui("ROLLBACK TO chiamata");
                    a_.esegui("RELEASE chiamata");
                    a_.chiudiSegno(false);
                } else {
                    a_.esegui("ROLLBACK");
                }
            }
        }
        bool ok() const { return ok_; }
        bool conferma()
        {
            chiusa_ = a_.esegui(interna_ ? "RELEASE chiamata" : "COMMIT");
            if (chiusa_ && interna_)
                a_.chiudiSegno(true);
            return chiusa_;
        }

    private:
        ArchivioSqlite& a_;
        bool interna_ = false;
        bool ok_ = false;
        bool chiusa_ = false;
    };

    // A statement of one kind for one file and key, its text built only the first time.
    template <class Testo>
    sqlite3_stmt* istruzione(Istruzione tipo, int16_t file, int16_t n, Testo&& testo)
    {
        const quint32 chiave = (quint32(tipo) << 20) | (quint32(quint16(file)) << 4) | quint32(n & 0xF);
        auto it = istruzioni_.constFind(chiave);
        if (it != istruzioni_.constEnd())
            return *it;
        const QByteArray sql = testo();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            fallito();
            sqlite3_finalize(s);
            return nullptr;
        }
        istruzioni_.insert(chiave, s);
        return s;
    }

    // The fixed statements that open and close each call's transaction: parsed once, not per call.
    bool esegui(const char* sql)
    {
        sqlite3_stmt*& s = fissi_[sql];
        if (!s && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            s = nullptr;
            fallito();
            return false;
        }
        // Whatever it takes back, kept rows and read-ahead read before it are no proof any more.
        if (std::strncmp(sql, "ROLLBACK", 8) == 0)
            ++annullamenti_;
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        fallito();
        return false;
    }

    // Replaces the image of the record whose key 1 is k1, its keys unchanged. One row, whose only
    // check comes before it is written: FAIL spares the statement the journal that ABORT would need
    // to take back what it had written. False when the store refused (the reason kept).
    bool scriviImmagine(int16_t file, const QByteArray& k1, const QByteArray& immagine)
    {
        Uso u(istruzione(AggiornaImmagine, file, 0,
                         [&] { return "UPDATE OR FAIL " + tabella(file) + " SET img = ?1 WHERE k1 = ?2"; }));
        if (!u)
            return false;
        legaBlob(*u, 1, immagine);
        legaBlob(*u, 2, k1);
        if (sqlite3_step(*u) == SQLITE_DONE)
            return true;
        fallito();
        return false;
    }

    // Keeps why the connection's last step failed, for the user; the code every caller answers.
    // A failed step may have taken back part or all of a transaction.
    int16_t fallito()
    {
        ++annullamenti_;
        const int codice = sqlite3_extended_errcode(db_);
        if (codice != SQLITE_OK)
            guasto_ = guastoDa(codice, file_, sqlite3_errmsg(db_));
        else if (guasto_.tipo == Guasto::Nessuno)
            guasto_ = guastoDa(SQLITE_ERROR, file_, nullptr);
        return ErcodeErroreArchivio;
    }

    // The first row of a query that returns (k1, img); 0 when found, 9512 when none.
    int16_t primaRiga(Uso& u, QByteArray* k1, QByteArray* immagine)
    {
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return ErcodeChiaveInesistente;
        if (rc != SQLITE_ROW)
            return fallito();
        if (k1)
            *k1 = colonnaBlob(*u, 0);
        if (immagine)
            *immagine = colonnaBlob(*u, 1);
        return ErcodeFatto;
    }

    // Binds a record's three keys (?1-?3, NULL for a key the file lacks) and its image (?4), then
    // runs the insert or update: ErcodeChiaveDoppia when another record already has that key 1.
    int16_t scriviRiga(sqlite3_stmt* s, const ChiaviRecord& chiavi, const QByteArray& immagine)
    {
        for (int i = 0; i < 3; ++i) {
            if (!chiavi.k[i].isNull())
                legaBlob(s, i + 1, chiavi.k[i]);
        }
        legaBlob(s, 4, immagine);
        ++aggiunte_;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_CONSTRAINT) {
            ++annullamenti_;
            return ErcodeChiaveDoppia;
        }
        return rc == SQLITE_DONE ? ErcodeFatto : fallito();
    }

    // 0 when no live process other than who's holds a lock on the record, 9502 when one does. The
    // locks of processes that ended are removed on the way.
    int16_t bloccatoDaAltri(int16_t file, const QByteArray& k1, const Proprietario& chi);
    int16_t blocca(int16_t file, const QByteArray& k1, const Proprietario& chi);

    // Read-ahead: possible only in WAL mode. This connection's own uncommitted writes, which the WAL
    // index does not show, are in its counts of changes and of changes taken back.
    bool anticipoPossibile();
    bool anticipoValido(const Anticipo& a) const;
    // The bytes of the store and its write-ahead log (sizes only: no descriptor of them is opened).
    qint64 dimensione() const { return QFileInfo(file_).size() + QFileInfo(file_ + QStringLiteral("-wal")).size(); }
    Timbro timbroAttuale() const { return Timbro{indiceWal_.leggi(), sqlite3_total_changes64(db_), annullamenti_}; }
    int16_t cercaAnticipando(int16_t file, int16_t n, const Posizione& da, QByteArray& immagine);
    int16_t riempi(Anticipo& a, const Posizione& da, int lotto);

    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> fissi_;  // by the literal's address
    QString file_;
    int attesaMs_ = attesaPredefinitaMs;
    int livello_ = 0;  // transactions open: 1 the outer one, each further one a savepoint
    QHash<quint32, sqlite3_stmt*> istruzioni_;
    QHash<int, sqlite3_stmt*> cerche_;  // the same statements, by the choices of cerca()
    GuastoArchivio guasto_;
    bool wal_ = false;
    IntestazioneWal indiceWal_;
    std::array<Anticipo, 4> anticipi_;
    quint64 usi_ = 0;
    Letti letti_;
    quint64 annullamenti_ = 0;  // statements and transactions taken back, in part or whole
    Timbro timbroDato_;  // the stamp timbro() gave last, and its bytes
    QByteArray timbroDatoByte_;

    // Inside a transaction of several calls (livello_ > 0) this connection holds the store's write
    // lock and other processes see nothing of it until the commit: the record locks it takes are
    // kept here and stored at the commit, those still held then only, and a rollback drops them.
    // The locks stored before the transaction cannot change under it: which records they touch is
    // read at its start (a superset: a lock released since is still counted), so that a record no
    // other process had locked needs no look-up of the table.
    // A failed step may have ended the transaction under the calls (SQLite takes back the whole of
    // it on some failures): then nothing more is written until the callers have closed it, so that
    // no call after the loss is stored on its own.
    bool unitaAperta() const { return livello_ > 0 && !sqlite3_get_autocommit(db_); }
    bool unitaPersa() const { return livello_ > 0 && sqlite3_get_autocommit(db_); }
    bool inUnita(const Proprietario& chi) const
    {
        return unitaAperta() && chi.pid == io_.pid && chi.avvio == io_.avvio;
    }
    static QByteArray chiaveBlocco(int16_t file, QByteArrayView k1)
    {
        QByteArray b(qsizetype(sizeof file), Qt::Uninitialized);
        std::memcpy(b.data(), &file, sizeof file);
        b.append(k1.data(), k1.size());
        return b;
    }
    bool leggeraPer(int16_t file, QByteArrayView k1, const Proprietario& chi) const
    {
        return inUnita(chi) && (altriPrima_.isEmpty() || !altriPrima_.contains(chiaveBlocco(file, k1)));
    }
    bool caricaBlocchiPresenti();
    void bloccaInUnita(int16_t file, const QByteArray& k1, qint64 handle);
    // The locks on the record under the handle, or (tutti) under every handle.
    bool sbloccaInUnita(int16_t file, const QByteArray& k1, qint64 handle, bool tutti);
    bool scriviBlocchiUnita();
    void chiudiUnita();
    // Savepoints inside the transaction: what each changed of the kept locks is undone with it.
    void apriSegno()
    {
        if (livello_ > 0) {
            depositaSospeso();
            segni_.push_back(registro_.size());
        }
    }
    void chiudiSegno(bool confermato);
    // This connection changed only the record of file with key 1 k1 since prima: kept rows follow.
    void seguiScrittura(const Timbro& prima, int16_t file, QByteArrayView k1, const QByteArray* nuova)
    {
        if (unitaAperta() && indiceWal_.aperta())
            letti_.segui(prima, timbroAttuale(), file, k1, nuova);
    }
    Timbro timbroPrima() { return unitaAperta() && anticipoPossibile() ? timbroAttuale() : Timbro{}; }

    // The record read or written last inside the transaction: a rewrite that follows its read
    // finds it as it was while this connection changed and took back nothing since.
    struct Ultima {
        int16_t file = -1;
        QByteArray k1;
        QByteArray immagine;
        sqlite3_int64 modifiche = -1;
        quint64 annullamenti = 0;
    };
    void ricordaUltima(int16_t file, const QByteArray& k1, const QByteArray& immagine)
    {
        if (unitaAperta())
            ultima_ = {file, k1, immagine, sqlite3_total_changes64(db_), annullamenti_};
    }
    bool ultimaUguale(int16_t file, const QByteArray& k1, QByteArray& immagine) const
    {
        if (ultima_.file != file || ultima_.modifiche != sqlite3_total_changes64(db_) ||
            ultima_.annullamenti != annullamenti_ || !unitaAperta() || ultima_.k1 != k1)
            return false;
        immagine = ultima_.immagine;
        return true;
    }
    Ultima ultima_;

    // Records a locked read inside the unit found missing, valid while this connection added no
    // record and took nothing back (no other program can add one under the unit).
    bool assente(int16_t file, const QByteArray& k1) const
    {
        return file >= 0 && size_t(file) < assenti_.size() && aggiunteAssenti_ == aggiunte_ &&
               annullamentiAssenti_ == annullamenti_ && assenti_[size_t(file)].contains(k1);
    }
    void segnaAssente(int16_t file, const QByteArray& k1)
    {
        if (file < 0)
            return;
        if (aggiunteAssenti_ != aggiunte_ || annullamentiAssenti_ != annullamenti_) {
            assenti_.clear();
            aggiunteAssenti_ = aggiunte_;
            annullamentiAssenti_ = annullamenti_;
        }
        if (size_t(file) >= assenti_.size())
            assenti_.resize(size_t(file) + 1);
        assenti_[size_t(file)].insert(k1);
    }
    // A read by key 1 inside the unit: a record found missing is not asked for again.
    int16_t trovaInUnita(int16_t file, const QByteArray& k1, QByteArray& immagine)
    {
        if (assente(file, k1))
            return ErcodeChiaveInesistente;
        const int16_t esito = trova(file, k1, immagine);
        if (esito == ErcodeChiaveInesistente)
            segnaAssente(file, k1);
        return esito;
    }
    std::vector<QSet<QByteArray>> assenti_;  // by file number
    quint64 aggiunte_ = 0;  // records added, or given another key 1, by this connection
    quint64 aggiunteAssenti_ = 0;
    quint64 annullamentiAssenti_ = 0;

    // A transaction begun inside the unit opens its savepoint only when a change needs one: a
    // change that cannot fail on a lock (no other process held one at the unit's start) and that
    // leaves the keys as they are keeps instead the image it replaced, put back if the transaction
    // is taken back. A card update with its movement's mark then costs no savepoint.
    struct Livello {
        bool aperto;    // its SAVEPOINT was executed
        size_t inizio;  // its first entry in ripristini_
    };
    struct Ripristino {
        int16_t file;
        QByteArray k1;
        QByteArray immagine;
    };
    std::vector<Livello> livelli_;  // the transactions inside the unit, innermost last
    std::vector<Ripristino> ripristini_;
    bool rinviato() const { return !livelli_.empty() && !livelli_.back().aperto; }
    // Executes the savepoints not yet opened, outermost first; false when the store refused one.
    bool apriRinviati()
    {
        for (Livello& l : livelli_) {
            if (!l.aperto) {
                if (!esegui("SAVEPOINT unita"))
                    return false;
                l.aperto = true;
            }
        }
        return true;
    }
    // Puts back the images replaced since entry da, latest first. A store that refuses leaves the
    // unit half taken back: then the whole of it is, and nothing of it can be stored.
    void ripristina(size_t da);
    bool chiudiLivello(bool confermato);

    struct Tenuto {
        int16_t file;
        qint64 handle;
        bool operator==(const Tenuto&) const = default;
    };
    struct Cambio {
        bool aggiunto;
        QByteArray k1;
        Tenuto tenuto;
    };
    Proprietario io_;
    QSet<QByteArray> altriPrima_;   // file + k1 of other processes' locks at the start
    QSet<QByteArray> nostriPrima_;  // and of this process's
    QHash<QByteArray, QVarLengthArray<Tenuto, 1>> bloccatiUnita_;  // by key 1: which file, which handle
    std::vector<Cambio> registro_;
    std::vector<size_t> segni_;
    // A run locks a record by rewriting it and unlocks it at once: outside savepoints the latest lock
    // on a record no other lock of the unit touches waits here, so that the pair costs no hash
    // insert and erase. Whoever looks at bloccatiUnita_ as a whole puts it there first.
    struct Sospeso {
        bool pieno = false;
        QByteArray k1;
        Tenuto tenuto{};
    };
    Sospeso sospeso_;
    void depositaSospeso()
    {
        if (sospeso_.pieno) {
            sospeso_.pieno = false;
            bloccatiUnita_[sospeso_.k1].append(sospeso_.tenuto);
        }
    }
};

bool ArchivioSqlite::preparaSchema(bool crea, GuastoArchivio* guasto)
{
    auto rifiuta = [&](int codice) {
        if (guasto)
            *guasto = guastoDa(codice, file_, sqlite3_errmsg(db_));
        return false;
    };
    auto nonArchivio = [&] {
        if (guasto)
            *guasto = guastoDa(SQLITE_NOTADB, file_, nullptr);
        return false;
    };
    if (sqlite3_db_readonly(db_, "main") == 1)
        return rifiuta(SQLITE_READONLY);
    sqlite3_busy_timeout(db_, attesaPredefinitaMs);

    // What the store holds, read without any lock that another program's write would hold back.
    QSet<QByteArray> presenti;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master", -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return rifiuta(sqlite3_extended_errcode(db_));
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            presenti.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            return rifiuta(sqlite3_extended_errcode(db_));
    }
    if (!crea && !presenti.contains("blocchi"))
        return nonArchivio();

    QByteArray mancanti;
    if (!presenti.contains("blocchi"))
        mancanti += "CREATE TABLE blocchi (file INTEGER NOT NULL, k1 BLOB NOT NULL,"
                    " pid INTEGER NOT NULL, avvio INTEGER NOT NULL, handle INTEGER NOT NULL,"
                    " PRIMARY KEY (file, k1, pid, avvio, handle)) WITHOUT ROWID;";
    if (!presenti.contains("blocchi_pid"))
        mancanti += "CREATE INDEX IF NOT EXISTS blocchi_pid ON blocchi (pid, avvio, handle);";
    if (!presenti.contains("confermati"))
        mancanti += "CREATE TABLE IF NOT EXISTS confermati (nome TEXT NOT NULL PRIMARY KEY) WITHOUT ROWID;";
    for (const DefinizioneFile& def : fileConosciuti()) {
        const QByteArray t = tabella(def.numero);
        if (!presenti.contains(t))
            mancanti += "CREATE TABLE IF NOT EXISTS " + t +
                        " (k1 BLOB NOT NULL PRIMARY KEY, k2 BLOB, k3 BLOB, img BLOB NOT NULL) WITHOUT ROWID;";
        for (int16_t n = 2; n <= 3; ++n) {
            const QByteArray indice = t + "_" + colonna(n);
            if (haChiave(def, n) && !presenti.contains(indice))
                mancanti += "CREATE INDEX IF NOT EXISTS " + indice + " ON " + t + " (" + colonna(n) + ", k1);";
        }
    }

    // WAL lets programs read while another writes; FULL keeps every confirmed write through a
    // power failure. A store already in WAL mode stays so without a lock.
    // Each call's savepoint inside a long transaction keeps its journal in memory, not in a file;
    // scans read the store's pages where the system keeps them instead of copying each one, the
    // whole store however large it grows (twice its size now, 256 MB at least; SQLite caps it).
    const qint64 mappa = std::max<qint64>(qint64(256) << 20, dimensione() * 2);
    sqlite3_exec(db_, ("PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=" + QByteArray::number(mappa))
                          .constData(),
                 nullptr, nullptr, nullptr);
    {
        sqlite3_stmt* s = nullptr;
        const char* sql = crea && presenti.isEmpty() ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode";
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            wal_ = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal") == 0;
        sqlite3_finalize(s);
    }
    if (!wal_) {
        // A store made elsewhere without WAL: turning it on needs the store to itself; without
        // it the store still works, only without read-ahead.
        sqlite3_busy_timeout(db_, 0);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            wal_ = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal") == 0;
        sqlite3_finalize(s);
        sqlite3_busy_timeout(db_, attesaPredefinitaMs);
    }

    if (mancanti.isEmpty())
        return true;
    // A new store, or one made before some host file was known: only then is a write needed.
    char* messaggio = nullptr;
    const QByteArray sql = "BEGIN IMMEDIATE;" + mancanti + "COMMIT;";
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &messaggio) != SQLITE_OK) {
        const int codice = sqlite3_extended_errcode(db_);
        if (guasto)
            *guasto = guastoDa(codice, file_, messaggio);
        sqlite3_free(messaggio);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool ArchivioSqlite::anticipoPossibile()
{
    if (!wal_)
        return false;
    if (!indiceWal_.aperta()) {
        // The index exists at full size once the store has been read; until then, no read-ahead.
        if (!indiceWal_.apri(db_))
            return false;
    }
    return true;
}

bool ArchivioSqlite::anticipoValido(const Anticipo& a) const
{
    return a.valido && sqlite3_total_changes64(db_) == a.modifiche && annullamenti_ == a.annullamenti &&
           indiceWal_.leggi() == a.intestazione;
}

int16_t ArchivioSqlite::riempi(Anticipo& a, const Posizione& da, int lotto)
{
    const int16_t file = a.file;
    const int16_t n = a.n;
    a.valido = false;
    a.righe.clear();
    a.chiavi.resize(0);
    // Images served from a batch keep its buffer as long as they need it. The one before the
    // previous batch is free again by now as a rule, and is filled anew: fresh memory costs a
    // page fault a page, more than reading the rows.
    std::swap(a.immagini, a.precedenti);
    if (a.immagini.isDetached())
        a.immagini.resize(0);
    else
        a.immagini = QByteArray();
    a.servita = -1;
    a.lotto = lotto;
    sqlite3_stmt* s = istruzione(Anticipa, file, n, [&] {
        if (n == 1)
            return "SELECT k1, NULL, img FROM " + tabella(file) + " WHERE k1 > ?1 ORDER BY k1 LIMIT ?3";
        const QByteArray k = colonna(n);
        return "SELECT " + k + ", k1, img FROM " + tabella(file) + " WHERE (" + k + ", k1) > (?1, ?2) ORDER BY " +
               k + ", k1 LIMIT ?3";
    });
    if (!s)
        return ErcodeErroreArchivio;
    Uso u(s);
    legaBlob(s, 1, da.chiave);
    if (n != 1)
        legaBlob(s, 2, da.chiave1);
    sqlite3_bind_int(s, 3, lotto);
    // Taken before the read begins: a commit between the two makes it differ at the next call.
    a.intestazione = indiceWal_.leggi();
    a.modifiche = sqlite3_total_changes64(db_);
    a.annullamenti = annullamenti_;
    a.righe.reserve(size_t(lotto));
    std::vector<std::pair<qsizetype, int>> posti;  // each image's place in immagini
    posti.reserve(size_t(lotto));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Anticipo::Riga r;
        r.chiave = a.chiavi.size();
        r.lunghezzaN = sqlite3_column_bytes(s, 0);
        a.chiavi.append(static_cast<const char*>(sqlite3_column_blob(s, 0)), r.lunghezzaN);
        r.lunghezza1 = n == 1 ? 0 : sqlite3_column_bytes(s, 1);
        if (n != 1)
            a.chiavi.append(static_cast<const char*>(sqlite3_column_blob(s, 1)), r.lunghezza1);
        const void* dati = sqlite3_column_blob(s, 2);
        const int quanti = sqlite3_column_bytes(s, 2);
        if (a.righe.empty() && a.immagini.capacity() < qsizetype(lotto) * (quanti + 1))
            a.immagini.reserve(qsizetype(lotto) * (quanti + 1));
        const qsizetype inizio = a.immagini.size();
        posti.emplace_back(inizio, quanti);
        a.immagini.resize(inizio + quanti + 1);
        char* p = a.immagini.data() + inizio;
        if (quanti > 0)
            std::memcpy(p, dati, size_t(quanti));
        p[quanti] = '\0';
        a.righe.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        a.righe.clear();
        return fallito();
    }
    // One allocation for the whole batch: each row's image is a view that shares it.
    const bool ricorda = letti_.ricorda(file);
    const Timbro t{a.intestazione, a.modifiche, a.annullamenti};
    for (size_t i = 0; i < a.righe.size(); ++i) {
        Anticipo::Riga& r = a.righe[i];
        r.immagine = fetta(a.immagini, posti[i].first, posti[i].second);
        if (ricorda)
            letti_.aggiungi(t, file, n == 1 ? a.chiaveN(r) : a.chiave1(r), r.immagine);
    }
    a.finito = int(a.righe.size()) < lotto;
    a.valido = true;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::cercaAnticipando(int16_t file, int16_t n, const Posizione& da, QByteArray& immagine)
{
    Anticipo* a = nullptr;
    for (Anticipo& x : anticipi_) {
        if (x.file == file && x.n == n) {
            a = &x;
            break;
        }
    }
    int lotto = lottoIniziale;
    if (a) {
        const bool valido = anticipoValido(*a);
        const bool seguito = a->servita >= 0 && a->servita < qsizetype(a->righe.size()) &&
                             a->chiaveN(a->righe[size_t(a->servita)]) == QByteArrayView(da.chiave) &&
                             (n == 1 || a->chiave1(a->righe[size_t(a->servita)]) == QByteArrayView(da.chiave1));
        if (valido && seguito) {
            if (a->servita + 1 < qsizetype(a->righe.size())) {
                immagine = a->righe[size_t(++a->servita)].immagine;
                a->uso = ++usi_;
                return ErcodeFatto;
            }
            if (a->finito)
                return ErcodeChiaveInesistente;
            lotto = std::min(a->lotto * 2, lottoMassimo);
        } else if (seguito) {
            // The store changed under a running scan (a program that rewrites each record it
            // reads): read no further ahead than the next record.
            lotto = 1;
        }
    } else {
        a = &*std::min_element(anticipi_.begin(), anticipi_.end(),
                               [](const Anticipo& x, const Anticipo& y) { return x.uso < y.uso; });
        a->file = file;
        a->n = n;
    }
    a->uso = ++usi_;
    if (const int16_t esito = riempi(*a, da, lotto); esito != ErcodeFatto)
        return esito;
    if (a->righe.empty())
        return ErcodeChiaveInesistente;
    a->servita = 0;
    immagine = a->righe.front().immagine;
    return ErcodeFatto;
}

bool ArchivioSqlite::continua(int16_t file, int16_t n, QByteArrayView rec, QByteArray& immagine)
{
    if (!anticipoPossibile())
        return false;
    for (Anticipo& a : anticipi_) {
        if (a.file != file || a.n != n)
            continue;
        // Equal images have equal keys; a buffer changed since, or a batch used up, takes the
        // ordinary way, which compares the keys.
        if (a.servita < 0 || a.servita + 1 >= qsizetype(a.righe.size()))
            return false;
        const QByteArray& servita = a.righe[size_t(a.servita)].immagine;
        if (servita.size() != rec.size() || std::memcmp(servita.constData(), rec.data(), size_t(rec.size())) != 0 ||
            !anticipoValido(a))
            return false;
        immagine = a.righe[size_t(++a.servita)].immagine;
        a.uso = ++usi_;
        return true;
    }
    return false;
}

int16_t ArchivioSqlite::cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                              bool inclusivo, QByteArray& immagine)
{
    const bool avanti = direzione == Direzione::Avanti;
    if (avanti && da && !inclusivo && anticipoPossibile())
        return cercaAnticipando(file, n, *da, immagine);
    // Scans call this once per record: the statement is found by number, its text built once.
    const int scelta = ((file * 4 + n) * 2 + avanti) * 4 + inclusivo * 2 + (da != nullptr);
    sqlite3_stmt*& s = cerche_[scelta];
    if (!s) {
        const QByteArray confronto = avanti ? (inclusivo ? ">=" : ">") : (inclusivo ? "<=" : "<");
        const QByteArray verso = avanti ? "" : " DESC";
        QByteArray sql = "SELECT k1, img FROM " + tabella(file);
        if (n == 1) {
            if (da)
                sql += " WHERE k1 " + confronto + " ?1";
            sql += " ORDER BY k1" + verso;
        } else {
            const QByteArray k = colonna(n);
            if (da)
                sql += " WHERE (" + k + ", k1) " + confronto + " (?1, ?2)";
            sql += " ORDER BY " + k + verso + ", k1" + verso;
        }
        sql += " LIMIT 1";
        if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            fallito();
            sqlite3_finalize(s);
            s = nullptr;
            return ErcodeErroreArchivio;
        }
        istruzioni_.insert(0x80000000u | quint32(scelta), s);
    }
    Uso u(s);
    if (da) {
        legaBlob(*u, 1, da->chiave);
        if (n != 1)
            legaBlob(*u, 2, da->chiave1);
    }
    return primaRiga(u, nullptr, &immagine);
}

int16_t ArchivioSqlite::trova(int16_t file, const QByteArray& k1, QByteArray& immagine)
{
    const bool ricorda = letti_.ricorda(file) && anticipoPossibile();
    Timbro t;
    if (ricorda) {
        t = timbroAttuale();
        if (letti_.cerca(t, file, k1, immagine)) {
            ricordaUltima(file, k1, immagine);
            return ErcodeFatto;
        }
    }
    Uso u(istruzione(Trova, file, 1, [&] { return "SELECT k1, img FROM " + tabella(file) + " WHERE k1 = ?1"; }));
    if (!u)
        return ErcodeErroreArchivio;
    legaBlob(*u, 1, k1);
    const int16_t esito = primaRiga(u, nullptr, &immagine);
    if (esito == ErcodeFatto && ricorda)
        letti_.aggiungi(t, file, k1, immagine);
    if (esito == ErcodeFatto)
        ricordaUltima(file, k1, immagine);
    return esito;
}

int16_t ArchivioSqlite::leggiUguale(int16_t file, int16_t n, const QByteArray& chiave, QByteArray& immagine)
{
    if (n == 1) {
        // Inside the unit, as a locked read does: a record found missing stays so.
        return unitaAperta() ? trovaInUnita(file, chiave, immagine) : trova(file, chiave, immagine);
    }
    Uso u(istruzione(Uguale, file, n, [&] {
        return "SELECT k1, img FROM " + tabella(file) + " WHERE " + colonna(n) + " = ?1 ORDER BY k1 LIMIT 1";
    }));
    if (!u)
        return ErcodeErroreArchivio;
    legaBlob(*u, 1, chiave);
    return primaRiga(u, nullptr, &immagine);
}

int16_t ArchivioSqlite::bloccatoDaAltri(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    if (leggeraPer(file, k1, chi))
        return ErcodeFatto;
    QList<std::pair<qint64, qint64>> altri;
    {
        Uso u(istruzione(AltriBlocchi, 0, 0, [] {
            return QByteArray("SELECT DISTINCT pid, avvio FROM blocchi WHERE file = ?1 AND k1 = ?2"
                              " AND NOT (pid = ?3 AND avvio = ?4)");
        }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        sqlite3_bind_int64(*u, 3, chi.pid);
        sqlite3_bind_int64(*u, 4, chi.avvio);
        int rc;
        while ((rc = sqlite3_step(*u)) == SQLITE_ROW)
            altri.append({sqlite3_column_int64(*u, 0), sqlite3_column_int64(*u, 1)});
        if (rc != SQLITE_DONE)
            return fallito();
    }
    for (const auto& [pid, avvio] : altri) {
        if (vivo(pid, avvio))
            return ErcodeRecordBloccato;
        Uso u(istruzione(TogliBlocchiProcesso, 0, 0,
                         [] { return QByteArray("DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2"); }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int64(*u, 1, pid);
        sqlite3_bind_int64(*u, 2, avvio);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    return ErcodeFatto;
}

int16_t ArchivioSqlite::blocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    if (inUnita(chi)) {
        bloccaInUnita(file, k1, chi.handle);
        return ErcodeFatto;
    }
    Uso u(istruzione(Blocca, 0, 0, [] {
        return QByteArray("INSERT OR IGNORE INTO blocchi (file, k1, pid, avvio, handle)"
                          " VALUES (?1, ?2, ?3, ?4, ?5)");
    }));
    if (!u)
        return ErcodeErroreArchivio;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    sqlite3_bind_int64(*u, 5, chi.handle);
    return sqlite3_step(*u) == SQLITE_DONE ? ErcodeFatto : fallito();
}

int16_t ArchivioSqlite::leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                                       const Proprietario& chi, QByteArray& immagine)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    if (n == 1 && leggeraPer(file, chiave, chi)) {
        // Nothing to change in the store: the read, and the lock kept with the transaction. The
        // record just read (a run reads a movement, then locks it to mark it) is at hand, and a
        // record found missing stays so until this connection adds one or takes something back.
        QByteArray letta;
        if (!ultimaUguale(file, chiave, letta)) {
            if (const int16_t esito = trovaInUnita(file, chiave, letta); esito != ErcodeFatto)
                return esito;
        }
        bloccaInUnita(file, chiave, chi.handle);
        immagine = letta;
        return ErcodeFatto;
    }
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    QByteArray k1;
    QByteArray letta;
    {
        Uso u(istruzione(Uguale, file, n, [&] {
            return "SELECT k1, img FROM " + tabella(file) + " WHERE " + colonna(n) + " = ?1 ORDER BY k1 LIMIT 1";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, chiave);
        if (const int16_t esito = primaRiga(u, &k1, &letta); esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    if (blocca(file, k1, chi) != ErcodeFatto || !tr.conferma())
        return ErcodeErroreArchivio;
    immagine = letta;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::scrivi(int16_t file, const QByteArray& immagine, const Proprietario& chi)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    const ChiaviRecord chiavi = chiaviRecord(*def, immagine);
    const Timbro prima = timbroPrima();
    // In a transaction of several calls the insert is the one change: it stands or falls whole.
    std::optional<Transazione> tr;
    if (!inUnita(chi) ? !tr.emplace(*this).ok() : !apriRinviati())
        return ErcodeErroreArchivio;
    {
        Uso u(istruzione(Inserisci, file, 0, [&] {
            return "INSERT INTO " + tabella(file) + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        if (const int16_t esito = scriviRiga(*u, chiavi, immagine); esito != ErcodeFatto)
            return esito;
    }
    seguiScrittura(prima, file, chiavi.k[0], &immagine);
    if (blocca(file, chiavi.k[0], chi) != ErcodeFatto || (tr && !tr->conferma()))
        return ErcodeErroreArchivio;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::aggiungi(int16_t file, const QByteArray& immagine)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    // One statement: it stands or falls whole, in a transaction or on its own.
    if (!apriRinviati())
        return ErcodeErroreArchivio;
    Uso u(istruzione(Inserisci, file, 0, [&] {
        return "INSERT INTO " + tabella(file) + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)";
    }));
    if (!u)
        return ErcodeErroreArchivio;
    const Timbro prima = timbroPrima();
    const ChiaviRecord chiavi = chiaviRecord(*def, immagine);
    const int16_t esito = scriviRiga(*u, chiavi, immagine);
    if (esito == ErcodeFatto)
        seguiScrittura(prima, file, chiavi.k[0], &immagine);
    return esito;
}

int16_t ArchivioSqlite::riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                                 const Proprietario& chi, QByteArray& salvata)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    const Timbro prima = timbroPrima();
    // In a transaction of several calls, with no other process's lock to look up (and void locks
    // to clear), the update is the one change: it stands or falls whole.
    std::optional<Transazione> tr;
    if (!leggeraPer(file, k1, chi) && !tr.emplace(*this).ok())
        return ErcodeErroreArchivio;
    QByteArray vecchia;
    if (!ultimaUguale(file, k1, vecchia)) {
        if (const int16_t esito = trova(file, k1, vecchia); esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    QByteArray nuova = immagine;
    if (vecchia.size() > nuova.size())
        nuova.append(vecchia.constData() + nuova.size(), vecchia.size() - nuova.size());
    QByteArray nuovaK1 = k1;
    if (stesseChiavi(*def, vecchia, nuova)) {
        // The keys as they were: the indexes are left alone.
        if (!scriviImmagine(file, k1, nuova))
            return ErcodeErroreArchivio;
        if (!tr && rinviato())
            ripristini_.push_back({file, k1, vecchia});
    } else {
        if (!apriRinviati())
            return ErcodeErroreArchivio;
        const ChiaviRecord chiavi = chiaviRecord(*def, nuova);
        Uso u(istruzione(Aggiorna, file, 0, [&] {
            return "UPDATE " + tabella(file) + " SET k1 = ?1, k2 = ?2, k3 = ?3, img = ?4 WHERE k1 = ?5";
        }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 5, k1);
        if (const int16_t esito = scriviRiga(*u, chiavi, nuova); esito != ErcodeFatto)
            return esito;
        nuovaK1 = chiavi.k[0];
    }
    seguiScrittura(prima, file, k1, nuovaK1 == k1 ? &nuova : nullptr);
    if (blocca(file, nuovaK1, chi) != ErcodeFatto || (tr && !tr->conferma()))
        return ErcodeErroreArchivio;
    ricordaUltima(file, nuovaK1, nuova);
    salvata = nuova;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::cancella(int16_t file, int16_t n, const Posizione& dove,
                                 const Proprietario& chi)
{
    if (unitaPersa())
        return ErcodeErroreArchivio;
    const Timbro prima = timbroPrima();
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    const QByteArray t = tabella(file);
    QByteArray k1;
    if (n == 1) {
        QByteArray ignorata;
        if (const int16_t esito = trova(file, dove.chiave, ignorata); esito != ErcodeFatto)
            return esito;
        k1 = dove.chiave;
    } else {
        int16_t esito;
        {
            Uso u(istruzione(CancellaUguale, file, n, [&] {
                return "SELECT k1, NULL FROM " + t + " WHERE " + colonna(n) + " = ?1 AND k1 = ?2";
            }));
            if (!u)
                return ErcodeErroreArchivio;
            legaBlob(*u, 1, dove.chiave);
            legaBlob(*u, 2, dove.chiave1);
            esito = primaRiga(u, &k1, nullptr);
        }
        // The record read is gone (another program deleted it): another with the same key is not it.
        if (esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    {
        Uso u(istruzione(Cancella, file, 0, [&] { return "DELETE FROM " + t + " WHERE k1 = ?1"; }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    {
        Uso u(istruzione(TogliBlocchiRecord, 0, 0,
                         [] { return QByteArray("DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2"); }));
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return fallito();
    }
    if (unitaAperta())
        sbloccaInUnita(file, k1, 0, true);
    seguiScrittura(prima, file, k1, nullptr);
    return tr.conferma() ? ErcodeFatto : ErcodeErroreArchivio;
}

bool ArchivioSqlite::sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    bool rilasciato = false;
    if (inUnita(chi)) {
        rilasciato = sbloccaInUnita(file, k1, 0, true);
        if (nostriPrima_.isEmpty() || !nostriPrima_.contains(chiaveBlocco(file, k1)))
            return rilasciato;
    }
    // Looked up first: a release of nothing must not wait for another program's long write.
    {
        Uso u(istruzione(HaBlocco, 0, 0, [] {
            return QByteArray("SELECT 1 FROM blocchi WHERE file = ?1 AND k1 = ?2 AND pid = ?3 AND avvio = ?4 LIMIT 1");
        }));
        if (!u)
            return false;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        sqlite3_bind_int64(*u, 3, chi.pid);
        sqlite3_bind_int64(*u, 4, chi.avvio);
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return rilasciato;
        if (rc != SQLITE_ROW) {
            fallito();
            return false;
        }
    }
    if (!apriRinviati())
        return false;
    Uso u(istruzione(Sblocca, 0, 0, [] {
        return QByteArray("DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2 AND pid = ?3 AND avvio = ?4");
    }));
    if (!u)
        return false;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    if (sqlite3_step(*u) != SQLITE_DONE) {
        fallito();
        return false;
    }
    return rilasciato || sqlite3_changes(db_) > 0;
}

void ArchivioSqlite::sbloccaHandle(const Proprietario& chi, int16_t file)
{
    if (inUnita(chi)) {
        depositaSospeso();
        QList<std::pair<int16_t, QByteArray>> tenuti;
        for (auto it = bloccatiUnita_.cbegin(); it != bloccatiUnita_.cend(); ++it) {
            for (const Tenuto& t : it.value()) {
                if ((file < 0 || t.file == file) && t.handle == chi.handle)
                    tenuti.append({t.file, it.key()});
            }
        }
        for (const auto& [f, k1] : std::as_const(tenuti))
            sbloccaInUnita(f, k1, chi.handle, false);
    }
    // A program that locked nothing closes its files and ends without waiting for the store.
    {
        Uso u(istruzione(HaBlocchiHandle, 0, 0, [] {
            return QByteArray("SELECT 1 FROM blocchi WHERE pid = ?1 AND avvio = ?2 AND handle = ?3"
                              " AND (?4 < 0 OR file = ?4) LIMIT 1");
        }));
        if (!u)
            return;
        sqlite3_bind_int64(*u, 1, chi.pid);
        sqlite3_bind_int64(*u, 2, chi.avvio);
        sqlite3_bind_int64(*u, 3, chi.handle);
        sqlite3_bind_int(*u, 4, file);
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW) {
            fallito();
            return;
        }
    }
    if (!apriRinviati())
        return;
    Uso u(istruzione(SbloccaHandle, 0, 0, [] {
        return QByteArray("DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2 AND handle = ?3"
                          " AND (?4 < 0 OR file = ?4)");
    }));
    if (!u)
        return;
    sqlite3_bind_int64(*u, 1, chi.pid);
    sqlite3_bind_int64(*u, 2, chi.avvio);
    sqlite3_bind_int64(*u, 3, chi.handle);
    sqlite3_bind_int(*u, 4, file);
    if (sqlite3_step(*u) != SQLITE_DONE)
        fallito();
}

// A transaction of many calls (a load, a run that rewrites every movement) keeps the pages it
// changes in memory instead of spilling them to the log and reading them back from it, however
// large the store grows (256 MiB at least, the store and a quarter more at most, as every page
// may be changed); the cache goes back to its size afterwards.
constexpr const char* cacheNormale = "PRAGMA cache_size=-2000";

bool ArchivioSqlite::iniziaTransazione(bool attendi)
{
    if (unitaPersa())
        return false;
    if (!sqlite3_get_autocommit(db_)) {
        // A transaction inside another (a posting of the movement library inside a run that
        // writes as one unit): it joins the outer one and can be taken back on its own.
        if (livello_ == 0)
            return false;
        livelli_.push_back({false, ripristini_.size()});
        ++livello_;
        apriSegno();
        return true;
    }
    const qint64 kib = std::max<qint64>(262144, dimensione() / 1024 * 5 / 4);
    sqlite3_exec(db_, ("PRAGMA cache_size=-" + QByteArray::number(kib)).constData(), nullptr, nullptr, nullptr);
    if (!attendi)
        sqlite3_busy_timeout(db_, 0);
    const bool ok = esegui("BEGIN IMMEDIATE");
    if (!attendi)
        sqlite3_busy_timeout(db_, attesaMs_);
    if (ok) {
        livello_ = 1;
        io_ = Proprietario::diQuestoProcesso(0);
        if (caricaBlocchiPresenti())
            return true;
        const GuastoArchivio motivo = guasto_;
        annullaTransazione();
        guasto_ = motivo;
        return false;
    }
    sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
    return false;
}

bool ArchivioSqlite::confermaTransazione()
{
    if (unitaPersa()) {
        // Nothing of it is stored: each level closes as the callers close it.
        if (--livello_ > 0) {
            if (!livelli_.empty())
                livelli_.pop_back();
            chiudiSegno(false);
        } else {
            chiudiUnita();
            sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
        }
        return false;
    }
    if (sqlite3_get_autocommit(db_) || livello_ == 0)
        return false;
    if (livello_ > 1)
        return chiudiLivello(true);
    bool ok = scriviBlocchiUnita();
    livello_ = 0;
    chiudiUnita();
    ok = ok && esegui("COMMIT");
    if (!ok) {
        const GuastoArchivio motivo = guasto_;
        esegui("ROLLBACK");
        guasto_ = motivo;
    }
    sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
    return ok;
}

void ArchivioSqlite::annullaTransazione()
{
    if (unitaPersa() && livello_ > 1) {
        --livello_;
        if (!livelli_.empty())
            livelli_.pop_back();
        chiudiSegno(false);
        return;
    }
    if (livello_ > 1 && !sqlite3_get_autocommit(db_)) {
        chiudiLivello(false);
        return;
    }
    livello_ = 0;
    chiudiUnita();
    if (!sqlite3_get_autocommit(db_))
        esegui("ROLLBACK");
    sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
}

bool ArchivioSqlite::caricaBlocchiPresenti()
{
    chiudiUnita();
    Uso u(istruzione(BlocchiPresenti, 0, 0, [] { return QByteArray("SELECT file, k1, pid, avvio FROM blocchi"); }));
    if (!u)
        return false;
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW) {
        const QByteArrayView k1(static_cast<const char*>(sqlite3_column_blob(*u, 1)), sqlite3_column_bytes(*u, 1));
        const bool nostro = sqlite3_column_int64(*u, 2) == io_.pid && sqlite3_column_int64(*u, 3) == io_.avvio;
        (nostro ? nostriPrima_ : altriPrima_).insert(chiaveBlocco(int16_t(sqlite3_column_int(*u, 0)), k1));
    }
    if (rc != SQLITE_DONE) {
        fallito();
        return false;
    }
    return true;
}

void ArchivioSqlite::bloccaInUnita(int16_t file, const QByteArray& k1, qint64 handle)
{
    const Tenuto t{file, handle};
    if (sospeso_.pieno) {
        if (sospeso_.tenuto == t && sospeso_.k1 == k1)
            return;
        depositaSospeso();
    }
    if (segni_.empty() && !bloccatiUnita_.contains(k1)) {
        sospeso_ = {true, k1, t};
        return;
    }
    auto& tenuti = bloccatiUnita_[k1];
    if (tenuti.contains(t))
        return;
    tenuti.append(t);
    if (!segni_.empty())
        registro_.push_back({true, k1, t});
}

bool ArchivioSqlite::sbloccaInUnita(int16_t file, const QByteArray& k1, qint64 handle, bool tutti)
{
    if (sospeso_.pieno && sospeso_.k1 == k1) {
        // No other lock of the unit is on that key: the one waiting is all there is.
        if (sospeso_.tenuto.file != file || (!tutti && sospeso_.tenuto.handle != handle))
            return false;
        sospeso_.pieno = false;
        return true;
    }
    const auto it = bloccatiUnita_.find(k1);
    if (it == bloccatiUnita_.end())
        return false;
    bool tolto = false;
    for (qsizetype i = it->size() - 1; i >= 0; --i) {
        const Tenuto t = it->at(i);
        if (t.file != file || (!tutti && t.handle != handle))
            continue;
        it->remove(i);
        tolto = true;
        if (!segni_.empty())
            registro_.push_back({false, it.key(), t});
    }
    if (it->isEmpty())
        bloccatiUnita_.erase(it);
    return tolto;
}

void ArchivioSqlite::chiudiSegno(bool confermato)
{
    if (segni_.empty())
        return;
    const size_t segno = segni_.back();
    segni_.pop_back();
    if (!confermato) {
        while (registro_.size() > segno) {
            const Cambio& c = registro_.back();
            if (c.aggiunto) {
                const auto it = bloccatiUnita_.find(c.k1);
                if (it != bloccatiUnita_.end()) {
                    it->removeOne(c.tenuto);
                    if (it->isEmpty())
                        bloccatiUnita_.erase(it);
                }
            } else {
                bloccatiUnita_[c.k1].append(c.tenuto);
            }
            registro_.pop_back();
        }
    }
    if (segni_.empty())
        registro_.clear();
}

bool ArchivioSqlite::scriviBlocchiUnita()
{
    depositaSospeso();
    for (auto it = bloccatiUnita_.cbegin(); it != bloccatiUnita_.cend(); ++it) {
        for (const Tenuto& t : it.value()) {
            Uso u(istruzione(Blocca, 0, 0, [] {
                return QByteArray("INSERT OR IGNORE INTO blocchi (file, k1, pid, avvio, handle)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5)");
            }));
            if (!u)
                return false;
            sqlite3_bind_int(*u, 1, t.file);
            legaBlob(*u, 2, it.key());
            sqlite3_bind_int64(*u, 3, io_.pid);
            sqlite3_bind_int64(*u, 4, io_.avvio);
            sqlite3_bind_int64(*u, 5, t.handle);
            if (sqlite3_step(*u) != SQLITE_DONE) {
                fallito();
                return false;
            }
        }
    }
    return true;
}

bool ArchivioSqlite::chiudiLivello(bool confermato)
{
    const Livello l = livelli_.empty() ? Livello{true, ripristini_.size()} : livelli_.back();
    if (confermato && l.aperto && !esegui("RELEASE unita"))
        return false;
    if (!livelli_.empty())
        livelli_.pop_back();
    --livello_;
    if (!confermato) {
        if (l.aperto) {
            esegui("ROLLBACK TO unita");
            esegui("RELEASE unita");
        }
        ripristina(l.inizio);
    } else if (livelli_.empty()) {
        // Confirmed into the unit itself, which keeps or drops it whole.
        ripristini_.clear();
    }
    chiudiSegno(confermato);
    return true;
}

void ArchivioSqlite::ripristina(size_t da)
{
    bool ok = true;
    while (ripristini_.size() > da) {
        const Ripristino r = std::move(ripristini_.back());
        ripristini_.pop_back();
        if (!ok || sqlite3_get_autocommit(db_))
            continue;
        const Timbro prima = timbroPrima();
        ok = scriviImmagine(r.file, r.k1, r.immagine);
        if (ok)
            seguiScrittura(prima, r.file, r.k1, &r.immagine);
    }
    ++annullamenti_;
    if (!ok && !sqlite3_get_autocommit(db_)) {
        const GuastoArchivio motivo = guasto_;
        esegui("ROLLBACK");
        guasto_ = motivo;
    }
}

void ArchivioSqlite::chiudiUnita()
{
    sospeso_ = {};
    ultima_ = {};
    assenti_.clear();
    livelli_.clear();
    ripristini_.clear();
    altriPrima_.clear();
    nostriPrima_.clear();
    bloccatiUnita_.clear();
    registro_.clear();
    segni_.clear();
}

bool ArchivioSqlite::segnaConferma(const QString& nome)
{
    if (unitaPersa() || !apriRinviati())
        return false;
    Uso u(istruzione(SegnaConferma, 0, 0,
                     [] { return QByteArray("INSERT OR REPLACE INTO confermati (nome) VALUES (?1)"); }));
    if (!u)
        return false;
    const QByteArray n = nome.toUtf8();
    sqlite3_bind_text(*u, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(*u) == SQLITE_DONE)
        return true;
    fallito();
    return false;
}

int ArchivioSqlite::confermato(const QString& nome)
{
    Uso u(istruzione(Confermato, 0, 0, [] { return QByteArray("SELECT 1 FROM confermati WHERE nome = ?1"); }));
    if (!u)
        return -1;
    const QByteArray n = nome.toUtf8();
    sqlite3_bind_text(*u, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(*u);
    if (rc == SQLITE_ROW)
        return 1;
    if (rc == SQLITE_DONE)
        return 0;
    fallito();
    return -1;
}

bool ArchivioSqlite::dimenticaConferma(const QString& nome)
{
    if (!apriRinviati())
        return false;
    Uso u(istruzione(DimenticaConferma, 0, 0, [] { return QByteArray("DELETE FROM confermati WHERE nome = ?1"); }));
    if (!u)
        return false;
    const QByteArray n = nome.toUtf8();
    sqlite3_bind_text(*u, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(*u) == SQLITE_DONE)
        return true;
    fallito();
    return false;
}

}  // namespace

namespace {
qint64 pidNoto = -1;
qint64 avvioNoto = 0;
}  // namespace

Proprietario Proprietario::diQuestoProcesso(qint64 handle)
{
    // Asked for every record a run locks: the id is asked of the system once, and again in a forked
    // child, which is another process with its own id and start time.
    static const bool figli = pthread_atfork(nullptr, nullptr, [] { pidNoto = -1; }) == 0;
    if (pidNoto < 0 || !figli) {
        pidNoto = getpid();
        char stato = 0;
        if (!statoProcesso(pidNoto, &stato, &avvioNoto))
            avvioNoto = 0;
    }
    return Proprietario{pidNoto, avvioNoto, handle};
}

QString fileArchivioSqlite(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("host.db"));
}

std::shared_ptr<Archivio> apriArchivioSqlite(const QString& cartella, bool crea, GuastoArchivio* guasto)
{
    const QString file = fileArchivioSqlite(cartella);
    const QFileInfo info(file);
    auto rifiuta = [&](Guasto tipo, const QString& testo) {
        if (guasto)
            *guasto = GuastoArchivio{tipo, testo};
        return nullptr;
    };
    const bool esiste = info.exists();
    if (esiste) {
        // SQLite would take an empty file for an empty database: it is no company's store.
        if (!info.isFile() || info.size() == 0)
            return rifiuta(Guasto::NonArchivio, QStringLiteral("il file %1 non è un archivio dell'azienda").arg(file));
    } else if (!crea) {
        return rifiuta(Guasto::Mancante, QStringLiteral("l'archivio dell'azienda %1 non esiste").arg(file));
    } else if (!QDir().mkpath(cartella)) {
        return rifiuta(Guasto::Altro, QStringLiteral("la cartella %1 non può essere creata").arg(cartella));
    }
    const QByteArray percorso = QFile::encodeName(file);
    sqlite3* db = nullptr;
    // The record manager serves one thread: the connection needs no locks of its own.
    const int flag = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (esiste ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(percorso.constData(), &db, flag, nullptr);
    if (rc != SQLITE_OK) {
        const GuastoArchivio g = guastoDa(db ? sqlite3_extended_errcode(db) : rc, file, db ? sqlite3_errmsg(db) : nullptr);
        sqlite3_close(db);
        return rifiuta(g.tipo, g.testo);
    }
    auto archivio = std::make_shared<ArchivioSqlite>(db, file);
    if (!archivio->preparaSchema(!esiste, guasto))
        return nullptr;
    return archivio;
}

bool compattaArchivioSqlite(const QString& cartella, GuastoArchivio* guasto)
{
    const QString file = fileArchivioSqlite(cartella);
    const auto rifiuta = [&](Guasto tipo, const QString& testo) {
        if (guasto)
            *guasto = GuastoArchivio{tipo, testo};
        return false;
    };
    const QFileInfo info(file);
    if (!info.exists())
        return rifiuta(Guasto::Mancante, QStringLiteral("l'archivio dell'azienda %1 non esiste").arg(file));
    if (!info.isFile() || info.size() == 0)
        return rifiuta(Guasto::NonArchivio, QStringLiteral("il file %1 non è un archivio dell'azienda").arg(file));
    sqlite3* db = nullptr;
    const QByteArray percorso = QFile::encodeName(file);
    const int aperto = sqlite3_open_v2(percorso.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> chiudi(db, sqlite3_close);
    const auto fallito = [&](int codice) {
        const GuastoArchivio g = guastoDa(codice, file, db ? sqlite3_errmsg(db) : nullptr);
        return rifiuta(g.tipo, g.testo);
    };
    if (aperto != SQLITE_OK)
        return fallito(db ? sqlite3_extended_errcode(db) : aperto);
    // In exclusive mode the first read takes the store's exclusive lock, which no other connection's
    // open store allows (each holds a shared lock from its first read on): refused then, not waited for.
    sqlite3_busy_timeout(db, 0);
    if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallito(sqlite3_extended_errcode(db));
    // Each table's records, counted before and after.
    const auto conta = [&](std::vector<std::pair<QByteArray, qint64>>& conti) {
        std::vector<QByteArray> tabelle;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            tabelle.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            return false;
        for (const QByteArray& t : tabelle) {
            const QByteArray sql = "SELECT count(*) FROM \"" + t + "\"";
            s = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) {
                sqlite3_finalize(s);
                return false;
            }
            conti.emplace_back(t, sqlite3_column_int64(s, 0));
            sqlite3_finalize(s);
        }
        return true;
    };
    std::vector<std::pair<QByteArray, qint64>> prima;
    if (!conta(prima))
        return fallito(sqlite3_extended_errcode(db));
    if (std::none_of(prima.begin(), prima.end(), [](const auto& t) { return t.first == "blocchi"; }))
        return fallito(SQLITE_NOTADB);
    {
        // A damaged store is left as it is: rewriting it could lose what a repair would save.
        sqlite3_stmt* s = nullptr;
        const bool letto = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) == SQLITE_OK &&
                           sqlite3_step(s) == SQLITE_ROW;
        const bool integro = letto && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
        sqlite3_finalize(s);
        if (!letto)
            return fallito(sqlite3_extended_errcode(db));
        if (!integro)
            return fallito(SQLITE_CORRUPT);
    }
    if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallito(sqlite3_extended_errcode(db));
    std::vector<std::pair<QByteArray, qint64>> dopo;
    if (!conta(dopo))
        return fallito(sqlite3_extended_errcode(db));
    if (dopo != prima)
        return rifiuta(Guasto::Danneggiato,
                       QStringLiteral("l'archivio dell'azienda %1 non contiene più gli stessi record dopo la compattazione")
                           .arg(file));
    // The log folded into the store, so that the file's size is the store's.
    if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallito(sqlite3_extended_errcode(db));
    return true;
}

}  // namespace cellarix::host
