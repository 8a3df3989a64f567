#include "freedmemory.h"

#include <cstdlib> // defines __GLIBC__ with the C library's headers

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quiventa::memory {

bool returnFreedMemory() {
#if defined(__GLIBC__)
    // Since glibc 2.8 this releases the free pages inside the heaps too
    // (madvise), not only the free space at their top.
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

std::size_t returnUnusedPages(char *from, std::size_t bytes) {
#if defined(__linux__)
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first)
        return 0;
    // Private anonymous memory (the allocator's) reads as zeros afterwards.
    if (madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED) != 0)
        return 0;
    return end - first;
#else
    (void)from;
    (void)bytes;
    return 0;
#endif
}

} // namespace quiventa::memory
