/*
 * Prints a picture as XBM text and gives it out only after reading it back. fixXbmBytes takes the
 * picture from existing text through readStandardXbm, xbmTextForBitmap from a bitmap in memory;
 * both turn away sizes beyond the limits, make an identifier for the name and print with
 * xbmTextOf. The result then goes through checked, where faultOfFixedText compares what the
 * standard reader reads with the bitmap and asks checkXbmText for its verdict. Nothing is kept
 * between calls.
 */
#include "fixtext.h"

#include "core/check/checkreport.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <bit>

namespace quiventa {
namespace {

// A full line has 8 + 11 * 6 = 74 characters before its line end.
constexpr int kEntriesALine = 12;

bool isIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The reasons why no picture can be made, or empty.
std::string beyondPen(int width, int height) {
    if (width <= kFixMaxWidth && height <= kFixMaxHeight)
        return {};
    return "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is beyond the reach of the printing product's pen (at most " +
           std::to_string(kFixMaxWidth) + " x " + std::to_string(kFixMaxHeight) + ")";
}

FixedText checked(std::string text, const Bitmap &bitmap) {
    FixedText fixed;
    if (std::string fault = faultOfFixedText(text, bitmap); !fault.empty()) {
        fixed.error = "the fixed text does not pass its own check (a fault of this program, "
                      "please report it): " +
                      fault;
        return fixed;
    }
    fixed.text = std::move(text);
    return fixed;
}

} // namespace

std::string xbmTextOf(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string_view eol = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    const std::string n(name);
    std::string text;
    const std::size_t rowBytes = bitmap.rowBytes();
    const std::size_t count = rowBytes * static_cast<std::size_t>(bitmap.height);
    text.reserve(128 + 3 * n.size() + count * 6 + count / kEntriesALine * eol.size());
    text += "#define " + n + "_width " + std::to_string(bitmap.width);
    text += eol;
    text += "#define " + n + "_height " + std::to_string(bitmap.height);
    text += eol;
    text += "static unsigned char " + n + "_bits[] = {";
    text += eol;
    const unsigned lastBits = bitmap.width % 8;
    // The first pixel of a byte is its lowest bit, so a width of 10 keeps 2 bits of the last byte,
    // mask 0x03. A multiple of 8 needs its own case: (1 << 0) - 1 would be 0 and blank the last
    // byte of each row.
    const auto lastMask = static_cast<std::uint8_t>(lastBits == 0 ? 0xFF : (1u << lastBits) - 1);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = bitmap.data[i];
        if (i % rowBytes == rowBytes - 1)
            byte &= lastMask;
        text += i % kEntriesALine == 0 ? "   0x" : " 0x";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
        // Tested before the full line, since with 24 entries the last one (i = 23) also ends a
        // line and must get the brace, not a comma.
        if (i + 1 == count) {
            text += " };";
            text += eol;
        } else if (i % kEntriesALine == kEntriesALine - 1) {
            text += ',';
            text += eol;
        } else {
            text += ',';
        }
    }
    if (count == 0) {
        text += "   };";
        text += eol;
    }
    return text;
}

namespace {

// The names of the file's "#define NAME VALUE" lines, in order.
std::vector<std::string_view> definedNames(std::string_view bytes) {
    // The names are views into `bytes` and last only as long as it does.
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A CR LF pair gives an empty line between its two bytes, which the "#define" test drops.
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("#define"))
            continue;
        line.remove_prefix(7);
        const std::size_t from = line.find_first_not_of(" \t");
        // 0 means that no blank follows the word, as in "#defined".
        if (from == std::string_view::npos || from == 0)
            continue;
        line.remove_prefix(from);
        names.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return names;
}

} // namespace

std::string xbmNameOf(std::string_view bytes) {
    // The first match wins; a bare "_width" is passed over because it would leave an empty name.
    for (const std::string_view token : definedNames(bytes))
        if (token.size() > 6 && token.ends_with("_width"))
            return std::string(token.substr(0, token.size() - 6));
    return {};
}

std::string identifierFrom(std::string_view stem) {
    std::string name;
    // A digit cannot begin an identifier: "2-up" becomes "_2_up".
    if (!stem.empty() && stem.front() >= '0' && stem.front() <= '9')
        name += '_';
    for (char c : stem)
        name += isIdentifierByte(c) ? c : '_';
    // Xlib reads lines of up to 255 bytes: the declaration with the name
    // must fit.
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    return name.empty() ? "image" : name;
}

FixedText fixXbmBytes(std::string_view bytes, std::string_view fallbackName) {
    FixedText fixed;
    StandardReading standard = readStandardXbm(bytes);
    if (!standard.ok) {
        fixed.error = standard.failure + ": there is no picture to keep";
        return fixed;
    }
    if (std::string beyond = beyondPen(standard.width, standard.height); !beyond.empty()) {
        fixed.error = std::move(beyond);
        return fixed;
    }
    Bitmap bitmap;
    bitmap.width = standard.width;
    bitmap.height = standard.height;
    bitmap.data = std::move(standard.data);

    std::string name = xbmNameOf(bytes);
    name = identifierFrom(name.empty() ? fallbackName : std::string_view(name));
    const std::size_t firstBreak = bytes.find_first_of("\r\n");
    // The first line break decides for the whole text; none at all, or a lone CR, gives LF. The
    // npos test must come first, as substr throws for a start beyond the end.
    const LineEnd lineEnd =
        firstBreak != std::string_view::npos && bytes.substr(firstBreak, 2) == "\r\n"
            ? LineEnd::CrLf
            : LineEnd::Lf;
    // This replaces `fixed` as a whole, so notes can be added only afterwards.
    fixed = checked(xbmTextOf(bitmap, name, lineEnd), bitmap);
    bool hotSpotLines = false;
    for (const std::string_view token : definedNames(bytes))
        hotSpotLines = hotSpotLines || token.ends_with("x_hot") || token.ends_with("y_hot");
    // Either condition is enough: hot-spot lines from which the reader took no hot spot give the
    // note without coordinates.
    if (fixed.ok() && (hotSpotLines || standard.xHot >= 0)) {
        std::string note = "the hot-spot lines are left out";
        if (standard.xHot >= 0)
            note += " (the hot spot (" + std::to_string(standard.xHot) + ", " +
                    std::to_string(standard.yHot) + ") is dropped)";
        fixed.notes.push_back(note + ": they would push the data off line 4, where the printing "
                                     "product reads it from");
    }
    return fixed;
}

FixedText xbmTextForBitmap(const Bitmap &bitmap, std::string_view name) {
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        FixedText fixed;
        fixed.error = "the picture has no pixels";
        return fixed;
    }
    if (std::string beyond = beyondPen(bitmap.width, bitmap.height); !beyond.empty()) {
        FixedText fixed;
        fixed.error = std::move(beyond);
        return fixed;
    }
    return checked(xbmTextOf(bitmap, identifierFrom(name), LineEnd::Lf), bitmap);
}

std::string faultOfFixedText(std::string_view text, const Bitmap &expected) {
    StandardReading standard = readStandardXbm(text);
    if (!standard.ok)
        return standard.failure;
    // Must come before the pixel loop, which uses the row size and height of `expected` to index
    // both data.
    if (standard.width != expected.width || standard.height != expected.height)
        return "the standard reader reads " + std::to_string(standard.width) + " x " +
               std::to_string(standard.height) + " pixels, not " + std::to_string(expected.width) +
               " x " + std::to_string(expected.height);
    // Row by row, a byte at a time, the bits beyond the width masked.
    const std::size_t rowBytes = expected.rowBytes();
    const unsigned lastBits = expected.width % 8;
    const auto lastMask = static_cast<std::uint8_t>(lastBits == 0 ? 0xFF : (1u << lastBits) - 1);
    for (int y = 0; y < expected.height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const std::size_t at = static_cast<std::size_t>(y) * rowBytes + i;
            const std::uint8_t mask = i + 1 == rowBytes ? lastMask : 0xFF;
            const auto changed =
                static_cast<std::uint8_t>((standard.data[at] ^ expected.data[at]) & mask);
            // The lowest set bit is the leftmost pixel that differs: with i = 1 and changed =
            // 0x04, x is 8 + 2 = 10.
            if (changed != 0)
                return "the standard reader reads another pixel at (" +
                       std::to_string(8 * i + static_cast<std::size_t>(std::countr_zero(changed))) +
                       ", " + std::to_string(y) + ")";
        }
    // Comes last because it moves `standard` away, whose data the loop above needs.
    const CheckReport report = checkXbmText("fixed", textAsPasted(text), std::move(standard));
    if (report.verdict != Verdict::SameAsStandard) {
        std::string why = "its verdict is " + std::to_string(static_cast<int>(report.verdict));
        if (!report.findings.empty())
            why += ": " + report.findings.front().message;
        return why;
    }
    return {};
}

} // namespace quiventa
