#pragma once
// The image rewrites a unit holds instead of writing them at once. A run marks its movements in an
// order of its own, not key 1's: each rewrite at random would seek its row and keep its page
// changed in memory until the commit. Held, a rewrite is only the bytes it changed (a mark is a few
// bytes of an image) with its record's key 1, and the rewrites reach the store in key order, a page
// at a time, when the unit ends or anything needs the file's rows as stored.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include "platform/win/MemoriaGrande.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace cellarix::host::detail {

class RiscrittureTenute {
public:
    // A held change: the bytes from da of the record's image, as they are now.
    struct Toppa {
        QByteArrayView k1;
        int da;
        QByteArrayView byte;
    };

    bool vuote() const { return voci_ == 0; }
    bool tiene(int16_t file) const { return file >= 0 && size_t(file) < file_.size() && file_[size_t(file)].voci > 0; }
    // Memory held, for a bound.
    size_t byte() const { return byte_; }

    // The record of file with key 1 k1 is now immagine (as long as before), changed from byte da
    // to byte a. False when it cannot be held (to be written at once).
    bool tieni(int16_t file, QByteArrayView k1, QByteArrayView immagine, qsizetype da, qsizetype a)
    {
        if (file < 0 || k1.size() > 0xFFFF || immagine.size() > 0xFFFF || da < 0 || a > immagine.size() || da > a)
            return false;
        if (size_t(file) >= file_.size())
            file_.resize(size_t(file) + 1);
        File& f = file_[size_t(file)];
        if (!f.area.riserva())
            return false;
        if ((f.voci + 1) * 2 > f.posti.size())
            cresci(f);
        const quint32 h = hash(k1);
        size_t i = h & f.maschera;
        for (; f.posti[i] != 0; i = (i + 1) & f.maschera) {
            if (quint32(f.posti[i] >> 32) != h)
                continue;
            const Testa t = testa(f, f.posti[i]);
            if (chiave(f, f.posti[i], t) != k1)
                continue;
            // Held already: its range and this one's, the bytes as the image has them now.
            qsizetype inizio = std::min<qsizetype>(t.da, da);
            qsizetype fine = std::max<qsizetype>(t.da + t.n, a);
            if (inizio == t.da && fine == t.da + t.n) {
                std::memcpy(dati(f, f.posti[i]) + t.lunghezzaK1, immagine.data() + inizio, size_t(fine - inizio));
                return true;
            }
            const quint64 posto = aggiungi(f, k1, immagine, inizio, fine);
            if (posto == 0)
                return false;
            // Its old place stays in the area, which no longer reads as the changes in their order.
            f.inOrdine = false;
            f.posti[i] = quint64(h) << 32 | posto;
            return true;
        }
        const quint64 ultima = f.ultima;
        const quint64 posto = aggiungi(f, k1, immagine, da, a);
        if (posto == 0)
            return false;
        if (ultima != 0 && f.inOrdine && !precede(chiave(f, ultima, testa(f, ultima)), k1))
            f.inOrdine = false;
        f.ultima = posto;
        f.posti[i] = quint64(h) << 32 | posto;
        ++f.voci;
        ++voci_;
        return true;
    }

    // Puts into immagine (the record as stored) what is held for it; false when nothing is.
    bool applica(int16_t file, QByteArrayView k1, QByteArray& immagine) const
    {
        if (!tiene(file))
            return false;
        const File& f = file_[size_t(file)];
        const quint32 h = hash(k1);
        for (size_t i = h & f.maschera; f.posti[i] != 0; i = (i + 1) & f.maschera) {
            if (quint32(f.posti[i] >> 32) != h)
                continue;
            const Testa t = testa(f, f.posti[i]);
            if (chiave(f, f.posti[i], t) != k1)
                continue;
            if (t.da + t.n > immagine.size())
                immagine.resize(t.da + t.n);
            std::memcpy(immagine.data() + t.da, dati(f, f.posti[i]) + t.lunghezzaK1, t.n);
            return true;
        }
        return false;
    }

    // The held changes of the file in key 1's order, given to scrivi until it refuses one (false
    // then); none is held afterwards, whatever the outcome.
    template <class Scrivi>
    bool scrivi(int16_t file, Scrivi&& scrivi)
    {
        if (!tiene(file))
            return true;
        File f = std::move(file_[size_t(file)]);
        file_[size_t(file)] = File{};
        voci_ -= f.voci;
        byte_ -= f.area.usati + f.posti.size() * sizeof(quint64);
        if (f.inOrdine) {
            // Held in key order (a run that marks its records in the store's order): the area
            // reads as they are to be written.
            bool ok = true;
            for (size_t p = 0; ok && p < f.area.usati;) {
                const Testa t = testa(f, p + 1);
                const char* d = dati(f, p + 1);
                ok = scrivi(Toppa{chiave(f, p + 1, t), t.da, QByteArrayView(d + t.lunghezzaK1, qsizetype(t.n))});
                p += ingombro(t);
            }
            return ok;
        }
        // As SQLite orders blobs: their bytes, then the shorter first. The first 16 bytes of each
        // key sit beside its place, so that the sort seldom looks into the area.
        struct Voce {
            quint64 alto;
            quint64 basso;
            quint32 posto;
        };
        std::vector<Voce> ordine;
        ordine.reserve(f.voci);
        const auto k = [&](quint32 posto) { return chiave(f, posto, testa(f, posto)); };
        for (const quint64 p : f.posti) {
            if (p == 0)
                continue;
            unsigned char inizio[16] = {};
            const QByteArrayView k1 = k(quint32(p));
            std::memcpy(inizio, k1.data(), size_t(std::min<qsizetype>(k1.size(), 16)));
            quint64 alto = 0;
            quint64 basso = 0;
            for (int i = 0; i < 8; ++i) {
                alto = alto << 8 | inizio[i];
                basso = basso << 8 | inizio[8 + i];
            }
            ordine.push_back({alto, basso, quint32(p)});
        }
        std::sort(ordine.begin(), ordine.end(), [&](const Voce& x, const Voce& y) {
            if (x.alto != y.alto)
                return x.alto < y.alto;
            if (x.basso != y.basso)
                return x.basso < y.basso;
            return precede(k(x.posto), k(y.posto));
        });
        bool ok = true;
        for (const Voce& v : ordine) {
            const quint32 posto = v.posto;
            const Testa t = testa(f, posto);
            if (ok)
                ok = scrivi(Toppa{chiave(f, posto, t), t.da,
                                  QByteArrayView(dati(f, posto) + t.lunghezzaK1, qsizetype(t.n))});
        }
        return ok;
    }
    template <class Scrivi>
    bool scriviTutte(Scrivi&& scrivi)
    {
        bool ok = true;
        for (size_t file = 0; file < file_.size(); ++file) {
            if (!this->scrivi(int16_t(file), [&](const Toppa& t) { return ok && scrivi(int16_t(file), t); }))
                ok = false;
        }
        return ok;
    }

    void svuota()
    {
        file_.clear();
        voci_ = 0;
        byte_ = 0;
    }

private:
    struct Testa {
        quint16 lunghezzaK1;
        quint16 da;
        quint16 n;
    };
    // The bytes of a file's changes, in a range of address space reserved once: the area grows
    // where it stands, nothing in it is copied or cleared as it grows, and memory is taken only as
    // it is written (in huge pages where the system gives them: a run that marks a million records
    // holds tens of megabytes).
    struct Area {
        // More than is held before it is written (the record manager's bound, 96 MiB).
        static constexpr size_t riservati = size_t(256) << 20;
        MappaGrande mappa;
        char* p = nullptr;
        size_t usati = 0;

        Area() = default;
        Area(Area&& a) noexcept
            : mappa(std::move(a.mappa)), p(std::exchange(a.p, nullptr)), usati(std::exchange(a.usati, 0))
        {
        }
        Area& operator=(Area&& a) noexcept
        {
            if (this != &a) {
                mappa = std::move(a.mappa);
                p = std::exchange(a.p, nullptr);
                usati = std::exchange(a.usati, 0);
            }
            return *this;
        }
        bool riserva()
        {
            if (!p) {
                mappa = MappaGrande(riservati);
                p = mappa.data();
            }
            return p != nullptr;
        }
    };
    // Each change in an area of its file: its head, key 1, then the bytes; a change that grows
    // its range is put anew at the end (the old place is left, rare enough).
    struct File {
        Area area;
        std::vector<quint64> posti;  // open addressing: hash << 32 | place + 1, 0 for a free place
        size_t maschera = 0;
        size_t voci = 0;
        quint64 ultima = 0;     // the place of the last change added
        bool inOrdine = true;  // the area holds one change per record, in key order
    };

    // As SQLite orders blobs: their bytes, then the shorter first.
    static bool precede(QByteArrayView a, QByteArrayView b)
    {
        const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
        return c != 0 ? c < 0 : a.size() < b.size();
    }

    static quint32 hash(QByteArrayView k1) { return quint32(qHash(k1, 0x5bd1e995u)); }
    static size_t ingombro(const Testa& t) { return sizeof(Testa) + t.lunghezzaK1 + t.n; }
    static Testa testa(const File& f, quint64 posto)
    {
        Testa t;
        std::memcpy(&t, f.area.p + (posto & 0xFFFFFFFFu) - 1, sizeof t);
        return t;
    }
    static const char* dati(const File& f, quint64 posto) { return f.area.p + (posto & 0xFFFFFFFFu) - 1 + sizeof(Testa); }
    static char* dati(File& f, quint64 posto) { return f.area.p + (posto & 0xFFFFFFFFu) - 1 + sizeof(Testa); }
    static QByteArrayView chiave(const File& f, quint64 posto, const Testa& t)
    {
        return QByteArrayView(dati(f, posto), qsizetype(t.lunghezzaK1));
    }

    // The change's place + 1; 0 when the area has no room for it.
    quint64 aggiungi(File& f, QByteArrayView k1, QByteArrayView immagine, qsizetype da, qsizetype a)
    {
        const Testa t{quint16(k1.size()), quint16(da), quint16(a - da)};
        const size_t posto = f.area.usati;
        if (posto + ingombro(t) > Area::riservati)
            return 0;
        f.area.usati += ingombro(t);
        byte_ += ingombro(t);
        char* p = f.area.p + posto;
        std::memcpy(p, &t, sizeof t);
        std::memcpy(p + sizeof t, k1.data(), size_t(k1.size()));
        std::memcpy(p + sizeof t + k1.size(), immagine.data() + da, size_t(a - da));
        return quint64(posto) + 1;
    }

    void cresci(File& f)
    {
        const std::vector<quint64> vecchi = std::move(f.posti);
        f.posti.assign(std::max<size_t>(1024, vecchi.size() * 2), 0);
        byte_ += (f.posti.size() - vecchi.size()) * sizeof(quint64);
        f.maschera = f.posti.size() - 1;
        for (const quint64 p : vecchi) {
            if (p == 0)
                continue;
            size_t i = (p >> 32) & f.maschera;
            while (f.posti[i] != 0)
                i = (i + 1) & f.maschera;
            f.posti[i] = p;
        }
    }

    std::vector<File> file_;  // by file number
    size_t voci_ = 0;
    size_t byte_ = 0;
};

}  // namespace cellarix::host::detail
