#pragma once
// The records kept for a program that asked for them. Invariant: every record held was read while
// the store matched the stamp held with it; a different stamp empties the region before anything
// is served or added, and a write of this connection inside its unit updates the copy in place or
// drops them all.
#include "platform/host/ArchivioSqliteAnticipo.h"
#include "platform/win/MemoriaGrande.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace cellarix::host::detail {

// The records of the files a program asked to keep (RicordaLetture), as its scans and reads
// fetched them while the store stayed as one stamp shows it. An equality read by key 1 of one of
// them is answered from here while the stamp holds, instead of by a statement whose read
// transaction costs many times the read: a program that collects records in one scan and then
// reads each again by key pays for the scan only. Rows lie in one region of memory of their own
// (in huge pages where the system gives them: touching tens of megabytes page by page costs more
// than reading them), indexed by file and key 1.
class Letti {
public:
    // More than this and what was kept is forgotten: the reads start keeping again from there. The
    // room does not grow with the store: a year's movements of a winery are kept whole, a larger
    // file costs reads by key instead of memory that grows with it.
    static constexpr size_t byteMassimi = 64u << 20;

    Letti() = default;
    Letti(const Letti&) = delete;
    Letti& operator=(const Letti&) = delete;
    ~Letti() { rilascia(); }

    bool ricorda(int16_t file) const { return file >= 0 && size_t(file) < file_.size() && file_[size_t(file)]; }

    void imposta(int16_t file, bool si)
    {
        if (file < 0 || size_t(file) >= file_.size())
            return;
        file_[size_t(file)] = si;
        if (std::none_of(file_.begin(), file_.end(), [](bool f) { return f; }))
            rilascia();
    }

    // A row read at stamp t; a key already kept at that stamp has the same image.
    void aggiungi(const Timbro& t, int16_t file, QByteArrayView k1, QByteArrayView immagine)
    {
        if (!ricorda(file))
            return;
        if (t != timbro_)
            svuota(t);
        const size_t serve = (sizeof(Testa) + size_t(k1.size()) + size_t(immagine.size()) + 7) & ~size_t(7);
        if (serve > byteMassimi_ / 4 || k1.size() > 0xFFFF)
            return;
        if (!zona_)
            zona_ = MappaGrande(byteMassimi_);
        if (!zona_)
            return;
        if (usati_ + serve > byteMassimi_)
            svuota(t);
        if ((voci_ + 1) * 2 > posti_.size())
            cresci();
        const quint32 h = hash(file, k1);
        size_t i = h & maschera_;
        for (; posti_[i] != 0; i = (i + 1) & maschera_) {
            if (quint32(posti_[i] >> 32) == h && uguale(posti_[i], file, k1))
                return;
        }
        char* p = zona_.data() + usati_;
        const Testa testa{file, quint16(k1.size()), quint32(immagine.size())};
        std::memcpy(p, &testa, sizeof testa);
        std::memcpy(p + sizeof testa, k1.data(), size_t(k1.size()));
        std::memcpy(p + sizeof testa + size_t(k1.size()), immagine.data(), size_t(immagine.size()));
        posti_[i] = quint64(h) << 32 | quint64(usati_ + 1);
        usati_ += serve;
        ++voci_;
    }

    // The image of the record with key 1 k1, read at stamp t; false when none was kept.
    bool cerca(const Timbro& t, int16_t file, QByteArrayView k1, QByteArray& immagine) const
    {
        if (voci_ == 0 || t != timbro_ || !ricorda(file))
            return false;
        const quint32 h = hash(file, k1);
        for (size_t i = h & maschera_; posti_[i] != 0; i = (i + 1) & maschera_) {
            if (quint32(posti_[i] >> 32) == h && uguale(posti_[i], file, k1)) {
                const char* p = zona_.data() + (posti_[i] & 0xFFFFFFFFu) - 1;
                Testa testa;
                std::memcpy(&testa, p, sizeof testa);
                immagine = QByteArray(p + sizeof testa + testa.lunghezzaChiave, qsizetype(testa.lunghezzaImmagine));
                return true;
            }
        }
        return false;
    }

    // This connection alone took the store from stamp prima to dopo, changing only the record of
    // file with key 1 k1 (nuova its image now, null when it is gone): what was kept stays good at
    // dopo. Called for a change inside a transaction, which no other process can commit under.
    void segui(const Timbro& prima, const Timbro& dopo, int16_t file, QByteArrayView k1, const QByteArray* nuova)
    {
        if (prima != timbro_)
            return;
        if (voci_ > 0) {
            const quint32 h = hash(file, k1);
            for (size_t i = h & maschera_; posti_[i] != 0; i = (i + 1) & maschera_) {
                if (quint32(posti_[i] >> 32) != h || !uguale(posti_[i], file, k1))
                    continue;
                char* p = zona_.data() + (posti_[i] & 0xFFFFFFFFu) - 1;
                Testa testa;
                std::memcpy(&testa, p, sizeof testa);
                if (!nuova || nuova->size() != qsizetype(testa.lunghezzaImmagine)) {
                    // Gone or of another length: rare enough to start keeping again.
                    svuota(dopo);
                    return;
                }
                std::memcpy(p + sizeof testa + testa.lunghezzaChiave, nuova->constData(), size_t(nuova->size()));
                break;
            }
        }
        timbro_ = dopo;
    }

private:
    struct Testa {
        int16_t file;
        quint16 lunghezzaChiave;
        quint32 lunghezzaImmagine;
    };

    static quint32 hash(int16_t file, QByteArrayView k1) { return quint32(qHash(k1, size_t(file) * 0x9E3779B9u)); }

    bool uguale(quint64 posto, int16_t file, QByteArrayView k1) const
    {
        const char* p = zona_.data() + (posto & 0xFFFFFFFFu) - 1;
        Testa testa;
        std::memcpy(&testa, p, sizeof testa);
        return testa.file == file && QByteArrayView(p + sizeof testa, testa.lunghezzaChiave) == k1;
    }

    // Cheap whatever was kept: a program that writes between its reads changes the stamp each time.
    void svuota(const Timbro& t)
    {
        timbro_ = t;
        usati_ = 0;
        voci_ = 0;
        posti_.clear();
        maschera_ = 0;
    }

    void cresci()
    {
        const std::vector<quint64> vecchi = std::move(posti_);
        posti_.assign(std::max<size_t>(4096, vecchi.size() * 2), 0);
        maschera_ = posti_.size() - 1;
        for (const quint64 p : vecchi) {
            if (p == 0)
                continue;
            size_t i = (p >> 32) & maschera_;
            while (posti_[i] != 0)
                i = (i + 1) & maschera_;
            posti_[i] = p;
        }
    }

    // Nothing is kept any more: the memory goes back to the system.
    void rilascia()
    {
        zona_ = {};
        posti_ = {};
        maschera_ = 0;
        svuota({});
    }

    std::array<bool, 256> file_{};
    size_t byteMassimi_ = byteMassimi;
    Timbro timbro_;
    MappaGrande zona_;
    size_t usati_ = 0;
    std::vector<quint64> posti_;  // open addressing: hash << 32 | offset + 1, 0 for a free place
    size_t maschera_ = 0;
    size_t voci_ = 0;
};

}  // namespace cellarix::host::detail
