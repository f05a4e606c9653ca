#include "platform/db/SegnoRiparazione.h"

#include "platform/db/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

#include <fcntl.h>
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

// The mark as its file holds it; nullopt when there is no file, a mark with no identity when its
// file cannot be read.
std::optional<SegnoRiparazione> leggiSegno(const QString& linuxPath)
{
    const QString nome = nomeSegno(linuxPath);
    if (!QFileInfo::exists(nome))
        return std::nullopt;
    SegnoRiparazione s;
    s.file = linuxPath;
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        const qsizetype uguale = riga.indexOf('=');
        if (uguale < 0)
            continue;
        const QByteArray chiave = riga.left(uguale);
        const QString valore = QString::fromUtf8(riga.mid(uguale + 1));
        if (chiave == "identita") {
            s.identita = valore.toUInt();
        } else if (chiave == "file") {
            s.file = valore;
        } else if (chiave == "quando") {
            s.quando = QDateTime::fromString(valore, Qt::ISODate);
        } else if (chiave == "copia") {
            s.copie << valore;
        } else if (chiave == "perdita") {
            const QStringList p = valore.split(u'\t');
            if (p.size() == 4)
                s.perdite.append({p[0], p[1].toLongLong(), p[2].toLongLong(), p[3].toLongLong()});
        }
    }
    return s;
}

// The identity the file at linuxPath carries; nullopt when it cannot be read. Read through SQLite's
// own handle: a descriptor of our own closed here would drop the locks this process holds on it.
std::optional<quint32> identitaDi(const QString& linuxPath)
{
    if (!QFileInfo(linuxPath).isFile())
        return quint32(0);
    sqlite3* db = nullptr;
    std::optional<quint32> id;
    if (sqlite3_open_v2(QFile::encodeName(linuxPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            id = quint32(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return id;
}

}  // namespace

std::optional<SegnoRiparazione> segnoRiparazione(const QString& path)
{
    const QString linuxPath = detail::resolve(path);
    std::optional<SegnoRiparazione> s = leggiSegno(linuxPath);
    if (!s || s->identita == 0)
        return s;
    const std::optional<quint32> id = identitaDi(linuxPath);
    // Another file in the repaired one's place: a copy put back, which the mark does not speak of.
    if (id && *id != s->identita)
        return std::nullopt;
    return s;
}

bool confermaRiparazione(const QString& path, const SegnoRiparazione& letto)
{
    const QString linuxPath = detail::resolve(path);
    const std::optional<SegnoRiparazione> ora = leggiSegno(linuxPath);
    if (!ora)
        return true;
    if (ora->identita != letto.identita || ora->perdite.size() != letto.perdite.size())
        return false;
    if (!QFile::remove(nomeSegno(linuxPath)) && QFileInfo::exists(nomeSegno(linuxPath)))
        throw DbError(err::DiskError, QStringLiteral("Impossibile eliminare il file %1.").arg(nomeSegno(linuxPath)));
    sincronizza(QFileInfo(linuxPath).absolutePath());
    return true;
}

QString descriviSegno(const SegnoRiparazione& segno)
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
        tabelle << QStringLiteral("tabella '%1': %2").arg(t.table, persi);
    }
    QString testo = QStringLiteral("L'archivio ") + segno.file + QStringLiteral(" è stato riparato");
    if (segno.quando.isValid())
        testo += QStringLiteral(" il %1 alle %2").arg(segno.quando.toString(QStringLiteral("dd/MM/yyyy")),
                                                       segno.quando.toString(QStringLiteral("HH:mm")));
    testo += QStringLiteral(", ma non è stato possibile recuperare tutti i record.");
    if (!tabelle.isEmpty())
        testo += QStringLiteral("\r\nRecord persi: ") + tabelle.join(QStringLiteral("; ")) + u'.';
    if (!segno.copie.isEmpty())
        testo += (segno.copie.size() == 1 ? QStringLiteral("\r\nIl file danneggiato è stato conservato come ")
                                          : QStringLiteral("\r\nI file danneggiati sono stati conservati come ")) +
                 segno.copie.join(QStringLiteral(", ")) + u'.';
    return testo;
}

QString domandaSegno(const SegnoRiparazione& segno, const QString& seNo)
{
    return descriviSegno(segno) +
           QStringLiteral("\r\n\r\nFinché non si sceglie, nessun programma registra nelle tabelle elencate: i record "
                          "persi sarebbero presi per record a zero. Si può rimettere al suo posto una copia "
                          "dell'archivio, oppure confermare qui che le tabelle elencate ripartono da quello che la "
                          "riparazione ha recuperato.\r\nConfermi che ripartono da quello che è stato recuperato?\r\n"
                          "(No: ") +
           seNo + u')';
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

void segnaRiparazione(sqlite3* danneggiato, const QString& nuovo, const QString& database, const RepairReport& report)
{
    // The damaged file's identity, if its first page can still be read: a mark of another file (a copy
    // put back since, or a repair killed before its end) is not carried.
    std::optional<quint32> identitaPrima;
    {
        sqlite3_stmt* st = nullptr;
        if (danneggiato && sqlite3_prepare_v2(danneggiato, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            identitaPrima = quint32(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    quint32 identita = 0;
    while (identita == 0)
        identita = QRandomGenerator::system()->generate();
    {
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
    SegnoRiparazione s;
    // Losses of an earlier repair not yet confirmed are still to be told.
    const std::optional<SegnoRiparazione> prima = leggiSegno(database);
    if (prima && (!identitaPrima || prima->identita == 0 || *identitaPrima == prima->identita)) {
        s.copie = prima->copie;
        for (const TableLoss& t : prima->perdite)
            if (std::none_of(report.losses.begin(), report.losses.end(),
                             [&](const TableLoss& n) { return n.table == t.table; }))
                s.perdite << t;
    }
    s.file = report.file;
    if (!report.damagedCopy.isEmpty())
        s.copie << report.damagedCopy;
    s.perdite << report.losses;
    QByteArray testo = "identita=" + QByteArray::number(identita) + "\nfile=" + s.file.toUtf8() + "\nquando=" +
                       QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    for (const QString& c : std::as_const(s.copie))
        testo += "copia=" + c.toUtf8() + '\n';
    for (const TableLoss& t : std::as_const(s.perdite))
        testo += QStringLiteral("perdita=%1\t%2\t%3\t%4\n").arg(t.table).arg(t.before).arg(t.lost).arg(t.recovered).toUtf8();
    QSaveFile f(nomeSegno(database));
    if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit())
        throw DbError(err::DiskError, QStringLiteral("Impossibile scrivere il file %1 che segnala i record persi: "
                                                     "l'archivio è rimasto com'era.")
                                          .arg(nomeSegno(database)));
    sincronizza(QFileInfo(database).absolutePath());
}

}  // namespace detail

}  // namespace cellarix::db
