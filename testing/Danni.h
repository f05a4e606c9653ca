#pragma once
// Damage to a desktop database at the file's level, as a disk that lost a sector leaves it.
#include <QString>
#include <QStringList>

namespace cellarix::testing {

// Writes zeros over the root page of the table (found through sqlite_master and the page size): the
// table can no longer be read, while its indexes still name its records. False when it cannot.
bool AzzeraRadice(const QString& percorsoLinux, const QString& tabella);

// The files beside percorsoLinux whose names start with its own and a suffix (the kept damaged copies).
QStringList CopieAccanto(const QString& percorsoLinux);

}  // namespace cellarix::testing
