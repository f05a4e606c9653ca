#pragma once
// The rows of the documents a run exports. Read in key 2's order they would cost an index seek
// each: they are read once in the store's own order (key 1) instead and put together by document,
// each document's in key 2's order. Rows are kept as their differences from the first row kept, and
// within a bound: past it the last documents' rows are let go, and those documents get theirs
// from a forward scan of key 2 (RighePerChiave2), so a run of any size keeps at most the bound.
#include "shared/records/Record.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace cellarix::velmexpo {

// The rows of the announced documents in one forward scan of key 2 instead of a positioned read
// and a few short reads per document. The documents come in the order of their own key, which need
// not be their rows' order: rows met on the way to one document are kept for theirs until used.
// Past a long stretch of other documents' rows, a positioned read of the next document costs less
// than reading on.
class RighePerChiave2 {
public:
    RighePerChiave2(qintptr h, std::vector<QByteArray> prefissi);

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

class LettoreRighe {
public:
    // What the kept rows may take: a million rows of the usual kind fit.
    static constexpr qsizetype kLimite = qsizetype(112) << 20;

    // prefissi: the start of key 2 of each document the run will ask for, in the order it asks.
    LettoreRighe(qintptr h, std::vector<QByteArray> prefissi, qsizetype limite = kLimite);
    ~LettoreRighe();
    LettoreRighe(const LettoreRighe&) = delete;
    LettoreRighe& operator=(const LettoreRighe&) = delete;

    // As RighePerChiave2::righe: the images in key 2's order, good until the next call; null when
    // the document must read them itself.
    const QByteArray* righe(const QByteArray& prefisso);

    // The documents whose rows did not fit and are read by key 2 (known once the first was asked for).
    qsizetype documentiPerChiave2() const { return perChiave2_; }

private:
    // A document's rows, chained in the order the scan met them, and the documents still to ask.
    struct Gruppo {
        uint32_t testa = UINT32_MAX;
        uint32_t coda = UINT32_MAX;
        uint32_t byte = 0;
        int32_t documenti = 0;
    };

    // The slot of a key start in posti_: its group, or an empty one where it would go.
    uint32_t& cerca(const char* chiave);
    // The one scan of the store; false when the store failed.
    bool raccogli();
    void aggiungi(uint32_t g, const QByteArray& immagine);
    // Lets the last documents' rows go, down to group g if need be, to make room for servono bytes.
    void taglia(uint32_t g, qsizetype servono);
    // Puts the row at dove at the end of group g's chain.
    void aggancia(uint32_t g, uint32_t dove);

    qintptr h_;
    qsizetype limite_;
    // The groups' key starts one after another, in the order first asked for, and a table of
    // their numbers by hash (open addressing).
    std::vector<char> chiavi_;
    std::vector<uint32_t> posti_;
    std::vector<Gruppo> gruppi_;
    uint32_t taglio_ = 0;  // the groups from here on did not fit
    // The kept rows, one block: it grows in place, and its untouched room costs no memory.
    char* dati_ = nullptr;
    qsizetype usati_ = 0;
    qsizetype capienza_ = 0;
    qsizetype perChiave2_ = 0;
    bool letto_ = false;
    bool guasto_ = false;
    std::unique_ptr<RighePerChiave2> resto_;
    std::vector<uint32_t> ordine_;  // a document's rows being put in order
    // The first row kept, which the others are kept as differences from, and a row being kept; each
    // padded to whole words.
    std::vector<char> riferimento_;
    std::vector<char> riga_;
    QByteArray corrente_;
};

}  // namespace cellarix::velmexpo
