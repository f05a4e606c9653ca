/*
 * Rounds sizes up to whole huge pages and asks for such pages with madvise, whose result is
 * ignored because small pages serve as well. MemoriaGrande takes its block from the heap, while
 * MappaGrande owns a mapping that only munmap may give back, with the length kept in n_.
 */
#include "platform/win/MemoriaGrande.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace cellarix {

namespace {

constexpr std::size_t InPagineGrandi(std::size_t n)
{
    // Needs a power of two: with 2 MiB pages, 1 byte becomes 2 MiB, 2 MiB stays, 3 MiB becomes 4.
    return (n + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
}

}  // namespace

void* MemoriaGrande(std::size_t n)
{
    if (n < kMemoriaGrandeMinima)
        return nullptr;
    const std::size_t dimensione = InPagineGrandi(n);
    void* p = std::aligned_alloc(kPaginaGrande, dimensione);
    if (!p)
        throw std::bad_alloc();
    madvise(p, dimensione, MADV_HUGEPAGE);
    return p;
}

MappaGrande::MappaGrande(std::size_t n)
{
    // Mapped a huge page longer, then cut to where one begins.
    const std::size_t byte = InPagineGrandi(n), tutto = byte + kPaginaGrande;
    void* m = mmap(nullptr, tutto, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED)
        return;
    // For 3 MiB asked, 6 are mapped and 4 kept: a start 0.5 MiB past a boundary loses 1.5 in front
    // and 0.5 behind.
    const auto inizio = std::uintptr_t(m), allineato = (inizio + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
    if (allineato > inizio)
        munmap(m, allineato - inizio);
    if (const std::size_t dopo = inizio + tutto - (allineato + byte); dopo > 0)
        munmap(reinterpret_cast<void*>(allineato + byte), dopo);
    p_ = reinterpret_cast<char*>(allineato);
    n_ = byte;
    madvise(p_, n_, MADV_HUGEPAGE);
}

MappaGrande& MappaGrande::operator=(MappaGrande&& altra) noexcept
{
    if (this != &altra) {
        rilascia();
        p_ = std::exchange(altra.p_, nullptr);
        n_ = std::exchange(altra.n_, 0);
    }
    return *this;
}

bool MappaGrande::cresci(std::size_t n)
{
    const std::size_t byte = InPagineGrandi(n);
    if (byte <= n_)
        return true;
    if (!p_) {
        *this = MappaGrande(n);
        return p_ != nullptr;
    }
    void* m = mremap(p_, n_, byte, MREMAP_MAYMOVE);
    if (m == MAP_FAILED)
        return false;
    p_ = static_cast<char*>(m);
    n_ = byte;
    return true;
}

void MappaGrande::rilascia()
{
    if (p_)
        munmap(p_, n_);
    // Cleared so that the destructor, or a later cresci, finds an empty object and not a range
    // already unmapped.
    p_ = nullptr;
    n_ = 0;
}

}  // namespace cellarix
