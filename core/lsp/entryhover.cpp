/*
 * Builds a hover by telling of the same characters twice, once for each reader. entryHover() scans
 * the checked text from its start for the entry at the offset, counting the bytes that earlier
 * entries gave, and paintedPixels() turns that count into pixels. For the standard reader it goes
 * back to the raw bytes and counts values anew by Xlib's rule, since the two readers may number
 * the same characters differently. Offsets in the text and offsets in the bytes are kept apart and
 * converted where one is needed for the other.
 */
#include "entryhover.h"

#include "core/check/entryindex.h"
#include "core/xbm/xbmscanner.h"
#include "core/xlib/xlibheader.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quiventa::lsp {
namespace {

// The values Xlib reads in `bytes`, by its one value rule: where each
// starts (its first digit) and where the byte that ends it stands.
template <typename Value> void forEachStandardValue(std::string_view bytes, Value &&value) {
    std::size_t first = 0;
    // The search goes on one past the byte that ended a value, so each value is reported once;
    // npos ends it.
    for (std::size_t p = 0, end; (end = xlibNextValue(bytes, p, &first)) != std::string_view::npos;
         p = end + 1)
        value(first, end);
}

std::string hex(unsigned v) {
    // Two digits of the low eight bits: 165 gives 0xa5, and 5 gives 0x05.
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string("0x") + kDigits[v >> 4 & 15] + kDigits[v & 15];
}

// Eight pixels, the leftmost first, black where `black(i)`.
template <typename Black> std::string pixelRun(Black &&black) {
    std::string run;
    for (int i = 0; i < 8; ++i)
        run += black(i) ? "\u25A0" : "\u25A1";
    return run;
}

// The pixels that byte `k` of the decoded stream paints for a width line
// reading `width`: the first pixel and how many rows of how many pixels.
struct PaintedPixels {
    std::uint64_t x = 0, y = 0;
    int columns = 8;
    int rows = 1;
};
PaintedPixels paintedPixels(std::int32_t width, std::uint64_t k) {
    // Width 0 must be taken first, as its row would hold 0 bytes and the divisions below would
    // fail. Each byte paints two rows of four pixels: byte 3 has rows 6 and 7.
    if (width == 0)
        return {0, 2 * k, 4, 2};
    // Rows are padded to whole bytes: width 12 gives 2 bytes a row, so byte 5 starts at pixel 8 of
    // row 2.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 7) / 8;
    PaintedPixels p{(k % rowBytes) * 8, k / rowBytes};
    // Row 0 needs no test, since the fallback gives the same place there.
    if (p.y > 0 && byteOfPixel(width, static_cast<int>(p.x), static_cast<int>(p.y)) != k)
        p = {8 * k, 0}; // a row beyond the pen's reach: the painter stays in row 0
    return p;
}

} // namespace

std::optional<EntryHover> entryHover(const DocumentCheck &check, std::size_t offset) {
    const std::string_view text = check.text;
    const std::size_t at = textOffsetOfByte(check, offset);
    xbm::Scanner scanner(text);
    xbm::Entry entry;
    std::uint64_t byteIndex = 0;
    bool found = false;
    while (scanner.next(entry)) {
        // Its characters up to and with its comma.
        if (at >= entry.offset && at <= entry.offset + entry.raw.size()) {
            found = true;
            break;
        }
        // Entries come in order, so none after this one can hold the offset.
        if (entry.offset > at)
            return std::nullopt;
        // An entry that gives no byte takes no place in the picture and doesn't move the index of
        // those after it.
        if (entry.usual || xbm::entryByte(entry.ends) >= 0)
            ++byteIndex;
    }
    if (!found)
        return std::nullopt;

    const EntryPlace place = entryPlace(entry);
    EntryHover hover;
    hover.begin = byteOffsetOfText(check, place.offset);
    hover.end = byteOffsetOfText(check, place.offset + place.length);
    const std::string_view bytes = *check.bytes;
    const std::string_view shown = bytes.substr(hover.begin, hover.end - hover.begin);

    std::string &out = hover.text;
    out = "**Entry** `" + std::string(shown) + "`\n\n";
    const int value = xbm::entryByte(entry.ends);
    const std::int32_t width = check.report.rulesWidth;
    out += "- **Printing product:** ";
    if (value < 0) {
        out += "reads nothing from it (no digit is left after its removals); it paints no "
               "pixel.\n";
    } else {
        // A lone digit serves as both ends: 7 is shown as 77.
        const std::string digits = entry.ends.length == 1
                                       ? std::string(2, entry.ends.first)
                                       : std::string{entry.ends.first, entry.ends.last};
        const PaintedPixels p = paintedPixels(width, byteIndex);
        out += "reads the digits `" + digits + "`, byte " + std::to_string(byteIndex) +
               " of the picture; it paints ";
        if (p.rows == 2)
            out += "pixels (0..3, " + std::to_string(p.y) + ") and (0..3, " +
                   std::to_string(p.y + 1) + ")";
        else
            out += "pixels (" + std::to_string(p.x) + ".." + std::to_string(p.x + 7) + ", " +
                   std::to_string(p.y) + ")";
        // The highest bit is the leftmost pixel here; the standard reader's run below starts from
        // the lowest.
        out += " as " + pixelRun([&](int i) { return (value >> (7 - i) & 1) != 0; }) + ".\n";
    }

    // The standard reader's values in the same characters, counted from
    // where it starts reading values.
    const std::size_t standardStart = xlibReadHeader(bytes).dataOffset;
    out += "- **Standard reader:** ";
    if (!check.report.standard.ok) {
        out += "refuses the file (" + check.report.standard.failure + ").\n";
        return hover;
    }
    std::uint64_t before = 0;
    std::vector<std::pair<std::size_t, std::size_t>> own;
    const std::size_t rawEnd = byteOffsetOfText(check, entry.offset + entry.raw.size());
    if (rawEnd > standardStart) {
        // An entry may begin before the place where the standard reader starts; only its
        // characters from there on count.
        const std::size_t rawBegin = std::max(byteOffsetOfText(check, entry.offset), standardStart);
        forEachStandardValue(bytes.substr(standardStart, rawBegin - standardStart),
                             [&](std::size_t, std::size_t) { ++before; });
        // The entry's own characters and the comma (or brace) that ends
        // its last value.
        const std::size_t ownEnd = std::min(bytes.size(), rawEnd + 1);
        forEachStandardValue(
            bytes.substr(rawBegin, ownEnd - rawBegin),
            [&](std::size_t b, std::size_t e) { own.emplace_back(rawBegin + b, rawBegin + e); });
    }
    const StandardReading &standard = check.report.standard;
    // This width is the standard reader's own, which may differ from the one used above.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(standard.width) + 7) / 8;
    if (own.empty()) {
        out += "reads no value from it.\n";
        return hover;
    }
    out += own.size() == 1 ? "reads " : "reads " + std::to_string(own.size()) + " values: ";
    for (std::size_t i = 0; i < own.size(); ++i) {
        const std::uint64_t index = before + i;
        if (i)
            out += "; ";
        out += "`" + std::string(bytes.substr(own[i].first, own[i].second - own[i].first)) + "`";
        // The test for 0 also guards the divisions below.
        if (index >= standard.data.size() || rowBytes == 0) {
            out += " beyond its picture";
            continue;
        }
        const unsigned v = standard.data[static_cast<std::size_t>(index)];
        // With 2 bytes a row, index 5 gives pixels (8..15, 2).
        out += " as " + hex(v) + ", byte " + std::to_string(index) + ": pixels (" +
               std::to_string(index % rowBytes * 8) + ".." +
               std::to_string(index % rowBytes * 8 + 7) + ", " + std::to_string(index / rowBytes) +
               ") " + pixelRun([&](int b) { return (v >> b & 1) != 0; });
    }
    out += ".\n";
    return hover;
}

} // namespace quiventa::lsp
