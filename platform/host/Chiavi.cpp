#include "platform/host/Chiavi.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cellarix::host {

namespace {

// MOVMAG and STOMAG key 1 holds the fields at offsets 1 to 50, but the article comes first: the
// balance rebuild reads each article's movements together, in ascending article order. An equality
// read with every field set finds its record whatever the order, and a generic read with only the
// article set (the rest blank) lands on that article's first movement.
const QList<Segmento> movimentiChiave1 = {
    {10, 13},  // CodArt
    {1, 3},    // CodDep
    {4, 6},    // ProgrMov
    {23, 28},  // DataReg, DataDocMov, TipoDocMov, NumDoc, RigaMov
};

const QList<DefinizioneFile> tabella = {
    {0, "ANAGRA", {{1, 0, {{1, 6}}}, {3, 0, {{7, 40}}}}},  // code; name
    {1, "ANGART", {{1, 0, {{1, 13}}}}},
    {2, "ANGBAK", {{1, 0, {{1, 13}}}}},                    // opened and closed, never read
    {3, "CLIFOR", {{1, 0, {{1, 7}}}}},                     // "C"/"F" and code
    {4, "CONART", {{1, 0, {{1, 22}}}}},                    // deposit, article, "000000"
    {5, "CONBAK", {{1, 0, {{1, 22}}}}},
    {8, "MOVMAG", {{1, 0, movimentiChiave1}, {2, 0, {{51, 34}}}}},  // key 2: originating document
    {10, "CAUCON", {{1, 0, {{1, 9}}}}},
    {11, "PRIMANOTA", {{1, 0, {{1, 18}}}}},
    {13, "PROVVIGIONI", {{1, 'G', {{1, 28}}}, {1, 0, {{1, 26}}}}},  // a "G" row adds its number
    {14, "TABAZI", {{1, 0, {{1, 13}}}}},                             // kind and code
    {15, "TABCOM", {{1, 0, {{1, 13}}}}},
    {16, "TBOLLE", {{1, 0, {{1, 10}}}}},
    {17, "TFATTU", {{1, 0, {{1, 10}}}}},
    {22, "STOMAG", {{1, 0, movimentiChiave1}, {2, 0, {{51, 31}}}}},  // key 2 as MOVMAG's, 3 lower
    {23, "ORDINI", {{1, 'R', {{1, 15}}}, {1, 0, {{1, 12}}}}},        // an "R" row adds its number
    {26, "diba", {{1, 0, {{1, 18}}}}},
    {28, "ANAGRAFE LISTINI", {{1, 0, {{1, 2}}}}},
    // The price record holds deposit, article and list three times, in the order of each key.
    {29, "LISTINI", {{1, 0, {{1, 18}}}, {2, 0, {{19, 18}}}, {3, 0, {{37, 18}}}}},
    {33, "NAZIONI", {{1, 0, {{1, 3}}}}},
    {42, "SEDI DIVERSE", {{1, 0, {{1, 13}}}}},
    // The additional code holds code, kind, party and article three times, in the order of each key.
    {51, "CODAGG", {{1, 0, {{1, 46}}}, {2, 0, {{47, 46}}}, {3, 0, {{93, 46}}}}},
    {54, "UPREZZI", {{1, 0, {{1, 13}}}}},  // opened and closed, never read
    {55, "TPAGAME", {{1, 0, {{1, 3}}}}},
    {62, "", {{1, 0, {{1, 13}}}}},         // opened and closed, never read
    {63, "", {{1, 0, {{1, 18}}}}},         // contract and row
    {64, "GRPCLFR", {{1, 0, {{1, 6}}}}},
};

const DefinizioneChiave* definizioneChiave(const DefinizioneFile& def, int16_t n,
                                           QByteArrayView immagine)
{
    const char tipo = immagine.size() > 1 ? immagine[1] : ' ';
    for (const DefinizioneChiave& k : def.chiavi) {
        if (k.numero == n && (k.tipo == 0 || k.tipo == tipo))
            return &k;
    }
    return nullptr;
}

qsizetype lunghezzaChiave(const DefinizioneChiave& k)
{
    qsizetype lunghezza = 0;
    for (const Segmento& s : k.segmenti)
        lunghezza += s.larghezza;
    return lunghezza;
}

void componiIn(const DefinizioneChiave& k, QByteArrayView immagine, char* p)
{
    for (const Segmento& s : k.segmenti) {
        const qsizetype disponibili =
            std::clamp<qsizetype>(immagine.size() - s.offset, 0, s.larghezza);
        if (disponibili > 0)
            std::memcpy(p, immagine.data() + s.offset, size_t(disponibili));
        std::memset(p + disponibili, ' ', size_t(s.larghezza - disponibili));
        p += s.larghezza;
    }
}

QByteArray componi(const DefinizioneChiave& k, QByteArrayView immagine)
{
    // Scans build a key per call: one allocation, filled in place.
    QByteArray out(lunghezzaChiave(k), Qt::Uninitialized);
    componiIn(k, immagine, out.data());
    return out;
}

}  // namespace

const QList<DefinizioneFile>& fileConosciuti()
{
    return tabella;
}

const DefinizioneFile* definizioneFile(int16_t file)
{
    // Asked on every call of the record manager: by number, not by a search of the table.
    static const std::array<const DefinizioneFile*, 256> perNumero = [] {
        std::array<const DefinizioneFile*, 256> a{};
        for (const DefinizioneFile& d : tabella) {
            if (d.numero >= 0 && size_t(d.numero) < a.size() && !a[size_t(d.numero)])
                a[size_t(d.numero)] = &d;
        }
        return a;
    }();
    return file >= 0 && size_t(file) < perNumero.size() ? perNumero[size_t(file)] : nullptr;
}

bool haChiave(const DefinizioneFile& def, int16_t n)
{
    return std::any_of(def.chiavi.begin(), def.chiavi.end(),
                       [n](const DefinizioneChiave& k) { return k.numero == n; });
}

QByteArray chiave(const DefinizioneFile& def, int16_t n, QByteArrayView immagine)
{
    const DefinizioneChiave* k = definizioneChiave(def, n, immagine);
    return k ? componi(*k, immagine) : QByteArray();
}

QByteArray chiaveInBuffer(const DefinizioneFile& def, int16_t n, QByteArrayView immagine, char* buffer,
                          qsizetype spazio)
{
    const DefinizioneChiave* k = definizioneChiave(def, n, immagine);
    if (!k)
        return QByteArray();
    const qsizetype lunghezza = lunghezzaChiave(*k);
    if (lunghezza > spazio)
        return componi(*k, immagine);
    componiIn(*k, immagine, buffer);
    return QByteArray::fromRawData(buffer, lunghezza);
}

int fineChiave(const DefinizioneFile& def, int16_t n, QByteArrayView immagine)
{
    const DefinizioneChiave* k = definizioneChiave(def, n, immagine);
    int fine = 0;
    if (k) {
        for (const Segmento& s : k->segmenti)
            fine = std::max(fine, s.offset + s.larghezza);
    }
    return fine;
}

int finePosizione(const DefinizioneFile& def, int16_t n, QByteArrayView immagine)
{
    return std::max({2, fineChiave(def, n, immagine), fineChiave(def, 1, immagine)});
}

ChiaviRecord chiaviRecord(const DefinizioneFile& def, QByteArrayView immagine)
{
    ChiaviRecord r;
    for (int16_t n = 1; n <= 3; ++n)
        r.k[n - 1] = chiave(def, n, immagine);
    return r;
}

bool stesseChiavi(const DefinizioneFile& def, QByteArrayView a, QByteArrayView b)
{
    // Bytes beyond an image count as blanks, as for its keys.
    const auto uguali = [&](qsizetype inizio, qsizetype larghezza) {
        if (inizio + larghezza <= a.size() && inizio + larghezza <= b.size())
            return std::memcmp(a.data() + inizio, b.data() + inizio, size_t(larghezza)) == 0;
        for (qsizetype i = inizio; i < inizio + larghezza; ++i) {
            if ((i < a.size() ? a[i] : ' ') != (i < b.size() ? b[i] : ' '))
                return false;
        }
        return true;
    };
    // The kind at offset 1 chooses the definitions; the fields of all of them alike, the keys are.
    if (!uguali(1, 1))
        return false;
    for (const DefinizioneChiave& k : def.chiavi) {
        for (const Segmento& s : k.segmenti) {
            if (!uguali(s.offset, s.larghezza))
                return false;
        }
    }
    return true;
}

QByteArray chiaveDaTesto(const DefinizioneFile& def, int16_t n, QByteArrayView testo)
{
    // Lay the text into a blank image where the key's fields lie, so that kinds and field order
    // are those of a record.
    int inizio = 0;
    int fine = 0;
    bool primo = true;
    for (const DefinizioneChiave& k : def.chiavi) {
        if (k.numero != n)
            continue;
        for (const Segmento& s : k.segmenti) {
            inizio = primo ? s.offset : std::min(inizio, s.offset);
            fine = std::max(fine, s.offset + s.larghezza);
            primo = false;
        }
    }
    if (primo)
        return QByteArray();
    QByteArray immagine(fine, ' ');
    const qsizetype quanti = std::min<qsizetype>(testo.size(), fine - inizio);
    immagine.replace(inizio, quanti, testo.data(), quanti);
    return chiave(def, n, immagine);
}

}  // namespace cellarix::host
