#include "testing/Danni.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cellarix::testing {

bool AzzeraRadice(const QString& percorsoLinux, const QString& tabella)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int radice = 0, dimensione = 0;
    const QByteArray nome = tabella.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(percorsoLinux).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st,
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
    return radice > 0 && dimensione > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(radice - 1) * dimensione) &&
           f.write(QByteArray(dimensione, '\0')) == dimensione && f.flush();
}

QStringList CopieAccanto(const QString& percorsoLinux)
{
    const QFileInfo info(percorsoLinux);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
}

}  // namespace cellarix::testing
