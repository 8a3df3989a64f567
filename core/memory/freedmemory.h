// Giving freed memory back to the system.
//
// The C library's allocator keeps what the program frees for its next
// requests. With texts of tens of megabytes coming and going, that lets
// the resident size creep up to the highest it has been, and beyond:
// glibc serves blocks of up to 32 MB from its heaps once a freed mapping of
// that size has raised its threshold for mappings, and its heaps shrink
// only from their top, so the free space between blocks still in use stays
// resident. (Fixing the threshold low instead would map every large block
// afresh: "Draw Image" of a 13 MB text took twice as long, 3.9 instead of
// 1.9 ms, faulting in a fresh image each time.)
#pragma once

#include <cstddef>

namespace quiventa::memory {

// Returns the free pages that the allocator holds in its heaps to the
// system, wherever they lie; the address space stays the allocator's, to
// use again. Costs about a pass over the heaps' free lists, so call it
// after a large text or picture has been let go, not at every edit. False
// where there is no such call or nothing was returned (a sanitizer's
// allocator replaces glibc's and keeps its own).
bool returnFreedMemory();

// Gives the system back the pages that lie wholly inside [from, from +
// bytes), part of a block still held whose bytes there are no longer
// needed (free room behind a text): they stay the block's, and read as
// zeros when next touched. Returns the number of bytes given back.
std::size_t returnUnusedPages(char *from, std::size_t bytes);

} // namespace quiventa::memory
