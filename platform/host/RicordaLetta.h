#pragma once
// For a program that holds the store's write lock (IniziaTransazione) and keeps the records it read
// under it: a rewrite of one need not read it again.
#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::host {

// Tells the store that the record whose key 1 the buffer holds is the buffer, whole, as read inside
// the transaction under way and changed since by no write of this process: a RiscritturaRec32 of it
// that follows, with no other call of the record manager on that handle in between, asks the store
// nothing for it. Outside a transaction it does nothing.
void RicordaLetta(qintptr h, int16_t file, const QByteArray& rec);

}  // namespace cellarix::host
