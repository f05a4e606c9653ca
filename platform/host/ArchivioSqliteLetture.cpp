// Reads: by position in the order of a key, by key 1 and by equal key, and the read-ahead that
// serves forward scans. A row read ahead is served only while the stamp it was read under holds
// and only to a scan that continues from the row served last; anything else seeks again from the
// caller's position, so a scan sees what a scan without read-ahead would.
#include "platform/host/ArchivioSqliteInterno.h"

#include <QScopeGuard>

#include <algorithm>

namespace cellarix::host::detail {

namespace {

// The first read of a scan asks for a couple of rows, each read that follows for twice as many:
// a program that reads two records pays for little more, a long scan for few reads.
constexpr int lottoIniziale = 2;
constexpr int lottoMassimo = 512;
// From this many rows on, a batch in the order of key 2 or 3 is read by two statements.
constexpr int lottoDiviso = 16;
// A scan within a prefix (a document's rows) reads no row past it: its first read asks for the
// few rows such a prefix holds at once, one statement where doubling from two would take several.
constexpr int lottoInizialeEntro = 8;
static_assert(lottoInizialeEntro < lottoDiviso);

}  // namespace

bool ArchivioSqlite::apriIndiceWal()
{
    // The index exists at full size once the store has been read; until then, no read-ahead.
    return indiceWal_.apri(db_);
}

int16_t ArchivioSqlite::riempi(Anticipo& a, const Posizione& da, int lotto, const QByteArray& entro)
{
    const int16_t file = a.file;
    const int16_t n = a.n;
    a.valido = false;
    a.righe.clear();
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
    a.entro = entro;
    // A scan bounded by the caller's prefix reads no row past it.
    const bool limitata = !entro.isEmpty();
    // The keys are the image's own: not read, worked out for the few rows that need them. In the
    // order of key 2 or 3 a large batch is read as the rows of the position's key after its key 1,
    // then those of a greater key: bounds on one column are met by the index alone, where a
    // comparison of (key, key 1) pairs is made again on every row. A small batch (the few rows of
    // a document) is read by one statement, cheaper there than two.
    const bool divisa = n != 1 && lotto >= lottoDiviso;
    sqlite3_stmt* s = nullptr;
    if (n == 1 || divisa) {
        s = istruzione(limitata ? AnticipaEntro : Anticipa, file, n, [&] {
            const QByteArray fine = limitata ? " AND " + colonna(n) + " < ?4" : QByteArray();
            if (n == 1)
                return "SELECT img FROM " + tabella(file) + " WHERE k1 > ?1" + fine + " ORDER BY k1 LIMIT ?3";
            const QByteArray k = colonna(n);
            return "SELECT img FROM " + tabella(file) + " WHERE " + k + " > ?1" + fine + " ORDER BY " + k +
                   ", k1 LIMIT ?3";
        });
    } else {
        s = istruzione(limitata ? AnticipaCoppiaEntro : AnticipaCoppia, file, n, [&] {
            const QByteArray k = colonna(n);
            const QByteArray fine = limitata ? " AND " + k + " < ?4" : QByteArray();
            return "SELECT img FROM " + tabella(file) + " WHERE (" + k + ", k1) > (?1, ?2)" + fine + " ORDER BY " +
                   k + ", k1 LIMIT ?3";
        });
    }
    if (!s)
        return ErcodeErroreArchivio;
    // A position past the bound has no rows of its key below it.
    sqlite3_stmt* stessa = nullptr;
    if (divisa && (!limitata || da.chiave < entro)) {
        stessa = istruzione(AnticipaStessa, file, n, [&] {
            const QByteArray k = colonna(n);
            return "SELECT img FROM " + tabella(file) + " WHERE " + k + " = ?1 AND k1 > ?2 ORDER BY k1 LIMIT ?3";
        });
        if (!stessa)
            return ErcodeErroreArchivio;
    }
    // Taken before the read begins: a commit between the two makes it differ at the next call.
    a.intestazione = indiceWal_.leggi();
    a.modifiche = modifiche();
    a.annullamenti = annullamenti_;
    a.righe.reserve(size_t(lotto));
    // The rows go into the batch's buffer through a pointer, the buffer grown only when a row
    // does not fit, and cut to what the rows filled at the end.
    qsizetype usati = 0;
    qsizetype spazio = 0;
    char* base = nullptr;
    const auto leggi = [&](sqlite3_stmt* q) {
        Uso u(q);
        legaBlob(q, 1, da.chiave);
        if (n != 1)
            legaBlob(q, 2, da.chiave1);
        sqlite3_bind_int(q, 3, lotto - int(a.righe.size()));
        if (limitata && q == s)
            legaBlob(q, 4, entro);
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            // One look-up of the column for both its bytes and their length.
            sqlite3_value* v = sqlite3_column_value(q, 0);
            const void* dati = sqlite3_value_blob(v);
            const qsizetype quanti = sqlite3_value_bytes(v);
            if (usati + quanti + 1 > spazio) {
                // Room for the rows still to come if they are as long as this one.
                const qsizetype restanti = std::max<qsizetype>(1, lotto - qsizetype(a.righe.size()));
                a.immagini.resize(usati);
                a.immagini.reserve(std::max(usati + restanti * (quanti + 1), 2 * usati));
                a.immagini.resize(a.immagini.capacity());
                base = a.immagini.data();
                spazio = a.immagini.size();
            }
            char* p = base + usati;
            if (quanti > 0)
                std::memcpy(p, dati, size_t(quanti));
            p[quanti] = '\0';
            a.righe.push_back({usati, quanti});
            usati += quanti + 1;
        }
        return rc;
    };
    int rc = stessa ? leggi(stessa) : SQLITE_DONE;
    if (rc == SQLITE_DONE && int(a.righe.size()) < lotto)
        rc = leggi(s);
    a.immagini.resize(usati);
    if (rc != SQLITE_DONE) {
        a.righe.clear();
        return fallito();
    }
    if (const DefinizioneFile* def = definizioneFile(file); def && letti_.ricorda(file)) {
        const Timbro t{a.intestazione, a.modifiche, a.annullamenti};
        // Each key only for the moment it is kept (copied there): built in place, not allocated.
        char spazio[256];
        for (qsizetype i = 0; i < qsizetype(a.righe.size()); ++i) {
            const QByteArrayView r = a.riga(i);
            letti_.aggiungi(t, file, chiaveInBuffer(*def, 1, r, spazio, sizeof spazio), r);
        }
    }
    a.finito = int(a.righe.size()) < lotto;
    a.valido = true;
    return ErcodeFatto;
}

int16_t ArchivioSqlite::cercaAnticipando(int16_t file, int16_t n, const Posizione& da, const QByteArray& entro,
                                         QByteArray& immagine)
{
    Anticipo* a = nullptr;
    for (Anticipo& x : anticipi_) {
        if (x.file == file && x.n == n) {
            a = &x;
            break;
        }
    }
    int lotto = entro.isEmpty() ? lottoIniziale : lottoInizialeEntro;
    if (a) {
        const bool valido = anticipoValido(*a);
        const auto servitaDa = [&](QByteArrayView r) {
            const DefinizioneFile* def = definizioneFile(file);
            if (!def)
                return false;
            // The keys only to compare: built in place, not allocated.
            char spazio[256];
            char spazio1[256];
            if (n == 1)
                return chiaveInBuffer(*def, 1, r, spazio, sizeof spazio) == da.chiave;
            return chiaveInBuffer(*def, n, r, spazio, sizeof spazio) == da.chiave &&
                   chiaveInBuffer(*def, 1, r, spazio1, sizeof spazio1) == da.chiave1;
        };
        const bool seguito = a->servita >= 0 && a->servita < qsizetype(a->righe.size()) &&
                             servitaDa(a->riga(a->servita));
        if (valido && seguito) {
            if (a->servita + 1 < qsizetype(a->righe.size())) {
                immagine = a->immagine(++a->servita);
                a->uso = ++usi_;
                return ErcodeFatto;
            }
            // Rows read below another bound may have more after them.
            if (a->finito && (a->entro.isEmpty() || a->entro == entro))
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
        a->finePosizione = -1;
    }
    a->uso = ++usi_;
    if (const int16_t esito = riempi(*a, da, lotto, entro); esito != ErcodeFatto)
        return esito;
    if (a->righe.empty())
        return ErcodeChiaveInesistente;
    a->servita = 0;
    immagine = a->immagine(0);
    return ErcodeFatto;
}

Anticipo* ArchivioSqlite::anticipoDi(int16_t file, int16_t n)
{
    for (size_t i = 0; i < anticipi_.size(); ++i) {
        if (anticipi_[i].file == file && anticipi_[i].n == n) {
            ultimoAnticipo_ = i;
            return &anticipi_[i];
        }
    }
    return nullptr;
}

bool ArchivioSqlite::finePosizioneDi(Anticipo& a, QByteArrayView rec, char tipo)
{
    const DefinizioneFile* def = definizioneFile(a.file);
    if (!def)
        return false;
    a.finePosizione = finePosizione(*def, a.n, rec);
    a.tipoPosizione = tipo;
    return true;
}

bool ArchivioSqlite::continua(int16_t file, int16_t n, QByteArrayView rec, QByteArray& immagine)
{
    // A file and key have one batch at most; a scan asks for the one it asked for last. A batch is
    // valid only once read ahead, which the WAL index was open for: nothing else to ask of it.
    Anticipo* a = &anticipi_[ultimoAnticipo_];
    if ((a->file != file || a->n != n) && !(a = anticipoDi(file, n))) [[unlikely]]
        return false;
    // Images equal in the bytes of the position have equal keys; a buffer moved since, or a
    // batch used up, takes the ordinary way, which compares the keys.
    const qsizetype prossima = a->servita + 1;
    if (!a->valido || a->servita < 0 || prossima >= qsizetype(a->righe.size()))
        return false;
    const Anticipo::Riga& servita = a->righe[size_t(a->servita)];
    if (servita.quanti != rec.size() || rec.size() < 2)
        return false;
    if ((a->finePosizione < 0 || a->tipoPosizione != rec[1]) && !finePosizioneDi(*a, rec, rec[1])) [[unlikely]]
        return false;
    if (a->finePosizione > rec.size() ||
        std::memcmp(a->immagini.constData() + servita.inizio, rec.data(), size_t(a->finePosizione)) != 0 ||
        !anticipoValido(*a))
        return false;
    a->servita = prossima;
    a->serviIn(prossima, immagine);
    a->uso = ++usi_;
    return true;
}

int16_t ArchivioSqlite::scorri(int16_t file, const std::function<bool(QByteArrayView)>& ogni, QByteArray& ultima)
{
    apriBlocco();
    // A scan reads the rows as stored.
    if (tenute_.tiene(file) && !scriviTenute(file))
        return ErcodeErroreArchivio;
    // One statement stepped through the whole file: each row is handed out where SQLite holds it,
    // with no batch to copy it into and no position to seek from.
    const QByteArray sql = "SELECT img FROM " + tabella(file) + " ORDER BY k1";
    sqlite3_stmt* s = istruzione(Scorri, file, 1, [&] { return sql; });
    // A read of the same file inside the caller's (its own) takes a statement of its own.
    sqlite3_stmt* propria = nullptr;
    const auto finalizza = qScopeGuard([&] { sqlite3_finalize(propria); });
    if (s && sqlite3_stmt_busy(s)) {
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &propria, nullptr) != SQLITE_OK)
            return fallito();
        s = propria;
    }
    Uso u(s);
    if (!u)
        return ErcodeErroreArchivio;
    const DefinizioneFile* def = letti_.ricorda(file) && anticipoPossibile() ? definizioneFile(file) : nullptr;
    const Timbro t = def ? timbroAttuale() : Timbro{};
    QByteArrayView riga;
    bool letta = false;
    // A run stopped on a record keeps that one, copied while the statement still holds its bytes
    // (before Uso lets them go).
    const auto tieni = qScopeGuard([&] {
        if (letta)
            ultima = riga.toByteArray();
    });
    // The step past the last record lets its bytes go: that record is read apart, once, in the same
    // read of the store (the statement keeps it open), rather than each record copied in case it is
    // the last.
    QByteArray ultimaDelFile;
    int rc;
    while ((rc = sqlite3_step(*u)) == SQLITE_ROW) {
        if (!letta) {
            Uso coda(istruzione(ScorriUltima, file, 1,
                             [&] { return "SELECT img FROM " + tabella(file) + " ORDER BY k1 DESC LIMIT 1"; }));
            if (!coda || sqlite3_step(*coda) != SQLITE_ROW)
                return fallito();
            ultimaDelFile = colonnaBlob(*coda, 0);
        }
        sqlite3_value* v = sqlite3_column_value(*u, 0);
        riga = QByteArrayView(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        letta = true;
        if (def) {
            char spazio[256];
            letti_.aggiungi(t, file, chiaveInBuffer(*def, 1, riga, spazio, sizeof spazio), riga);
        }
        if (!ogni(riga))
            return ErcodeFatto;
    }
    letta = false;
    if (rc != SQLITE_DONE)
        return fallito();
    if (!ultimaDelFile.isNull())
        ultima = ultimaDelFile;
    return ErcodeFineLettura;
}

int16_t ArchivioSqlite::cerca(int16_t file, int16_t n, Direzione direzione, const Posizione* da,
                              bool inclusivo, QByteArray& immagine, const QByteArray& entro)
{
    apriBlocco();
    // A scan reads the rows as stored.
    if (tenute_.tiene(file) && !scriviTenute(file))
        return ErcodeErroreArchivio;
    const bool avanti = direzione == Direzione::Avanti;
    if (avanti && da && !inclusivo && anticipoPossibile())
        return cercaAnticipando(file, n, *da, entro, immagine);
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
    apriBlocco();
    const bool ricorda = letti_.ricorda(file) && anticipoPossibile();
    Timbro t;
    if (ricorda) {
        t = timbroAttuale();
        // A record kept follows the unit's writes, those held too.
        if (letti_.cerca(t, file, k1, immagine)) {
            ricordaUltima(file, k1, immagine);
            return ErcodeFatto;
        }
    }
    int16_t esito;
    {
        Uso u(istruzione(Trova, file, 1, [&] { return "SELECT k1, img FROM " + tabella(file) + " WHERE k1 = ?1"; }));
        if (!u)
            return ErcodeErroreArchivio;
        legaBlob(*u, 1, k1);
        esito = primaRiga(u, nullptr, &immagine);
    }
    if (esito == ErcodeFatto && unitaAperta())
        tenute_.applica(file, k1, immagine);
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
    apriBlocco();
    if (tenute_.tiene(file) && !scriviTenute(file))
        return ErcodeErroreArchivio;
    Uso u(istruzione(Uguale, file, n, [&] {
        return "SELECT k1, img FROM " + tabella(file) + " WHERE " + colonna(n) + " = ?1 ORDER BY k1 LIMIT 1";
    }));
    if (!u)
        return ErcodeErroreArchivio;
    legaBlob(*u, 1, chiave);
    return primaRiga(u, nullptr, &immagine);
}

}  // namespace cellarix::host::detail
