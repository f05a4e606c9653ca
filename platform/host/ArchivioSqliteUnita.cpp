// Units of work: a transaction spanning many calls, nested ones as savepoints (opened only once
// something is written in them), the locks taken inside the unit kept in memory until it ends, and
// the names noted in a transaction that tell a later start it was confirmed.
#include "platform/host/ArchivioSqliteInterno.h"

#include <algorithm>
#include <cstring>

namespace cellarix::host::detail {

namespace {

// cellarix_toppa(img, da, byte): img with byte in place from byte da on, as long as it was.
void toppa(sqlite3_context* c, int, sqlite3_value** v)
{
    // For an empty blob SQLite returns a null pointer and a size of 0, which is why both copies
    // further down are guarded by their sizes.
    const auto* img = static_cast<const char*>(sqlite3_value_blob(v[0]));
    const int n = sqlite3_value_bytes(v[0]);
    const sqlite3_int64 da = sqlite3_value_int64(v[1]);
    const auto* byte = static_cast<const char*>(sqlite3_value_blob(v[2]));
    const int m = sqlite3_value_bytes(v[2]);
    // The patch must lie wholly inside the image: with 10 bytes, 3 bytes from 8 would end at 11
    // and are refused, while 2 bytes from 8 fit. The image therefore never changes length here.
    if (da < 0 || da + m > n) {
        sqlite3_result_error(c, "cellarix_toppa: fuori dall'immagine", -1);
        return;
    }
    // sqlite3_malloc(0) returns null, which would be taken for lack of memory, so an empty image
    // still asks for one byte.
    char* r = static_cast<char*>(sqlite3_malloc(n > 0 ? n : 1));
    if (!r) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (n > 0)
        std::memcpy(r, img, size_t(n));
    if (m > 0)
        std::memcpy(r + da, byte, size_t(m));
    // The buffer passes to SQLite, which frees it with sqlite3_free; it must not be touched after
    // this call.
    sqlite3_result_blob(c, r, n, sqlite3_free);
}

}  // namespace

// Sends the held rewrites to the store, for one file or, with a negative number, for every file. A
// failure takes the whole transaction back: the calls that held those rewrites have already
// reported success, so a commit without them would lose changes silently.
bool ArchivioSqlite::scriviTenute(int16_t file)
{
    if (file < 0 ? tenute_.vuote() : !tenute_.tiene(file))
        return true;
    // The SQL function is registered on the connection the first time something held has to be
    // written, and before the UPDATE that names it is prepared.
    if (!toppaPronta_) {
        if (sqlite3_create_function_v2(db_, "cellarix_toppa", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                       nullptr, toppa, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fallito();
            tenute_.svuota();
            if (!sqlite3_get_autocommit(db_)) {
                // The reason is kept across the ROLLBACK, so that the caller sees the first
                // failure and not the outcome of the clean-up.
                const GuastoArchivio motivo = guasto_;
                esegui("ROLLBACK");
                guasto_ = motivo;
            }
            return false;
        }
        toppaPronta_ = true;
    }
    // The change counter is read before and after, because a rewrite already counted when it was
    // held would otherwise count again as it reaches its row. The difference goes to
    // tenuteScritte_, which iniziaTransazione subtracts: with 500 changes in all and 120 of them
    // held ones, a unit starts from 380.
    const sqlite3_int64 prima = sqlite3_total_changes64(db_);
    const auto scrivi = [&](int16_t f, const RiscrittureTenute::Toppa& t) {
        // OR FAIL leaves in place what a failing statement has already done. Nothing depends on
        // that being undone, since any failure here ends in a rollback of the whole transaction.
        Uso u(istruzione(AggiornaToppa, f, 0, [&] {
            return "UPDATE OR FAIL " + tabella(f) + " SET img = cellarix_toppa(img, ?2, ?3) WHERE k1 = ?1";
        }));
        if (!u)
            return false;
        legaBlob(*u, 1, t.k1);
        sqlite3_bind_int(*u, 2, t.da);
        legaBlob(*u, 3, t.byte);
        if (sqlite3_step(*u) == SQLITE_DONE)
            return true;
        fallito();
        return false;
    };
    const bool ok = file < 0 ? tenute_.scriviTutte(scrivi)
                             : tenute_.scrivi(file, [&](const RiscrittureTenute::Toppa& t) { return scrivi(file, t); });
    // Counted when they were held.
    tenuteScritte_ += sqlite3_total_changes64(db_) - prima;
    // scrivi has dropped the rewrites of its file even when one was refused, so there is no trying
    // again: the rest is dropped too and the transaction goes.
    if (!ok) {
        tenute_.svuota();
        const GuastoArchivio motivo = guasto_;
        if (!sqlite3_get_autocommit(db_))
            esegui("ROLLBACK");
        guasto_ = motivo;
    }
    return ok;
}

// Opens the unit, or a nested level when one is already open. Each call that returns true must be
// matched by one confermaTransazione or annullaTransazione, which count the levels back down.
bool ArchivioSqlite::iniziaTransazione(bool attendi)
{
    if (unitaPersa())
        return false;
    if (!sqlite3_get_autocommit(db_)) {
        // A transaction inside another (a posting of the movement library inside a run that
        // writes as one unit): it joins the outer one and can be taken back on its own.
        if (livello_ == 0)
            return false;
        // The level starts without a savepoint (false) and notes how many images ripristini_
        // holds; taking the level back restores those added beyond that number.
        livelli_.push_back({false, ripristini_.size()});
        ++livello_;
        apriSegno();
        return true;
    }
    chiudiBlocco();
    sqlite3_exec(db_, cacheUnita, nullptr, nullptr, nullptr);
    cacheGrande_ = false;
    if (!attendi)
        this->attendi(false);
    // IMMEDIATE takes the write lock now, so that a busy store is met here, before any work, and
    // not at the unit's first write.
    const bool ok = esegui("BEGIN IMMEDIATE");
    if (!attendi)
        this->attendi(true);
    if (ok) {
        livello_ = 1;
        scritteInizio_ = sqlite3_total_changes64(db_) - tenuteScritte_;
        io_ = Proprietario::diQuestoProcesso(0);
        // Read after BEGIN IMMEDIATE, not before: from then on no other connection can write to
        // blocchi, so the locks loaded stay true until the unit ends and need no further lookup.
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
    // A lost unit can only report false, but the callers still close their levels one by one, so
    // the count must go down with them until the outermost one clears the state.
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
    // What is held reaches the store in key order: each page is changed once and done with, so
    // the unit's cache would only hold pages that are written at the commit anyway. Not when the
    // unit wrote much at once besides: those pages would be spilled and changed again.
    if (!tenute_.vuote() && scritteDirette() < scrittePerCacheGrande)
        sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
    // Both must come before chiudiUnita, which empties the memory they write from, and before
    // COMMIT, so that records and locks are stored together. If the rewrites fail, their
    // transaction is already rolled back and the locks must not be written outside it.
    bool ok = scriviTenute(-1) && scriviBlocchiUnita();
    livello_ = 0;
    chiudiUnita();
    ok = ok && esegui("COMMIT");
    // A failed COMMIT can leave the transaction open, hence the ROLLBACK. Where scriviTenute has
    // already rolled back, this one finds nothing to undo, and the saved reason hides its error.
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
    // The outermost level: rewrites and locks still in memory never reached the store, so dropping
    // them is enough, and the ROLLBACK undoes the rest. It is skipped when no transaction is open,
    // where SQLite would report an error.
    livello_ = 0;
    chiudiUnita();
    if (!sqlite3_get_autocommit(db_))
        esegui("ROLLBACK");
    sqlite3_exec(db_, cacheNormale, nullptr, nullptr, nullptr);
}

// Sorts the stored locks into this process's own and those of others, starting from empty sets.
bool ArchivioSqlite::caricaBlocchiPresenti()
{
    chiudiUnita();
    Uso u(istruzione(BlocchiPresenti, 0, 0, [] { return QByteArray("SELECT file, k1, pid, avvio FROM blocchi"); }));
    if (!u)
        return false;
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW) {
        const QByteArrayView k1(static_cast<const char*>(sqlite3_column_blob(*u, 1)), sqlite3_column_bytes(*u, 1));
        // Both values must match: the system may give a pid again to a later process, whose locks
        // would then be mistaken for these.
        const bool nostro = sqlite3_column_int64(*u, 2) == io_.pid && sqlite3_column_int64(*u, 3) == io_.avvio;
        (nostro ? nostriPrima_ : altriPrima_).insert(chiaveBlocco(int16_t(sqlite3_column_int(*u, 0)), k1));
    }
    // A list read only in part would let another process's lock go unnoticed, so the unit does not
    // start with it.
    if (rc != SQLITE_DONE) {
        fallito();
        return false;
    }
    return true;
}

// Keeps the latest lock apart in sospeso_, so that one taken and soon released never enters the
// table. Locking A and then B moves A on and leaves B waiting; locking B again changes nothing.
void ArchivioSqlite::bloccaInUnita(int16_t file, const QByteArray& k1, qint64 handle)
{
    const Tenuto t{file, handle};
    if (sospeso_.pieno) {
        if (sospeso_.tenuto == t && sospeso_.k1 == k1)
            return;
        depositaSospeso();
    }
    // A lock may wait only if no mark is open, since registro_ follows changes to the table alone,
    // and if its key has no other lock in the table. sbloccaInUnita relies on the second condition
    // to look no further.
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

// Releases the lock of one handle on a record, or with tutti those of every handle, as cancella
// does for a deleted record. Returns whether any was there.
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
    // From the last to the first, so that a removal does not shift the entries still to be looked
    // at.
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
        // Undone from the newest change back to the mark: with 5 entries and a mark of 3, the
        // fifth and then the fourth are reversed. The entry is popped last because c refers to it.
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
    // While an outer mark is open, the entries of a confirmed level must stay, as the outer one
    // may still be taken back.
    if (segni_.empty())
        registro_.clear();
}

bool ArchivioSqlite::scriviBlocchiUnita()
{
    depositaSospeso();
    // The process's presence is needed only when there are locks to store; a unit without any
    // skips it.
    if (!bloccatiUnita_.isEmpty() && !presenzaPronta(io_))
        return false;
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
    // A failed RELEASE returns before anything is changed, so the level is still open and can be
    // taken back.
    if (confermato && l.aperto && !esegui("RELEASE unita"))
        return false;
    if (!livelli_.empty())
        livelli_.pop_back();
    --livello_;
    if (!confermato) {
        // ROLLBACK TO undoes the changes but leaves the savepoint in being; RELEASE then removes
        // it. ripristina must follow, for the rewrites made before the savepoint was opened are
        // out of its reach, and their old images would be undone if written inside it.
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

// Puts back the old images noted after position da, newest first. A record rewritten from A to B
// to C has noted A and then B: B is restored, then A, and it ends as it began.
void ArchivioSqlite::ripristina(size_t da)
{
    bool ok = true;
    while (ripristini_.size() > da) {
        const Ripristino r = std::move(ripristini_.back());
        ripristini_.pop_back();
        // After a failure the list is still emptied down to da, but nothing more is written.
        if (!ok || sqlite3_get_autocommit(db_))
            continue;
        const Timbro prima = timbroPrima();
        // As the unit sees the record now, to hold only what changes back.
        QByteArray ora;
        const int16_t esito = trova(r.file, r.k1, ora);
        ok = esito == ErcodeFatto ? scriviOTieni(r.file, r.k1, ora, r.immagine)
                                  : esito == ErcodeChiaveInesistente && scriviTenute(r.file) &&
                                        scriviImmagine(r.file, r.k1, r.immagine);
        if (ok)
            seguiScrittura(prima, r.file, r.k1, &r.immagine);
    }
    ++annullamenti_;
    // A level taken back only in part must not be committed with the unit, so the whole
    // transaction goes.
    if (!ok && !sqlite3_get_autocommit(db_)) {
        const GuastoArchivio motivo = guasto_;
        esegui("ROLLBACK");
        guasto_ = motivo;
    }
}

// Clears the unit's memory and writes nothing: whatever has to be stored must have been written
// before this call.
void ArchivioSqlite::chiudiUnita()
{
    tenute_.svuota();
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

// The note belongs to the transaction in course, so it is found later only if that transaction was
// confirmed. Deferred savepoints are opened first, so that a nested level taken back takes its
// note along.
bool ArchivioSqlite::segnaConferma(const QString& nome, const QByteArray& dati)
{
    if (unitaPersa() || !apriRinviati())
        return false;
    Uso u(istruzione(SegnaConferma, 0, 0,
                     [] { return QByteArray("INSERT OR REPLACE INTO confermati (nome, dati) VALUES (?1, ?2)"); }));
    if (!u)
        return false;
    const QByteArray n = nome.toUtf8();
    sqlite3_bind_text(*u, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    // An empty blob stays a blob: only a note given no data holds NULL.
    if (!dati.isNull())
        sqlite3_bind_blob64(*u, 2, dati.isEmpty() ? "" : dati.constData(), sqlite3_uint64(dati.size()), SQLITE_STATIC);
    if (sqlite3_step(*u) == SQLITE_DONE)
        return true;
    fallito();
    return false;
}

// Returns 1 when the name is noted, 0 when it is not and -1 when the store could not be read; dati
// is set only with 1.
int ArchivioSqlite::confermato(const QString& nome, QByteArray* dati)
{
    Uso u(istruzione(Confermato, 0, 0, [] { return QByteArray("SELECT dati FROM confermati WHERE nome = ?1"); }));
    if (!u)
        return -1;
    const QByteArray n = nome.toUtf8();
    sqlite3_bind_text(*u, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(*u);
    if (rc == SQLITE_ROW) {
        if (dati) {
            // The bytes are copied because SQLite's pointer does not outlast the statement's
            // current row.
            const void* b = sqlite3_column_blob(*u, 0);
            const int lunghezza = sqlite3_column_bytes(*u, 0);
            *dati = b ? QByteArray(static_cast<const char*>(b), lunghezza) : QByteArray();
        }
        return 1;
    }
    if (rc == SQLITE_DONE)
        return 0;
    fallito();
    return -1;
}

// Succeeds also when the name was not noted, since the DELETE then simply removes nothing.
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

// An empty list may mean no names or a failure; ok tells them apart, and becomes true only once
// the rows have been read to the end.
QStringList ArchivioSqlite::conferme(const QString& prefisso, bool* ok)
{
    if (ok)
        *ok = false;
    // A range of the key, not LIKE: the prefix is matched as it is, '%' and '_' included. No
    // character of UTF-8 text begins with 0xFF, so every name with the prefix sorts below it + 0xFF.
    Uso u(istruzione(ConfermeCon, 0, 0,
                     [] { return QByteArray("SELECT nome FROM confermati WHERE nome >= ?1 AND nome < ?2 ORDER BY nome"); }));
    if (!u)
        return {};
    const QByteArray da = prefisso.toUtf8();
    // With the prefix "ab" the range runs from "ab" up to "ab" followed by 0xFF: "ab" and "abc"
    // are inside, "ac" is not.
    const QByteArray a = da + '\xff';
    sqlite3_bind_text(*u, 1, da.constData(), int(da.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(*u, 2, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    QStringList nomi;
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW)
        nomi << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*u, 0)), sqlite3_column_bytes(*u, 0));
    if (rc != SQLITE_DONE) {
        fallito();
        return {};
    }
    if (ok)
        *ok = true;
    return nomi;
}

}  // namespace cellarix::host::detail
