#pragma once
// Memory in huge pages where the system gives them: on a large run, touching fresh memory one small
// page at a time costs more than the work done on it. Where the kernel keeps no huge pages the
// memory has the usual ones.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace cellarix {

inline constexpr std::size_t kPaginaGrande = std::size_t(2) << 20;
// Less than this is not worth a huge page: it is taken the usual way.
inline constexpr std::size_t kMemoriaGrandeMinima = std::size_t(1) << 20;

// n bytes of the heap in whole huge pages, aligned to one, to be freed with std::free; nullptr when
// n is below kMemoriaGrandeMinima.
void* MemoriaGrande(std::size_t n);

// An allocator for standard containers: a block of kMemoriaGrandeMinima or more in huge pages, a
// smaller one from the heap (a million small records are fresh memory of tens of megabytes, each
// first touch of a small page costing more than the record's copy).
template <class T>
struct AllocatoreGrande {
    using value_type = T;
    AllocatoreGrande() = default;
    template <class U>
    AllocatoreGrande(const AllocatoreGrande<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t byte = n * sizeof(T);
        void* p = byte >= kMemoriaGrandeMinima ? MemoriaGrande(byte) : std::malloc(byte);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    friend bool operator==(const AllocatoreGrande&, const AllocatoreGrande&) { return true; }
};

// A range of address space of its own, in whole huge pages and aligned to one: memory is taken as
// each page is first touched, and all of it goes back to the system when the range is let go.
class MappaGrande {
public:
    MappaGrande() = default;
    // At least n bytes; empty when the system refuses them.
    explicit MappaGrande(std::size_t n);
    MappaGrande(MappaGrande&& altra) noexcept { *this = static_cast<MappaGrande&&>(altra); }
    MappaGrande& operator=(MappaGrande&& altra) noexcept;
    ~MappaGrande() { rilascia(); }

    explicit operator bool() const { return p_ != nullptr; }
    char* data() const { return p_; }
    std::size_t size() const { return n_; }
    // At least n bytes, what it held kept; moved where it must be, and then not always to where a
    // huge page begins. False, and unchanged, when the system refuses.
    bool cresci(std::size_t n);

private:
    void rilascia();

    char* p_ = nullptr;
    std::size_t n_ = 0;
};

}  // namespace cellarix
