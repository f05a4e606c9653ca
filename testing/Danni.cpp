/*
 * Damages a SQLite database beneath the library, with raw writes or a cut at computed file
 * offsets. The page number and page size come from a read-only connection, closed before QFile
 * opens the same path for writing. Pages count from 1, so page n starts at (n - 1) * size. These
 * edits pass through no transaction: a false result may follow a write already made. The last
 * function only lists neighbouring files.
 */
#include "testing/Danni.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cellarix::testing {

namespace {

// The first page of a table or index and the page size.
bool Radice(const QString& percorsoLinux, const QString& nome, int& radice, int& dimensione)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    radice = dimensione = 0;
    const QByteArray n = nome.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(percorsoLinux).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            radice = sqlite3_column_int(st, 0);
        // Finalizing a null statement does nothing, so this also covers a failed prepare; st is
        // then cleared for the next query.
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            dimensione = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Closed even when the open failed, since SQLite usually hands back a handle then too.
    sqlite3_close(db);
    return radice > 0 && dimensione > 0;
}

}  // namespace

bool CambiaChiave(const QString& percorsoLinux, const QString& tabella, const QString& indice, const QByteArray& riga,
                  int dove, char byte)
{
    int pagina = 0, paginaIndice = 0, dimensione = 0;
    // Both calls fill dimensione with the same value, because the page size belongs to the whole
    // file.
    if (!Radice(percorsoLinux, tabella, pagina, dimensione) || !Radice(percorsoLinux, indice, paginaIndice, dimensione))
        return false;
    QFile f(percorsoLinux);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(pagina - 1) * dimensione))
        return false;
    const qsizetype at = f.read(dimensione).indexOf(riga);
    // at is counted from the page's start and dove from the match: page 3 of 4096 bytes, at 4000
    // and dove 2 give offset 8192 + 4002 = 12194.
    return at >= 0 && f.seek(qint64(pagina - 1) * dimensione + at + dove) && f.write(&byte, 1) == 1 &&
           f.seek(qint64(paginaIndice - 1) * dimensione) && f.write(QByteArray(dimensione, '\0')) == dimensione &&
           f.flush();
}

bool AzzeraRadice(const QString& percorsoLinux, const QString& tabella)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int radice = 0, dimensione = 0;
    const QByteArray nome = tabella.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(percorsoLinux).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type IN ('table', 'index') AND name = ?", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            radice = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            dimensione = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QFile f(percorsoLinux);
    // ReadWrite keeps the other pages, where WriteOnly alone would truncate the file.
    return radice > 0 && dimensione > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(radice - 1) * dimensione) &&
           f.write(QByteArray(dimensione, '\0')) == dimensione && f.flush();
}

bool TagliaTraIRecord(const QString& percorsoLinux, const QString& tabella)
{
    int pagina = 0, dimensione = 0;
    // Page 1 opens with the 100-byte database header, so the offsets read below would not fall on
    // its b-tree header.
    if (!Radice(percorsoLinux, tabella, pagina, dimensione) || pagina < 2)
        return false;
    QFile f(percorsoLinux);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(pagina - 1) * dimensione))
        return false;
    const QByteArray byte = f.read(dimensione);
    // A leaf of a table (13), its records from the start of its content area to the page's end.
    if (byte.size() != dimensione || byte[0] != 13)
        return false;
    // Big-endian; without the unsigned casts a byte above 127 could turn negative. Bytes 0x0E and
    // 0x10 give 3600.
    const int inizio = (static_cast<unsigned char>(byte[5]) << 8) | static_cast<unsigned char>(byte[6]);
    if (inizio <= 8 || inizio >= dimensione)
        return false;
    // With page 2, size 4096 and inizio 3600, the file ends at 4096 + 3848 = 7944.
    return f.resize(qint64(pagina - 1) * dimensione + (inizio + dimensione) / 2);
}

QStringList CopieAccanto(const QString& percorsoLinux)
{
    const QFileInfo info(percorsoLinux);
    // The dot is required, so the file itself is not listed.
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
}

}  // namespace cellarix::testing
