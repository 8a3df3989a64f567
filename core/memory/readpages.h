// Pages of an input that a pass over it has read and that need not stay
// resident: whoever mapped the input gives them back to the system. They
// stay in the page cache, so that a later read of the same bytes maps
// them again at the cost of a minor fault; nothing that reads the input
// sees a difference. A check of a file of hundreds of megabytes then holds
// its pictures beside a few megabytes of the file rather than beside every
// page of it.
#pragma once

#include <cstddef>
#include <string_view>

namespace quiventa::memory {

class ReadPages {
public:
    virtual ~ReadPages() = default;
    // A pass has read the bytes of `input` (a view of the mapped bytes or
    // of other memory, which is then left alone) before `end`. Called from
    // any thread.
    virtual void passed(std::string_view input, std::size_t end) const = 0;
};

// How far a pass reads between two calls of passed(): large enough that a
// call is rare, small beside the pictures of a large file.
inline constexpr std::size_t kReadPagesStep = std::size_t{2} << 20;

// Tells `pages` (when there is one) that everything before `end` has
// been read.
inline void passedPages(const ReadPages *pages, std::string_view input, std::size_t end) {
    if (pages)
        pages->passed(input, end);
}

} // namespace quiventa::memory
