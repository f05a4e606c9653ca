#pragma once
// Reads by key 1 of a master file (articles, customers) for a run that asks for many of its records.
// Each read by key starts and ends a read of the store of its own; a run that meets most records of
// the file reads them in key order instead, a batch of rows a read. The reading ahead stays within a
// few rows per record asked for, so a run that needs few records of a large file pays little more
// than its own reads.
#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::host {
struct DefinizioneFile;
}

namespace cellarix::velmstat {

class LettureAnagrafe {
public:
    explicit LettureAnagrafe(int16_t file) : file_(file) {}

    // A new run on handle h: nothing read before is kept.
    void inizia(qintptr h);
    bool iniziata() const { return def_ != nullptr; }
    // The record whose key 1 is the one of richiesta (an image of the file's length with the key's
    // fields set), as LetturaEqRec32 finds it: true with its image in immagine, false when there is
    // none (immagine unchanged).
    bool leggi(const QByteArray& richiesta, QByteArray& immagine);

private:
    // Reads ahead in key order while the allowance lasts and the last key read is below chiave.
    void avanza(const QByteArray& chiave);

    int16_t file_;
    qintptr h_ = 0;
    const host::DefinizioneFile* def_ = nullptr;
    QHash<QByteArray, QByteArray> letti_;  // the images read ahead, by key 1
    QByteArray posizione_;  // the buffer of the last record read ahead (null: none yet)
    QByteArray ultima_;     // its key 1
    bool finito_ = false;   // every record was read ahead
    bool guasto_ = false;   // reading ahead failed: reads by key only
    qint64 chieste_ = 0;    // records asked for by key
    qint64 scorse_ = 0;     // records read ahead
};

}  // namespace cellarix::velmstat
