#include "renderpicture.h"

#include "core/picture/picturebuilder.h"
#include "core/picture/picturesurface.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmtextrules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace quiventa {

Picture paintPicture(const XbmDigits &image) {
    const std::int64_t rowPixels = 8 * ((static_cast<std::int64_t>(image.width) + 7) / 8);
    PictureSurface surface(static_cast<int>(std::min<std::int64_t>(rowPixels, kPenLimit + 1)));
    std::int16_t penX = 0, penY = 0;
    drawDigits(image, surface, penX, penY);
    return surface.takePicture();
}

namespace {

// The reader's rules once more, producing bytes in place of digit pairs:
// an entry that gives the digits "HL" gives the byte 0xHL, the row layout
// of the picture's black plane (leftmost pixel in the top bit). The
// randomised tests compare this with parseXbmText and drawDigits.

using xbmtext::kHexValue;
using xbmtext::loadWord;
using xbmtext::readWidth;
using xbmtext::removeAll;
using xbmtext::reverseNibble;
using xbmtext::wordOf;

// For a hexadecimal digit of either case, its value with the four bits
// reversed, plus 16; 0 for any other character (so 0 means "no digit").
constexpr std::array<std::uint8_t, 256> makeReversed() {
    std::array<std::uint8_t, 256> r{};
    for (unsigned c = 0; c < 256; ++c)
        if (kHexValue[c] >= 0)
            r[c] =
                static_cast<std::uint8_t>(16 + reverseNibble(static_cast<unsigned>(kHexValue[c])));
    return r;
}
constexpr auto kReversed = makeReversed();

// The same as a value of its own: the reversed four bits, or 0x100 (a bit
// beyond the byte, which the decoder tests) for any other character.
constexpr std::array<std::uint16_t, 256> makeNibbles() {
    std::array<std::uint16_t, 256> n{};
    for (unsigned c = 0; c < 256; ++c)
        n[c] = kReversed[c] ? static_cast<std::uint16_t>(kReversed[c] & 15) : 0x100;
    return n;
}
constexpr auto kNibble = makeNibbles();

// The byte that an entry of first and last character gives, or -1: its
// two digits reversed, the last digit's bits first; one digit alone twice.
int entryByte(unsigned char first, unsigned char last) {
    const unsigned f = kReversed[first], l = kReversed[last];
    if (f && l)
        return static_cast<int>(((l & 15) << 4) | (f & 15));
    if (f || l) {
        const unsigned d = (f ? f : l) & 15;
        return static_cast<int>(d << 4 | d);
    }
    return -1;
}

// Bytes decoded into a buffer that is not zero-filled; `limit` is the most
// that can be painted, after which decoding stops.
struct ByteSink {
    std::uint8_t *out;
    std::size_t used = 0;
    std::size_t limit;
    bool full() const { return used >= limit; }
    void put(int byte) {
        if (byte >= 0 && used < limit)
            out[used++] = static_cast<std::uint8_t>(byte);
    }
};

// What the decoder reads: the text itself, or a file's bytes, whose text
// (textAsPasted) is never built. In the bytes, every line break (CR LF, a
// lone LF or CR) is a CR LF of the text, which the rules remove from the
// data, and anything else that the text has in another form (bytes that
// are not ASCII, lone breaks inside an entry) lies in an entry that is
// converted to its text before the rules read it. Cut at a comma, the
// bytes give the same text piece by piece as whole.
enum class Source { Text, FileBytes };

// One comma-separated piece with the removals applied to it (they never
// remove or form a comma, so piece by piece is the same as the whole).
template <Source source>
void decodePieceSlowly(ByteSink &sink, std::string_view piece, std::string &scratch) {
    if constexpr (source == Source::FileBytes)
        textAsPastedContinued(piece, scratch);
    else
        scratch.assign(piece);
    removeAll(scratch, '\r', '\n'); // joining the lines
    removeAll(scratch, '\r', '\n'); // a CR LF formed where two lines met
    removeAll(scratch, '}', ';');
    removeAll(scratch, '0', 'x');
    removeAll(scratch, ' ');
    if (!scratch.empty())
        sink.put(entryByte(static_cast<unsigned char>(scratch.front()),
                           static_cast<unsigned char>(scratch.back())));
}

// The entry inside a line as usual writers put it, " 0xHH,", seen as a
// word of eight bytes (the digits at 3 and 4; 6 and 7 are what follows).
constexpr std::uint64_t kInLinePattern = wordOf(" 0x\0\0,\0\0");
constexpr std::uint64_t kInLineMask = wordOf("\xFF\xFF\xFF\0\0\xFF\0\0");

// The length of the line break at p that the rules remove, or 0: CR LF in
// the text; in a file's bytes also a lone LF or CR (its text is CR LF).
template <Source source> int lineBreakAt(const char *p, const char *end) {
    if (*p == '\r' && end - p >= 2 && p[1] == '\n')
        return 2;
    if constexpr (source == Source::FileBytes)
        if (*p == '\n' || *p == '\r')
            return 1;
    return 0;
}

// One usual entry at p, of any spacing: spaces and line breaks, "0x", two
// hexadecimal digits, a comma. Its removals leave just the two digits.
// Returns the position after the comma, or nullptr.
template <Source source>
const char *decodeUsualEntry(std::uint8_t *out, const char *p, const char *const end) {
    while (p < end) {
        if (*p == ' ')
            ++p;
        else if (const int n = lineBreakAt<source>(p, end))
            p += n;
        else
            break;
    }
    if (end - p < 5 || p[0] != '0' || p[1] != 'x' || p[4] != ',')
        return nullptr;
    const unsigned hi = kNibble[static_cast<unsigned char>(p[2])];
    const unsigned lo = kNibble[static_cast<unsigned char>(p[3])];
    if ((hi | lo) > 15)
        return nullptr;
    *out = static_cast<std::uint8_t>(lo << 4 | hi);
    return p + 5;
}

// Decodes usual entries and returns where the first entry of another
// shape starts: " 0xHH," inside a line, looked at as one word, and a line
// break, spaces, "0xHH," at a line's start. One branch an entry tells the
// two apart, and its pattern (a line's start after every dozen or so
// entries) is one that branch predictors learn.
template <Source source>
const char *decodeUsualEntries(ByteSink &sink, const char *p, const char *const end) {
    std::uint8_t *const out = sink.out;
    std::size_t used = sink.used;
    const std::size_t limit = sink.limit;
    while (used < limit) {
        while (used < limit && end - p >= 8) {
            const std::uint64_t word = loadWord(p);
            const char *prefix = p + 1; // at "0x"
            if ((word & kInLineMask) != kInLinePattern) {
                const int lineBreak = lineBreakAt<source>(p, end);
                if (!lineBreak)
                    break;
                prefix = p + lineBreak;
                while (prefix < end && *prefix == ' ')
                    ++prefix;
                if (end - prefix < 5 || prefix[0] != '0' || prefix[1] != 'x' || prefix[4] != ',')
                    break;
            }
            const unsigned b = kNibble[static_cast<unsigned char>(prefix[3])] << 4 |
                               kNibble[static_cast<unsigned char>(prefix[2])];
            if (b > 0xFF)
                break;
            out[used++] = static_cast<std::uint8_t>(b);
            p = prefix + 5;
        }
        // An entry of another spacing (the first of the data), or too near
        // the end for a word: one at a time, then words again.
        if (used >= limit)
            break;
        const char *next = decodeUsualEntry<source>(out + used, p, end);
        if (!next)
            break;
        ++used;
        p = next;
    }
    sink.used = used;
    return p;
}

template <Source source> void decodeData(ByteSink &sink, std::string_view data) {
    std::string scratch;
    const char *p = data.data();
    const char *const end = p + data.size();
    while (!sink.full()) {
        p = decodeUsualEntries<source>(sink, p, end);
        if (sink.full())
            break;
        const void *comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
        const char *pieceEnd = comma ? static_cast<const char *>(comma) : end;
        decodePieceSlowly<source>(sink, std::string_view(p, static_cast<std::size_t>(pieceEnd - p)),
                                  scratch);
        if (!comma)
            break;
        p = pieceEnd + 1;
    }
}

struct FreeBytes {
    void operator()(std::uint8_t *p) const { std::free(p); }
};

// The most rows the pen reaches: rows 0 to kPenLimit.
constexpr std::size_t kMaxRows = static_cast<std::size_t>(kPenLimit) + 1;

} // namespace

namespace {

// The picture of the data (the text from line 4 on, or the bytes whose
// text that is) for a width of 0 to kPenLimit - 7.
template <Source source> Picture renderData(std::int32_t width, std::string_view data) {
    // A width of 0 makes every digit a row of its own: two rows a byte.
    const std::size_t rowBytes = width == 0 ? 0 : static_cast<std::size_t>(width + 7) / 8;
    const std::size_t paintable = width == 0 ? kMaxRows / 2 : kMaxRows * rowBytes;
    // An entry that gives a byte takes at least one character and a comma
    // (the last one none). The buffer is not touched beyond what is
    // decoded, so the bound costs no memory.
    const std::size_t most = std::min(paintable, data.size() / 2 + 1);
    PictureBuilder builder;
    if (width == 0) {
        std::unique_ptr<std::uint8_t[], FreeBytes> bytes(
            static_cast<std::uint8_t *>(std::malloc(most ? most : 1)));
        if (!bytes)
            throw std::bad_alloc();
        ByteSink sink{bytes.get(), 0, most};
        decodeData<source>(sink, data);
        const std::size_t n = sink.used;
        // A column four pixels wide, a digit a row: the byte's top four
        // bits, then its bottom four, each in the top half of a row.
        builder.reserveRows(1, 2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const int y = static_cast<int>(2 * i);
            *builder.rowForWriting(y) = bytes[i] & 0xF0;
            *builder.rowForWriting(y + 1) = static_cast<std::uint8_t>(bytes[i] << 4);
            builder.setRowEnd(y, 4);
            builder.setRowEnd(y + 1, 4);
        }
        return builder.take();
    }
    // The bytes are decoded straight into the rows of the black plane.
    // The usual entry, " 0xHH,", is six characters a byte.
    builder.reserveRows(rowBytes, (most + rowBytes - 1) / rowBytes, data.size() / 6 + 4096);
    ByteSink sink{builder.rowForWriting(0), 0, most};
    decodeData<source>(sink, data);
    const std::size_t n = sink.used;
    if (n == 0)
        return Picture();
    const std::size_t rows = (n + rowBytes - 1) / rowBytes;
    // The last row's bytes past the end of the data are not painted.
    std::memset(builder.rowForWriting(0) + n, 0, rows * rowBytes - n);
    const int rowPixels = static_cast<int>(8 * rowBytes);
    for (std::size_t y = 0; y + 1 < rows; ++y)
        builder.setRowEnd(static_cast<int>(y), rowPixels);
    builder.setRowEnd(static_cast<int>(rows - 1),
                      static_cast<int>(8 * (n - (rows - 1) * rowBytes)));
    return builder.take();
}

// Beyond this width no row ends within the pen's reach; the painter
// stops inside the first row, which the general path handles.
constexpr std::int32_t kWidestDirectRow = kPenLimit - 7;

} // namespace

Picture renderXbmText(std::string_view text) {
    const std::size_t firstBreak = text.find("\r\n");
    const std::int32_t width = readWidth(text.substr(0, firstBreak));
    if (width > kWidestDirectRow)
        return paintPicture(parseXbmText(text));
    std::size_t pos = firstBreak;
    for (int breaks = 1; breaks < 3 && pos != std::string_view::npos; ++breaks)
        pos = text.find("\r\n", pos + 2);
    if (pos == std::string_view::npos)
        return Picture();
    return renderData<Source::Text>(width, text.substr(pos + 2));
}

Picture renderXbmFile(std::string_view bytes) {
    // Lines 1 to 3 are made into text (they are short, as a rule), the data
    // is read from the bytes.
    const std::size_t dataStart = afterLineBreaks(bytes, 3);
    if (dataStart == std::string_view::npos)
        return Picture();
    const std::string head = textAsPasted(bytes.substr(0, dataStart));
    const std::int32_t width = readWidth(std::string_view(head).substr(0, head.find("\r\n")));
    if (width > kWidestDirectRow)
        return paintPicture(parseXbmText(textAsPasted(bytes)));
    return renderData<Source::FileBytes>(width, bytes.substr(dataStart));
}

} // namespace quiventa
