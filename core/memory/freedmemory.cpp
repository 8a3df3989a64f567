#include "freedmemory.h"

#include <cstdlib> // defines __GLIBC__ with the C library's headers

#if defined(__GLIBC__)
#include <malloc.h>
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

} // namespace quiventa::memory
