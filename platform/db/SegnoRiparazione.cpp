#include "platform/db/SegnoRiparazione.h"

#include "platform/db/Sqlite.h"
#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/FileScritto.h"
#include "platform/win/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cellarix::db {

namespace {

QString nomeSegno(const QString& linuxPath)
{
    return linuxPath + QStringLiteral("-riparazione");
}

void sincronizza(const QString& percorso)
{
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The mark's text; nullopt when it is not a whole mark (emptied, cut, garbled). A mark of this
// release begins and ends with lines of its own, so that a cut at a line's end is told too.
std::optional<SegnoRiparazione> interpreta(const QByteArray& testo)
{
    if (!testo.endsWith('\n'))
        return std::nullopt;
    QList<QByteArray> righe = testo.chopped(1).split('\n');
    if (righe.first() == "versione=2") {
        if (righe.size() < 2 || righe.last() != "fine=2")
            return std::nullopt;
        righe = righe.mid(1, righe.size() - 2);
    }
    SegnoRiparazione s;
    bool conIdentita = false;
    for (const QByteArray& riga : std::as_const(righe)) {
        const qsizetype uguale = riga.indexOf('=');
        if (uguale < 0)
            return std::nullopt;
        const QByteArray chiave = riga.left(uguale);
        const QString valore = QString::fromUtf8(riga.mid(uguale + 1));
        bool ok = true;
        if (chiave == "identita" && !conIdentita) {
            s.identita = valore.toUInt(&ok);
            conIdentita = ok && s.identita != 0;
            ok = conIdentita;
        } else if (chiave == "file") {
            s.file = valore;
        } else if (chiave == "quando") {
            s.quando = QDateTime::fromString(valore, Qt::ISODate);
            ok = s.quando.isValid();
        } else if (chiave == "copia") {
            s.copie << valore;
        } else if (chiave == "ignoti") {
            s.illeggibile = valore;
        } else if (chiave == "perdita") {
            const QStringList p = valore.split(u'\t');
            ok = p.size() == 4;
            TableLoss t{ok ? p[0] : QString()};
            bool a = false, b = false, c = false;
            if (ok) {
                t.before = p[1].toLongLong(&a);
                t.lost = p[2].toLongLong(&b);
                t.recovered = p[3].toLongLong(&c);
            }
            ok = ok && a && b && c && !t.table.isEmpty();
            s.perdite << t;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    if (!conIdentita)
        return std::nullopt;
    return s;
}

// What stands under the mark's name, read as a file of the program's own: no link followed, one name,
// the user's.
struct SegnoLetto {
    bool presente = false;                  // something has the mark's name
    std::optional<SegnoRiparazione> segno;  // when it is a whole mark
    QString perche;                         // why not, in words
};

SegnoLetto leggiSegno(const QString& linuxPath)
{
    SegnoLetto letto;
    QFile f;
    QString perche;
    if (!win::apriPerLeggere(f, nomeSegno(linuxPath), &perche, win::Lettura::Propria)) {
        const int errore = errno;
        letto.presente = errore != ENOENT && errore != ENOTDIR;
        // What is not a file of ours is said as such; the system's cause of a refused open is only a cause.
        letto.perche = !letto.presente       ? QStringLiteral("manca")
                       : errore == EINVAL    ? perche
                                             : QStringLiteral("non può essere letto: ") + perche;
        return letto;
    }
    letto.presente = true;
    const QByteArray testo = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        letto.perche = QStringLiteral("non può essere letto: ") + win::causaErrore(f);
        return letto;
    }
    letto.segno = interpreta(testo);
    if (!letto.segno)
        letto.perche = QStringLiteral("è incompleto o alterato");
    return letto;
}

// The identity the file at linuxPath carries: 0 when there is no file; nullopt when its header
// cannot be read. Read through SQLite's own handle (a descriptor of our own closed here would drop the
// locks this process holds on it), without a lock: a writer elsewhere never makes it wait, and only
// a repair or a confirmation changes these bytes.
std::optional<quint32> identitaDi(const QString& linuxPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(linuxPath).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<quint32>(0) : std::nullopt;
    if (!S_ISREG(st.st_mode))
        return quint32(0);
    sqlite3* db = nullptr;
    std::optional<quint32> id;
    if (sqlite3_open_v2(QFile::encodeName(linuxPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        unsigned char testa[100] = {};
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
            file->pMethods && file->pMethods->xRead(file, testa, sizeof testa, 0) == SQLITE_OK &&
            std::equal(testa, testa + 16, "SQLite format 3"))
            id = (quint32(testa[60]) << 24) | (quint32(testa[61]) << 16) | (quint32(testa[62]) << 8) | testa[63];
    }
    sqlite3_close(db);
    return id;
}

// Every table of the database, in the order they were made; empty when they cannot be read.
QStringList tabelleDi(const QString& linuxPath)
{
    QStringList tabelle;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(linuxPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\' ORDER BY rowid",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                tabelle << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return tabelle;
}

// The damaged files repairs kept beside the database, as shown to the user.
QStringList copieAccanto(const QString& linuxPath)
{
    const QFileInfo info(linuxPath);
    QStringList copie;
    const QDir cartella(info.absolutePath());
    for (const QString& nome :
         cartella.entryList({info.fileName() + QStringLiteral(".danneggiato-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        copie << win::displayPath(cartella.filePath(nome));
    return copie;
}

// The mark names the file opened and the copies found beside it: the paths written in it may be of
// another place (a folder moved, a database copied with its mark) or spoilt.
void nominaAccanto(SegnoRiparazione& s, const QString& linuxPath)
{
    s.file = win::displayPath(linuxPath);
    s.copie = copieAccanto(linuxPath);
}

QString causaSegno(const QString& linuxPath, const QString& perche)
{
    return QStringLiteral("il file ") + win::displayPath(nomeSegno(linuxPath)) +
           QStringLiteral(" che registra i record persi ") + perche;
}

SegnoRiparazione segnoIlleggibile(const QString& linuxPath, quint32 identita, const QString& perche)
{
    SegnoRiparazione s;
    nominaAccanto(s, linuxPath);
    s.identita = identita;
    s.illeggibile = causaSegno(linuxPath, perche);
    s.tabelle = tabelleDi(linuxPath);
    return s;
}

}  // namespace

std::optional<SegnoRiparazione> segnoRiparazione(const QString& path)
{
    const QString linuxPath = detail::resolve(path);
    const std::optional<quint32> id = identitaDi(linuxPath);
    // No identity: a copy put back, or a file the user confirmed, which the mark does not speak of.
    if (id && *id == 0)
        return std::nullopt;
    const SegnoLetto letto = leggiSegno(linuxPath);
    if (!id && !letto.presente)
        return std::nullopt;
    if (letto.segno && (!id || letto.segno->identita == *id)) {
        SegnoRiparazione s = *letto.segno;
        nominaAccanto(s, linuxPath);
        if (!s.illeggibile.isEmpty())
            s.tabelle = tabelleDi(linuxPath);
        return s;
    }
    return segnoIlleggibile(linuxPath, id.value_or(0),
                            letto.segno ? QStringLiteral("non corrisponde a questo archivio") : letto.perche);
}

bool confermaRiparazione(const QString& path, const SegnoRiparazione& letto)
{
    const QString linuxPath = detail::resolve(path);
    const std::optional<SegnoRiparazione> ora = segnoRiparazione(path);
    if (!ora)
        return true;
    if (ora->identita != letto.identita || ora->perdite.size() != letto.perdite.size() || ora->copie != letto.copie ||
        ora->quando != letto.quando || ora->illeggibile != letto.illeggibile)
        return false;
    // The identity first: a file without one is no longer marked, whatever stays of the mark.
    if (ora->identita != 0) {
        sqlite3* db = detail::openFile(linuxPath, false);
        const int rc = sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
        const DbError e = detail::errorOf(db, rc, path);
        detail::closeFile(db);
        if (rc != SQLITE_OK)
            throw e;
        sincronizza(linuxPath);
    }
    // The mark's name, when it is a file or a link; a folder there is no mark of ours.
    const QByteArray nome = QFile::encodeName(nomeSegno(linuxPath));
    struct stat st {};
    if (::lstat(nome.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
        ::unlink(nome.constData()) != 0 && errno != ENOENT)
        throw DbError(err::DiskError, QStringLiteral("Impossibile eliminare il file %1: %2.")
                                          .arg(nomeSegno(linuxPath), win::causaErrore(errno)));
    sincronizza(QFileInfo(linuxPath).absolutePath());
    return true;
}

namespace {

QString nomeTabella(const QString& tabella, const TerminiSegno& termini)
{
    return termini.tabella ? termini.tabella(tabella) : u'\'' + tabella + u'\'';
}

// The tables the question speaks of: those with records lost, then, when the losses are not all
// known, every other one.
QStringList tabelleInCausa(const SegnoRiparazione& segno)
{
    QStringList tabelle;
    for (const TableLoss& t : segno.perdite)
        if (!tabelle.contains(t.table))
            tabelle << t.table;
    if (!segno.illeggibile.isEmpty())
        for (const QString& t : segno.tabelle)
            if (!tabelle.contains(t))
                tabelle << t;
    return tabelle;
}

}  // namespace

QString descriviSegno(const SegnoRiparazione& segno, const TerminiSegno& termini)
{
    QStringList tabelle;
    for (const TableLoss& t : segno.perdite) {
        QString persi;
        if (t.lost < 0 && t.recovered == 0)
            persi = QStringLiteral("tutti i record");
        else if (t.lost < 0)
            persi = QStringLiteral("un numero non noto di record (recuperati %1)").arg(t.recovered);
        else if (t.lost == t.before)
            persi = QStringLiteral("tutti i record (%1)").arg(t.lost);
        else
            persi = QStringLiteral("%1 record su %2").arg(t.lost).arg(t.before);
        tabelle << QStringLiteral("tabella %1: %2").arg(nomeTabella(t.table, termini), persi);
    }
    QString testo = QStringLiteral("L'archivio ") + segno.file + QStringLiteral(" è stato riparato");
    if (segno.quando.isValid())
        testo += QStringLiteral(" il %1 alle %2").arg(segno.quando.toString(QStringLiteral("dd/MM/yyyy")),
                                                       segno.quando.toString(QStringLiteral("HH:mm")));
    testo += QStringLiteral(", ma non è stato possibile recuperare tutti i record.");
    if (!tabelle.isEmpty())
        testo += QStringLiteral("\r\nRecord persi: ") + tabelle.join(QStringLiteral("; ")) + u'.';
    if (!segno.illeggibile.isEmpty()) {
        QStringList tutte;
        for (const QString& t : segno.tabelle)
            tutte << nomeTabella(t, termini);
        const QString ogni = tutte.isEmpty() ? QStringLiteral("in ogni tabella.")
                                             : QStringLiteral("in ogni tabella (") + tutte.join(QStringLiteral(", ")) +
                                                   QStringLiteral(").");
        testo += tabelle.isEmpty()
                     ? QStringLiteral("\r\nLa registrazione della riparazione non può essere letta: ") +
                           segno.illeggibile +
                           QStringLiteral(". Non si sa quali record siano stati persi: possono mancarne ") + ogni
                     : QStringLiteral("\r\nLa registrazione di una riparazione precedente non può essere letta: ") +
                           segno.illeggibile + QStringLiteral(". Oltre a questi possono mancare record ") + ogni;
    }
    if (segno.copie.size() == 1)
        testo += QStringLiteral("\r\nIl file danneggiato è stato conservato come ") + segno.copie[0] +
                 QStringLiteral(". Non è una copia da rimettere al posto dell'archivio: è il file com'era prima della "
                                "riparazione, con il danno.");
    else if (!segno.copie.isEmpty())
        testo += QStringLiteral("\r\nI file danneggiati sono stati conservati come ") +
                 segno.copie.join(QStringLiteral(", ")) +
                 QStringLiteral(". Non sono copie da rimettere al posto dell'archivio: sono i file com'erano prima "
                                "delle riparazioni, con il danno.");
    return testo;
}

QString domandaSegno(const SegnoRiparazione& segno, const QString& seNo, const TerminiSegno& termini)
{
    QString testo = descriviSegno(segno, termini) +
                    QStringLiteral("\r\n\r\nFinché non si sceglie, nessun programma registra nelle tabelle elencate: i "
                                   "record persi sarebbero presi per record a zero. Si può rimettere al suo posto una "
                                   "copia di sicurezza dell'archivio, oppure confermare qui che le tabelle elencate "
                                   "ripartono da quello che la riparazione ha recuperato.");
    if (termini.dopoConferma) {
        QStringList detti;
        for (const QString& t : tabelleInCausa(segno)) {
            const QString dopo = termini.dopoConferma(t, segno);
            if (!dopo.isEmpty() && !detti.contains(dopo)) {
                detti << dopo;
                testo += QStringLiteral("\r\n") + dopo;
            }
        }
    }
    return testo + QStringLiteral("\r\nConfermi che ripartono da quello che è stato recuperato?\r\n(No: ") + seNo + u')';
}

QStringList righeConservate(const QString& copia, const QString& sql)
{
    QStringList righe;
    sqlite3* db = nullptr;
    // Never written: the copy is the file as the damage left it.
    if (sqlite3_open_v2(QFile::encodeName(detail::resolve(copia)).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // The text columns' collation, without which their indexes cannot be read: a scan of an index
        // compares no keys, so its order need not be the one the index was built in.
        sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr,
                                 [](void*, int n1, const void* a, int n2, const void* b) {
                                     const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                     return c != 0 ? c : n1 - n2;
                                 });
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList colonne;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    colonne << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                righe << colonne.join(u'\t');
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return righe;
}

QSet<QString> righeDelleCopie(const SegnoRiparazione& segno, const QString& sql)
{
    QSet<QString> righe;
    for (const QString& copia : segno.copie)
        for (const QString& riga : righeConservate(copia, sql)) {
            QStringList valori = riga.split(u'\t');
            for (QString& v : valori)
                v = v.trimmed();
            righe << valori.join(u'\t');
        }
    return righe;
}

std::optional<QSet<QString>> righeRimaste(const QString& path, const QString& sql, const QStringList& colonne)
{
    QSet<QString> righe;
    try {
        auto db = Database::open(path);
        for (auto rs = db->openSnapshot(sql); !rs->eof(); rs->moveNext()) {
            QStringList valori;
            for (const QString& c : colonne)
                valori << rs->value(c).toString().trimmed();
            righe << valori.join(u'\t');
        }
        db->close();
    } catch (const DbError&) {
        return std::nullopt;
    }
    return righe;
}

QString rifiutoPerSegno(const SegnoRiparazione& segno, const QString& cosa)
{
    return cosa + QStringLiteral(": l'archivio ") + segno.file +
           QStringLiteral(" è stato riparato e non è stato possibile recuperare tutti i record. Finché non si rimette al "
                          "suo posto una copia dell'archivio o non si conferma all'avvio di un programma che le tabelle "
                          "ripartono da quello che è stato recuperato, nelle tabelle dei record persi non si registra "
                          "nulla.");
}

namespace detail {

void segnaRiparazione(sqlite3* vecchio, const QString& nuovo, const QString& database, const RepairReport& report)
{
    // The old file's identity, if its first page can still be read.
    std::optional<quint32> identitaPrima;
    {
        sqlite3_stmt* st = nullptr;
        if (vecchio && sqlite3_prepare_v2(vecchio, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            identitaPrima = quint32(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    // The mark that held for the old file is carried; a mark of another file (a copy put back since, or
    // a repair killed before its end) is not. One that could not be read is carried as such.
    const SegnoLetto prima = leggiSegno(database);
    quint32 identita = 0;
    bool porta = false;
    QString ignoti;
    if (identitaPrima && *identitaPrima != 0) {
        identita = *identitaPrima;
        porta = prima.segno && prima.segno->identita == identita;
        if (!porta)
            ignoti = causaSegno(database, prima.segno ? QStringLiteral("non corrisponde a questo archivio") : prima.perche);
    } else if (!identitaPrima && prima.presente) {
        porta = prima.segno.has_value();
        if (porta)
            identita = prima.segno->identita;
        else
            ignoti = causaSegno(database, prima.perche);
    }
    const bool segna = !report.complete() || (identita == 0 && !ignoti.isEmpty());
    while (segna && identita == 0)
        identita = QRandomGenerator::system()->generate();
    if (identita != 0) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(nuovo).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, QStringLiteral("PRAGMA user_version = %1").arg(qint32(identita)).toUtf8().constData(),
                              nullptr, nullptr, nullptr);
        const DbError e = errorOf(db, rc, database);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            throw e;
        sincronizza(nuovo);
    }
    // Nothing lost now: the mark there, whole or not, still speaks of the file.
    if (!segna)
        return;
    SegnoRiparazione s;
    if (porta) {
        // Losses of an earlier repair not yet confirmed are still to be told.
        s.copie = prima.segno->copie;
        s.illeggibile = prima.segno->illeggibile;
        for (const TableLoss& t : prima.segno->perdite)
            if (std::none_of(report.losses.begin(), report.losses.end(),
                             [&](const TableLoss& n) { return n.table == t.table; }))
                s.perdite << t;
    } else if (!ignoti.isEmpty()) {
        s.copie = copieAccanto(database);
        s.illeggibile = ignoti;
    }
    s.file = report.file.isEmpty() ? win::displayPath(database) : report.file;
    if (!report.damagedCopy.isEmpty() && !s.copie.contains(report.damagedCopy))
        s.copie << report.damagedCopy;
    s.perdite << report.losses;
    QByteArray testo = "versione=2\nidentita=" + QByteArray::number(identita) + "\nfile=" + s.file.toUtf8() +
                       "\nquando=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    if (!s.illeggibile.isEmpty())
        testo += "ignoti=" + s.illeggibile.toUtf8() + '\n';
    for (const QString& c : std::as_const(s.copie))
        testo += "copia=" + c.toUtf8() + '\n';
    for (const TableLoss& t : std::as_const(s.perdite))
        testo += QStringLiteral("perdita=%1\t%2\t%3\t%4\n").arg(t.table).arg(t.before).arg(t.lost).arg(t.recovered).toUtf8();
    testo += "fine=2\n";
    // Written as a file of the program's own, whole, under a name of its own, then renamed over the
    // mark's name: a link or anything else planted under either name is replaced, never written through.
    const QString nome = nomeSegno(database);
    const QString provvisorio = nome + QStringLiteral(".nuovo");
    const QByteArray prov = QFile::encodeName(provvisorio);
    const auto fallita = [&](int perche) {
        ::unlink(prov.constData());
        return DbError(err::DiskError, QStringLiteral("Impossibile scrivere il file %1 che segnala i record persi (%2): "
                                                      "l'archivio è rimasto com'era.")
                                           .arg(nome, win::causaErrore(perche)));
    };
    if (::unlink(prov.constData()) != 0 && errno != ENOENT)
        throw fallita(errno);
    const int fd = win::apriPerScrivere(provvisorio, win::Scrittura::Nuovo);
    if (fd < 0)
        throw fallita(errno);
    qsizetype scritti = 0;
    while (scritti < testo.size()) {
        const ssize_t n = ::write(fd, testo.constData() + scritti, size_t(testo.size() - scritti));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        scritti += n;
    }
    const int perche = scritti < testo.size() ? (errno != 0 ? errno : EIO) : 0;
    const bool salvato = perche == 0 && ::fsync(fd) == 0;
    const int perchePoi = salvato ? 0 : (perche != 0 ? perche : errno);
    if (::close(fd) != 0 && salvato)
        throw fallita(errno);
    if (!salvato)
        throw fallita(perchePoi);
    if (std::rename(prov.constData(), QFile::encodeName(nome).constData()) != 0)
        throw fallita(errno);
    sincronizza(QFileInfo(database).absolutePath());
}

}  // namespace detail

}  // namespace cellarix::db
