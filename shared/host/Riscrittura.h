#pragma once
// Rewrites of host records with every step checked: the record manager's rewrite and unlock give
// results that the programs of the host suite never looked at, so an unwritten mark or flag went
// unnoticed. These say what failed, in words for the user.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <QStringList>

#include <cstdint>
#include <functional>

namespace cellarix {

namespace rec {
struct RecordType;
}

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

// The save of a record that a form read before the user's wait, onto what is stored now.
// letto: the record as the form read it; voluto: letto with the form's fields carried in, as the save
// would write it; base: the same with the fields as the form showed them (letto when empty), so that
// what the form only restates (a trimmed text, a figure it derives) is no change of the user's.
struct CampiDelModulo {
    QByteArray letto;
    QByteArray voluto;
    QByteArray base;
};

// Carries into attuale (the record as stored now) every field, or element of an array, that voluto
// changes from letto; the others keep what is stored. A field another program changed since letto
// keeps the stored value when the form only restated it; when the user changed it too (to another
// value) it is contested: its name ("Nome", "Nome(2)", "byte 146" for an unnamed field) is given back
// and attuale is left as it was.
QStringList UnisciCampi(const rec::RecordType& tipo, const CampiDelModulo& campi, QByteArray& attuale);

struct EsitoCampi {
    bool fatto = false;
    QString motivo;          // why nothing was written, for the user; empty when done or contested
    int16_t codice = 0;      // and the record manager's code of the call that failed
    bool inUso = false;      // the company's data were held by another program past the store's wait
    QStringList contesi;     // UnisciCampi's contested fields: nothing was written
    QByteArray memorizzato;  // the record as stored now: what was written, or what stands in the way
};

// The form's save: reads the record whose key 1 voluto holds again with a lock, carries the form's
// changes into it (UnisciCampi), rewrites it and releases the lock. A record that is not there is written
// new from voluto only when creaSeManca, which says that it was not there when the form read it either;
// one removed since is refused (ErcodeChiaveInesistente), never made again. A contested field writes nothing.
EsitoCampi SalvaCampiDelModulo(qintptr h, int16_t file, const rec::RecordType& tipo, const CampiDelModulo& campi,
                               bool creaSeManca = false);

// The record manager's last code in words for the user.
QString MotivoErcode(int16_t codice);

}  // namespace cellarix
