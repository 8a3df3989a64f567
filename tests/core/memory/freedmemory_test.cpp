// Freed memory goes back to the system: blocks of a megabyte or more are
// mappings of their own even after larger ones were freed (glibc would
// otherwise raise its threshold and put them in its heaps, where they stay
// resident), and the free pages in the heaps are returned on request.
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

std::size_t mappedBytes() { return mallinfo2().hblkhd; }

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

TEST(FreedMemory, LargeBlocksStayMappingsOfTheirOwn) {
#if defined(__GLIBC__)
    if (!quiventa::memory::keepLargeBlocksApart())
        GTEST_SKIP() << "the allocator has no mapping threshold (a sanitizer's allocator?)";
    // A freed mapping of 8 MiB would have raised glibc's threshold to 8 MiB.
    std::free(touched(std::size_t{8} << 20));
    for (const std::size_t bytes :
         {quiventa::memory::kOwnMappingBytes, std::size_t{3} << 20, std::size_t{7} << 20}) {
        const std::size_t before = mappedBytes();
        void *block = touched(bytes);
        EXPECT_GE(mappedBytes(), before + bytes) << bytes;
        std::free(block);
        EXPECT_EQ(mappedBytes(), before) << bytes;
    }
    const std::size_t before = mappedBytes();
    void *small = touched(64 << 10);
    EXPECT_EQ(mappedBytes(), before);
    std::free(small);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

// Blocks below the threshold freed around ones kept: the heap cannot shrink
// from its top, yet their pages leave the resident set.
TEST(FreedMemory, FreePagesInTheHeapGoBack) {
#if defined(__GLIBC__)
    if (!quiventa::memory::keepLargeBlocksApart())
        GTEST_SKIP() << "the allocator is not glibc's (a sanitizer's?)";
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
