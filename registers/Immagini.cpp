#include "registers/Immagini.h"

#include "registers/ListaOrdinata.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace cellarix::registri {

namespace {

constexpr std::size_t kPaginaGrande = std::size_t(2) << 20;

}  // namespace

void* MemoriaGrande(std::size_t n)
{
    if (n < kMemoriaGrandeMinima)
        return nullptr;
    const std::size_t dimensione = (n + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
    void* p = std::aligned_alloc(kPaginaGrande, dimensione);
    if (!p)
        throw std::bad_alloc();
    madvise(p, dimensione, MADV_HUGEPAGE);
    return p;
}

QByteArrayView NumeroInCoda(qsizetype n, char (&cifre)[10])
{
    for (int k = 9; k >= 0; --k, n /= 10)
        cifre[k] = char('0' + n % 10);
    return QByteArrayView(cifre, 10);
}

qsizetype NumeroDaCoda(QByteArrayView riga)
{
    qsizetype n = 0;
    for (const char c : riga.last(qMin<qsizetype>(riga.size(), 10)))
        n = n * 10 + (c - '0');
    return n;
}

void AnticipaLinee(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size()) {
        const QByteArrayView dopo = lista.byteAt(i + 4);
        __builtin_prefetch(dopo.data());
        __builtin_prefetch(dopo.data() + dopo.size() - 1);
    }
    if (immagini && i + 2 < lista.size())
        immagini->anticipa(NumeroDaCoda(lista.byteAt(i + 2)));
}

void AnticipaArrivi(const ListaOrdinata& lista, qsizetype i, const ImmaginiTenute* immagini)
{
    if (i + 4 < lista.size())
        __builtin_prefetch(lista.byteAt(i + 4).data());
    if (immagini && i + 2 < lista.size())
        immagini->anticipa(lista.arrivo(i + 2));
}

void ImmaginiTenute::copia(qsizetype i, QByteArray& immagine) const
{
    const QByteArrayView v = at(i);
    // Into its own room: the bytes are written over, not shared.
    if (immagine.size() == v.size())
        std::copy(v.begin(), v.end(), immagine.begin());
    else
        immagine = v.toByteArray();
}

ImmaginiTenute& ImmaginiTenute::operator=(ImmaginiTenute&& altre) noexcept
{
    if (this != &altre) {
        clear();
        blocchi_ = std::exchange(altre.blocchi_, {});
        lunghezza_ = altre.lunghezza_;
        perBlocco_ = altre.perBlocco_;
        n_ = std::exchange(altre.n_, 0);
    }
    return *this;
}

void ImmaginiTenute::clear()
{
    for (char* b : blocchi_)
        std::free(b);
    blocchi_.clear();
    n_ = 0;
}

qsizetype ImmaginiTenute::aggiungi(QByteArrayView immagine)
{
    if (n_ == 0) {
        lunghezza_ = qMax<qsizetype>(immagine.size(), 1);
        perBlocco_ = qMax<qsizetype>(qsizetype(kPaginaGrande) / lunghezza_, 1);
    }
    if (n_ % perBlocco_ == 0)
        blocchi_.push_back(static_cast<char*>(MemoriaGrande(std::max(kPaginaGrande, std::size_t(lunghezza_)))));
    std::memcpy(blocchi_.back() + (n_ % perBlocco_) * lunghezza_, immagine.data(),
                std::size_t(std::min(immagine.size(), lunghezza_)));
    return n_++;
}

}  // namespace cellarix::registri
