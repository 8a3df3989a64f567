#include "freedmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quiventa::memory {

bool keepLargeBlocksApart() {
#if defined(__GLIBC__)
    // Setting the threshold also stops glibc from raising it each time a
    // mapped block is freed, which is what lets blocks of several
    // megabytes land in the heaps. (AddressSanitizer's mallopt does
    // nothing and returns 0; its own allocator maps large blocks apart.)
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes)) == 1;
#else
    return false;
#endif
}

bool returnFreedMemory() {
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

} // namespace quiventa::memory
