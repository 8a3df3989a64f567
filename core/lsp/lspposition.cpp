/*
 * Turns byte offsets into line and character positions and back in two steps: the line comes from
 * a LineStarts table, then the character from a walk over the UTF-8 sequences of that one line.
 * Table and text are passed separately, so the caller must pair a table with the very text it was
 * counted from. Malformed bytes still count as characters, so each walk moves on and ends.
 */
#include "lspposition.h"

#include <algorithm>

namespace quiventa::lsp {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that starts with `lead` (1 for a byte
// that starts none: such a byte is one character of its own).
std::size_t sequenceLength(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b >= 0xF0 && b <= 0xF7)
        return 4;
    // Bytes from 0xF8 up also come here and count as 1.
    if (b >= 0xE0)
        return b <= 0xEF ? 3 : 1;
    if (b >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::int64_t codeUnits(std::string_view text, PositionEncoding encoding) {
    if (encoding == PositionEncoding::Utf8)
        return static_cast<std::int64_t>(text.size());
    std::int64_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A sequence cut off by the end is clipped to the bytes left, so a four-byte one with
        // three left counts one unit, not two.
        const std::size_t length = std::min(sequenceLength(text[i]), text.size() - i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::size_t offsetOfCharacter(std::string_view text, std::int64_t character,
                              PositionEncoding encoding) {
    std::int64_t left = std::max<std::int64_t>(character, 0);
    std::size_t at = 0;
    while (at < text.size() && left > 0) {
        const std::size_t length = std::min(sequenceLength(text[at]), text.size() - at);
        const std::int64_t units = encoding == PositionEncoding::Utf8
                                       ? static_cast<std::int64_t>(length)
                                       : (length == 4 ? 2 : 1);
        // With one unit left, a four-byte character needs 2 in UTF-16, so the offset stays before
        // it.
        if (units > left)
            break; // inside the character: its start
        left -= units;
        at += length;
    }
    return at;
}

LineStarts::LineStarts(std::string_view text) {
    const char *data = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            starts_.push_back(i + 1);
        } else if (c == '\r') {
            // CR LF is taken as one break: a CR LF b LF gives starts 0, 3 and 5, the last for an
            // empty line.
            if (i + 1 < size && data[i + 1] == '\n')
                ++i;
            starts_.push_back(i + 1);
        }
    }
}

std::size_t LineStarts::end(std::string_view text, std::size_t line) const {
    if (line + 1 >= starts_.size())
        return text.size();
    std::size_t end = starts_[line + 1];
    // LF goes first, so that CR LF loses both bytes; the comparison with the start keeps an empty
    // line from reaching into the one before.
    if (end > starts_[line] && text[end - 1] == '\n')
        --end;
    if (end > starts_[line] && text[end - 1] == '\r')
        --end;
    return end;
}

std::size_t LineStarts::lineOf(std::size_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

Position positionOfOffset(std::string_view text, const LineStarts &lines, std::size_t offset,
                          PositionEncoding encoding) {
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && isContinuation(text[offset]))
        --offset;
    const std::size_t line = lines.lineOf(offset);
    const std::size_t start = lines.start(line);
    const std::size_t to = std::min(offset, lines.end(text, line));
    return {static_cast<std::int64_t>(line), codeUnits(text.substr(start, to - start), encoding)};
}

std::size_t offsetOfPosition(std::string_view text, const LineStarts &lines, Position position,
                             PositionEncoding encoding) {
    if (position.line < 0)
        return 0;
    if (static_cast<std::uint64_t>(position.line) >= lines.lines())
        return text.size();
    const auto line = static_cast<std::size_t>(position.line);
    const std::size_t start = lines.start(line);
    const std::size_t end = lines.end(text, line);
    return start + offsetOfCharacter(text.substr(start, end - start), position.character, encoding);
}

Position positionOfLineColumn(std::string_view text, const LineStarts &lines, int line, int column,
                              PositionEncoding encoding) {
    if (line <= 0)
        return {};
    const auto index = static_cast<std::size_t>(line - 1);
    if (index >= lines.lines())
        return positionOfOffset(text, lines, text.size(), encoding);
    const std::size_t offset =
        lines.start(index) + static_cast<std::size_t>(std::max(column, 1) - 1);
    // A column beyond the line stops before its break, not on the next line.
    return positionOfOffset(text, lines, std::min(offset, lines.end(text, index)), encoding);
}

} // namespace quiventa::lsp
