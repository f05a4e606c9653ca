#include "registers/ListaOrdinata.h"

#include "shared/codec/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// False when a byte folds to more than one character.
bool chiaveDi(QByteArrayView byte, QByteArray& chiave)
{
    const Pieghe& p = pieghe();
    chiave.resize(byte.size());
    char* k = chiave.data();
    for (qsizetype i = 0; i < byte.size(); ++i) {
        const auto b = std::uint8_t(byte[i]);
        if (!p.semplice[b])
            return false;
        k[i] = char(p.rango[b]);
    }
    return true;
}

}  // namespace

const QString& ListaOrdinata::Voce::testo() const
{
    if (riga.isNull() && !byte.isNull())
        riga = cp1252::decode(byte);
    return riga;
}

ListaOrdinata::Voce ListaOrdinata::voce(const QString& riga)
{
    Voce v;
    v.riga = riga;
    v.byte = cp1252::encode(riga);
    // A character the code page lacks has no byte to order by.
    v.testuale = cp1252::decode(v.byte) != riga || !chiaveDi(v.byte, v.chiave);
    if (v.testuale)
        v.chiave.clear();
    return v;
}

void ListaOrdinata::aggiungi(const QString& riga)
{
    righe_.append(voce(riga));
    ordinata_ = false;
}

void ListaOrdinata::aggiungi(QByteArrayView riga)
{
    Voce v;
    v.byte = riga.toByteArray();
    v.testuale = !chiaveDi(riga, v.chiave);
    if (v.testuale)
        v.chiave.clear();
    righe_.append(std::move(v));
    ordinata_ = false;
}

void ListaOrdinata::clear()
{
    righe_.clear();
    ordinata_ = true;
}

const QString& ListaOrdinata::at(qsizetype i) const
{
    ordina();
    return righe_.at(i).testo();
}

QByteArrayView ListaOrdinata::byteAt(qsizetype i) const
{
    ordina();
    return righe_.at(i).byte;
}

void ListaOrdinata::sostituisci(qsizetype i, const QString& riga)
{
    ordina();
    righe_[i] = voce(riga);
}

void ListaOrdinata::ordina() const
{
    if (ordinata_)
        return;
    std::stable_sort(righe_.begin(), righe_.end(), [](const Voce& a, const Voce& b) {
        if (!a.testuale && !b.testuale)
            return a.chiave < b.chiave;
        return a.testo().toCaseFolded() < b.testo().toCaseFolded();
    });
    ordinata_ = true;
}

}  // namespace cellarix::registri
