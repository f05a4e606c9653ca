#pragma once
// What the scan keeps by a whole number (a customer's code, a causal's three bytes): looked up once
// per movement, where a general hash costs more than the rest of the movement's checks.
#include <QtGlobal>

#include <memory>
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
                return valore(p.valore - 1);
        }
    }
    // A key not there yet.
    V* aggiungi(quint32 chiave, V nuovo)
    {
        if (2 * (n_ + 1) > posti_.size())
            cresci();
        if (n_ == blocchi_.size() * kBlocco)
            blocchi_.emplace_back(new V[kBlocco]);
        V* const v = valore(quint32(n_));
        *v = std::move(nuovo);
        ++n_;
        metti(chiave, quint32(n_));
        return v;
    }
    void clear()
    {
        blocchi_.clear();
        n_ = 0;
        posti_.clear();
    }

private:
    struct Posto {
        quint32 chiave = 0;
        quint32 valore = 0;  // its number plus one; 0: a free place
    };
    size_t indice(quint32 chiave) const
    {
        return size_t((quint64(chiave) * 0x9E3779B97F4A7C15ull) >> 32) & (posti_.size() - 1);
    }
    void metti(quint32 chiave, quint32 numero)
    {
        size_t i = indice(chiave);
        while (posti_[i].valore != 0)
            i = (i + 1) & (posti_.size() - 1);
        posti_[i] = {chiave, numero};
    }
    void cresci()
    {
        std::vector<Posto> vecchi = std::move(posti_);
        posti_.assign(std::max<size_t>(64, 2 * vecchi.size()), Posto{});
        for (const Posto& p : vecchi)
            if (p.valore != 0)
                metti(p.chiave, p.valore);
    }

    // The values in blocks that never move, found by their number without the steps of a deque.
    static constexpr size_t kBlocco = 256;
    V* valore(quint32 i) { return &blocchi_[i / kBlocco][i % kBlocco]; }
    std::vector<std::unique_ptr<V[]>> blocchi_;
    size_t n_ = 0;
    std::vector<Posto> posti_;
};

}  // namespace cellarix::velmstat
