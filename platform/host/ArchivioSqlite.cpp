// The record store on SQLite: one database file per company archive folder, one table per host
// file (f<number>) holding each record's keys and its image, and a table of record locks.
#include "platform/host/Archivio.h"
#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sqlite3.h>
#include <unistd.h>

namespace cellarix::host {

namespace {

// Other programs may hold the store for a moment; a call waits this long before it fails.
constexpr int attesaMassimaMs = 10000;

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

qint64 avvioDiQuestoProcesso()
{
    static qint64 pidNoto = -1;
    static qint64 avvio = 0;
    const qint64 pid = getpid();
    if (pid != pidNoto) {
        char stato = 0;
        if (!statoProcesso(pid, &stato, &avvio))
            avvio = 0;
        pidNoto = pid;
    }
    return avvio;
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

void legaBlob(sqlite3_stmt* s, int indice, const QByteArray& b)
{
    // A null or empty QByteArray must still be an empty blob (the lowest key), never NULL. The
    // bytes are not copied: every statement is reset before the caller's array goes.
    if (b.isEmpty())
        sqlite3_bind_zeroblob(s, indice, 0);
    else
        sqlite3_bind_blob(s, indice, b.constData(), int(b.size()), SQLITE_STATIC);
}

// Binds a record's three keys (?1-?3, NULL for a key the file lacks) and its image (?4), then runs
// the insert or update: ErcodeChiaveDoppia when another record already has that key 1.
int16_t scriviRiga(sqlite3_stmt* s, const ChiaviRecord& chiavi, const QByteArray& immagine)
{
    for (int i = 0; i < 3; ++i) {
        if (!chiavi.k[i].isNull())
            legaBlob(s, i + 1, chiavi.k[i]);
    }
    legaBlob(s, 4, immagine);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_CONSTRAINT)
        return ErcodeChiaveDoppia;
    return rc == SQLITE_DONE ? ErcodeFatto : ErcodeErroreArchivio;
}

QByteArray colonnaBlob(sqlite3_stmt* s, int indice)
{
    const void* dati = sqlite3_column_blob(s, indice);
    const int quanti = sqlite3_column_bytes(s, indice);
    return dati ? QByteArray(static_cast<const char*>(dati), quanti) : QByteArray();
}

class ArchivioSqlite final : public Archivio {
public:
    explicit ArchivioSqlite(sqlite3* db) : db_(db) {}

    ~ArchivioSqlite() override
    {
        for (sqlite3_stmt* s : std::as_const(istruzioni_))
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    bool preparaSchema(QString* errore);

    int16_t cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                  bool inclusivo, QByteArray& immagine) override;
    int16_t trova(int16_t file, const QByteArray& k1, QByteArray& immagine) override;
    int16_t leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                           const Proprietario& chi, QByteArray& immagine) override;
    int16_t scrivi(int16_t file, const QByteArray& immagine, const Proprietario& chi) override;
    int16_t riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                     const Proprietario& chi, QByteArray& salvata) override;
    int16_t cancella(int16_t file, int16_t n, const Posizione& dove,
                     const Proprietario& chi) override;
    bool sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi) override;
    void sbloccaHandle(const Proprietario& chi, int16_t file) override;
    bool iniziaTransazione() override;
    bool confermaTransazione() override;
    void annullaTransazione() override;

private:
    // A prepared statement, reset and unbound when the use ends, so that it holds no read
    // transaction open between calls.
    class Uso {
    public:
        Uso(ArchivioSqlite& a, const QByteArray& sql) : s_(a.prepara(sql)) {}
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
            ok_ = a_.esegui(interna_ ? "SAVEPOINT chiamata" : "BEGIN IMMEDIATE");
        }
        ~Transazione()
        {
            if (ok_ && !chiusa_) {
                if (interna_) {
                    a_.esegui("ROLLBACK TO chiamata");
                    a_.esegui("RELEASE chiamata");
                } else {
                    a_.esegui("ROLLBACK");
                }
            }
        }
        bool ok() const { return ok_; }
        bool conferma()
        {
            chiusa_ = a_.esegui(interna_ ? "RELEASE chiamata" : "COMMIT");
            return chiusa_;
        }

    private:
        ArchivioSqlite& a_;
        bool interna_ = false;
        bool ok_ = false;
        bool chiusa_ = false;
    };

    sqlite3_stmt* prepara(const QByteArray& sql)
    {
        auto it = istruzioni_.constFind(sql);
        if (it != istruzioni_.constEnd())
            return *it;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        istruzioni_.insert(sql, s);
        return s;
    }

    bool esegui(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The first row of a query that returns (k1, img); 0 when found, 9512 when none.
    int16_t primaRiga(Uso& u, QByteArray* k1, QByteArray* immagine)
    {
        const int rc = sqlite3_step(*u);
        if (rc == SQLITE_DONE)
            return ErcodeChiaveInesistente;
        if (rc != SQLITE_ROW)
            return ErcodeErroreArchivio;
        if (k1)
            *k1 = colonnaBlob(*u, 0);
        if (immagine)
            *immagine = colonnaBlob(*u, 1);
        return ErcodeFatto;
    }

    // 0 when no live process other than who's holds a lock on the record, 9502 when one does. The
    // locks of processes that ended are removed on the way.
    int16_t bloccatoDaAltri(int16_t file, const QByteArray& k1, const Proprietario& chi);
    int16_t blocca(int16_t file, const QByteArray& k1, const Proprietario& chi);

    sqlite3* db_;
    QHash<QByteArray, sqlite3_stmt*> istruzioni_;
    QHash<int, sqlite3_stmt*> cerche_;  // the same statements, by the choices of cerca()
};

bool ArchivioSqlite::preparaSchema(QString* errore)
{
    sqlite3_busy_timeout(db_, attesaMassimaMs);
    // WAL lets programs read while another writes; FULL keeps every confirmed write through a
    // power failure.
    QByteArray sql = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN IMMEDIATE;"
                     "CREATE TABLE IF NOT EXISTS blocchi (file INTEGER NOT NULL, k1 BLOB NOT NULL,"
                     " pid INTEGER NOT NULL, avvio INTEGER NOT NULL, handle INTEGER NOT NULL,"
                     " PRIMARY KEY (file, k1, pid, avvio, handle)) WITHOUT ROWID;"
                     "CREATE INDEX IF NOT EXISTS blocchi_pid ON blocchi (pid, avvio, handle);";
    for (const DefinizioneFile& def : fileConosciuti()) {
        const QByteArray t = tabella(def.numero);
        sql += "CREATE TABLE IF NOT EXISTS " + t +
               " (k1 BLOB NOT NULL PRIMARY KEY, k2 BLOB, k3 BLOB, img BLOB NOT NULL) WITHOUT ROWID;";
        for (int16_t n = 2; n <= 3; ++n) {
            if (haChiave(def, n))
                sql += "CREATE INDEX IF NOT EXISTS " + t + "_" + colonna(n) + " ON " + t + " (" +
                       colonna(n) + ", k1);";
        }
    }
    sql += "COMMIT;";
    char* messaggio = nullptr;
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &messaggio) != SQLITE_OK) {
        if (errore)
            *errore = QString::fromUtf8(messaggio ? messaggio : sqlite3_errmsg(db_));
        sqlite3_free(messaggio);
        esegui("ROLLBACK");
        return false;
    }
    return true;
}

int16_t ArchivioSqlite::cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                              bool inclusivo, QByteArray& immagine)
{
    const bool avanti = direzione == Direzione::Avanti;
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
        s = prepara(sql + " LIMIT 1");
    }
    Uso u(s);
    if (!u)
        return ErcodeErroreArchivio;
    if (da) {
        legaBlob(*u, 1, da->chiave);
        if (n != 1)
            legaBlob(*u, 2, da->chiave1);
    }
    return primaRiga(u, nullptr, &immagine);
}

int16_t ArchivioSqlite::trova(int16_t file, const QByteArray& k1, QByteArray& immagine)
{
    Uso u(*this, "SELECT k1, img FROM " + tabella(file) + " WHERE k1 = ?1");
    if (!u)
        return ErcodeErroreArchivio;
    legaBlob(*u, 1, k1);
    return primaRiga(u, nullptr, &immagine);
}

int16_t ArchivioSqlite::bloccatoDaAltri(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    QList<std::pair<qint64, qint64>> altri;
    {
        Uso u(*this, "SELECT DISTINCT pid, avvio FROM blocchi WHERE file = ?1 AND k1 = ?2"
                     " AND NOT (pid = ?3 AND avvio = ?4)");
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
            return ErcodeErroreArchivio;
    }
    for (const auto& [pid, avvio] : altri) {
        if (vivo(pid, avvio))
            return ErcodeRecordBloccato;
        Uso u(*this, "DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2");
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int64(*u, 1, pid);
        sqlite3_bind_int64(*u, 2, avvio);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return ErcodeErroreArchivio;
    }
    return ErcodeFatto;
}

int16_t ArchivioSqlite::blocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    Uso u(*this, "INSERT OR IGNORE INTO blocchi (file, k1, pid, avvio, handle)"
                 " VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!u)
        return ErcodeErroreArchivio;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    sqlite3_bind_int64(*u, 5, chi.handle);
    return sqlite3_step(*u) == SQLITE_DONE ? ErcodeFatto : ErcodeErroreArchivio;
}

int16_t ArchivioSqlite::leggiBloccando(int16_t file, int16_t n, const QByteArray& chiave,
                                       const Proprietario& chi, QByteArray& immagine)
{
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    QByteArray k1;
    QByteArray letta;
    {
        const QByteArray k = colonna(n);
        Uso u(*this, "SELECT k1, img FROM " + tabella(file) + " WHERE " + k + " = ?1 ORDER BY k1 LIMIT 1");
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
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    const ChiaviRecord chiavi = chiaviRecord(*def, immagine);
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    {
        Uso u(*this, "INSERT INTO " + tabella(file) + " (k1, k2, k3, img) VALUES (?1, ?2, ?3, ?4)");
        if (!u)
            return ErcodeErroreArchivio;
        if (const int16_t esito = scriviRiga(*u, chiavi, immagine); esito != ErcodeFatto)
            return esito;
    }
    if (blocca(file, chiavi.k[0], chi) != ErcodeFatto || !tr.conferma())
        return ErcodeErroreArchivio;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::riscrivi(int16_t file, const QByteArray& k1, const QByteArray& immagine,
                                 const Proprietario& chi, QByteArray& salvata)
{
    const DefinizioneFile* def = definizioneFile(file);
    if (!def)
        return ErcodeFileSconosciuto;
    Transazione tr(*this);
    if (!tr.ok())
        return ErcodeErroreArchivio;
    QByteArray vecchia;
    if (const int16_t esito = trova(file, k1, vecchia); esito != ErcodeFatto)
        return esito;
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    QByteArray nuova = immagine;
    if (vecchia.size() > nuova.size())
        nuova.append(vecchia.constData() + nuova.size(), vecchia.size() - nuova.size());
    const ChiaviRecord chiavi = chiaviRecord(*def, nuova);
    {
        Uso u(*this, "UPDATE " + tabella(file) + " SET k1 = ?1, k2 = ?2, k3 = ?3, img = ?4 WHERE k1 = ?5");
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 5, k1);
        if (const int16_t esito = scriviRiga(*u, chiavi, nuova); esito != ErcodeFatto)
            return esito;
    }
    if (blocca(file, chiavi.k[0], chi) != ErcodeFatto || !tr.conferma())
        return ErcodeErroreArchivio;
    salvata = nuova;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::cancella(int16_t file, int16_t n, const Posizione& dove,
                                 const Proprietario& chi)
{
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
        const QByteArray k = colonna(n);
        int16_t esito;
        {
            Uso u(*this, "SELECT k1, NULL FROM " + t + " WHERE " + k + " = ?1 AND k1 = ?2");
            if (!u)
                return ErcodeErroreArchivio;
            legaBlob(*u, 1, dove.chiave);
            legaBlob(*u, 2, dove.chiave1);
            esito = primaRiga(u, &k1, nullptr);
        }
        if (esito == ErcodeChiaveInesistente) {
            Uso u(*this, "SELECT k1, NULL FROM " + t + " WHERE " + k + " = ?1 ORDER BY k1 LIMIT 1");
            if (!u)
                return ErcodeErroreArchivio;
            legaBlob(*u, 1, dove.chiave);
            esito = primaRiga(u, &k1, nullptr);
        }
        if (esito != ErcodeFatto)
            return esito;
    }
    if (const int16_t esito = bloccatoDaAltri(file, k1, chi); esito != ErcodeFatto)
        return esito;
    {
        Uso u(*this, "DELETE FROM " + t + " WHERE k1 = ?1");
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return ErcodeErroreArchivio;
    }
    {
        Uso u(*this, "DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2");
        if (!u)
            return ErcodeErroreArchivio;
        sqlite3_bind_int(*u, 1, file);
        legaBlob(*u, 2, k1);
        if (sqlite3_step(*u) != SQLITE_DONE)
            return ErcodeErroreArchivio;
    }
    return tr.conferma() ? ErcodeFatto : ErcodeErroreArchivio;
}

bool ArchivioSqlite::sblocca(int16_t file, const QByteArray& k1, const Proprietario& chi)
{
    Uso u(*this, "DELETE FROM blocchi WHERE file = ?1 AND k1 = ?2 AND pid = ?3 AND avvio = ?4");
    if (!u)
        return false;
    sqlite3_bind_int(*u, 1, file);
    legaBlob(*u, 2, k1);
    sqlite3_bind_int64(*u, 3, chi.pid);
    sqlite3_bind_int64(*u, 4, chi.avvio);
    return sqlite3_step(*u) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

void ArchivioSqlite::sbloccaHandle(const Proprietario& chi, int16_t file)
{
    Uso u(*this, "DELETE FROM blocchi WHERE pid = ?1 AND avvio = ?2 AND handle = ?3"
                 " AND (?4 < 0 OR file = ?4)");
    if (!u)
        return;
    sqlite3_bind_int64(*u, 1, chi.pid);
    sqlite3_bind_int64(*u, 2, chi.avvio);
    sqlite3_bind_int64(*u, 3, chi.handle);
    sqlite3_bind_int(*u, 4, file);
    sqlite3_step(*u);
}

bool ArchivioSqlite::iniziaTransazione()
{
    return sqlite3_get_autocommit(db_) && esegui("BEGIN IMMEDIATE");
}

bool ArchivioSqlite::confermaTransazione()
{
    if (sqlite3_get_autocommit(db_))
        return false;
    if (esegui("COMMIT"))
        return true;
    esegui("ROLLBACK");
    return false;
}

void ArchivioSqlite::annullaTransazione()
{
    if (!sqlite3_get_autocommit(db_))
        esegui("ROLLBACK");
}

}  // namespace

Proprietario Proprietario::diQuestoProcesso(qint64 handle)
{
    return Proprietario{getpid(), avvioDiQuestoProcesso(), handle};
}

QString fileArchivioSqlite(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("host.db"));
}

std::shared_ptr<Archivio> apriArchivioSqlite(const QString& cartella, bool crea, QString* errore)
{
    if (crea && !QDir().mkpath(cartella)) {
        if (errore)
            *errore = QStringLiteral("cartella non creata: %1").arg(cartella);
        return nullptr;
    }
    const QByteArray percorso = QFile::encodeName(fileArchivioSqlite(cartella));
    sqlite3* db = nullptr;
    const int flag = SQLITE_OPEN_READWRITE | (crea ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(percorso.constData(), &db, flag, nullptr) != SQLITE_OK) {
        if (errore)
            *errore = QString::fromUtf8(db ? sqlite3_errmsg(db) : "sqlite") + QStringLiteral(": ") +
                      QFile::decodeName(percorso);
        sqlite3_close(db);
        return nullptr;
    }
    auto archivio = std::make_shared<ArchivioSqlite>(db);
    if (!archivio->preparaSchema(errore))
        return nullptr;
    return archivio;
}

}  // namespace cellarix::host
