#pragma once
// What the scan keeps by a whole number (a customer's code, a causal's three bytes): looked up once
// per movement, where a general hash costs more than the rest of the movement's checks.
#include <QtGlobal>

#include <deque>
#include <vector>

namespace cellarix::velmstat {

// Values by key in an open table of their places; a value stays where it is while the map lives,
// whatever is added after it.
template <class V>
class MappaIntera {
public:
    V* trova(quint32 chiave)
    {
        if (posti_.empty())
            return nullptr;
        for (size_t i = indice(chiave);; i = (i + 1) & (posti_.size() - 1)) {
            const Posto& p = posti_[i];
            if (p.valore == 0)
                return nullptr;
            if (p.chiave == chiave)
                return &valori_[p.valore - 1];
        }
    }
    // A key not there yet.
    V* aggiungi(quint32 chiave, V valore)
    {
        if (2 * (valori_.size() + 1) > posti_.size())
            cresci();
        valori_.push_back(std::move(valore));
        metti(chiave, quint32(valori_.size()));
        return &valori_.back();
    }
    void clear()
    {
        valori_.clear();
        posti_.clear();
    }

private:
    struct Posto {
        quint32 chiave = 0;
        quint32 valore = 0;  // its place in valori_ plus one; 0: a free place
    };
    size_t indice(quint32 chiave) const
    {
        return size_t((quint64(chiave) * 0x9E3779B97F4A7C15ull) >> 32) & (posti_.size() - 1);
    }
    void metti(quint32 chiave, quint32 valore)
    {
        size_t i = indice(chiave);
        while (posti_[i].valore != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = {chiave, valore};
    }
    void cresci()
    {
        std::vector<Posto> vecchi = std::move(posti_);
        posti_.assign(std::max<size_t>(64, 2 * vecchi.size()), Posto{});
        for (const Posto& p : vecchi)
            if (p.valore != 0)
                metti(p.chiave, p.valore);
    }

    std::deque<V> valori_;
    std::vector<Posto> posti_;
};

}  // namespace cellarix::velmstat
