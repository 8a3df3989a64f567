#include "filepositions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quiventa {
namespace {

// The CRs and LFs of the bytes in order, each kind found with memchr and
// kept until passed, so that a file of one kind of break only (or none)
// is not searched again for the other at every line.
class BreakFinder {
public:
    BreakFinder(const char *begin, const char *end) : end_(end), cr_(begin), lf_(begin) {}
    // The next CR or LF at or after p, or the end.
    const char *next(const char *p) {
        cr_ = find(cr_, p, '\r');
        lf_ = find(lf_, p, '\n');
        return cr_ < lf_ ? cr_ : lf_;
    }

private:
    const char *find(const char *cached, const char *p, char c) const {
        if (cached >= p && (cached == end_ || *cached == c))
            return cached;
        const void *hit = std::memchr(p, c, static_cast<std::size_t>(end_ - p));
        return hit ? static_cast<const char *>(hit) : end_;
    }
    const char *end_;
    const char *cr_;
    const char *lf_;
};

// Calls `onLine(start)` for each line start after the first (CR LF is one
// break) until it returns false.
template <typename OnLine> void forEachLineStart(std::string_view bytes, OnLine onLine) {
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    BreakFinder breaks(begin, end);
    for (const char *p = breaks.next(begin); p < end; p = breaks.next(p)) {
        p += (*p == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
        if (!onLine(static_cast<std::size_t>(p - begin)))
            return;
    }
}

} // namespace

std::vector<FilePosition> filePositions(std::string_view bytes,
                                        const std::vector<std::size_t> &offsets) {
    std::vector<FilePosition> positions(offsets.size());
    std::size_t next = 0;
    int line = 1;
    std::size_t lineStart = 0;
    const auto settleBefore = [&](std::size_t limit) {
        for (; next < offsets.size() && offsets[next] < limit; ++next) {
            positions[next].line = line;
            positions[next].column = static_cast<int>(offsets[next] - lineStart) + 1;
            positions[next].lineStart = lineStart;
        }
    };
    // Nothing past the last offset and the break it may be inside is read:
    // the search for a kind of break that the file lacks would otherwise
    // read it to its end.
    const std::size_t reach = offsets.empty() ? 0 : offsets.back() + 2;
    forEachLineStart(bytes.substr(0, std::min(bytes.size(), reach)), [&](std::size_t start) {
        settleBefore(start);
        ++line;
        lineStart = start;
        return next < offsets.size();
    });
    settleBefore(std::numeric_limits<std::size_t>::max());
    return positions;
}

} // namespace quiventa
