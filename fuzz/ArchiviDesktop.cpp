// The programs' desktop databases as their readers meet them: the agents' database of the sales
// statistics and the empties database of the document-entry add-on, each made by its program with a
// few rows and then damaged by another hand (fields renamed, added or dropped with their table, indexes
// dropped, values of any kind written into any field, rows added and deleted) and at the file's level
// (pages zeroed: a table's root, any page; a byte of one row's key made another row's key with the
// index's page spoilt; random bytes over a table's page; the file cut short inside a page). Rows hold
// what programs store, control characters of a host's description included. The opening tells what it
// cannot use; a database it opened is read without an error escaping, and every row is read as itself,
// never as another agent's or as no row; a row the file held before its pages were damaged is there
// after the repair, or the repair counted it among the records it lost and kept the damaged file; what
// the repair kept is a record (no row made up of bytes no program writes, no row read from a page the
// damage touched: where the damage can be seen, each row kept is, figure by figure, the row as it was),
// and its count is of records:
// exact, or said to be unknown. A table whose pages the damage did not touch comes back as it was, and
// a row a program wrote on a page the damage did not touch is there after the repair.
#include "fuzz/Ambiente.h"
#include "VELMADOC/VuotiStore.h"
#include "VELMSTAT/Assegnazioni.h"
#include "VELMSTAT/Formati.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "vuoti/DbVuoti.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <functional>

using namespace cellarix;

namespace {

// The file as a program made it, kept as bytes: each input starts from the same database.
QByteArray Modello(const QString& percorso, const std::function<void()>& crea)
{
    QFile::remove(percorso);
    crea();
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void Scrivi(const QString& percorso, const QByteArray& byte)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(byte) != byte.size())
        std::abort();
}

const char* const kTabelle[] = {"esercizi", "ASSEGNAZIONI", "tabvuoti", "posvuoticli", "posvuotivuo", "altra"};
const char* const kCampi[] = {"Anno",        "CodAgente",       "CodArticolo",     "Assegnato",
                              "Disponibile", "Data Aggiornamento", "codart",       "codcli",
                              "codvuoto",    "vuoti in carico", "Importo Premi",   "data ultimo reso"};
const char* const kIndici[] = {"esercizi:Ind_anno", "ASSEGNAZIONI:Ind_Agente", "tabvuoti:ind_vuoti",
                               "posvuoticli:ind_posvuo_clienti", "posvuotivuo:ind_posvuo_vuoti"};

QByteArray Nome(const char* nome)
{
    return QByteArray("\"") + nome + "\"";
}

// A value of any kind, from a few that meet the keys of the rows made below.
void Lega(sqlite3_stmt* st, int i, FuzzedDataProvider& p)
{
    static const char* const testi[] = {"000012", "000015", "12", "2024", "2025", "VINO1", "BT",
                                        "CASSA",  "bt",     "",   " 000012", "2024-02-01", "2024-02-30", "x"};
    switch (p.ConsumeIntegralInRange(0, 5)) {
    case 0: sqlite3_bind_null(st, i); break;
    case 1: sqlite3_bind_int64(st, i, p.ConsumeIntegralInRange<int64_t>(-3, 2025)); break;
    case 2: sqlite3_bind_double(st, i, p.ConsumeFloatingPoint<double>()); break;
    case 3: {
        const char* t = p.PickValueInArray(testi);
        sqlite3_bind_blob(st, i, t, int(std::strlen(t)), SQLITE_TRANSIENT);
        break;
    }
    case 4: {
        const std::string t = p.ConsumeRandomLengthString(16);
        sqlite3_bind_text(st, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_text(st, i, p.PickValueInArray(testi), -1, SQLITE_TRANSIENT); break;
    }
}

void Esegui(sqlite3* db, const QByteArray& sql, FuzzedDataProvider& p, int valori)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return;
    for (int i = 1; i <= valori; ++i)
        Lega(st, i, p);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// The damage another hand does: statements on the file, the tables' own checks set aside.
void Danneggia(const QString& percorso, FuzzedDataProvider& p)
{
    // Opened as the engine opens it, so that the tables' collation keeps their indexes in order.
    sqlite3* db = db::detail::openFile(percorso, false);
    sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    for (int n = p.ConsumeIntegralInRange(1, 4); n > 0 && p.remaining_bytes() > 0; --n) {
        const QByteArray tabella = Nome(p.PickValueInArray(kTabelle));
        const QByteArray campo = Nome(p.PickValueInArray(kCampi));
        switch (p.ConsumeIntegralInRange(0, 7)) {
        case 0:
            Esegui(db, "ALTER TABLE " + tabella + " RENAME COLUMN " + campo + " TO \"altro\"", p, 0);
            break;
        case 1: Esegui(db, "ALTER TABLE " + tabella + " DROP COLUMN " + campo, p, 0); break;
        case 2: Esegui(db, "ALTER TABLE " + tabella + " ADD COLUMN " + campo + " TEXT", p, 0); break;
        case 3: Esegui(db, "DROP INDEX " + Nome(p.PickValueInArray(kIndici)), p, 0); break;
        case 4: Esegui(db, "DROP TABLE " + tabella, p, 0); break;
        case 5:
            Esegui(db, "UPDATE " + tabella + " SET " + campo + " = ? WHERE rowid = ?", p, 2);
            break;
        case 6: Esegui(db, "DELETE FROM " + tabella + " WHERE rowid = ?", p, 1); break;
        default:
            Esegui(db, "INSERT INTO " + tabella + " (" + campo + ", " + Nome(p.PickValueInArray(kCampi)) +
                           ") VALUES (?, ?)",
                   p, 2);
            break;
        }
    }
    db::detail::closeFile(db);
}

// The pages a damage at the file's level wrote over: those listed, and from da (when not 0) every page on.
struct Toccate {
    QSet<int> pagine;
    int da = 0;
    bool tocca(const QSet<int>& alcune) const
    {
        for (int pagina : alcune)
            if (pagine.contains(pagina) || (da > 0 && pagina >= da))
                return true;
        return false;
    }
};

// A page's bytes zeroed, as a disk that lost a sector leaves them: the root page of a table, or any.
void DanneggiaPagine(const QString& percorso, FuzzedDataProvider& p, Toccate& toccate)
{
    for (int n = p.ConsumeIntegralInRange(0, 2); n > 0 && p.remaining_bytes() > 0; --n) {
        int pagina = 0, dimensione = 4096;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                dimensione = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            st = nullptr;
            const QByteArray tabella = p.PickValueInArray(kTabelle);
            if (p.ConsumeBool() &&
                sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ? COLLATE NOCASE", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_bind_text(st, 1, tabella.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                pagina = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        QFile f(percorso);
        if (dimensione <= 0 || !f.open(QIODevice::ReadWrite))
            std::abort();
        const int pagine = int(f.size() / dimensione);
        if (pagina <= 0 && pagine > 1)
            pagina = p.ConsumeIntegralInRange(2, pagine);
        if (pagina <= 0 || pagina > pagine || !f.seek(qint64(pagina - 1) * dimensione) ||
            f.write(QByteArray(dimensione, '\0')) != dimensione)
            continue;
        toccate.pagine.insert(pagina);
    }
}

// The first page of a table or index and the page size; 0 when the file does not name it.
int Pagina(const QString& percorso, const QByteArray& nome, int& dimensione)
{
    int pagina = 0;
    dimensione = 4096;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            dimensione = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ? COLLATE NOCASE", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, nome.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            pagina = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return dimensione > 0 ? pagina : 0;
}

void ScriviPagina(const QString& percorso, int pagina, int dimensione, qint64 dove, const QByteArray& byte)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadWrite))
        std::abort();
    if (pagina > 0 && qint64(pagina) * dimensione <= f.size() && f.seek(qint64(pagina - 1) * dimensione + dove))
        f.write(byte.left(dimensione - dove));
}

// The file cut short inside a page (of a table's first page, or any after the first), as a copy broken
// off leaves it: that page's end and every later page are gone.
void Taglia(const QString& percorso, FuzzedDataProvider& p, Toccate& toccate)
{
    int dimensione = 0;
    const QByteArray tabella = p.PickValueInArray(kTabelle);
    const bool radice = p.ConsumeBool();
    int pagina = Pagina(percorso, tabella, dimensione);
    if (!radice)
        pagina = 0;
    QFile f(percorso);
    if (dimensione <= 0 || !f.open(QIODevice::ReadWrite))
        std::abort();
    const int pagine = int(f.size() / dimensione);
    if (pagina <= 1 && pagine > 1)
        pagina = p.ConsumeIntegralInRange(2, pagine);
    const int dove = p.ConsumeIntegralInRange(1, dimensione - 1);
    if (pagina <= 1 || pagina > pagine || !f.resize(qint64(pagina - 1) * dimensione + dove))
        return;
    toccate.da = pagina;
}

// One row's key changed by a byte into another row's (riga: the key and what follows it as the row's
// record holds them, byte: where in it and the new value) and the page of the index that would tell
// the two apart lost (zeroed).
void DanneggiaChiave(const QString& percorso, const QByteArray& tabella, const QByteArray& indice,
                     const QByteArray& riga, int dove, char byte, Toccate& toccate)
{
    int dimensione = 0;
    const int radice = Pagina(percorso, tabella, dimensione);
    QFile f(percorso);
    if (radice > 0 && f.open(QIODevice::ReadOnly) && f.seek(qint64(radice - 1) * dimensione)) {
        const qsizetype at = f.read(dimensione).indexOf(riga);
        f.close();
        if (at >= 0) {
            ScriviPagina(percorso, radice, dimensione, at + dove, QByteArray(1, byte));
            toccate.pagine.insert(radice);
        }
    }
    const int pagina = Pagina(percorso, indice, dimensione);
    ScriviPagina(percorso, pagina, dimensione, 0, QByteArray(dimensione, '\0'));
    toccate.pagine.insert(pagina);
}

// Up to 64 random bytes over the first page of a table (a leaf: the tables are small): at or just
// after the start of one of its records (a cell), or anywhere on the page.
void DanneggiaFoglia(const QString& percorso, const QByteArray& tabella, FuzzedDataProvider& p, Toccate& toccate)
{
    int dimensione = 0;
    const int pagina = Pagina(percorso, tabella, dimensione);
    toccate.pagine.insert(pagina);
    QByteArray byte;
    QFile f(percorso);
    if (pagina > 0 && f.open(QIODevice::ReadOnly) && f.seek(qint64(pagina - 1) * dimensione))
        byte = f.read(dimensione);
    f.close();
    const auto u = [&byte](int i) { return i < byte.size() ? int(static_cast<unsigned char>(byte[i])) : 0; };
    const int celle = (u(3) << 8) | u(4);
    int dove = 0;
    if (byte.size() == dimensione && u(0) == 13 && celle > 0 && 8 + 2 * celle <= dimensione && p.ConsumeBool()) {
        const int cella = p.ConsumeIntegralInRange(0, celle - 1);
        dove = std::min(dimensione - 1, ((u(8 + 2 * cella) << 8) | u(9 + 2 * cella)) + p.ConsumeIntegralInRange(0, 8));
    } else {
        dove = p.ConsumeIntegralInRange(0, dimensione - 1);
    }
    const std::string rumore = p.ConsumeBytesAsString(64);
    ScriviPagina(percorso, pagina, dimensione, dove, QByteArray(rumore.data(), qsizetype(rumore.size())));
}

// How many records the table holds when the file has its index whole, else -1.
qint64 RecordConIndice(const QString& percorso, const QByteArray& tabella, const QByteArray& indice)
{
    int dimensione = 0;
    if (Pagina(percorso, indice, dimensione) <= 0)
        return -1;
    qint64 n = -1;
    // Opened as the engine opens it: counting may go through an index in the tables' collation.
    sqlite3* db = db::detail::openFile(percorso, false);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + Nome(tabella.constData())).constData(), -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    db::detail::closeFile(db);
    return n;
}

// The rows of a query as SQLite holds them: a number written whole, anything else as its text.
// segna: bytes no program writes as text (a blob, no UTF-8) are told apart ("\x01" and their hex),
// never taken for another text; control characters are text a program writes.
QList<QStringList> Righe(const QString& percorso, const char* sql, int campi, bool segna = false)
{
    QList<QStringList> righe;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < campi; ++i) {
                const int tipo = sqlite3_column_type(st, i);
                if (segna && (tipo == SQLITE_BLOB || tipo == SQLITE_TEXT)) {
                    const auto testo = static_cast<const char*>(sqlite3_column_blob(st, i));
                    const QByteArray byte(testo ? testo : "", sqlite3_column_bytes(st, i));
                    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                    QString t = utf8(byte);
                    if (tipo != SQLITE_TEXT || utf8.hasError())
                        t = QStringLiteral("\x01") + QString::fromLatin1(byte.toHex());
                    else if (t.startsWith(u'\x01'))  // a text, never taken for the mark
                        t = QStringLiteral("\x02") + QString::fromLatin1(byte.toHex());
                    r << t;
                } else {
                    r << (tipo == SQLITE_FLOAT ? QString::number(sqlite3_column_double(st, i), 'g', 17)
                                               : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                }
            }
            righe << r;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return righe;
}

// Every row of prima (read before the pages were damaged) is in dopo, or the repair counted the
// records it lost from the table and kept the damaged file. chiavi > 0: only the rows' first chiavi
// fields (their key) are compared, for damage that can change a record's other fields unseen; and a
// row of dopo whose text no program writes was in prima as it is. record >= 0: the table's index was
// left whole, so the records the repair counts are exactly the table's record before the damage.
void ConfrontaRiparazione(QList<QStringList> prima, QList<QStringList> dopo, const QString& tabella,
                          const db::RepairReport& riparazione, int chiavi = 0, qint64 record = -1)
{
    const auto inventata = [](const QStringList& r) {
        for (const QString& v : r)
            if (v.startsWith(u'\x01'))
                return true;
        return false;
    };
    for (const QStringList& r : dopo)
        if (inventata(r) && !prima.contains(r))
            std::abort();  // a row of bytes no program writes kept as a record
    // Without an index to tell the records, random bytes can change any field unseen.
    if (chiavi < 0)
        return;
    if (chiavi > 0) {
        for (QStringList& r : prima)
            r = r.mid(0, chiavi);
        for (QStringList& r : dopo)
            r = r.mid(0, chiavi);
    }
    QHash<QStringList, int> restano;
    for (const QStringList& r : dopo)
        ++restano[r];
    qint64 mancano = 0;
    for (const QStringList& r : prima) {
        if (restano.value(r) > 0)
            --restano[r];
        else
            ++mancano;
    }
    for (const db::TableLoss& t : riparazione.losses) {
        if (t.table.compare(tabella, Qt::CaseInsensitive) != 0)
            continue;
        // Unless the repair kept a row the damage made up of bytes that look written (no file tells).
        bool soloDiPrima = true;
        for (const QStringList& r : dopo)
            soloDiPrima = soloDiPrima && prima.contains(r);
        if (record >= 0 && t.before >= 0 && t.before != record && soloDiPrima)
            std::abort();  // counted records that were not there, or not the ones that were
        if (mancano == 0)
            return;
        if ((t.lost < 0 || t.lost >= mancano) && !riparazione.damagedCopy.isEmpty() &&
            QFileInfo(riparazione.damagedCopy).isFile())
            return;
    }
    if (mancano == 0)
        return;
    std::abort();  // records the repair lost without a word, or without keeping the damaged file
}

// Every row of a table by its rowid, each field by its name as its kind and its bytes: what is stored.
using Tabella = QHash<qint64, QHash<QByteArray, QByteArray>>;

Tabella Tutte(const QString& percorso, const char* tabella)
{
    Tabella righe;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT rowid, * FROM " + Nome(tabella);
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QHash<QByteArray, QByteArray> r;
            for (int i = 1; i < sqlite3_column_count(st); ++i) {
                const int tipo = sqlite3_column_type(st, i);
                QByteArray v(1, char('0' + tipo));
                if (tipo == SQLITE_INTEGER)
                    v += QByteArray::number(sqlite3_column_int64(st, i));
                else if (tipo == SQLITE_FLOAT)
                    v += QByteArray::number(sqlite3_column_double(st, i), 'g', 17);
                else if (tipo != SQLITE_NULL)
                    v += QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                r.insert(sqlite3_column_name(st, i), v);
            }
            righe.insert(sqlite3_column_int64(st, 0), r);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return righe;
}

// The pages of a table's own tree and of its indexes' trees.
struct PagineTabella {
    QSet<int> proprie, indici;
};

QHash<QByteArray, PagineTabella> PagineDelleTabelle(const QString& percorso)
{
    QHash<QByteArray, PagineTabella> pagine;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT lower(m.tbl_name), m.type, s.pageno FROM dbstat AS s JOIN sqlite_master AS m "
                           "ON m.name = s.name",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            PagineTabella& t = pagine[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
            (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "table") == 0 ? t.proprie : t.indici)
                .insert(sqlite3_column_int(st, 2));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return pagine;
}

// What a repair gives back of a table, by what the damage touched. A table whose pages (its own and its
// indexes') it did not touch comes back as it was, with no loss; a row as the program made it, on pages
// of the table's own that it did not touch, comes back whatever it holds; and a count of the records lost
// (esatta: where the rows read before the damage are the records) is the rows gone of the rows there were.
void ConfrontaPagine(const char* tabella, const Tabella& modello, const Tabella& prima, const Tabella& dopo,
                     const PagineTabella& pagine, const Toccate& toccate, const db::RepairReport& riparazione,
                     bool esatta)
{
    const bool propriaToccata = toccate.tocca(pagine.proprie);
    const bool toccata = propriaToccata || toccate.tocca(pagine.indici);
    qint64 mancano = 0;
    for (auto r = prima.begin(); r != prima.end(); ++r) {
        const auto d = dopo.find(r.key());
        bool uguale = d != dopo.end();
        for (auto c = r->begin(); uguale && c != r->end(); ++c)
            uguale = d->contains(c.key()) && d->value(c.key()) == c.value();
        if (d == dopo.end())
            ++mancano;
        if (!toccata && !uguale)
            std::abort();  // a row of a table the damage did not touch, lost or changed by the repair
        if (!propriaToccata && !uguale && modello.value(r.key()) == *r)
            std::abort();  // a row as a program wrote it, on a page the damage did not touch, taken for damage
    }
    for (const db::TableLoss& t : riparazione.losses) {
        if (t.table.compare(QLatin1String(tabella), Qt::CaseInsensitive) != 0)
            continue;
        if (!toccata)
            std::abort();  // records counted lost where the damage took nothing
        if (esatta && t.lost >= 0 && (t.lost != mancano || t.before != prima.size()))
            std::abort();  // a count of records lost that is not the number lost
    }
}

// The file as statements leave it, which the check finds whole: a damage at the file's level then is
// the only one.
bool Integro(const QString& percorso)
{
    sqlite3* db = db::detail::openFile(percorso, false);
    sqlite3_stmt* st = nullptr;
    bool integro = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                   sqlite3_step(st) == SQLITE_ROW &&
                   qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    integro = integro && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    db::detail::closeFile(db);
    return integro;
}

// No row the repair kept holds a figure the damage wrote: each is, by its rowid, the row as it was before
// the pages were damaged. A page the damage touched gives back no row, however written its bytes look.
void NessunaCifraDelDanno(const Tabella& prima, const Tabella& dopo)
{
    for (auto d = dopo.begin(); d != dopo.end(); ++d) {
        const auto r = prima.find(d.key());
        if (r == prima.end())
            std::abort();  // a row made up of the damage's bytes
        for (auto c = r->begin(); c != r->end(); ++c)
            if (d->value(c.key()) != c.value())
                std::abort();  // a figure of a row read from a damaged page, kept as a record
    }
}

// Whether what the damage changed can be seen in the file: not a key changed where no index tells, nor
// bytes inside a record that a cut elsewhere, and not they, made the repair's.
bool VistoIlDanno(int danno, bool taglio)
{
    return danno == 0 || (danno == 2 && !taglio);
}

QByteArray Byte(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The damaged file kept beside the repaired one is the file as the damage left it, byte for byte.
void ConfrontaCopia(const QByteArray& danneggiato, const db::RepairReport& riparazione)
{
    if (!riparazione.damagedCopy.isEmpty() && Byte(riparazione.damagedCopy) != danneggiato)
        std::abort();
}

void TogliCopie(const db::RepairReport& riparazione)
{
    if (!riparazione.damagedCopy.isEmpty())
        QFile::remove(riparazione.damagedCopy);
}

// The agents' database as the statistics form opens it (one repair of a damaged file, as at its start)
// and as the assignments form and the agent-product statistic read it.
void Agenti(FuzzedDataProvider& p)
{
    static const QString percorso = fuzz::Cartella() + QStringLiteral("/VE001AGE.MDB");
    static const QByteArray modello = Modello(percorso, [] {
        velmstat::Assegnazioni::CreaDbAssegnazioni(percorso);
        auto db = db::Database::open(percorso);
        for (const char* anno : {"2024", "2025"})
            db->execute(QStringLiteral("Insert into ESERCIZI ([Anno]) values (?)"), {QString::fromLatin1(anno)});
        const auto riga = [&db](const char* anno, const char* agente, const char* articolo, double assegnato) {
            db->execute(QStringLiteral("Insert into ASSEGNAZIONI ([Anno],[CodAgente],[CodArticolo],[Assegnato],"
                                       "[Variazioni],[Impegnato],[Venduto],[Disponibile],[Data Aggiornamento]) "
                                       "values (?,?,?,?,0,0,0,?,?)"),
                        {QString::fromLatin1(anno), QString::fromLatin1(agente), QString::fromLatin1(articolo), assegnato,
                         assegnato, QDate(2024, 2, 1)});
        };
        riga("2024", "000012", "VINO1", 100);
        riga("2025", "000012", "VINO1", 80);
        riga("2025", "000015", "VINO1", 30);
        // An article code as the host keeps it, a control character included.
        riga("2024", "000015", "ROSSO\t1", 12);
    });
    static const char* const kTabelleAgenti[] = {"esercizi", "ASSEGNAZIONI"};
    static const QHash<QByteArray, Tabella> righeModello = [] {
        Scrivi(percorso, modello);
        QHash<QByteArray, Tabella> r;
        for (const char* t : kTabelleAgenti)
            r.insert(t, Tutte(percorso, t));
        return r;
    }();
    Scrivi(percorso, modello);
    Danneggia(percorso, p);
    static const char* const kAssegnazioni = "SELECT Anno, CodAgente, CodArticolo, Assegnato FROM ASSEGNAZIONI";
    const QList<QStringList> prima = Righe(percorso, kAssegnazioni, 4, true);
    const qint64 record = RecordConIndice(percorso, "ASSEGNAZIONI", "ASSEGNAZIONI:Ind_Agente");
    QHash<QByteArray, Tabella> righePrima;
    for (const char* t : kTabelleAgenti)
        righePrima.insert(t, Tutte(percorso, t));
    const QHash<QByteArray, PagineTabella> pagine = PagineDelleTabelle(percorso);
    const bool integro = Integro(percorso);
    Toccate toccate;
    const int danno = p.ConsumeIntegralInRange(0, 2);
    if (danno == 0)
        DanneggiaPagine(percorso, p, toccate);
    else if (danno == 1)  // the 2025 row of agent 000015 made agent 000012's
        DanneggiaChiave(percorso, "ASSEGNAZIONI", "ASSEGNAZIONI:Ind_Agente", "2025000015VINO1", 9, '2', toccate);
    else
        DanneggiaFoglia(percorso, "ASSEGNAZIONI", p, toccate);
    const bool taglio = p.ConsumeBool();
    if (taglio)
        Taglia(percorso, p, toccate);
    const QByteArray danneggiato = Byte(percorso);
    // The index that tells the assignments' records, still whole.
    const bool indiceIntero = record >= 0 && !toccate.tocca(pagine.value("assegnazioni").indici);

    velmstat::Assegnazioni a;
    a.PercorsoDbAgenti = percorso;
    db::RepairReport riparazione;
    try {
        try {
            a.ApriDbAssegnazioni();
        } catch (const db::DbError& e) {
            if (e.number() != db::err::Damaged)
                throw;
            try {
                riparazione = db::repairDatabase(percorso);
            } catch (const db::DbError&) {
            }
            a.ApriDbAssegnazioni();
        }
    } catch (const db::DbError&) {
        // Refused at the opening, which tells the user and ends the program.
        return;
    }
    ConfrontaCopia(danneggiato, riparazione);
    // Bytes over a page that the file's check does not see (inside a record) leave no repair to judge,
    // nor rows any program wrote to read.
    if ((danno == 2 || taglio) && riparazione.file.isEmpty()) {
        a.ChiudiFilesDb();
        return;
    }
    if (!riparazione.file.isEmpty())
        for (const char* t : kTabelleAgenti) {
            ConfrontaPagine(t, righeModello.value(t), righePrima.value(t), Tutte(percorso, t),
                            pagine.value(QByteArray(t).toLower()), toccate, riparazione, danno != 2 || indiceIntero);
            if (integro && VistoIlDanno(danno, taglio))
                NessunaCifraDelDanno(righePrima.value(t), Tutte(percorso, t));
        }
    // Nor does a key changed where no index tells.
    if (riparazione.file.isEmpty())
        ;
    else if (danno == 2 || taglio)
        ConfrontaRiparazione(prima, Righe(percorso, kAssegnazioni, 4, true), QStringLiteral("ASSEGNAZIONI"), riparazione,
                             indiceIntero ? 3 : -1, indiceIntero ? record : -1);
    else {
        // The key changed into one no other row holds (the first damage may have moved that row's) with the
        // index that told it zeroed: no file tells, and the row is the record under its new key.
        QList<QStringList> attese = prima;
        const auto chiave = [](const QStringList& r, const char* anno, const char* agente) {
            return r.size() >= 3 && r[0] == QLatin1String(anno) && r[1] == QLatin1String(agente) &&
                   r[2] == QLatin1String("VINO1");
        };
        if (danno == 1 && std::none_of(prima.begin(), prima.end(), [&](const QStringList& r) { return chiave(r, "2025", "000012"); }))
            for (QStringList& r : attese)
                if (chiave(r, "2025", "000015"))
                    r[1] = QStringLiteral("000012");
        ConfrontaRiparazione(attese, Righe(percorso, kAssegnazioni, 4, true), QStringLiteral("ASSEGNAZIONI"), riparazione);
    }
    TogliCopie(riparazione);
    // What the opening took is read whole: rows of the kinds of their fields, each found by its key.
    const QList<QStringList> righe =
        Righe(percorso, "SELECT Anno, CodAgente, CodArticolo, Assegnato FROM ASSEGNAZIONI", 4);
    try {
        a.CaricaAnni();
        QStringList chiavi, chiaviLette;
        for (const QStringList& r : righe)
            chiavi << r.mid(0, 3).join(u'|');
        for (const velmstat::RigaAssegnazione& r : a.Righe())
            chiaviLette << r.Anno + u'|' + r.CodAgente + u'|' + r.CodArticolo;
        chiavi.sort();
        chiaviLette.sort();
        if (chiavi != chiaviLette)
            std::abort();  // the reprint's rows are not the stored ones
        for (const QStringList& r : righe) {
            a.CodAgenteSel = r[1];
            a.CodArticoloSel = r[2];
            a.LeggiAssegnazioni();
            for (int k = 0; k < a.NumeroEsercizi(); ++k) {
                if (a.VettAnno[k] == r[0] &&
                    a.VettAssegnato[k] != velmstat::TestoRegionale(r[3].toDouble()))
                    std::abort();  // the row read as another one, or as none
            }
        }
    } catch (const db::DbError&) {
        std::abort();
    }
    a.ChiudiFilesDb();
}

// The empties database as the add-on opens it and reads it at a document's rows and in its dialog.
void Vuoti(FuzzedDataProvider& p)
{
    static const QString percorso = fuzz::Cartella() + QStringLiteral("/VE001VUO.MDB");
    static const QByteArray modello = Modello(percorso, [] {
        servizivuoti::CreaDbVuoti(percorso);
        auto db = db::Database::open(percorso);
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BT','Bottiglia',0.5,0.8)"));
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 12',2,3)"));
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT1','Bottiglia 75 cl',0.1,0.2)"));
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT2','Fusto 20 l',30,40)"));
        // Descriptions as the article editor copies them from the host, control characters included.
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT3','Cassa\t6 bt',1,2)"));
        db->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('VT4',?,0.5,1)"), {QStringLiteral("Fusto\x01 5 l\r\n")});
        db->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                   "[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                                   "VALUES ('000012','nota\treso',datevalue('01/02/2024'),'','N','N',4)"));
        db->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000012','CASSA',40,5,25)"));
    });
    static const char* const kTabelleVuoti[] = {"tabvuoti", "posvuoticli", "posvuotivuo"};
    static const QHash<QByteArray, Tabella> righeModello = [] {
        Scrivi(percorso, modello);
        QHash<QByteArray, Tabella> r;
        for (const char* t : kTabelleVuoti)
            r.insert(t, Tutte(percorso, t));
        return r;
    }();
    Scrivi(percorso, modello);
    Danneggia(percorso, p);
    static const char* const kPosizioni = "SELECT codcli, codvuoto, [vuoti in carico] FROM posvuotivuo";
    static const char* const kVuoti = "SELECT codart, descrizione FROM tabvuoti";
    const QList<QStringList> posizioni = Righe(percorso, kPosizioni, 3, true);
    const QList<QStringList> vuoti = Righe(percorso, kVuoti, 2, true);
    const qint64 recordVuoti = RecordConIndice(percorso, "tabvuoti", "tabvuoti:ind_vuoti");
    const qint64 recordPosizioni = RecordConIndice(percorso, "posvuotivuo", "posvuotivuo:ind_posvuo_vuoti");
    QHash<QByteArray, Tabella> righePrima;
    for (const char* t : kTabelleVuoti)
        righePrima.insert(t, Tutte(percorso, t));
    const QHash<QByteArray, PagineTabella> pagine = PagineDelleTabelle(percorso);
    const bool integro = Integro(percorso);
    Toccate toccate;
    const int danno = p.ConsumeIntegralInRange(0, 2);
    const bool fogliaVuoti = danno == 2 && p.ConsumeBool();
    if (danno == 0)
        DanneggiaPagine(percorso, p, toccate);
    else if (danno == 1)  // the 20-litre keg's code made the 75 cl bottle's
        DanneggiaChiave(percorso, "tabvuoti", "tabvuoti:ind_vuoti", "VT2Fusto 20 l", 2, '1', toccate);
    else
        DanneggiaFoglia(percorso, fogliaVuoti ? "tabvuoti" : "posvuotivuo", p, toccate);
    const bool taglio = p.ConsumeBool();
    if (taglio)
        Taglia(percorso, p, toccate);
    const QByteArray danneggiato = Byte(percorso);
    // The indexes that tell the records, still whole.
    const bool interoVuoti = recordVuoti >= 0 && !toccate.tocca(pagine.value("tabvuoti").indici);
    const bool interoPosizioni = recordPosizioni >= 0 && !toccate.tocca(pagine.value("posvuotivuo").indici);

    std::unique_ptr<db::Database> db;
    db::RepairReport riparazione;
    try {
        db = velmadoc::ApriFilesVuoti(percorso, &riparazione);
        ConfrontaCopia(danneggiato, riparazione);
        // Random bytes over a table's page compare its records by their keys (the rest can change unseen).
        // A damage the file's check does not see (a key changed where no index tells, bytes inside a
        // record) leaves no repair to judge; such bytes, nor rows any program wrote to read.
        const bool foglia = danno == 2;
        if ((foglia || taglio) && riparazione.file.isEmpty())
            return;
        if (!riparazione.file.isEmpty()) {
            for (const char* t : kTabelleVuoti) {
                ConfrontaPagine(t, righeModello.value(t), righePrima.value(t), Tutte(percorso, t), pagine.value(t), toccate,
                                riparazione,
                                !foglia || (fogliaVuoti ? qstrcmp(t, "tabvuoti") != 0 || interoVuoti
                                                        : qstrcmp(t, "posvuotivuo") != 0 || interoPosizioni));
                if (integro && VistoIlDanno(danno, taglio))
                    NessunaCifraDelDanno(righePrima.value(t), Tutte(percorso, t));
            }
            // A cut inside a page, as bytes over one, can change what follows a record's key unseen.
            const bool fogliaPosizioni = (foglia && !fogliaVuoti) || taglio;
            ConfrontaRiparazione(posizioni, Righe(percorso, kPosizioni, 3, true), QStringLiteral("posvuotivuo"), riparazione,
                                 fogliaPosizioni ? (interoPosizioni ? 2 : -1) : 0,
                                 fogliaPosizioni && interoPosizioni ? recordPosizioni : -1);
            // The keg's code changed into one no other row holds (the first damage may have moved the
            // bottle's) with the index that told it zeroed: no file tells, the row is the record under it.
            QList<QStringList> attese = vuoti;
            const auto codice = [](const QStringList& r, const char* c) { return !r.isEmpty() && r[0] == QLatin1String(c); };
            if (danno == 1 && std::none_of(vuoti.begin(), vuoti.end(), [&](const QStringList& r) { return codice(r, "VT1"); }))
                for (QStringList& r : attese)
                    if (codice(r, "VT2") && r.size() > 1 && r[1] == QLatin1String("Fusto 20 l"))
                        r[0] = QStringLiteral("VT1");
            const bool fogliaTabella = (foglia && fogliaVuoti) || taglio;
            ConfrontaRiparazione(attese, Righe(percorso, kVuoti, 2, true), QStringLiteral("tabvuoti"), riparazione,
                                 fogliaTabella ? (interoVuoti ? 1 : -1) : 0, fogliaTabella && interoVuoti ? recordVuoti : -1);
        }
        TogliCopie(riparazione);
        db->verify(servizivuoti::SchemaDbVuoti());
    } catch (const db::DbError&) {
        // Refused at the opening: the add-on turns its empties management off and says why.
        TogliCopie(riparazione);
        return;
    }
    const QList<QStringList> clienti = Righe(percorso, "SELECT codcli FROM posvuoticli", 1);
    try {
        velmadoc::EUnVuoto(*db, QStringLiteral("CASSA"));
        velmadoc::VettoreVuoti vettore;
        vettore.aggiungi(QStringLiteral("CASSA"), 3);
        for (const QStringList& c : clienti) {
            if (!velmadoc::LeggiClienteVuoti(*db, c[0], QString()).presente)
                std::abort();  // a stored customer read as a new one
            int lunghezza = 0;
            velmadoc::CaricaRigheVuoti(*db, c[0], vettore, 0, 0, &lunghezza);
        }
    } catch (const db::DbError&) {
        std::abort();
    } catch (const std::overflow_error&) {
        // A balance out of range: the add-on's own error box.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    FuzzedDataProvider p(dati, n);
    if (p.ConsumeBool())
        Agenti(p);
    else
        Vuoti(p);
    return 0;
}
