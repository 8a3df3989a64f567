// Freed memory goes back to the system: the free pages in glibc's heaps,
// also those between blocks still in use, leave the resident set when
// returnFreedMemory() is called.
#include "core/memory/freedmemory.h"

#include <gtest/gtest.h>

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

} // namespace
