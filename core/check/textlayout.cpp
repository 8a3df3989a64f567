/*
 * Finds lines and positions in a text cut at CR LF, and reads the declared width and height from
 * its lines. The constructor walks the text once and keeps some line starts, from which the other
 * methods search forward. findDeclarations uses the layout to stop at the array's brace. The
 * layout only views the text, which must outlive it, and lineStart updates a cache though const,
 * so threads must not share a layout without locking.
 */
#include "textlayout.h"

#include "core/xbm/xbmscanner.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace quiventa {

TextLayout::TextLayout(std::string_view text, const memory::ReadPages *pages) : text_(text) {
    // The lines as the reader cuts them; every kStride-th line's start kept.
    starts_.push_back(0);
    // Breaks are counted from one: an empty text has one line, and a text ending in a break has an
    // empty last line.
    int count = 1;
    std::size_t nextPassed = memory::kReadPagesStep;
    for (std::size_t p = xbm::findLineBreak(text, 0); p != std::string_view::npos;
         p = xbm::findLineBreak(text, p + xbm::kLineBreakLength)) {
        if (count % kStride == 0)
            starts_.push_back(p + xbm::kLineBreakLength);
        ++count;
        if (pages && p >= nextPassed) {
            memory::passedPages(pages, text, p);
            nextPassed = p + memory::kReadPagesStep;
        }
    }
    memory::passedPages(pages, text, text.size());
    lineCount_ = count;
}

std::size_t TextLayout::lineStart(int n) const {
    const auto index = static_cast<std::size_t>(n - 1);
    int line = static_cast<int>(index / kStride * kStride) + 1;
    std::size_t start = starts_[index / kStride];
    // Lines are mostly asked for in order: go on from the last one.
    if (cachedLine_ > line && cachedLine_ <= n) {
        line = cachedLine_;
        start = cachedStart_;
    }
    // The search result isn't tested for npos, so n must not exceed lineCount().
    for (; line < n; ++line)
        start = xbm::findLineBreak(text_, start) + xbm::kLineBreakLength;
    cachedLine_ = n;
    cachedStart_ = start;
    return start;
}

std::string_view TextLayout::line(int n) const {
    if (n < 1 || n > lineCount())
        return {};
    const std::size_t start = lineStart(n);
    const std::size_t end = n == lineCount() ? text_.size() : xbm::findLineBreak(text_, start);
    return text_.substr(start, end - start);
}

std::pair<int, int> TextLayout::position(std::size_t offset) const {
    // The first kept start beyond the offset is found and the one before it taken; it exists
    // because starts_[0] is 0.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto index = static_cast<std::size_t>(it - starts_.begin()) - 1;
    int line = static_cast<int>(index) * kStride + 1;
    std::size_t start = starts_[index];
    for (std::size_t p = xbm::findLineBreak(text_, start);
         p != std::string_view::npos && p + xbm::kLineBreakLength <= offset;
         p = xbm::findLineBreak(text_, start)) {
        start = p + xbm::kLineBreakLength;
        ++line;
    }
    return {line, static_cast<int>(offset - start) + 1};
}

// "#define NAME VALUE" with NAME ending in `suffix`: VALUE, or -1.
int definedValue(std::string_view line, std::string_view suffix) {
    const auto skipBlank = [&](std::size_t p) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        return p;
    };
    std::size_t p = skipBlank(0);
    if (line.substr(p, 7) != "#define")
        return -1;
    p = skipBlank(p + 7);
    const std::size_t nameStart = p;
    while (p < line.size() && line[p] != ' ' && line[p] != '\t')
        ++p;
    const std::string_view name = line.substr(nameStart, p - nameStart);
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return -1;
    p = skipBlank(p);
    int value = -1;
    // Reading stops at the first byte that is no digit, so "16abc" gives 16. A missing number, one
    // too large for int or a negative one gives -1.
    const auto [end, error] = std::from_chars(line.data() + p, line.data() + line.size(), value);
    if (error != std::errc() || end == line.data() + p || value < 0)
        return -1;
    return value;
}

Declarations findDeclarations(std::string_view text, const TextLayout &layout) {
    Declarations d;
    const std::size_t brace = text.find('{');
    if (brace != std::string_view::npos)
        d.braceLine = layout.position(brace).first;
    // The brace's own line is still read, since a declaration may precede it there; without a
    // brace all lines are.
    const int last = d.braceLine ? d.braceLine : layout.lineCount();
    for (int n = 1; n <= last; ++n) {
        const std::string_view line = layout.line(n);
        // The first usable value wins; a line that gives -1 leaves the search open.
        if (d.width < 0)
            d.width = definedValue(line, "width");
        if (d.height < 0)
            d.height = definedValue(line, "height");
    }
    return d;
}

} // namespace quiventa
