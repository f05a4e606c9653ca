#include "registers/ListaOrdinata.h"

#include "shared/codec/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cellarix::registri {

namespace {

// Each Windows-1252 byte's place among the case-folded characters of the code page: the folded
// text of one character per byte then orders as these bytes do, and comparing them is a memcmp.
struct Pieghe {
    std::array<std::uint8_t, 256> rango{};
    std::array<bool, 256> semplice{};  // folds to one character
};

const Pieghe& pieghe()
{
    static const Pieghe p = [] {
        Pieghe r;
        std::array<char16_t, 256> piegato{};
        QList<char16_t> ordinati;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString f = cp1252::decode(QByteArrayView(&c, 1)).toCaseFolded();
            r.semplice[b] = f.size() == 1;
            piegato[b] = r.semplice[b] ? f[0].unicode() : 0;
            if (r.semplice[b])
                ordinati << piegato[b];
        }
        std::sort(ordinati.begin(), ordinati.end());
        ordinati.erase(std::unique(ordinati.begin(), ordinati.end()), ordinati.end());
        for (int b = 0; b < 256; ++b)
            if (r.semplice[b])
                r.rango[b] = std::uint8_t(std::lower_bound(ordinati.begin(), ordinati.end(), piegato[b]) - ordinati.begin());
        return r;
    }();
    return p;
}

}  // namespace

ListaOrdinata::Voce ListaOrdinata::voce(QByteArrayView riga)
{
    const Pieghe& p = pieghe();
    Voce v;
    v.inizio = byte_.size();
    v.lunghezza = riga.size();
    byte_.append(riga);
    chiavi_.resize(v.inizio + v.lunghezza);
    char* k = chiavi_.data() + v.inizio;
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const auto b = std::uint8_t(riga[i]);
        v.testuale = v.testuale || !p.semplice[b];
        k[i] = char(p.rango[b]);
    }
    return v;
}

void ListaOrdinata::aggiungi(const QString& riga)
{
    const QByteArray byte = cp1252::encode(riga);
    Voce v = voce(byte);
    // A character the code page lacks has no byte to order by.
    v.testuale = v.testuale || cp1252::decode(byte) != riga;
    v.riga = riga;
    ordine_.push_back({0, qsizetype(voci_.size())});
    voci_.push_back(std::move(v));
    ordinata_ = false;
}

void ListaOrdinata::aggiungi(QByteArrayView riga)
{
    ordine_.push_back({0, qsizetype(voci_.size())});
    voci_.push_back(voce(riga));
    ordinata_ = false;
}

void ListaOrdinata::clear()
{
    voci_.clear();
    ordine_.clear();
    byte_.clear();
    chiavi_.clear();
    ordinata_ = true;
}

const QString& ListaOrdinata::testo(const Voce& v) const
{
    if (v.riga.isNull() && v.lunghezza > 0)
        v.riga = cp1252::decode(byte(v));
    return v.riga;
}

const QString& ListaOrdinata::at(qsizetype i) const
{
    ordina();
    return testo(voci_.at(size_t(ordine_.at(size_t(i)).voce)));
}

QByteArrayView ListaOrdinata::byteAt(qsizetype i) const
{
    ordina();
    return byte(voci_.at(size_t(ordine_.at(size_t(i)).voce)));
}

void ListaOrdinata::sostituisci(qsizetype i, const QString& riga)
{
    ordina();
    Posto& p = ordine_.at(size_t(i));
    const QByteArray byte = cp1252::encode(riga);
    Voce v = voce(byte);
    v.testuale = v.testuale || cp1252::decode(byte) != riga;
    v.riga = riga;
    voci_[size_t(p.voce)] = std::move(v);
}

bool ListaOrdinata::minore(const Posto& a, const Posto& b) const
{
    const Voce& va = voci_[size_t(a.voce)];
    const Voce& vb = voci_[size_t(b.voce)];
    if (va.testuale || vb.testuale)
        return testo(va).toCaseFolded() < testo(vb).toCaseFolded();
    if (a.prefisso != b.prefisso)
        return a.prefisso < b.prefisso;
    const int c = std::memcmp(chiavi_.constData() + va.inizio, chiavi_.constData() + vb.inizio,
                              size_t(std::min(va.lunghezza, vb.lunghezza)));
    return c != 0 ? c < 0 : va.lunghezza < vb.lunghezza;
}

void ListaOrdinata::ordina() const
{
    if (ordinata_)
        return;
    // The key's first eight bytes, most significant first, a shorter key padded with the lowest;
    // a line whose key is the beginning of another's has the same prefix and is told by memcmp.
    for (Posto& p : ordine_) {
        const Voce& v = voci_[size_t(p.voce)];
        std::uint64_t prefisso = 0;
        for (qsizetype k = 0; k < 8; ++k)
            prefisso = (prefisso << 8) | (k < v.lunghezza ? std::uint8_t(chiavi_[v.inizio + k]) : 0);
        p.prefisso = prefisso;
    }
    std::stable_sort(ordine_.begin(), ordine_.end(), [this](const Posto& a, const Posto& b) { return minore(a, b); });
    ordinata_ = true;
}

}  // namespace cellarix::registri
