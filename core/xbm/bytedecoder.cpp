#include "bytedecoder.h"

#include "core/text/pastedtext.h"
#include "core/xbm/xbmtextrules.h"

#include <array>
#include <cstring>
#include <string>

namespace quiventa::xbm {
namespace {

using xbmtext::kHexValue;
using xbmtext::loadWord;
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

// One comma-separated piece read through the scanner's rules.
template <DataSource source>
void decodePieceSlowly(ByteSink &sink, std::string_view piece, std::string &scratch) {
    if constexpr (source == DataSource::FileBytes)
        textAsPastedContinued(piece, scratch);
    else
        scratch.assign(piece);
    applyRemovals(scratch);
    sink.put(entryByte(entryEnds(scratch)));
}

// The entry inside a line as usual writers put it, " 0xHH,", seen as a
// word of eight bytes (the digits at 3 and 4; 6 and 7 are what follows).
constexpr std::uint64_t kInLinePattern = wordOf(" 0x\0\0,\0\0");
constexpr std::uint64_t kInLineMask = wordOf("\xFF\xFF\xFF\0\0\xFF\0\0");

// The length of the line break at p that the rules remove, or 0: CR LF in
// the text; in a file's bytes also a lone LF or CR (its text is CR LF).
template <DataSource source> int lineBreakAt(const char *p, const char *end) {
    if (*p == '\r' && end - p >= 2 && p[1] == '\n')
        return 2;
    if constexpr (source == DataSource::FileBytes)
        if (*p == '\n' || *p == '\r')
            return 1;
    return 0;
}

// One usual entry at p, of any spacing: spaces and line breaks, "0x", two
// hexadecimal digits, a comma. Its removals leave just the two digits, a
// shortcut past decodePieceSlowly that the randomised tests hold to the
// scanner. Returns the position after the comma, or nullptr.
template <DataSource source>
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
template <DataSource source>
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

template <DataSource source> void decodeData(ByteSink &sink, std::string_view data) {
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

} // namespace

std::size_t decodeXbmBytes(std::string_view data, DataSource source, std::uint8_t *out,
                           std::size_t limit) {
    ByteSink sink{out, 0, limit};
    if (source == DataSource::FileBytes)
        decodeData<DataSource::FileBytes>(sink, data);
    else
        decodeData<DataSource::Text>(sink, data);
    return sink.used;
}

} // namespace quiventa::xbm
