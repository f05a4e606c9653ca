#include "registers/Immagini.h"

#include "platform/host/RecordManager.h"
#include "registers/ListaOrdinata.h"

#include <QHash>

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
    const char* p = posto(i);
    if (immagine.size() != lunghezza_)
        immagine = QByteArray(lunghezza_, Qt::Uninitialized);
    // Into its own room: the bytes are written over, not shared.
    char* d = immagine.data();
    if (coda_ == 0) {
        std::memcpy(d, p, std::size_t(lunghezza_));
        return;
    }
    quint32 numero;
    std::memcpy(&numero, p + coda_, sizeof numero);
    const qsizetype resto = lunghezza_ - coda_;
    std::memcpy(d, p, std::size_t(coda_));
    std::memcpy(d + coda_, code_.data() + std::size_t(numero) * std::size_t(resto), std::size_t(resto));
}

ImmaginiTenute& ImmaginiTenute::operator=(ImmaginiTenute&& altre) noexcept
{
    if (this != &altre) {
        clear();
        blocchi_ = std::exchange(altre.blocchi_, {});
        lunghezza_ = altre.lunghezza_;
        passo_ = altre.passo_;
        perBlocco_ = altre.perBlocco_;
        n_ = std::exchange(altre.n_, 0);
        codaChiesta_ = altre.codaChiesta_;
        coda_ = altre.coda_;
        code_ = std::exchange(altre.code_, {});
        note_ = std::exchange(altre.note_, {});
    }
    return *this;
}

void ImmaginiTenute::clear()
{
    for (char* b : blocchi_)
        std::free(b);
    blocchi_.clear();
    n_ = 0;
    code_.clear();
    note_.clear();
}

quint32 ImmaginiTenute::numeroCoda(QByteArrayView coda)
{
    // A few ends are looked for; any other is kept as it comes, as a whole image would be.
    constexpr std::size_t kNote = 64;
    const std::size_t resto = std::size_t(coda.size());
    const size_t h = qHash(coda);
    for (const auto& [hash, numero] : note_)
        if (hash == h && std::memcmp(code_.data() + numero * resto, coda.data(), resto) == 0)
            return numero;
    const auto numero = quint32(code_.size() / resto);
    code_.insert(code_.end(), coda.begin(), coda.end());
    if (note_.size() < kNote)
        note_.emplace_back(h, numero);
    return numero;
}

qsizetype ImmaginiTenute::aggiungi(QByteArrayView immagine)
{
    if (n_ == 0) {
        lunghezza_ = qMax<qsizetype>(immagine.size(), 1);
        coda_ = codaChiesta_ > 0 && codaChiesta_ < lunghezza_ ? codaChiesta_ : 0;
        passo_ = coda_ == 0 ? lunghezza_ : coda_ + qsizetype(sizeof(quint32));
        perBlocco_ = qMax<qsizetype>(qsizetype(kPaginaGrande) / passo_, 1);
        code_.clear();
        note_.clear();
    }
    if (n_ % perBlocco_ == 0)
        blocchi_.push_back(static_cast<char*>(MemoriaGrande(std::max(kPaginaGrande, std::size_t(passo_)))));
    char* p = blocchi_.back() + (n_ % perBlocco_) * passo_;
    // An image shorter than the first is kept padded with blanks.
    QByteArray pieno;
    if (immagine.size() < lunghezza_) {
        pieno = immagine.toByteArray().leftJustified(lunghezza_, ' ');
        immagine = pieno;
    }
    if (coda_ == 0) {
        std::memcpy(p, immagine.data(), std::size_t(lunghezza_));
    } else {
        std::memcpy(p, immagine.data(), std::size_t(coda_));
        const quint32 numero = numeroCoda(immagine.sliced(coda_, lunghezza_ - coda_));
        std::memcpy(p + coda_, &numero, sizeof numero);
    }
    return n_++;
}

TenutaScansione::TenutaScansione(qintptr handle, bool& tieniImmagini, ImmaginiTenute* immagini, bool tieni,
                                 bool righeMovimenti, std::optional<bool> righeSchede)
    : handle_(handle), tieniImmagini_(tieniImmagini), immagini_(immagini), schede_(righeSchede.has_value())
{
    tieniImmagini_ = tieni;
    host::RicordaLetture(handle_, 8, righeMovimenti);
    if (righeSchede)
        host::RicordaLetture(handle_, 4, *righeSchede);
}

TenutaScansione::~TenutaScansione()
{
    tieniImmagini_ = false;
    if (immagini_)
        immagini_->clear();
    host::RicordaLetture(handle_, 8, false);
    if (schede_)
        host::RicordaLetture(handle_, 4, false);
}

}  // namespace cellarix::registri
