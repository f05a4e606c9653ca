/*
 * Checks memory placed on huge-page boundaries in three forms: a heap block that std::free gives
 * back, a standard container's allocator, and a mapping that grows and has a single owner. The
 * tests judge by addresses, sizes and stored bytes, and ask the kernel whether a range is still
 * mapped.
 */
#include "platform/win/MemoriaGrande.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace cellarix;

namespace {

bool AllineataAPaginaGrande(const void* p)
{
    return std::uintptr_t(p) % kPaginaGrande == 0;
}

// Whether the range is still mapped: mincore fails with ENOMEM where it is not.
bool Mappata(const void* p, std::size_t n)
{
    // mincore writes one byte for each page of the range; the extra element covers a remainder
    // below 4096 bytes.
    std::vector<unsigned char> pagine(n / 4096 + 1);
    return mincore(const_cast<void*>(p), n, pagine.data()) == 0 || errno != ENOMEM;
}

}  // namespace

TEST(MemoriaGrande, HeapMemoryOnlyFromTheMinimumAlignedToAHugePage)
{
    EXPECT_EQ(MemoriaGrande(kMemoriaGrandeMinima - 1), nullptr);
    void* p = MemoriaGrande(kMemoriaGrandeMinima);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllineataAPaginaGrande(p));
    std::memset(p, 1, kPaginaGrande);  // rounded up to a whole huge page
    std::free(p);
}

TEST(AllocatoreGrande, AContainerGrownPastTheMinimumKeepsItsElementsInHugePages)
{
    std::vector<int, AllocatoreGrande<int>> v;
    v.push_back(7);
    // One int more than the minimum holds, so the buffer with the last element is larger than
    // kMemoriaGrandeMinima bytes however the vector grows.
    const std::size_t n = kMemoriaGrandeMinima / sizeof(int) + 1;
    for (std::size_t i = 1; i < n; ++i)
        v.push_back(int(i));
    EXPECT_TRUE(AllineataAPaginaGrande(v.data()));
    // The first element was stored while the vector was small, so it has come through each move to
    // a larger buffer.
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[n - 1], int(n - 1));
}

TEST(MappaGrande, WholeAlignedHugePagesKeptWhenGrownAndGivenBackOnce)
{
    // One byte over a huge page takes two.
    MappaGrande m(kPaginaGrande + 1);
    ASSERT_TRUE(m);
    EXPECT_TRUE(AllineataAPaginaGrande(m.data()));
    EXPECT_EQ(m.size(), 2 * kPaginaGrande);
    std::memset(m.data(), 'a', m.size());

    ASSERT_TRUE(m.cresci(m.size() - 1));  // room enough already
    EXPECT_EQ(m.size(), 2 * kPaginaGrande);
    ASSERT_TRUE(m.cresci(5 * kPaginaGrande + 1));
    EXPECT_EQ(m.size(), 6 * kPaginaGrande);
    EXPECT_EQ(m.data()[0], 'a');
    // The last byte of the old size shows that growing kept the whole content, not just its
    // beginning.
    EXPECT_EQ(m.data()[2 * kPaginaGrande - 1], 'a');
    m.data()[m.size() - 1] = 'b';

    MappaGrande altra = std::move(m);
    EXPECT_FALSE(m);
    EXPECT_EQ(m.size(), 0u);
    ASSERT_TRUE(altra);
    EXPECT_EQ(altra.data()[6 * kPaginaGrande - 1], 'b');
    // Address and size are noted now, because after the assignment altra no longer tells them.
    const char* p = altra.data();
    const std::size_t n = altra.size();
    ASSERT_TRUE(Mappata(p, n));
    // Assigning an empty mapping must unmap the range that altra held.
    altra = MappaGrande();
    EXPECT_FALSE(Mappata(p, n));

    MappaGrande vuota;
    ASSERT_TRUE(vuota.cresci(1));  // an empty one is mapped as new
    EXPECT_EQ(vuota.size(), kPaginaGrande);
}
