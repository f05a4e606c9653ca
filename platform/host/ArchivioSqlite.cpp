// Opening a company's store (the schema made or brought up to date) and compacting it. A store
// that cannot be opened is reported by kind (missing, in use, damaged, not a store, read-only,
// disk full), never taken for an empty one.
#include "platform/host/ArchivioSqliteInterno.h"
#include "platform/host/LetturaAPezzi.h"
#include "platform/win/DiscoLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace cellarix::host {

namespace detail {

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
    attendi(true);

    // What the store holds, read without any lock that another program's write would hold back:
    // its tables and indexes, and the columns of the notes as "confermati.<column>".
    QSet<QByteArray> presenti;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_,
                               "SELECT name FROM sqlite_master"
                               " UNION ALL SELECT 'confermati.' || name FROM pragma_table_info('confermati')",
                               -1, &s, nullptr) != SQLITE_OK) {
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
        mancanti += "CREATE TABLE IF NOT EXISTS confermati (nome TEXT NOT NULL PRIMARY KEY, dati BLOB) WITHOUT ROWID;";
    // A store made before notes carried data gets the column: a change of the schema alone, no
    // note rewritten.
    const bool senzaDati = presenti.contains("confermati") && !presenti.contains("confermati.dati");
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
    mappa_ = std::max<qint64>(qint64(256) << 20, dimensione() * 2);
    sqlite3_exec(db_, ("PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=" + QByteArray::number(mappa_))
                          .constData(),
                 nullptr, nullptr, nullptr);
    if (crea && presenti.isEmpty())
        sqlite3_exec(db_, ("PRAGMA page_size=" + QByteArray::number(bytePaginaArchivio)).constData(), nullptr, nullptr,
                     nullptr);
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
        attendi(false);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            wal_ = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal") == 0;
        sqlite3_finalize(s);
        attendi(true);
    }

    if (mancanti.isEmpty() && !senzaDati)
        return true;
    // A new store, or one made before some host file was known: only then is a write needed.
    const auto esegui = [&](const QByteArray& sql) {
        char* messaggio = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &messaggio) == SQLITE_OK)
            return true;
        const int codice = sqlite3_extended_errcode(db_);
        if (guasto)
            *guasto = guastoDa(codice, file_, messaggio);
        sqlite3_free(messaggio);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (!esegui("BEGIN IMMEDIATE;" + mancanti))
        return false;
    if (senzaDati) {
        // Another program may have added it while this one waited for the lock.
        sqlite3_stmt* s = nullptr;
        const bool letto = sqlite3_prepare_v2(db_, "SELECT count(*) FROM pragma_table_info('confermati') WHERE name = 'dati'",
                                              -1, &s, nullptr) == SQLITE_OK &&
                           sqlite3_step(s) == SQLITE_ROW;
        const bool aggiunta = letto && sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
        if (!letto) {
            if (guasto)
                *guasto = guastoDa(sqlite3_extended_errcode(db_), file_, sqlite3_errmsg(db_));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (!aggiunta && !esegui("ALTER TABLE confermati ADD COLUMN dati BLOB"))
            return false;
    }
    return esegui("COMMIT");
}

}  // namespace detail

using detail::ArchivioSqlite;
using detail::guastoDa;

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
    // Looked at before anything is made there: the store is never opened through a network folder,
    // nor through a link that leads onto one.
    if (const QString rete = win::fileNonLocale(file); !rete.isEmpty())
        return rifiuta(Guasto::NonLocale, rete);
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
    sqlite3* db = nullptr;
    // The record manager serves one thread: the connection needs no locks of its own.
    const int flag = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (esiste ? 0 : SQLITE_OPEN_CREATE);
    // Judged again on the file opened, before its first read: the name may lead elsewhere by now.
    QString rete;
    const int rc = win::apriDatabaseLocale(file, &db, flag, detail::NomeLetturaAPezzi(), &rete);
    if (!rete.isEmpty())
        return rifiuta(Guasto::NonLocale, rete);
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
    if (const QString rete = win::fileNonLocale(file); !rete.isEmpty())
        return rifiuta(Guasto::NonLocale, rete);
    const QFileInfo info(file);
    if (!info.exists())
        return rifiuta(Guasto::Mancante, QStringLiteral("l'archivio dell'azienda %1 non esiste").arg(file));
    if (!info.isFile() || info.size() == 0)
        return rifiuta(Guasto::NonArchivio, QStringLiteral("il file %1 non è un archivio dell'azienda").arg(file));
    sqlite3* db = nullptr;
    QString rete;
    const int aperto = win::apriDatabaseLocale(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr, &rete);
    if (!rete.isEmpty())
        return rifiuta(Guasto::NonLocale, rete);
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
    // A store made with pages of another size gets those of a new store: the size changes only outside
    // WAL mode, and WAL mode comes back whatever the rewrite did.
    int pagina = 0;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            pagina = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    const bool ridimensiona = pagina != detail::bytePaginaArchivio;
    if (ridimensiona && sqlite3_exec(db,
                                     ("PRAGMA journal_mode=DELETE; PRAGMA page_size=" +
                                      QByteArray::number(detail::bytePaginaArchivio))
                                         .constData(),
                                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallito(sqlite3_extended_errcode(db));
    const int compattato = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    const int codiceVacuum = sqlite3_extended_errcode(db);
    if (ridimensiona && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK &&
        compattato == SQLITE_OK)
        return fallito(sqlite3_extended_errcode(db));
    if (compattato != SQLITE_OK)
        return fallito(codiceVacuum);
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
