#pragma once
// The statistics' index of rows by the bytes of the movement fields that make their key: looked up
// once per movement, so that a key met again is neither decoded nor built.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <vector>

namespace cellarix::velmstat {

// Rows by the bytes of their key: each key's hash, row, length and bytes one after another in one
// buffer, and an open table of their places, where a table of byte arrays would take a block of
// memory per key and a statistic of many keys pays for every fresh page it touches. The table grows
// without hashing a key again.
class IndiceByte {
public:
    static size_t hash(QByteArrayView chiave)
    {
        // Eight bytes at a time: keys are a few tens of bytes, looked up once per movement.
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(chiave.size());
        const char* p = chiave.data();
        qsizetype n = chiave.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 x;
            std::memcpy(&x, p, sizeof x);
            h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        quint64 resto = 0;
        std::memcpy(&resto, p, size_t(n));
        h = (h ^ resto) * 0x94D049BB133111EBull;
        return size_t(h ^ (h >> 29));
    }
    // The row of the bytes, or -1.
    int trova(QByteArrayView chiave, size_t h) const
    {
        if (posti_.empty())
            return -1;
        for (size_t i = h & (posti_.size() - 1);; i = (i + 1) & (posti_.size() - 1)) {
            const quint32 p = posti_[i];
            if (p == 0)
                return -1;
            const Voce v = voce(p - 1);
            if (v.hash == quint32(h) && v.chiave == chiave)
                return v.riga;
        }
    }
    // Bytes not there yet, with their hash.
    void aggiungi(QByteArrayView chiave, size_t h, int riga)
    {
        const quint32 posto = quint32(byte_.size());
        const Testa testa{quint32(h), riga, quint32(chiave.size())};
        byte_.resize(byte_.size() + sizeof testa + size_t(chiave.size()));
        char* p = byte_.data() + posto;
        std::memcpy(p, &testa, sizeof testa);
        std::memcpy(p + sizeof testa, chiave.data(), size_t(chiave.size()));
        ++voci_;
        if (voci_ * 4 > posti_.size() * 3) {
            posti_.assign(std::max<size_t>(1024, posti_.size() * 2), 0);
            for (size_t q = 0; q < byte_.size(); q += sizeof(Testa) + size_t(voce(quint32(q)).chiave.size()))
                colloca(quint32(q));
        } else {
            colloca(posto);
        }
    }
private:
    struct Testa {
        quint32 hash;
        int riga;
        quint32 lunghezza;
    };
    struct Voce {
        quint32 hash;
        int riga;
        QByteArrayView chiave;
    };
    Voce voce(quint32 posto) const
    {
        const char* p = byte_.data() + posto;
        Testa t;
        std::memcpy(&t, p, sizeof t);
        return Voce{t.hash, t.riga, QByteArrayView(p + sizeof t, t.lunghezza)};
    }
    void colloca(quint32 posto)
    {
        size_t i = voce(posto).hash & (posti_.size() - 1);
        while (posti_[i] != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = posto + 1;
    }
    std::vector<char> byte_;
    std::vector<quint32> posti_;  // a place in byte_ plus one; 0 free
    size_t voci_ = 0;
};

// Rows by a key of two whole numbers that stand one to one for the bytes IndiceByte knows them by (a
// code's bytes packed in a word, the number the scan gave an article or a category): most movements
// meet a key met before, and find its row without its bytes gathered and hashed.
class IndiceCompatto {
public:
    // The row of the key, or -1.
    int trova(quint64 a, quint32 b) const
    {
        if (posti_.empty())
            return -1;
        for (size_t i = indice(a, b);; i = (i + 1) & (posti_.size() - 1)) {
            const Posto& p = posti_[i];
            if (p.riga < 0)
                return -1;
            if (p.a == a && p.b == b)
                return p.riga;
        }
    }
    // A key not there yet.
    void aggiungi(quint64 a, quint32 b, int riga)
    {
        if (4 * (voci_ + 1) > 3 * posti_.size()) {
            std::vector<Posto> vecchi(std::max<size_t>(1024, posti_.size() * 2));
            vecchi.swap(posti_);
            for (const Posto& p : vecchi)
                if (p.riga >= 0)
                    metti(p);
        }
        metti({a, b, riga});
        ++voci_;
    }

private:
    struct Posto {
        quint64 a = 0;
        quint32 b = 0;
        int riga = -1;  // -1: free
    };
    size_t indice(quint64 a, quint32 b) const
    {
        const quint64 h = (a ^ (quint64(b) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return size_t(h >> 32) & (posti_.size() - 1);
    }
    void metti(const Posto& p)
    {
        size_t i = indice(p.a, p.b);
        while (posti_[i].riga >= 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = p;
    }
    std::vector<Posto> posti_;
    size_t voci_ = 0;
};

}  // namespace cellarix::velmstat
