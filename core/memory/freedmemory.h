// Giving freed memory back to the system.
//
// The C library's allocator keeps what the program frees for its next
// requests. With texts of tens of megabytes coming and going, that keeps
// the resident size at the highest it has been and lets it creep: glibc
// serves blocks of a few megabytes from its heaps once a freed mapping of
// that size has raised its threshold for mappings, and those heaps only
// shrink from their top. These two calls keep what is freed from staying
// resident.
#pragma once

#include <cstddef>

namespace quiventa::memory {

// Blocks of this size and more get mappings of their own, which go back to
// the system as soon as they are freed.
inline constexpr std::size_t kOwnMappingBytes = std::size_t{1} << 20;

// Makes every block of kOwnMappingBytes or more a mapping of its own, for
// the rest of the process (the allocator no longer moves that threshold).
// Call it once at the start, before large blocks exist. False where the
// allocator has no such setting (or a sanitizer's allocator replaces it).
bool keepLargeBlocksApart();

// Returns the free pages that the allocator holds in its heaps to the
// system; the memory stays the allocator's to use again. Costs about a
// pass over the heaps' free lists, so call it after a large text or
// picture has been let go, not at every edit. False where there is no
// such call or nothing was returned.
bool returnFreedMemory();

} // namespace quiventa::memory
