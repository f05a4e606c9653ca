#pragma once
// The record store on SQLite, as the files that implement it share it: one database file per
// company archive folder, one table per host file (f<number>) holding each record's keys and its
// image, and a table of record locks. One connection serves one thread; its prepared statements
// live as long as it does and are reset after every use, so no statement holds a read transaction
// between calls.
#include "platform/host/Archivio.h"
#include "platform/host/ArchivioSqliteAnticipo.h"
#include "platform/host/ArchivioSqliteLetti.h"
#include "platform/host/ArchivioSqliteTenute.h"
#include "platform/host/Chiavi.h"
#include "platform/host/LetturaAPezzi.h"
#include "platform/host/RecordManager.h"
#include "platform/win/AttesaDati.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cellarix::host::detail {

// The page cache outside a unit, and a unit's: a transaction of many calls keeps the pages it
// changes in memory up to a bound that does not grow with the store. A unit whose changes are image
// rewrites (a definitive print) holds them and writes them in key order, each page changed once: a
// small cache does. One that writes many records as they come, in no order (a load, a maintenance
// run), would spill pages to the log and change them again: past scrittePerCacheGrande such writes
// its cache grows. The cache goes back to its size afterwards.
constexpr const char* cacheNormale = "PRAGMA cache_size=-2000";
// A whole read: its b-tree's inner pages and the look-ups beside it. The pages it copies are not asked
// again, and a larger cache would only grow the memory the read touches, a fault each new page.
constexpr const char* cacheCopia = "PRAGMA cache_size=-256";
constexpr const char* cacheUnita = "PRAGMA cache_size=-8192";
constexpr const char* cacheUnitaGrande = "PRAGMA cache_size=-65536";
constexpr sqlite3_int64 scrittePerCacheGrande = 256;

// A page holds an invoice or a delivery note (about 1,400 bytes) whole: in pages of 4 KB the part
// beyond 1,000 bytes spilled into a page of its own, which each rewrite of the record wrote again.
constexpr int bytePaginaArchivio = 8192;

inline QByteArray tabella(int16_t file)
{
    return "f" + QByteArray::number(file);
}

inline QByteArray colonna(int16_t n)
{
    return "k" + QByteArray::number(n);
}

inline void legaBlob(sqlite3_stmt* s, int indice, QByteArrayView b)
{
    // A null or empty array must still be an empty blob (the lowest key), never NULL. The bytes
    // are not copied: every statement is reset before the caller's array goes.
    if (b.isEmpty())
        sqlite3_bind_zeroblob(s, indice, 0);
    else
        sqlite3_bind_blob(s, indice, b.data(), int(b.size()), SQLITE_STATIC);
}

inline QByteArray colonnaBlob(sqlite3_stmt* s, int indice)
{
    const void* dati = sqlite3_column_blob(s, indice);
    const int quanti = sqlite3_column_bytes(s, indice);
    return dati ? QByteArray(static_cast<const char*>(dati), quanti) : QByteArray();
}

// The blob into dest: a buffer of dest's own, shared with no one and large enough, is filled again
// instead of a new one made (a read per record would else allocate one each).
inline void copiaBlob(sqlite3_stmt* s, int indice, QByteArray& dest)
{
    const void* dati = sqlite3_column_blob(s, indice);
    const int quanti = sqlite3_column_bytes(s, indice);
    if (!dati) {
        dest = QByteArray();
    } else if (dest.isDetached() && dest.capacity() >= quanti) {
        dest.resize(quanti);
        std::memcpy(dest.data(), dati, size_t(quanti));
    } else {
        dest = QByteArray(static_cast<const char*>(dati), quanti);
    }
}

// A key that only refers to the caller's bytes (chiaveInBuffer) is copied before it is kept.
inline QByteArray propria(const QByteArray& k)
{
    return k.isNull() || const_cast<QByteArray&>(k).data_ptr().d_ptr() ? k : QByteArray(k.constData(), k.size());
}

inline GuastoArchivio guastoDa(int codiceSqlite, const QString& file, const char* messaggio)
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
    AnticipaEntro,
    HaBlocco,
    HaBlocchiHandle,
    SegnaConferma,
    Confermato,
    DimenticaConferma,
    ConfermeCon,
    AggiornaImmagine,
    BlocchiPresenti,
    AggiornaToppa,
    AnticipaStessa,
    AnticipaCoppia,
    AnticipaCoppiaEntro,
    Scorri,
    ScorriUltima,
};

class ArchivioSqlite final : public Archivio {
public:
    ArchivioSqlite(sqlite3* db, const QString& file) : db_(db), file_(file) { registraNominati(); }

    ~ArchivioSqlite() override
    {
        togliNominati();
        for (sqlite3_stmt* s : std::as_const(istruzioni_))
            sqlite3_finalize(s);
        for (const auto& [sql, s] : fissi_)
            sqlite3_finalize(s);
        sqlite3_finalize(blocco_);
        sqlite3_close(db_);
    }

    // The schema of a company store; with crea the missing tables are made, else a store without
    // them is refused. Never takes the write lock for a store that is whole.
    bool preparaSchema(bool crea, GuastoArchivio* guasto);

    int16_t cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                  bool inclusivo, QByteArray& immagine, const QByteArray& entro = {}) override;
    bool continua(int16_t file, int16_t n, QByteArrayView rec, QByteArray& immagine) override;
    int16_t scorri(int16_t file, const std::function<bool(QByteArrayView)>& ogni, QByteArray& ultima) override;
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
    bool tieneBloccoScrittura() const override { return sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE; }
    bool segnaConferma(const QString& nome, const QByteArray& dati) override;
    int confermato(const QString& nome, QByteArray* dati) override;
    bool dimenticaConferma(const QString& nome) override;
    QStringList conferme(const QString& prefisso, bool* ok) override;
    GuastoArchivio ultimoGuasto() const override { return guasto_; }
    QString cartella() const override;
    QString titolareBlocco() const override { return titolare_; }
    void impostaAttesa(int millisecondi) override
    {
        // A negative wait is the store's own.
        attesaMs_ = std::max(millisecondi, -1);
        attesaOra_ = attesaMs_;
    }
    // Other programs may hold the store for a moment: a write waits for them (the store's wait,
    // shown to the user), or with si false fails at once.
    void attendi(bool si)
    {
        attesaOra_ = si ? attesaMs_ : 0;
        sqlite3_busy_handler(db_, win::attendiDati, &attesaOra_);
    }
    void ricordaLetture(int16_t file, bool si) override { letti_.imposta(file, si); }
    void ricordaLetta(int16_t file, const QByteArray& k1, const QByteArray& immagine) override
    {
        if (!unitaAperta())
            return;
        QByteArray letta = immagine;
        tenute_.applica(file, k1, letta);
        ricordaUltima(file, k1, letta);
    }
    void leggiCopiando(bool si) override
    {
        // The map is changed only while no read holds a page of it.
        chiudiBlocco();
        const int prima = copiando_;
        copiando_ = std::max(0, copiando_ + (si ? 1 : -1));
        if ((prima == 0) != (copiando_ == 0)) {
            // Between calls no statement holds a mapped page, so the map can go and come back.
            const QByteArray sql = "PRAGMA mmap_size=" + QByteArray::number(copiando_ > 0 ? 0 : mappa_);
            sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
            // Copied many pages at a time, one read of the system each.
            LetturaAPezzi(db_, copiando_ > 0);
            // A whole read does not come back to the pages it copied: they need no more room than
            // a small cache; inside a unit, the usual one, as the unit's larger cache is for what it writes.
            if (copiando_ > 0) {
                sqlite3_stmt* s = nullptr;
                if (sqlite3_prepare_v2(db_, "PRAGMA cache_size", -1, &s, nullptr) == SQLITE_OK &&
                    sqlite3_step(s) == SQLITE_ROW)
                    cachePrimaDellaCopia_ = sqlite3_column_int64(s, 0);
                sqlite3_finalize(s);
                sqlite3_exec(db_, livello_ > 0 ? cacheNormale : cacheCopia, nullptr, nullptr, nullptr);
            } else {
                sqlite3_exec(db_, ("PRAGMA cache_size=" + QByteArray::number(cachePrimaDellaCopia_)).constData(),
                             nullptr, nullptr, nullptr);
            }
        }
    }
    void leggiInBlocco(bool si) override
    {
        inBlocco_ = std::max(0, inBlocco_ + (si ? 1 : -1));
        if (inBlocco_ == 0)
            chiudiBlocco();
    }
    QByteArray timbro() override
    {
        if (!anticipoPossibile())
            return {};
        // Asked once per record by a scan that keeps what it looked up: while the store stays as it
        // was, the same bytes are handed out again (shared, not made anew).
        if (timbroVistoValido() && !timbroDatoByte_.isEmpty())
            return timbroDatoByte_;
        const Timbro t = timbroAttuale();
        vistoTimbro(t);
        QByteArray b(qsizetype(t.intestazione.size() + sizeof t.modifiche + sizeof t.annullamenti), Qt::Uninitialized);
        char* p = b.data();
        std::memcpy(p, t.intestazione.data(), t.intestazione.size());
        p += t.intestazione.size();
        std::memcpy(p, &t.modifiche, sizeof t.modifiche);
        std::memcpy(p + sizeof t.modifiche, &t.annullamenti, sizeof t.annullamenti);
        timbroDatoByte_ = b;
        return b;
    }
    quint64 generazioneTimbro() override
    {
        if (!anticipoPossibile())
            return 0;
        if (!timbroVistoValido())
            vistoTimbro(timbroAttuale());
        return generazioneTimbro_;
    }

private:
    // A run of reads in one read transaction (leggiInBlocco): a statement stepped to its row and left
    // there keeps the transaction open between the calls, outside any transaction of the caller's, so
    // every check of the connection's own transactions stays as it is. Only in WAL mode, where
    // writers go on committing beside it; in a store without it a reader would hold them back.
    void apriBlocco()
    {
        if (inBlocco_ == 0 || bloccoAperto_ || !wal_ || !sqlite3_get_autocommit(db_))
            return;
        // No cursor: the schema's version is read from the header the transaction holds anyway.
        if (!blocco_ && sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &blocco_,
                                           nullptr) != SQLITE_OK) {
            sqlite3_finalize(blocco_);
            blocco_ = nullptr;
            return;
        }
        // Taken before the transaction begins: a commit between the two shows at its end.
        inizioBlocco_ = anticipoPossibile() ? indiceWal_.leggi() : IntestazioneWal::Copia{};
        if (sqlite3_step(blocco_) != SQLITE_ROW) {
            sqlite3_reset(blocco_);
            return;
        }
        bloccoAperto_ = true;
    }
    void chiudiBlocco()
    {
        if (!bloccoAperto_)
            return;
        sqlite3_reset(blocco_);
        bloccoAperto_ = false;
        // What others committed meanwhile was not seen, though it moved the stamps that rows read
        // ahead or kept were read under: none of them is proof of the store as it is now.
        if (!indiceWal_.aperta() || indiceWal_.leggi() != inizioBlocco_)
            ++annullamenti_;
    }
    int inBlocco_ = 0;
    bool bloccoAperto_ = false;
    sqlite3_stmt* blocco_ = nullptr;
    IntestazioneWal::Copia inizioBlocco_{};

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
            a_.chiudiBlocco();
            interna_ = !sqlite3_get_autocommit(a_.db_);
            // What the unit holds is stored before a savepoint, which could not take it back.
            ok_ = (!interna_ || (a_.scriviTenute(-1) && a_.apriRinviati())) &&
                  a_.esegui(interna_ ? "SAVEPOINT chiamata" : "BEGIN IMMEDIATE");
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

    // Inside the unit and outside its savepoints, a rewrite that leaves the record's keys and length
    // as they were is held (tenute_) instead of written: what it changed, written in key order when
    // the unit commits, or earlier when the file is read otherwise than by key 1, a savepoint opens,
    // or too much is held. Every read by key 1 inside the unit sees what is held; a rollback drops it.
    bool tenibili() const
    {
        return unitaAperta() && std::none_of(livelli_.begin(), livelli_.end(), [](const Livello& l) { return l.aperto; });
    }
    // Replaces the record's image vecchia (as the unit sees it) with nuova, of the same keys: held
    // when it can be, else written now (after what is held for the file). False when the store
    // refused (the unit then lost).
    bool scriviOTieni(int16_t file, const QByteArray& k1, const QByteArray& vecchia, const QByteArray& nuova)
    {
        if (tenibili() && vecchia.size() == nuova.size()) {
            // The bytes changed, from the first to the last: eight at a time, then one by one.
            const char* v = vecchia.constData();
            const char* n = nuova.constData();
            qsizetype da = 0;
            qsizetype a = nuova.size();
            while (a - da >= 8 && std::memcmp(v + da, n + da, 8) == 0)
                da += 8;
            while (da < a && v[da] == n[da])
                ++da;
            while (a - da >= 8 && std::memcmp(v + a - 8, n + a - 8, 8) == 0)
                a -= 8;
            while (a > da && v[a - 1] == n[a - 1])
                --a;
            if (da == a || tenute_.tieni(file, k1, nuova, da, a)) {
                ++tenuteFatte_;
                return tenute_.byte() <= byteTenutiMassimi || scriviTenute(-1);
            }
        }
        return scriviTenute(file) && scriviImmagine(file, k1, nuova);
    }
    // Writes what is held for the file (every file when file < 0) in key order. A store that refuses
    // one has lost a change of the unit: the whole of it is taken back, and nothing of it can be stored.
    bool scriviTenute(int16_t file);
    // Rows the unit wrote as they came, apart from writing what it held.
    sqlite3_int64 scritteDirette() const { return sqlite3_total_changes64(db_) - tenuteScritte_ - scritteInizio_; }
    void cacheSecondoScritture()
    {
        // A copying read keeps the usual cache; the writes after it make the cache grow.
        if (cacheGrande_ || copiando_ > 0 || !unitaAperta() || scritteDirette() < scrittePerCacheGrande)
            return;
        cacheGrande_ = true;
        sqlite3_exec(db_, cacheUnitaGrande, nullptr, nullptr, nullptr);
    }
    bool cacheGrande_ = false;  // the unit's cache has grown
    sqlite3_int64 modifiche() const { return sqlite3_total_changes64(db_) + tenuteFatte_ - tenuteScritte_; }
    static constexpr size_t byteTenutiMassimi = size_t(96) << 20;
    RiscrittureTenute tenute_;
    sqlite3_int64 tenuteFatte_ = 0;   // rewrites held, counted as changes of the store
    sqlite3_int64 tenuteScritte_ = 0;  // and the changes their writing made, not counted again
    sqlite3_int64 scritteInizio_ = 0;  // rows the connection had changed at the unit's start, apart from writing what was held
    bool toppaPronta_ = false;         // the SQL function that writes what is held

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
            copiaBlob(*u, 1, *immagine);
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
    // This process's presence file beside the store, made before a row names it (see Presenza.h);
    // false, the reason in guasto_, when it cannot be made.
    bool presenzaPronta(const Proprietario& chi);
    // Tells the tidying of presence files which holders the rows and notes of this store name.
    void registraNominati();
    void togliNominati();
    std::optional<bool> nomina(qint64 avvio);
    int16_t blocca(int16_t file, const QByteArray& k1, const Proprietario& chi);

    // Read-ahead: possible only in WAL mode. This connection's own uncommitted writes, which the WAL
    // index does not show, are in its counts of changes and of changes taken back.
    bool anticipoPossibile() { return wal_ && (indiceWal_.aperta() || apriIndiceWal()); }
    bool apriIndiceWal();
    bool anticipoValido(const Anticipo& a) const
    {
        return a.valido && annullamenti_ == a.annullamenti && modifiche() == a.modifiche &&
               indiceWal_.uguale(a.intestazione);
    }
    // The bytes of the store and its write-ahead log (sizes only: no descriptor of them is opened).
    qint64 dimensione() const { return QFileInfo(file_).size() + QFileInfo(file_ + QStringLiteral("-wal")).size(); }
    Timbro timbroAttuale() const { return Timbro{indiceWal_.leggi(), modifiche(), annullamenti_}; }
    int16_t cercaAnticipando(int16_t file, int16_t n, const Posizione& da, const QByteArray& entro,
                             QByteArray& immagine);
    int16_t riempi(Anticipo& a, const Posizione& da, int lotto, const QByteArray& entro);
    // What continua() needs seldom, apart from it: the batch of another file or key, and where a
    // position ends for the kind of record the scan has come to.
    Q_DECL_COLD_FUNCTION Anticipo* anticipoDi(int16_t file, int16_t n);
    Q_DECL_COLD_FUNCTION bool finePosizioneDi(Anticipo& a, QByteArrayView rec, char tipo);

    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> fissi_;  // by the literal's address
    QString file_;
    int attesaMs_ = -1;          // -1: the store's own wait (win::attesaDatiMs)
    int attesaOra_ = attesaMs_;  // what the busy handler waits now
    int livello_ = 0;  // transactions open: 1 the outer one, each further one a savepoint
    QHash<quint32, sqlite3_stmt*> istruzioni_;
    QHash<int, sqlite3_stmt*> cerche_;  // the same statements, by the choices of cerca()
    GuastoArchivio guasto_;
    qint64 presenzaPer_ = 0;  // the holder whose presence file is known made
    QString titolare_;        // who holds the record refused last
    bool wal_ = false;
    IntestazioneWal indiceWal_;
    std::array<Anticipo, 4> anticipi_;
    size_t ultimoAnticipo_ = 0;  // the one continua() served last
    quint64 usi_ = 0;
    Letti letti_;
    qint64 mappa_ = 0;  // the map's size the store was opened with
    int copiando_ = 0;  // leggiCopiando(true) not yet undone
    qint64 cachePrimaDellaCopia_ = 0;  // the page cache's size (PRAGMA cache_size) before copying
    quint64 annullamenti_ = 0;  // statements and transactions taken back, in part or whole
    Timbro timbroDato_;  // the stamp seen last by timbro() or generazioneTimbro(), its bytes, its number
    QByteArray timbroDatoByte_;
    quint64 generazioneTimbro_ = 0;
    // The stamp seen last is still the store's: compared where it lies, with no copy of it made.
    bool timbroVistoValido() const
    {
        return generazioneTimbro_ != 0 && timbroDato_.annullamenti == annullamenti_ &&
               timbroDato_.modifiche == modifiche() && indiceWal_.uguale(timbroDato_.intestazione);
    }
    void vistoTimbro(const Timbro& t)
    {
        if (t == timbroDato_ && generazioneTimbro_ != 0)
            return;
        timbroDato_ = t;
        timbroDatoByte_.clear();
        ++generazioneTimbro_;
    }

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
        cacheSecondoScritture();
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
            ultima_ = {file, propria(k1), immagine, modifiche(), annullamenti_};
    }
    bool ultimaUguale(int16_t file, const QByteArray& k1, QByteArray& immagine) const
    {
        if (ultima_.file != file || ultima_.modifiche != modifiche() ||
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
        assenti_[size_t(file)].insert(propria(k1));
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
    // Every write outside a transaction of its own comes here first: a run's shared read ends, as a
    // read transaction that others wrote past could not become a write.
    bool apriRinviati()
    {
        chiudiBlocco();
        for (Livello& l : livelli_) {
            if (!l.aperto) {
                if (!scriviTenute(-1) || !esegui("SAVEPOINT unita"))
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

}  // namespace cellarix::host::detail
