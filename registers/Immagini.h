#pragma once
// Record images a scan keeps for a later pass, so that the pass need not read each again by key;
// the caller decides when they still stand. Large memory comes in huge pages: a year's movements
// would otherwise cost the system a fault for every few of them.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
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
    // Keeps a copy; its number, counted from 0.
    qsizetype aggiungi(QByteArrayView immagine);
    // Asks the processor for the i-th ahead of its copy: the images of a pass in another order
    // than the scan's lie far apart.
    void anticipa(qsizetype i) const
    {
        const QByteArrayView v = at(i);
        for (qsizetype k = 0; k < v.size(); k += 64)
            __builtin_prefetch(v.data() + k);
        __builtin_prefetch(v.data() + v.size() - 1);
    }
    // Copies the i-th into immagine.
    void copia(qsizetype i, QByteArray& immagine) const;
    // The view lasts until clear().
    QByteArrayView at(qsizetype i) const
    {
        return QByteArrayView(blocchi_[std::size_t(i / perBlocco_)] + (i % perBlocco_) * lunghezza_, lunghezza_);
    }
    qsizetype size() const { return n_; }

private:
    std::vector<char*> blocchi_;
    qsizetype lunghezza_ = 0;
    qsizetype perBlocco_ = 1;
    qsizetype n_ = 0;
};

}  // namespace cellarix::registri
