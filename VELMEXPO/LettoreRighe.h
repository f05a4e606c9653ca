#pragma once
// The rows of the documents a run exports, read in one forward scan of key 2 instead of a
// positioned read and a few short reads per document. The documents come in the order of their
// own key, which need not be their rows' order: rows met on the way to one document are kept for
// theirs until used. Past a long stretch of other documents' rows, a positioned read of the next
// document costs less than reading on.
#include "shared/records/Record.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace cellarix::velmexpo {

class LettoreRighe {
public:
    LettoreRighe(qintptr h, std::vector<QByteArray> prefissi);

    // The images of the document's rows, one after another, good until the next call; null when
    // the document must read them itself (one not announced, or once the store failed).
    const QByteArray* righe(const QByteArray& prefisso);

private:
    static constexpr int saltoMassimo = 64;

    bool errore() const;
    // Reads the rows of the next announced document and keeps them for it.
    bool chiudiProssimo();

    qintptr h_;
    rec::Record m_;
    // The documents' key starts in key order, each with how many documents share it.
    std::vector<std::pair<QByteArray, int>> attesi_;
    size_t prossimo_ = 0;
    QHash<QByteArray, std::pair<QByteArray, int>> pronte_;
    // The rows handed out last, and the buffers of those used before, free for the next ones read:
    // fresh memory for each document's rows costs an allocation, and often new pages, each time.
    QByteArray corrente_;
    std::vector<QByteArray> liberi_;
    bool posizionato_ = false;
    bool fineFile_ = false;
    bool guasto_ = false;
};

}  // namespace cellarix::velmexpo
