#pragma once
// The statistics' index of rows by the movement fields that make their key: looked up once per
// movement, so that a key met again is neither decoded nor built.
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace cellarix::velmstat {

// Rows by a key of two whole numbers that stand one to one for the movement fields that make the key
// (a code's bytes packed in a word, the number the scan gave an article or a category): most movements
// meet a key met before, and find its row without its text or its bytes gathered and hashed. An open
// table of whole numbers, where a table of byte arrays would take a block of memory per key.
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
