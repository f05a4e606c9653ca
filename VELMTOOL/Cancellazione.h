#pragma once
// A warehouse movement taken out of the store together with its effect on the article's
// progressives of its deposit: both in one transaction of the record manager, or neither.
#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::velmtool {

enum class EsitoCancellazione {
    Fatto,
    NonCancellato,        // the record manager refused the deletion; nothing changed
    ContabiliIllegibili,  // the progressives could not be read; nothing changed
    ContabiliNonScritti,  // the progressives could not be rewritten; nothing changed
};

// Deletes the movement whose key (number chiave) the image holds and, for lato 1 (load) or 2
// (unload), takes its quantity and value out of the CONART record of its deposit and article:
// loads from AltriCarichi and ValCarichi, unloads from AltriScarichi and ValVenduto. A CONART
// record that does not exist leaves nothing to correct. Files 8 and 4 open under h.
EsitoCancellazione CancellaMovimento(qintptr h, const QByteArray& movimento, int16_t chiave, int lato);

// The side a movement works on: the causal's load or unload sense, turned over when the movement
// reverses its causal (StornoMov "1": a reversed load is an unload).
int LatoMovimento(int caricoScarico, const QByteArray& movimento);

}  // namespace cellarix::velmtool
