#pragma once
// The tables of a new database and the engine's schema statements (CREATE TABLE/INDEX, DROP
// TABLE, ALTER TABLE ADD) as the SQLite statements that make them, with the column rules that
// give a field its type, size and requirement checks.
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace cellarix::db::detail {

// Makes the tables of a new database in one transaction, the primary index of each first.
void buildSchema(sqlite3* db, const QList<TableDef>& tables, const QString& path);

// A schema statement as the statements that make it, empty when it is not one. Throws the
// engine's syntax errors.
QStringList schemaStatements(const QString& sql);

}  // namespace cellarix::db::detail
