#include "VELMSTAT/LettureAnagrafe.h"

#include "platform/host/Chiavi.h"
#include "platform/host/RecordManager.h"

namespace cellarix::velmstat {

namespace {

// Rows read ahead per record asked for by key, and before any: a read by key costs several rows
// read in order.
constexpr qint64 kPerRichiesta = 8;
constexpr qint64 kIniziali = 256;

}  // namespace

void LettureAnagrafe::inizia(qintptr h)
{
    h_ = h;
    def_ = host::definizioneFile(file_);
    letti_.clear();
    posizione_ = QByteArray();
    ultima_ = QByteArray();
    finito_ = false;
    guasto_ = !def_;
    chieste_ = 0;
    scorse_ = 0;
}

void LettureAnagrafe::avanza(const QByteArray& chiave)
{
    while (!finito_ && !guasto_ && (ultima_.isNull() || ultima_ < chiave) &&
           scorse_ < kIniziali + kPerRichiesta * chieste_) {
        QByteArray buffer = posizione_;
        if (ultima_.isNull())
            host::LetturaFirstRec32(h_, file_, 1, buffer, QString(), 0, 0);
        else
            host::LetturaNextRec32(h_, file_, buffer, 1, QString(), 0, 0);
        const int16_t codice = host::SpGetErcode();
        if (codice == host::ErcodeFineLettura) {
            finito_ = true;
            break;
        }
        if (codice != 0) {
            guasto_ = true;
            break;
        }
        const QByteArray chiaveLetta = host::chiave(*def_, 1, buffer);
        if (chiaveLetta.isNull()) {
            guasto_ = true;
            break;
        }
        ++scorse_;
        posizione_ = buffer;
        ultima_ = chiaveLetta;
        letti_.insert(ultima_, buffer);
    }
}

bool LettureAnagrafe::leggi(const QByteArray& richiesta, QByteArray& immagine)
{
    const QByteArray chiave = def_ ? host::chiave(*def_, 1, richiesta) : QByteArray();
    if (!guasto_ && !chiave.isNull()) {
        // The buffer of the reads ahead has the length of the records asked for.
        if (posizione_.isNull())
            posizione_ = QByteArray(richiesta.size(), ' ');
        if (const auto i = letti_.constFind(chiave); i != letti_.constEnd()) {
            immagine = *i;
            return true;
        }
        avanza(chiave);
        if (const auto i = letti_.constFind(chiave); i != letti_.constEnd()) {
            immagine = *i;
            return true;
        }
        // Every record up to the last one read ahead was read: a key before it has no record.
        if (finito_ || (!ultima_.isNull() && chiave < ultima_))
            return false;
    }
    ++chieste_;
    QByteArray letta = richiesta;
    host::LetturaEqRec32(h_, file_, 1, letta, 0);
    if (host::SpGetErcode() != 0)
        return false;
    immagine = letta;
    return true;
}

}  // namespace cellarix::velmstat
