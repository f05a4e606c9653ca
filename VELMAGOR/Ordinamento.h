// The agents' commitments' rows as the print sorts them: each row's sort line in bytes, ranked as its
// decoded text would be, kept in memory the kernel may back with huge pages.
#pragma once

#include "platform/win/MemoriaGrande.h"
#include "shared/codec/Cp1252.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cellarix::velmagor::ordinamento {

// A code of up to sixteen bytes as two words, for the hash maps that look codes up by their bytes.
struct Codice16 {
    uint64_t parte[2];
    bool operator==(const Codice16& o) const { return parte[0] == o.parte[0] && parte[1] == o.parte[1]; }
};
struct HashCodice16 {
    size_t operator()(const Codice16& c) const
    {
        return size_t((c.parte[0] ^ (c.parte[1] * 0x9e3779b97f4a7c15u)) * 0xff51afd7ed558ccdu >> 16);
    }
};

// How the print sees a byte of a record: the text it decodes to, one character for each byte.
struct Tavole {
    bool spazio[256];       // decodes to a blank that trimming removes
    uint8_t rango[256];     // order of the decoded characters: bytes so ranked compare as the text did
    Tavole()
    {
        QString carattere[256];
        int ordine[256];
        char tutti[256];
        for (int b = 0; b < 256; ++b)
            tutti[b] = char(b);
        // One decoding for all: a decoder of the code page costs more to set up than to run.
        const QString insieme = cp1252::decode(QByteArrayView(tutti, 256));
        for (int b = 0; b < 256; ++b) {
            carattere[b] = insieme.size() == 256 ? insieme.mid(b, 1) : cp1252::decode(QByteArrayView(tutti + b, 1));
            spazio[b] = carattere[b].size() == 1 && carattere[b][0].isSpace();
            ordine[b] = b;
        }
        std::stable_sort(ordine, ordine + 256, [&](int a, int b) { return carattere[a] < carattere[b]; });
        int r = 0;
        for (int i = 0; i < 256; ++i) {
            if (i > 0 && carattere[ordine[i - 1]] < carattere[ordine[i]])
                ++r;
            rango[ordine[i]] = uint8_t(std::min(r, 255));
        }
    }
};
inline const Tavole& tavole()
{
    static const Tavole t;
    return t;
}

// A list of plain items in memory the kernel may back with huge pages: on a large run, touching fresh
// memory one small page at a time costs more than the work on the rows. It takes its room as address
// space alone, where items are added without ever being moved; where the system refuses that, it
// grows by doubling.
template <class T>
class Elenco {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Elenco() = default;
    Elenco(Elenco&& altro) noexcept
        : dati_(std::exchange(altro.dati_, nullptr)), n_(std::exchange(altro.n_, 0)),
          capacita_(std::exchange(altro.capacita_, 0)), riserva_(std::move(altro.riserva_))
    {
    }
    Elenco& operator=(Elenco&&) = delete;
    ~Elenco()
    {
        if (!riserva_)
            std::free(dati_);
    }

    T& emplace_back()
    {
        if (n_ == capacita_)
            cresci();
        return *new (dati_ + n_++) T{};
    }
    T* begin() { return dati_; }
    T* end() { return dati_ + n_; }
    const T* begin() const { return dati_; }
    const T* end() const { return dati_ + n_; }
    qsizetype size() const { return qsizetype(n_); }

private:
    static constexpr size_t kRiserva = size_t(16) << 30;
    void cresci()
    {
        if (!dati_) {
            riserva_ = MappaGrande(kRiserva);
            if (riserva_) {
                dati_ = reinterpret_cast<T*>(riserva_.data());
                capacita_ = riserva_.size() / sizeof(T);
                return;
            }
        }
        if (riserva_)
            throw std::bad_alloc();
        const size_t byte = std::max(kPaginaGrande, (capacita_ * 2 * sizeof(T) + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande);
        void* nuovi = MemoriaGrande(byte);
        if (n_)
            std::memcpy(nuovi, dati_, n_ * sizeof(T));
        std::free(dati_);
        dati_ = static_cast<T*>(nuovi);
        capacita_ = byte / sizeof(T);
    }

    T* dati_ = nullptr;
    size_t n_ = 0;
    size_t capacita_ = 0;
    MappaGrande riserva_;  // the room taken as address space, when the system gave it
};

// The rows taken, as the hidden sorted list kept them: each row's sort line, in bytes, and what the
// print shows of it, side by side so that sorting reads nothing else.
struct Lette {
    // Agent, article and customer, a date of up to eleven characters, deposit, series, number, row.
    static constexpr int kLinea = 6 + 13 + 6 + 11 + 3 + 1 + 6 + 3;
    struct Voce {
        // The sort line, NULs after its end: a line that is a prefix of another is the shorter one,
        // so comparing the whole arrays and then the lengths orders them as their texts.
        std::array<uint8_t, 56> linea;
        uint8_t lunghezza;
        std::array<char, 6> cliente;  // the row's customer
        std::array<char, 6> numero;
        char serie;
        double ordinata;
        double evasa;  // the six delivered quantities summed

        QByteArrayView testo() const { return QByteArrayView(linea.data(), lunghezza); }
    };
    static_assert(kLinea <= 56);
    Elenco<Voce> voci;
    bool oltreAscii = false;  // some line has a byte above 0x7F

    // The lines in the order of their decoded text. codice: where the second of the two codes after
    // the agent begins (the first is the article, or the customer).
    void ordina(int codice)
    {
        const uint8_t* rango = oltreAscii ? tavole().rango : nullptr;
        const auto prima = [rango](const Voce& a, const Voce& b) {
            if (!rango) {
                // Plain ASCII orders as its bytes: eight at a time, most significant first.
                for (size_t i = 0; i < a.linea.size(); i += 8) {
                    uint64_t x, y;
                    std::memcpy(&x, a.linea.data() + i, 8);
                    std::memcpy(&y, b.linea.data() + i, 8);
                    if (x != y)
                        return __builtin_bswap64(x) < __builtin_bswap64(y);
                }
                return a.lunghezza < b.lunghezza;
            }
            for (size_t i = 0; i < a.linea.size(); ++i) {
                const uint8_t x = rango[a.linea[i]], y = rango[b.linea[i]];
                if (x != y)
                    return x < y;
            }
            return a.lunghezza < b.lunghezza;
        };
        if (!ordinaPerRango(codice, prima))
            std::sort(voci.begin(), voci.end(), prima);
    }

private:
    // Sorts items by the low bits of their member chiave, a digit at a time from the lowest: linear
    // in the items, where comparisons of keys in random order mispredict a branch each other time.
    // Stable, so items of equal keys stay in the order they came.
    template <class Coppie>
    static void ordinaPerCifre(Coppie& coppie, int bit)
    {
        const int passi = std::max(1, (bit + 10) / 11);
        const int cifra = (bit + passi - 1) / passi;
        const size_t secchi = size_t(1) << cifra;
        const uint64_t maschera = secchi - 1;
        std::vector<uint32_t> conti(secchi * size_t(passi), 0);
        for (const auto& c : coppie)
            for (int p = 0; p < passi; ++p)
                ++conti[size_t(p) * secchi + ((c.chiave >> (p * cifra)) & maschera)];
        Coppie altre(coppie.size());
        for (int p = 0; p < passi; ++p) {
            uint32_t* const conto = conti.data() + size_t(p) * secchi;
            // A digit all the keys share moves nothing.
            if (coppie.empty() || conto[(coppie[0].chiave >> (p * cifra)) & maschera] == coppie.size())
                continue;
            uint32_t somma = 0;
            for (size_t k = 0; k < secchi; ++k)
                somma += std::exchange(conto[k], somma);
            for (const auto& c : coppie)
                altre[conto[(c.chiave >> (p * cifra)) & maschera]++] = c;
            coppie.swap(altre);
        }
    }

    // Sorting the rows themselves moves 100 bytes at each step and compares up to 56: instead the
    // agent, the two codes and the date are ranked, packed into one number a row, and the numbers
    // sorted; the few rows whose numbers are equal are ordered by their lines, and the rows are then
    // put in place once. False, with nothing done, when the ranks or a date do not fit.
    template <class Prima>
    bool ordinaPerRango(int codice, const Prima& prima)
    {
        const qsizetype n = voci.size();
        if (n < 2 || n > qsizetype(UINT32_MAX))
            return false;
        static constexpr int kData = 25, kCifre = 8;
        // The three codes' segments of the line: agent, then the two codes.
        const int inizio[3] = {0, 6, codice}, fine[3] = {6, codice, kData};
        using Valore = Codice16;
        using Hash = HashCodice16;
        // A segment read as two words, the bytes past its end masked off: a copy of its own length
        // would be a call, and the words read back from its bytes would wait on it.
        static_assert(kData + 16 <= sizeof(Voce::linea) && std::endian::native == std::endian::little);
        uint64_t mascherine[3][2];
        for (int s = 0; s < 3; ++s)
            for (int w = 0; w < 2; ++w) {
                const int byte = std::clamp(fine[s] - inizio[s] - 8 * w, 0, 8);
                mascherine[s][w] = byte == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * byte)) - 1;
            }
        const auto valore = [&](const Voce& v, int s) {
            Valore x;
            std::memcpy(x.parte, v.linea.data() + inizio[s], sizeof x.parte);
            x.parte[0] &= mascherine[s][0];
            x.parte[1] &= mascherine[s][1];
            return x;
        };
        struct Coppia {
            uint64_t chiave;
            uint32_t riga;
            uint32_t data;  // AAAAMMGG
        };
        // Fresh memory of a large run, in huge pages: fewer first touches.
        std::vector<Coppia, AllocatoreGrande<Coppia>> coppie(static_cast<size_t>(n));
        // Each segment's distinct values, numbered as met; each row's numbers in its pair meanwhile.
        std::unordered_map<Valore, uint32_t, Hash> numeri[3];
        std::vector<Valore> distinti[3];
        static constexpr int kBitNumero = 21;
        // The rows of an order come one after the other: their agent and customer are the last met.
        Valore ultimo[3];
        uint32_t numeroUltimo[3];
        bool visto[3] = {false, false, false};
        uint32_t primaData = UINT32_MAX, ultimaData = 0;
        const Voce* const base = voci.begin();
        for (qsizetype i = 0; i < n; ++i) {
            const Voce& v = base[i];
            if (v.lunghezza != Lette::kLinea - 3)
                return false;  // a date of other than eight characters
            uint32_t data = 0;
            for (int k = kData; k < kData + kCifre; ++k) {
                if (v.linea[size_t(k)] < '0' || v.linea[size_t(k)] > '9')
                    return false;
                data = data * 10 + uint32_t(v.linea[size_t(k)] - '0');
            }
            primaData = std::min(primaData, data);
            ultimaData = std::max(ultimaData, data);
            uint64_t numeriRiga = 0;
            for (int s = 0; s < 3; ++s) {
                const Valore x = valore(v, s);
                if (!visto[s] || !(x == ultimo[s])) {
                    const auto [it, nuovo] = numeri[s].try_emplace(x, uint32_t(distinti[s].size()));
                    if (nuovo) {
                        if (distinti[s].size() >= (size_t(1) << kBitNumero))
                            return false;
                        distinti[s].push_back(x);
                    }
                    ultimo[s] = x;
                    numeroUltimo[s] = it->second;
                    visto[s] = true;
                }
                numeriRiga = numeriRiga << kBitNumero | numeroUltimo[s];
            }
            coppie[size_t(i)] = {numeriRiga, uint32_t(i), data};
        }
        // The ranks of each segment's values, in the order of their text, and the bits they take.
        std::vector<uint32_t> ranghi[3];
        int bit[3];
        // The date as its distance from the first: a year's dates take eleven bits, not 27.
        int bitData = 1;
        while ((uint64_t(1) << bitData) <= ultimaData - primaData)
            ++bitData;
        int tutti = bitData;
        for (int s = 0; s < 3; ++s) {
            const int larghezza = fine[s] - inizio[s];
            std::vector<uint32_t> ordine(distinti[s].size());
            for (uint32_t k = 0; k < ordine.size(); ++k)
                ordine[k] = k;
            const uint8_t* rango = oltreAscii ? tavole().rango : nullptr;
            std::sort(ordine.begin(), ordine.end(), [&](uint32_t a, uint32_t b) {
                const auto* x = reinterpret_cast<const uint8_t*>(distinti[s][a].parte);
                const auto* y = reinterpret_cast<const uint8_t*>(distinti[s][b].parte);
                for (int i = 0; i < larghezza; ++i) {
                    const uint8_t p = rango ? rango[x[i]] : x[i], q = rango ? rango[y[i]] : y[i];
                    if (p != q)
                        return p < q;
                }
                return false;
            });
            // Values whose texts compare equal (bytes of one rank) share a rank.
            ranghi[s].resize(ordine.size());
            uint32_t r = 0;
            for (size_t k = 0; k < ordine.size(); ++k) {
                if (k > 0) {
                    const auto* x = reinterpret_cast<const uint8_t*>(distinti[s][ordine[k - 1]].parte);
                    const auto* y = reinterpret_cast<const uint8_t*>(distinti[s][ordine[k]].parte);
                    for (int i = 0; i < larghezza; ++i)
                        if ((rango ? rango[x[i]] : x[i]) != (rango ? rango[y[i]] : y[i])) {
                            ++r;
                            break;
                        }
                }
                ranghi[s][ordine[k]] = r;
            }
            bit[s] = 1;
            while ((uint64_t(1) << bit[s]) <= r)
                ++bit[s];
            tutti += bit[s];
        }
        if (tutti > 64)
            return false;
        for (Coppia& c : coppie) {
            uint64_t chiave = 0;
            const uint32_t mascherina = (uint32_t(1) << kBitNumero) - 1;
            for (int s = 0; s < 3; ++s)
                chiave = chiave << bit[s] | ranghi[s][(c.chiave >> (kBitNumero * (2 - s))) & mascherina];
            c.chiave = chiave << bitData | (c.data - primaData);
        }
        ordinaPerCifre(coppie, tutti);
        // Rows of equal numbers (an agent, codes and date shared) in the order of their lines.
        for (size_t i = 0; i < coppie.size();) {
            size_t j = i + 1;
            while (j < coppie.size() && coppie[j].chiave == coppie[i].chiave)
                ++j;
            if (j - i > 1)
                std::sort(coppie.begin() + qsizetype(i), coppie.begin() + qsizetype(j),
                          [&](const Coppia& a, const Coppia& b) { return prima(base[a.riga], base[b.riga]); });
            i = j;
        }
        // Each row moved to its place, cycle by cycle: place j takes the row coppie[j].riga.
        Voce* const v = voci.begin();
        for (size_t i = 0; i < coppie.size(); ++i) {
            if (coppie[i].riga == i)
                continue;
            const Voce tenuta = v[i];
            size_t j = i;
            while (coppie[j].riga != i) {
                const size_t k = coppie[j].riga;
                v[j] = v[k];
                coppie[j].riga = uint32_t(j);
                j = k;
            }
            v[j] = tenuta;
            coppie[j].riga = uint32_t(j);
        }
        return true;
    }
};

}  // namespace cellarix::velmagor::ordinamento
