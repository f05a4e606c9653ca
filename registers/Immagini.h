#pragma once
// Record images a scan keeps for a later pass, so that the pass need not read each again by key;
// the caller decides when they still stand. Their memory comes in huge pages: a year's movements
// would otherwise cost the system a fault for every few of them.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace cellarix::registri {

// A number as ten digits, to end a sorted line with: lines equal before it keep the order of the
// numbers, and the line finds its kept image by it.
QByteArrayView NumeroInCoda(qsizetype n, char (&cifre)[10]);
// The number at the end of a line.
qsizetype NumeroDaCoda(QByteArrayView riga);

class ImmaginiTenute;
class ListaOrdinata;
// Asks the processor ahead for what a pass over lista reads after line i: its lines with what was
// kept beside them, and the images (when kept) of those kept with nothing beside them, which lie
// apart from them in memory, a few lines on.
void AnticipaLinee(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini);
// The same when each line's image was kept as the line came (ListaOrdinata::arrivo).
void AnticipaArrivi(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini);

// The images in the order they were kept; all of the length of the first. The first ones are kept
// as they are, while they fit in a few tens of megabytes (a year's movements of a company do): the
// copy costs nothing to make or to read back. The rest are kept folded: only their four-byte words
// that differ from a reference image's, the words most of the first ones share (a movement's unused
// fields, its company, its kind), so that a million movements stay within the process's memory. A
// fold costs a compare a word and a copy a word kept, so a million cost ten times a hundred thousand.
class ImmaginiTenute {
public:
    ImmaginiTenute() = default;
    ImmaginiTenute(ImmaginiTenute&& altre) noexcept { *this = std::move(altre); }
    ImmaginiTenute& operator=(ImmaginiTenute&& altre) noexcept;
    ~ImmaginiTenute() { clear(); }

    void clear();
    // From the next clear() or first image on, the bytes of each image from da to its end are kept
    // once for all the images that end alike (a record's last fields, rarely set, are the same in
    // most of a year's records): memory new to the process costs more than the bytes' copy.
    // Nothing changes in what copia() gives back.
    void condividiCode(qsizetype da) { codaChiesta_ = qMax<qsizetype>(da, 0); }
    // From the next clear() or first image on, images are kept as they are until they take this
    // many bytes; folded after.
    void tieniComeSonoFino(qsizetype byte) { pianiChiesti_ = qMax<qsizetype>(byte, 0); }
    static constexpr qsizetype kComeSonoMassimi = qsizetype(32) << 20;
    // Keeps a copy; its number, counted from 0.
    qsizetype aggiungi(QByteArrayView immagine);
    // Asks the processor for the i-th ahead of its copy: the images of a pass in another order
    // than the scan's lie far apart.
    void anticipa(qsizetype i) const
    {
        const char* p = posto(i);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        __builtin_prefetch(p + 127);
    }
    // Copies the i-th into immagine.
    void copia(qsizetype i, QByteArray& immagine) const;
    // Gives back the memory of the images kept before the i-th, all but those lying beside it: a
    // pass in the order they were kept needs them no more. Copying one of them after is undefined.
    void rilasciaPrima(qsizetype i)
    {
        const std::size_t blocco = std::size_t(posti_[std::size_t(i)]) * kAllineamento / kBlocco;
        for (; rilasciati_ < blocco; ++rilasciati_) {
            std::free(blocchi_[rilasciati_]);
            blocchi_[rilasciati_] = nullptr;
        }
    }
    qsizetype size() const { return qsizetype(posti_.size()); }
    // The memory the images take, for whoever weighs it.
    qsizetype byteTenuti() const
    {
        return qsizetype(blocchi_.size() * kBlocco + posti_.capacity() * sizeof(quint32) + code_.capacity());
    }

private:
    static constexpr std::size_t kBlocco = std::size_t(2) << 20;
    // Images lie at multiples of this many bytes: their places fit in 32 bits up to 16 GiB.
    static constexpr std::size_t kAllineamento = 4;
    const char* posto(qsizetype i) const
    {
        const std::size_t dove = std::size_t(posti_[std::size_t(i)]) * kAllineamento;
        return blocchi_[dove / kBlocco] + dove % kBlocco;
    }
    quint32 numeroCoda(QByteArrayView coda);
    quint32 numeroCodaNuova(QByteArrayView coda);
    // The first piani_ images are kept as they are; the others folded.
    bool comeSta(qsizetype i) const { return i < piani_; }
    std::size_t piega(const char* testa, char* d) const;
    void spiega(const char* p, char* d) const;
    // From the images kept as they are, when the first to fold comes.
    void faiRiferimento(const char* prima);

    std::vector<char*> blocchi_;
    std::size_t usato_ = 0;  // bytes taken of the last block
    std::size_t rilasciati_ = 0;  // the blocks given back (rilasciaPrima), the first ones
    std::vector<quint32> posti_;  // each image's place, in kAllineamento bytes
    qsizetype lunghezza_ = 0;
    qsizetype testa_ = 0;  // the bytes of an image kept folded: all, or those before its end
    qsizetype codaChiesta_ = 0;
    qsizetype pianiChiesti_ = kComeSonoMassimi;
    qsizetype pianiMassimi_ = 0;  // images kept as they are at most, from pianiChiesti_
    qsizetype piani_ = 0;
    std::size_t parole_ = 0;  // the four-byte words of a head, the last perhaps short
    std::vector<char> riferimento_;  // what a folded image's words are told apart from, padded with zero bytes
    qsizetype ultimaCoda_ = -1;  // the end the last image was given: the next most often has it too
    qsizetype coda_ = 0;   // where the ends kept once begin; 0: images kept whole
    std::vector<char> code_;  // the ends, one after another
    // The ends met first, by their hash: looked for before an end is kept again.
    std::vector<std::pair<size_t, quint32>> note_;
};

// What a register's scan keeps while it runs, all let go however the scan ends: the movements its
// first pass collects (tieni: the print prints from them) and, when given, for its reads by key, the
// rows of the cards (file 4) the store keeps.
class TenutaScansione {
public:
    TenutaScansione(qintptr handle, bool& tieniImmagini, ImmaginiTenute* immagini, bool tieni,
                    std::optional<bool> righeSchede = std::nullopt);
    ~TenutaScansione();
    TenutaScansione(const TenutaScansione&) = delete;
    TenutaScansione& operator=(const TenutaScansione&) = delete;

private:
    qintptr handle_;
    bool& tieniImmagini_;
    ImmaginiTenute* immagini_;  // null: the register keeps what it prints from elsewhere
    bool schede_;
};

}  // namespace cellarix::registri
