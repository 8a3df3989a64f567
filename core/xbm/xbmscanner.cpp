#include "xbmscanner.h"

#include "core/xbm/usualblock.h"
#include "core/xbm/xbmtextrules.h"

#include <algorithm>
#include <cstring>

namespace quiventa::xbm {
namespace {

// Every occurrence of the two characters, in one left-to-right pass. None
// of the removed pairs overlaps itself, so this is exactly "replace every
// occurrence by nothing".
void removePairs(std::string &s, char first, char second) {
    std::size_t out = 0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == first && i + 1 < n && s[i + 1] == second) {
            ++i;
            continue;
        }
        s[out++] = s[i];
    }
    s.resize(out);
}

bool isDecimal(char c) { return c >= '0' && c <= '9'; }

using xbmtext::hexValue;

#ifdef QUIVENTA_X86
// How many entries " 0xHH," follow one another from p (kBlockBytes
// readable), up to kBlockEntries.
QUIVENTA_TARGET_SSSE3 int usualEntriesAt(const char *p) {
    std::uint64_t held = 0;
    unsigned hexadecimal = 0;
    (void)reading::usualDigitValues(p, held, hexadecimal);
    return reading::leadingEntries(held, hexadecimal);
}
#endif

} // namespace

std::size_t findLineBreak(std::string_view text, std::size_t from) {
    return text.find("\r\n", from);
}

std::string_view widthLine(std::string_view text) { return text.substr(0, findLineBreak(text, 0)); }

DigitRun widthDigits(std::string_view line) {
    // The last run: found from the line's end.
    std::size_t end = line.size();
    while (end > 0 && !isDecimal(line[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && isDecimal(line[start - 1]))
        --start;
    return {start, end};
}

std::int32_t decimalValue(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

Header readHeader(std::string_view text) {
    Header h;
    h.widthLine = widthLine(text);
    h.widthDigits = widthDigits(h.widthLine);
    h.width = decimalValue(
        h.widthLine.substr(h.widthDigits.start, h.widthDigits.end - h.widthDigits.start));
    std::size_t start = 0;
    for (int n = 1; n <= kHeaderLines; ++n) {
        const std::size_t lineBreak = findLineBreak(text, start);
        h.lines[static_cast<std::size_t>(n - 1)] = {n, start,
                                                    text.substr(start, lineBreak - start)};
        h.lineCount = n;
        if (lineBreak == std::string_view::npos)
            return h;
        start = lineBreak + kLineBreakLength;
    }
    h.dataStart = start;
    return h;
}

void joinLines(std::string &data) { removePairs(data, '\r', '\n'); }
void removeLineBreaks(std::string &data) { removePairs(data, '\r', '\n'); }
void removeClosingBraces(std::string &data) { removePairs(data, '}', ';'); }
void removeHexPrefixes(std::string &data) { removePairs(data, '0', 'x'); }
void removeSpaces(std::string &data) {
    data.erase(std::remove(data.begin(), data.end(), ' '), data.end());
}

void applyRemovals(std::string &piece) {
    joinLines(piece);
    removeLineBreaks(piece);
    removeClosingBraces(piece);
    removeHexPrefixes(piece);
    removeSpaces(piece);
}

std::size_t findEntryEnd(std::string_view data, std::size_t from) {
    return data.find(kEntryEnd, from);
}

EntryEnds entryEnds(std::string_view entry) {
    if (entry.empty())
        return {};
    return {entry.front(), entry.back(), entry.size()};
}

int entryByte(const EntryEnds &ends) {
    if (ends.empty())
        return -1;
    const int first = hexValue(ends.first);
    const int last = hexValue(ends.last);
    // The bit text is the first digit's bits, then the last's; reversed,
    // the last digit's reversed bits come first.
    if (first >= 0 && last >= 0)
        return static_cast<int>(reverseNibble(static_cast<unsigned>(last)) << 4 |
                                reverseNibble(static_cast<unsigned>(first)));
    if (first >= 0 || last >= 0) {
        const unsigned d = reverseNibble(static_cast<unsigned>(first >= 0 ? first : last));
        return static_cast<int>(d << 4 | d);
    }
    return -1;
}

std::size_t usualEntryDigits(std::string_view raw) {
    std::size_t i = 0;
    while (i < raw.size() &&
           (raw[i] == ' ' || (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')))
        i += raw[i] == ' ' ? 1 : 2;
    if (raw.size() - i < 4 || raw[i] != '0' || raw[i + 1] != 'x' || hexValue(raw[i + 2]) < 0 ||
        hexValue(raw[i + 3]) < 0)
        return std::string_view::npos;
    for (std::size_t j = i + 4; j < raw.size(); ++j)
        if (raw[j] != ' ')
            return std::string_view::npos;
    return i + 2;
}

Scanner::Scanner(std::string_view text) : text_(text), header_(readHeader(text)) {
    if (!header_.hasData() || header_.dataStart == text.size()) {
        done_ = true;
        return;
    }
    pos_ = header_.dataStart;
    line_ = header_.dataLine;
    lineStart_ = pos_;
}

Scanner::Scanner(std::string_view text, const ScanPlace &at)
    : text_(text), header_(readHeader(text)), pos_(at.offset), line_(at.line),
      lineStart_(at.lineStart), done_(at.offset > text.size()) {}

std::size_t Scanner::entryEnd(int &line, std::size_t &lineStart) const {
    // The entry runs to the next comma; the lines that it passes are
    // counted on the way (a line break never holds a comma). Entries are
    // short, so one loop does both faster than a search for each.
    const char *const p = text_.data();
    const std::size_t n = text_.size();
    std::size_t end = pos_;
    for (; end < n && p[end] != kEntryEnd; ++end) {
        if (p[end] == '\r' && end + 1 < n && p[end + 1] == '\n') {
            ++line;
            lineStart = end + kLineBreakLength;
            ++end;
        }
    }
    return end;
}

bool Scanner::next(Entry &entry) {
    if (done_)
        return false;
    entry.offset = pos_;
    entry.line = line_;
    entry.column = static_cast<int>(pos_ - lineStart_) + 1;
    const std::size_t end = entryEnd(line_, lineStart_);
    entry.raw = text_.substr(pos_, end - pos_);
    entry.lastInData = end == text_.size();
    // The removals leave a usual entry's two digits, and nothing else: the
    // joined line breaks form no new pair, and the digits after "0x" (a
    // letter x is no digit) form no prefix.
    if (const std::size_t digits = usualEntryDigits(entry.raw); digits != std::string_view::npos) {
        entry.usual = true;
        entry.ends = {entry.raw[digits], entry.raw[digits + 1], 2};
    } else {
        entry.usual = false;
        scratch_.assign(entry.raw);
        applyRemovals(scratch_);
        entry.ends = entryEnds(scratch_);
    }
    if (entry.lastInData)
        done_ = true;
    else
        pos_ = end + 1;
    return true;
}

std::uint64_t Scanner::passUsualEntries(std::uint64_t most) {
    std::uint64_t passed = 0;
    if (done_)
        return 0;
    const std::size_t n = text_.size();
    while (passed < most) {
#ifdef QUIVENTA_X86
        // Eight entries " 0xHH," at a time, as the block decoder reads
        // them: the same shape is a usual entry with its comma.
        if (reading::vectorPath() == reading::VectorPath::Ssse3) {
            while (passed < most && n - pos_ >= reading::kBlockBytes) {
                const auto entries =
                    static_cast<std::uint64_t>(usualEntriesAt(text_.data() + pos_));
                const std::uint64_t taken = std::min(entries, most - passed);
                pos_ += 6 * taken;
                passed += taken;
                if (entries < reading::kBlockEntries)
                    break;
            }
            if (passed == most)
                break;
        }
#endif
        // Any other usual entry (one that starts a line, or has more
        // blanks, or the text's last few) by next()'s own rule.
        int line = line_;
        std::size_t lineStart = lineStart_;
        const std::size_t end = entryEnd(line, lineStart);
        if (end == n || usualEntryDigits(text_.substr(pos_, end - pos_)) == std::string_view::npos)
            break;
        pos_ = end + 1;
        line_ = line;
        lineStart_ = lineStart;
        ++passed;
    }
    return passed;
}

} // namespace quiventa::xbm
