#pragma once
// Rewrites of host records with every step checked: the record manager's rewrite and unlock give
// results that the programs of the host suite never looked at, so an unwritten mark or flag went
// unnoticed. These say what failed, in words for the user.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix {

struct EsitoRiscrittura {
    bool fatto = false;
    QString motivo;  // why not, for the user ("record bloccato da un altro utente", ...); empty when done
};

// Rewrites rec (the record read last, as its key 1 says), then releases the lock the rewrite leaves.
EsitoRiscrittura RiscriviRecord(qintptr h, int16_t file, const QByteArray& rec);

// Reads the record whose key 1 rec holds again with a lock, lets cambia change the fresh image (the
// other fields keep what the file holds now), rewrites it and releases the lock. rec receives the
// image read. A record no longer there, locked by another program or refused by the store is not
// rewritten, and the lock is released whatever happened.
EsitoRiscrittura RileggiERiscrivi(qintptr h, int16_t file, QByteArray& rec,
                                  const std::function<void(QByteArray&)>& cambia);

// The record manager's last code in words for the user.
QString MotivoErcode(int16_t codice);

}  // namespace cellarix
