#include "xlibreading.h"

#include "core/xbm/usualblock.h"
#include "core/xlib/xlibheader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#define QUIVENTA_XLIB_SSE2 1
#include <emmintrin.h>
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#define QUIVENTA_XLIB_INLINE __forceinline
#else
#define QUIVENTA_XLIB_INLINE inline __attribute__((always_inline))
#endif

namespace quiventa {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Xlib's line buffer: lines of 254 characters or more are refused.
constexpr std::size_t kLongestRefusedLine = 254;

// The classes of a byte for Xlib's reading of a value: a hexadecimal
// digit accumulates, a delimiter (space, tab, line feed, comma, closing
// brace) ends a value that has a digit, and any other byte, the x of 0x,
// a CR, a NUL, a byte above 127, is passed over.
constexpr std::uint8_t kHexClass = 1;
constexpr std::uint8_t kDelimiterClass = 2;

struct ByteTables {
    std::array<std::uint8_t, 256> classes{};
    std::array<std::uint8_t, 256> digit{};
};

constexpr ByteTables makeTables() {
    ByteTables t;
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') {
            t.classes[c] = kHexClass;
            t.digit[c] = static_cast<std::uint8_t>(c - '0');
        } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            t.classes[c] = kHexClass;
            t.digit[c] = static_cast<std::uint8_t>((c | 0x20) - 'a' + 10);
        }
    }
    for (const char c : {' ', '\t', '\n', ',', '}'})
        t.classes[static_cast<unsigned char>(c)] = kDelimiterClass;
    return t;
}
constexpr ByteTables kTables = makeTables();

// A block of 64 bytes: one bit a byte for the digits and the delimiters.
constexpr std::size_t kBlock = 64;
struct Masks {
    std::uint64_t hex = 0;
    std::uint64_t delimiters = 0;
};

Masks plainMasks(const unsigned char *p) {
    Masks m;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const std::uint8_t c = kTables.classes[p[i]];
        m.hex |= static_cast<std::uint64_t>(c & kHexClass) << i;
        m.delimiters |= static_cast<std::uint64_t>(c >> 1) << i;
    }
    return m;
}

#ifdef QUIVENTA_XLIB_SSE2
// The same with SSE2, sixteen bytes at a time.
Masks vectorMasks(const unsigned char *p) {
    const __m128i zeroChar = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i lowerA = _mm_set1_epi8('a');
    const __m128i five = _mm_set1_epi8(5);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i brace = _mm_set1_epi8('}');
    Masks m;
    for (int part = 0; part < 4; ++part) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * part));
        // Unsigned ranges: x - low <= span, as min(x - low, span) == x - low.
        const __m128i digit = _mm_sub_epi8(c, zeroChar);
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, caseBit), lowerA);
        const __m128i hex = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit),
                                         _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter));
        const __m128i delimiter = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(c, space), _mm_cmpeq_epi8(c, tab)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, lineFeed), _mm_cmpeq_epi8(c, comma)),
                         _mm_cmpeq_epi8(c, brace)));
        m.hex |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hex)))
                 << (16 * part);
        m.delimiters |=
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(delimiter)))
            << (16 * part);
    }
    return m;
}
#endif

// The bits at and above `bit` (none for 64).
std::uint64_t fromBit(unsigned bit) { return bit >= 64 ? 0 : ~std::uint64_t{0} << bit; }
// The bits below `bit` (all for 64).
std::uint64_t belowBit(unsigned bit) {
    return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
}

// How the values' reading ended.
enum class ValuesEnd { Filled, DataEnds, Negative };

struct ValuesOutcome {
    ValuesEnd end = ValuesEnd::Filled;
    std::uint64_t read = 0;    // values taken
    std::size_t refusedAt = 0; // the first digit of a negative value
};

#ifdef QUIVENTA_X86
// The usual values " 0xHH," that follow one another from `text` (the
// space before the first value's digit; reading::kBlockBytes readable), up
// to eight, as Xlib reads them: each value's first digit is the 0, the
// comma ends it, and the space after it is passed over before the next.
// Writes their bytes to `out` (eight bytes, of which the first so many
// count) and returns how many there are.
// A call of its own: the reading loop that calls it is also built for
// processors without SSSE3.
QUIVENTA_TARGET_SSSE3 int usualValuesSsse3(const char *text, std::uint8_t *out) {
    using namespace reading;
    unsigned hexadecimal = 0;
    std::uint64_t held = 0;
    // Each value's digits, the second before the first, as their values;
    // then second + 16 * first, in sixteen bits, and the eight bytes.
    const __m128i nibbles = usualDigitValues(text, held, hexadecimal);
    const __m128i values = _mm_maddubs_epi16(nibbles, _mm_set1_epi16(0x1001));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(values, values));
    return leadingEntries(held, hexadecimal);
}
#endif

// Xlib's reading of `needed` values from `start`: each value skips
// everything up to its first hexadecimal digit, accumulates the digits
// (in a 32-bit int, which wraps) and passes over the other bytes until a
// delimiter, which it takes; the end of the bytes before that delimiter
// ends the reading. A negative value is refused. `take.value(value,
// begin, end)` receives each value with its place, `take.run(bytes, n,
// begin)` a run of n usual values from `begin` (eight bytes written,
// of which n count; only where `Usual`).
//
// The bytes are looked at 64 at a time, as masks of their digits and
// delimiters (with SSE2 on the vector path), each value found with a few
// bit operations; on the vector path runs of usual values " 0xHH," of
// one byte each (`Usual`) are read eight at a time.
template <bool Vector, bool Usual, typename Take>
QUIVENTA_XLIB_INLINE ValuesOutcome readValues(std::string_view bytes, std::size_t start,
                                              std::uint64_t needed, const WorkProgress &progress,
                                              Take &take) {
    ValuesOutcome outcome;
    if (needed == 0)
        return outcome;
    const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    bool inValue = false;
    std::uint32_t value = 0;
    std::size_t begin = 0;
    std::uint64_t got = 0;
    // Where a run of usual values was last looked for and not found.
    [[maybe_unused]] std::size_t noRunAt = kNone;
    // The last, partial block is read from a copy padded with NUL bytes,
    // which are neither digits nor delimiters.
    alignas(16) unsigned char tail[kBlock];
    // Cancellation is looked at every few megabytes.
    constexpr std::size_t kCheckEvery = std::size_t{4} << 20;
    std::size_t nextCheck = start + kCheckEvery;
    for (std::size_t block = start; block < size;) {
        if (block >= nextCheck) {
            progress.checkpoint(block, size);
            nextCheck = block + kCheckEvery;
        }
        const unsigned char *p = base + block;
        if (size - block < kBlock) {
            std::memset(tail, 0, kBlock);
            std::memcpy(tail, p, size - block);
            p = tail;
        }
#ifdef QUIVENTA_XLIB_SSE2
        const Masks m = Vector ? vectorMasks(p) : plainMasks(p);
#else
        const Masks m = plainMasks(p);
#endif
        std::size_t next = block + kBlock;
        unsigned at = 0;
        while (at < kBlock) {
            if (!inValue) {
                const std::uint64_t digits = m.hex & fromBit(at);
                if (!digits)
                    break;
                at = static_cast<unsigned>(std::countr_zero(digits));
                begin = block + at;
#ifdef QUIVENTA_X86
                if constexpr (Vector && Usual) {
                    // Runs of usual values from here, one after another
                    // while the next value's digit comes within a few
                    // bytes; then the masks are made again after them.
                    // They stop at the next checkpoint's place, which the
                    // loop over the blocks then passes.
                    bool ran = false;
                    while (begin != noRunAt && begin > 0 && begin < nextCheck &&
                           size - (begin - 1) >= reading::kBlockBytes &&
                           needed - got >= reading::kBlockEntries) {
                        alignas(8) std::uint8_t values[8];
                        const int run = usualValuesSsse3(bytes.data() + begin - 1, values);
                        if (run == 0) {
                            noRunAt = begin;
                            break;
                        }
                        take.run(values, run, begin);
                        got += static_cast<std::uint64_t>(run);
                        if (got == needed) {
                            outcome.read = got;
                            return outcome;
                        }
                        ran = true;
                        std::size_t q = begin - 1 + 6 * static_cast<std::size_t>(run);
                        const std::size_t near = std::min(size, q + 16);
                        while (q < near && !(kTables.classes[base[q]] & kHexClass))
                            ++q;
                        next = q;
                        if (q == near)
                            break;
                        begin = q;
                    }
                    if (ran)
                        break;
                }
#endif
                inValue = true;
                value = 0;
            }
            const std::uint64_t delimiters = m.delimiters & fromBit(at);
            const unsigned end =
                delimiters ? static_cast<unsigned>(std::countr_zero(delimiters)) : 64;
            for (std::uint64_t digits = m.hex & fromBit(at) & belowBit(end); digits;
                 digits &= digits - 1)
                value =
                    value << 4 | kTables.digit[p[static_cast<unsigned>(std::countr_zero(digits))]];
            if (!delimiters)
                break;
            inValue = false;
            if (value & 0x80000000u) {
                outcome.end = ValuesEnd::Negative;
                outcome.read = got;
                outcome.refusedAt = begin;
                return outcome;
            }
            take.value(value, begin, block + end + 1);
            if (++got == needed) {
                outcome.read = got;
                return outcome;
            }
            at = end + 1;
        }
        block = next;
    }
    outcome.end = ValuesEnd::DataEnds;
    outcome.read = got;
    return outcome;
}

template <bool Usual, typename Take>
ValuesOutcome readValuesPlain(std::string_view bytes, std::size_t start, std::uint64_t needed,
                              const WorkProgress &progress, Take &take) {
    return readValues<false, Usual>(bytes, start, needed, progress, take);
}

#ifdef QUIVENTA_X86
template <bool Usual, typename Take>
QUIVENTA_TARGET_SSSE3 ValuesOutcome readValuesVector(std::string_view bytes, std::size_t start,
                                                     std::uint64_t needed,
                                                     const WorkProgress &progress, Take &take) {
    return readValues<true, Usual>(bytes, start, needed, progress, take);
}
#endif

// The vector path where the processor has it (reading::vectorPath).
template <bool Usual, typename Take>
ValuesOutcome readValuesOnPath(std::string_view bytes, std::size_t start, std::uint64_t needed,
                               const WorkProgress &progress, Take &take) {
#ifdef QUIVENTA_X86
    if (reading::vectorPath() == reading::VectorPath::Ssse3)
        return readValuesVector<Usual>(bytes, start, needed, progress, take);
#endif
    return readValuesPlain<Usual>(bytes, start, needed, progress, take);
}

// Where the values go: one byte each, into `out`, and their places.
struct ByteValues {
    std::uint8_t *out;
    std::vector<StandardValuePlace> *places;

    void value(std::uint32_t v, std::size_t begin, std::size_t end) {
        *out++ = static_cast<std::uint8_t>(v);
        if (places)
            places->push_back({begin, end});
    }
    void run(const std::uint8_t *values, int n, std::size_t begin) {
        std::memcpy(out, values, 8);
        out += n;
        if (places)
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
                places->push_back({begin + 6 * k, begin + 6 * k + 5});
    }
};

// Two bytes each, the low one first; a padded row ends in the low byte of
// its last value alone (Xlib's count of bytes, two a value, then reaches
// the row's end).
struct ShortValues {
    std::uint8_t *out;
    std::vector<StandardValuePlace> *places;
    bool padding;
    std::uint32_t bytesPerLine;
    std::uint32_t filled = 0;

    void value(std::uint32_t v, std::size_t begin, std::size_t end) {
        *out++ = static_cast<std::uint8_t>(v);
        filled += 2;
        if (!padding || filled % bytesPerLine)
            *out++ = static_cast<std::uint8_t>(v >> 8);
        if (places)
            places->push_back({begin, end});
    }
    void run(const std::uint8_t *, int, std::size_t) {}
};

StandardReading refused(StandardRefusal why, RefusalWords words, std::size_t offset = kNone) {
    StandardReading reading;
    reading.refusal = why;
    reading.failure = refusalInEnglish(words);
    reading.failureWords = std::move(words);
    reading.failureOffset = offset;
    return reading;
}

// The refusals of the header's reading.
StandardReading headerRefusal(std::string_view bytes, const XlibHeader &h) {
    switch (h.stop) {
    case XlibHeader::Stop::LineTooLong:
        return refused(StandardRefusal::LineTooLong,
                       {RefusalText::LineTooLong, {std::to_string(kLongestRefusedLine)}},
                       h.lineOffset);
    case XlibHeader::Stop::NoSize: {
        const bool marked = h.markedDefineOffset != kNone;
        return refused(marked    ? StandardRefusal::MarkedDefine
                       : h.width ? StandardRefusal::NoHeight
                                 : StandardRefusal::NoWidth,
                       {RefusalText::NoSize, {h.width ? "height" : "width"}}, h.lineOffset);
    }
    case XlibHeader::Stop::NoArray:
    case XlibHeader::Stop::ArrayFound:
        break;
    }
    const StandardRefusal why = h.markedDefineOffset != kNone && (!h.width || !h.height)
                                    ? StandardRefusal::MarkedDefine
                                    : StandardRefusal::NoDeclaration;
    if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos)
        return refused(why, {RefusalText::OneLine, {}}, h.lineOffset);
    return refused(why,
                   {h.width && h.height ? RefusalText::NoDeclaration : RefusalText::NoDefines, {}},
                   h.lineOffset);
}

} // namespace

StandardReading readXbmAsXlib(std::string_view bytes, StandardPlaces *places,
                              const WorkProgress &progress) {
    progress.checkpoint(0, 1);
    if (places)
        *places = StandardPlaces();
    const XlibHeader h = xlibReadHeader(bytes);
    if (h.stop != XlibHeader::Stop::ArrayFound)
        return headerRefusal(bytes, h);
    if (places)
        places->dataStart = h.dataOffset;
    // A size that the text cannot hold is refused before reading: every
    // byte of the picture takes at least two characters (a digit and the
    // delimiter after it), and Xlib's count cannot go past 2 GiB.
    if (h.allocation > INT32_MAX || h.allocation > bytes.size())
        return refused(StandardRefusal::SizeBeyondText, xlibSizeRefusal(h.allocation));

    // The count of bytes Xlib fills, and the values that fill them: one a
    // byte, or one for two bytes of "static short" data, whose padded rows
    // (a width of 1 to 8 beyond a multiple of 16) keep only the low byte
    // of their last value.
    const auto size = static_cast<std::uint32_t>(h.allocation);
    const std::uint64_t needed = h.shorts ? (std::uint64_t{size} + 1) / 2 : size;
    const bool padding = h.shorts && (h.width % 16) && (h.width % 16) < 9;
    const std::uint32_t bytesPerLine = (h.width + 7) / 8 + (padding ? 1 : 0);
    const std::uint64_t pictureBytes = (static_cast<std::uint64_t>(h.width) + 7) / 8 * h.height;

    // What Xlib writes: `size` bytes, of which the picture is the first
    // `pictureBytes`; with padding the bytes it leaves out come last.
    std::vector<std::uint8_t> data(size);
    if (places)
        places->values.reserve(static_cast<std::size_t>(needed));
    ValuesOutcome outcome;
    std::vector<StandardValuePlace> *placed = places ? &places->values : nullptr;
    if (h.shorts) {
        ShortValues take{data.data(), placed, padding, bytesPerLine};
        outcome = readValuesOnPath<false>(bytes, h.dataOffset, needed, progress, take);
    } else {
        ByteValues take{data.data(), placed};
        outcome = readValuesOnPath<true>(bytes, h.dataOffset, needed, progress, take);
    }
    switch (outcome.end) {
    case ValuesEnd::DataEnds:
        return refused(StandardRefusal::DataEnds,
                       {RefusalText::DataEnds,
                        {std::to_string(needed), std::to_string(h.width), std::to_string(h.height),
                         std::to_string(outcome.read)}},
                       bytes.size());
    case ValuesEnd::Negative:
        return refused(StandardRefusal::ValueTooLarge, {RefusalText::ValueTooLarge, {}},
                       outcome.refusedAt);
    case ValuesEnd::Filled:
        break;
    }
    if (!xlibCountHolds(h.width, h.height) || pictureBytes > bytes.size())
        return refused(StandardRefusal::CountWraps, xlibCountRefusal(h.width, h.height));
    progress.checkpoint(1, 1);
    StandardReading reading;
    data.resize(static_cast<std::size_t>(pictureBytes));
    reading.data = std::move(data);
    reading.ok = true;
    reading.width = static_cast<int>(h.width);
    reading.height = static_cast<int>(h.height);
    reading.xHot = h.xHot;
    reading.yHot = h.yHot;
    return reading;
}

bool xlibCountHolds(unsigned width, unsigned height) {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 7) / 8;
    return width <= INT32_MAX - 16 && height <= INT32_MAX && (rowBytes + 1) * height <= INT32_MAX;
}

RefusalWords xlibSizeRefusal(std::uint64_t allocation) {
    return {RefusalText::SizeBeyondText, {std::to_string(allocation)}};
}

RefusalWords xlibCountRefusal(unsigned width, unsigned height) {
    return {RefusalText::CountWraps, {std::to_string(width), std::to_string(height)}};
}

std::optional<XlibRefusal> xlibRefusal(std::string_view bytes) {
    const StandardReading reading = readXbmAsXlib(bytes);
    if (reading.ok || reading.failureOffset == kNone)
        return std::nullopt;
    return XlibRefusal{reading.failureOffset, reading.failure, reading.refusal,
                       reading.failureWords};
}

} // namespace quiventa
