// Freed memory goes back to the system: the free pages in glibc's heaps,
// also those between blocks still in use, leave the resident set when
// returnFreedMemory() is called.
#include "core/memory/freedmemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__)
// Keeps blocks visibly in use, so that no allocation is left out.
void *volatile kept;

void *touched(std::size_t bytes) {
    void *block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    kept = block;
    return block;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

// Blocks of the heap freed around ones kept: the heap cannot shrink from
// its top, yet their pages leave the resident set.
TEST(FreedMemory, FreePagesInTheHeapGoBack) {
#if defined(__GLIBC__)
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    // Blocks of 256 KiB come from the heap once glibc's threshold for
    // mappings lies above them, as it does after the program has freed
    // mapped blocks of that size or more (it starts at 128 KiB).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    constexpr std::size_t kBlock = 256 << 10;
    std::vector<void *> blocks;
    for (int i = 0; i < 256; ++i) // 64 MiB
        blocks.push_back(touched(kBlock));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i % 16 != 15)
            std::free(std::exchange(blocks[i], nullptr));
    const long beforeKb = residentKb();
    EXPECT_TRUE(quiventa::memory::returnFreedMemory());
    const long afterKb = residentKb();
    // 60 MiB were freed; at least half of it must leave.
    EXPECT_LT(afterKb, beforeKb - 30 * 1024) << beforeKb << " kB before, " << afterKb << " after";
    for (void *block : blocks)
        std::free(block);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

// Free room inside a block still held: the pages wholly inside the range
// leave the resident set and read as zeros, the bytes around them keep
// their values, and a range within one page gives nothing back.
TEST(FreedMemory, UnusedPagesOfABlockHeldGoBack) {
#if defined(__GLIBC__)
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    constexpr std::size_t kBytes = 32 << 20;
    auto *block = static_cast<char *>(touched(kBytes));
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(quiventa::memory::returnUnusedPages(block + 10, page / 2), 0u);
    EXPECT_EQ(block[10], 1);
    const long beforeKb = residentKb();
    // From inside one page to inside another: only the pages between go.
    const std::size_t from = page + 100, bytes = kBytes - 2 * page;
    const std::size_t given = quiventa::memory::returnUnusedPages(block + from, bytes);
    const long afterKb = residentKb();
    EXPECT_GE(given, bytes - 2 * page);
    EXPECT_LE(given, bytes);
    EXPECT_LT(afterKb, beforeKb - 24 * 1024) << beforeKb << " kB before, " << afterKb << " after";
    const std::size_t firstGone =
        (reinterpret_cast<std::uintptr_t>(block + from) + page - 1) / page * page -
        reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(block[firstGone - 1], 1);
    EXPECT_EQ(block[firstGone], 0);
    EXPECT_EQ(block[firstGone + given - 1], 0);
    EXPECT_EQ(block[firstGone + given], 1);
    EXPECT_EQ(block[kBytes - 1], 1);
    std::free(block);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

} // namespace
