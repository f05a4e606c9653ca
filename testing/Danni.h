#pragma once
// Damage to a desktop database at the file's level, as a disk that lost a sector leaves it.
#include <QString>
#include <QStringList>

namespace cellarix::testing {

// Writes zeros over the root page of the table (found through sqlite_master and the page size): the
// table can no longer be read, while its indexes still name its records. Given an index, its page:
// the records are all there, and only the index is lost. False when it cannot.
bool AzzeraRadice(const QString& percorsoLinux, const QString& tabella);

// One row's key changed by a byte into another row's, as a flipped bit leaves it: in the table's first
// page, the bytes riga (the row's record from its key on) get byte at dove; and the first page of the
// index that would tell the two rows apart is zeroed. False when it cannot.
bool CambiaChiave(const QString& percorsoLinux, const QString& tabella, const QString& indice, const QByteArray& riga,
                  int dove, char byte);

// The file cut short in the middle of the records of the table's first page (a leaf), as a copy broken
// off leaves it: the records written first, at the page's end, and every later page are gone, while the
// page's header still counts them. False when it cannot.
bool TagliaTraIRecord(const QString& percorsoLinux, const QString& tabella);

// The files beside percorsoLinux whose names start with its own and a suffix (the kept damaged copies).
QStringList CopieAccanto(const QString& percorsoLinux);

}  // namespace cellarix::testing
