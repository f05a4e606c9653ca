#pragma once
// Record images a scan keeps for a later pass, so that the pass need not read each again by key;
// the caller decides when they still stand. Large memory comes in huge pages: a year's movements
// would otherwise cost the system a fault for every few of them.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace cellarix::registri {

// Memory of huge pages for n bytes, to be freed with std::free; nullptr when n is below
// kMemoriaGrandeMinima, too small to be worth them.
inline constexpr std::size_t kMemoriaGrandeMinima = std::size_t(1) << 20;
void* MemoriaGrande(std::size_t n);

// A number as ten digits, to end a sorted line with: lines equal before it keep the order of the
// numbers, and the line finds its kept image by it.
QByteArrayView NumeroInCoda(qsizetype n, char (&cifre)[10]);
// The number at the end of a line.
qsizetype NumeroDaCoda(QByteArrayView riga);

class ImmaginiTenute;
class ListaOrdinata;
// Asks the processor ahead for what a pass over lista reads after line i: its lines and the images
// (when kept) they lie apart from in memory, a few lines on.
void AnticipaLinee(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini);
// The same when each line's image was kept as the line came (ListaOrdinata::arrivo).
void AnticipaArrivi(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini);

// The images in the order they were kept; all of the length of the first.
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
    // Keeps a copy; its number, counted from 0.
    qsizetype aggiungi(QByteArrayView immagine);
    // Asks the processor for the i-th ahead of its copy: the images of a pass in another order
    // than the scan's lie far apart.
    void anticipa(qsizetype i) const
    {
        const char* p = posto(i);
        for (qsizetype k = 0; k < passo_; k += 64)
            __builtin_prefetch(p + k);
        __builtin_prefetch(p + passo_ - 1);
    }
    // Copies the i-th into immagine.
    void copia(qsizetype i, QByteArray& immagine) const;
    // The view lasts until clear(); only for images kept whole (no condividiCode()).
    QByteArrayView at(qsizetype i) const
    {
        Q_ASSERT(coda_ == 0);
        return QByteArrayView(posto(i), lunghezza_);
    }
    qsizetype size() const { return n_; }

private:
    const char* posto(qsizetype i) const
    {
        return blocchi_[std::size_t(i / perBlocco_)] + (i % perBlocco_) * passo_;
    }
    quint32 numeroCoda(QByteArrayView coda);

    std::vector<char*> blocchi_;
    qsizetype lunghezza_ = 0;
    qsizetype passo_ = 1;  // bytes of an image's place: the image, or its head and its end's number
    qsizetype perBlocco_ = 1;
    qsizetype n_ = 0;
    qsizetype codaChiesta_ = 0;
    qsizetype coda_ = 0;   // where the ends kept once begin; 0: images kept whole
    std::vector<char> code_;  // the ends, one after another
    // The ends met first, by their hash: looked for before an end is kept again.
    std::vector<std::pair<size_t, quint32>> note_;
};

// What a register's scan keeps while it runs, all let go however the scan ends: the movements its
// first pass collects (tieni: a test print prints from them) and, for its reads by key, the rows of
// the movements (file 8) and, when given, of the cards (file 4) the store keeps.
class TenutaScansione {
public:
    TenutaScansione(qintptr handle, bool& tieniImmagini, ImmaginiTenute* immagini, bool tieni, bool righeMovimenti,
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
