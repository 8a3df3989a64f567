#include "xbmreader.h"

#include "usualblock.h"
#include "xbmscanner.h"
#include "xbmtextrules.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Threads where the standard library has them (not in a MinGW build with
// Windows threads).
#if !defined(_WIN32) || defined(_GLIBCXX_HAS_GTHREADS)
#define QUIVENTA_READ_IN_PARALLEL 1
#include <thread>
#endif

namespace quiventa {
namespace {

using xbmtext::kHexValue;
using xbmtext::loadWord;
using xbmtext::reverseNibble;
using xbmtext::wordOf;

// The sixteen rows shared by getBinary and getHexadecimal, in table order.
constexpr std::array<std::string_view, 16> kDigitChars = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                          "8", "9", "A", "B", "C", "D", "E", "F"};
constexpr std::array<std::string_view, 16> kBitTexts = {
    "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
    "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

constexpr char kHexChars[] = "0123456789ABCDEF";

// For the byte (hi << 4 | lo) of an entry, the two output digits of the
// byte with its bits reversed: the reversed low nibble comes first.
constexpr std::array<std::array<char, 2>, 256> makeReversedPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (unsigned b = 0; b < 256; ++b) {
        pairs[b][0] = kHexChars[reverseNibble(b & 15)];
        pairs[b][1] = kHexChars[reverseNibble(b >> 4)];
    }
    return pairs;
}
constexpr auto kReversedPairs = makeReversedPairs();

// For a hexadecimal digit of either case, the digit of its four bits in
// reverse order; 0 for any other character. An entry's two output digits
// are those of its last and its first digit, in that order.
constexpr std::array<char, 256> makeReversedDigits() {
    std::array<char, 256> digits{};
    for (unsigned c = 0; c < 256; ++c)
        if (kHexValue[c] >= 0)
            digits[c] = kHexChars[reverseNibble(static_cast<unsigned>(kHexValue[c]))];
    return digits;
}
constexpr auto kReversedDigit = makeReversedDigits();

int hexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Growable output buffer for the digits: the hot loop writes two characters
// per entry without going through std::string's checks.
class DigitSink {
public:
    explicit DigitSink(std::string &target, std::size_t expected) : s_(target) {
        s_.resize(expected < 16 ? 16 : expected);
    }
    ~DigitSink() { s_.resize(used_); }
    void put(char a, char b) {
        if (used_ + 2 > s_.size())
            s_.resize(s_.size() * 2);
        s_[used_] = a;
        s_[used_ + 1] = b;
        used_ += 2;
    }
    // Space for at least `pairs` more digit pairs, written through the
    // returned pointer and then counted with commit().
    char *room(std::size_t pairs) {
        if (s_.size() - used_ < 2 * pairs)
            s_.resize(std::max(s_.size() * 2, used_ + 2 * pairs));
        return s_.data() + used_;
    }
    void commit(std::size_t pairs) { used_ += 2 * pairs; }

private:
    std::string &s_;
    std::size_t used_ = 0;
};

// Appends what one comma-separated piece of the data contributes, read
// through the scanner's rules: its removals, its first and last
// character, the byte they give.
void decodeEntrySlowly(DigitSink &sink, std::string_view piece, std::string &scratch) {
    scratch.assign(piece);
    xbm::applyRemovals(scratch);
    const int byte = xbm::entryByte(xbm::entryEnds(scratch));
    if (byte >= 0)
        sink.put(kHexChars[byte >> 4], kHexChars[byte & 15]);
}

// The usual entry: spaces and whole CR LF pairs, "0x", two hexadecimal
// digits, then a comma. Its removals leave just the two digits, a shortcut
// past decodeEntrySlowly that the randomised tests hold to the scanner.
// Returns the position after the comma, or nullptr for another shape.
const char *decodeUsualEntry(DigitSink &sink, const char *p, const char *end) {
    while (p < end) {
        if (*p == ' ')
            ++p;
        else if (*p == '\r' && p + 1 < end && p[1] == '\n')
            p += 2;
        else
            break;
    }
    if (end - p < 5 || p[0] != '0' || p[1] != 'x' || p[4] != ',')
        return nullptr;
    const int hi = hexValue(p[2]);
    const int lo = hexValue(p[3]);
    if ((hi | lo) < 0)
        return nullptr;
    const auto &pair = kReversedPairs[static_cast<unsigned>(hi << 4 | lo)];
    sink.put(pair[0], pair[1]);
    return p + 5;
}

// The entry inside a line as the usual writers put it: " 0x", two digits,
// a comma. Bytes 3 and 4 are the digits; 6 and 7 belong to what follows.
constexpr std::uint64_t kInLinePattern = wordOf(" 0x\0\0,\0\0");
constexpr std::uint64_t kInLineMask = wordOf("\xFF\xFF\xFF\0\0\xFF\0\0");
// The first entry of a line: the line break, then spaces before "0x".
constexpr std::uint64_t kLineBreakPattern = wordOf("\r\n\0\0\0\0\0\0");
constexpr std::uint64_t kLineBreakMask = wordOf("\xFF\xFF\0\0\0\0\0\0");

// How many of bytes 2 to 7 of the word, from byte 2 on, are spaces: the
// indentation after a line break, counted without a loop whose end random
// layouts would make unpredictable. The rest is counted byte by byte.
QUIVENTA_ALWAYS_INLINE std::size_t leadingSpaces(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t others = (word ^ 0x2020202020202020u) >> 16;
        return others == 0 ? 6 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
    } else {
        return 0;
    }
}

// Entries decoded between two checks of the sink's room.
constexpr std::size_t kBatchPairs = 256;

// Decodes one entry of the two shapes that make up the bulk of a usual
// paste, " 0xHH," inside a line and CR LF, spaces, "0xHH," at a line's
// start, into out[0] and out[1] and moves p past it; false, leaving p,
// for an entry of another shape. Both shapes lose everything but their two
// digits to the removals. At least eight bytes from p are readable.
QUIVENTA_ALWAYS_INLINE bool decodeCommonEntry(const char *&p, const char *end, char *out) {
    // The entry is first looked at as one word of eight bytes.
    const std::uint64_t word = loadWord(p);
    const char *prefix = p + 1;
    if ((word & kInLineMask) != kInLinePattern) {
        if ((word & kLineBreakMask) != kLineBreakPattern)
            return false;
        prefix = p + 2 + leadingSpaces(word);
        while (prefix < end && *prefix == ' ')
            ++prefix;
        if (end - prefix < 5 || prefix[0] != '0' || prefix[1] != 'x' || prefix[4] != ',')
            return false;
    }
    const char first = kReversedDigit[static_cast<unsigned char>(prefix[3])];
    const char second = kReversedDigit[static_cast<unsigned char>(prefix[2])];
    if (!first || !second)
        return false;
    out[0] = first;
    out[1] = second;
    p = prefix + 5;
    return true;
}

// Decodes common entries (see decodeCommonEntry) and returns where the first
// entry of another shape starts. With a vector block decoder, runs of
// entries inside a line go eight at a time through it; it stops at the
// first entry of another shape (a line's start, most often) and leaves that
// one to decodeCommonEntry. Inlined into each caller, so that the block
// decoder is compiled inline with its caller's instruction set.
template <int kEntries, typename BlockDecoder>
QUIVENTA_ALWAYS_INLINE const char *decodeCommonEntries(DigitSink &sink, const char *p,
                                                       const char *end, BlockDecoder block) {
    constexpr int kBytes = 6 * kEntries;
    // The last line's stop and indentation; none yet.
    int lastStop = -1;
    std::size_t lastSpaces = SIZE_MAX;
    while (true) {
        char *const out = sink.room(kBatchPairs + kEntries);
        std::size_t n = 0;
        while (n < kBatchPairs && end - p >= 8) {
            if constexpr (kEntries > 0) {
                if (end - p >= kBytes) {
                    const int decoded = block(p, out + 2 * n);
                    // A branch rather than p += 6 * decoded: predicted, it lets
                    // the next block's loads start before this block's checks
                    // are done, instead of waiting for them.
                    if (decoded == kEntries) {
                        n += kEntries;
                        p += kBytes;
                        continue;
                    }
                    // Where a block stops depends on its data, and the next
                    // block's loads would wait for it; but lines are mostly
                    // alike, so the stop and the indentation of the last line
                    // are taken as a prediction, checked beside the next block.
                    if (decoded == lastStop) {
                        n += static_cast<std::size_t>(lastStop);
                        p += 6 * lastStop;
                    } else {
                        n += static_cast<std::size_t>(decoded);
                        p += 6 * decoded;
                        lastStop = decoded;
                    }
                    if (end - p < 8)
                        break;
                    // At a line's start the removals take the line break and
                    // the indentation; with all but its last space passed over,
                    // the entry is one of the block's shape and blocks go on.
                    if (p[0] == '\r' && p[1] == '\n') {
                        const std::size_t spaces = leadingSpaces(loadWord(p));
                        // lastSpaces is never 0: that line start is not passed.
                        if (spaces == lastSpaces) {
                            p += 1 + lastSpaces;
                            continue;
                        }
                        if (spaces > 0) {
                            p += 1 + spaces;
                            lastSpaces = spaces;
                            continue;
                        }
                    }
                }
            }
            if (!decodeCommonEntry(p, end, out + 2 * n))
                break;
            ++n;
        }
        sink.commit(n);
        if (n < kBatchPairs)
            return p;
    }
}

const char *decodeCommonEntriesPlain(DigitSink &sink, const char *p, const char *end) {
    return decodeCommonEntries<0>(sink, p, end, [](const char *, char *) { return 0; });
}

#ifdef QUIVENTA_X86
QUIVENTA_TARGET_SSSE3 const char *decodeCommonEntriesSsse3(DigitSink &sink, const char *p,
                                                           const char *end) {
    return decodeCommonEntries<reading::kBlockEntries>(sink, p, end, reading::decodeBlockSsse3);
}

#endif

const char *decodeUsualEntries(DigitSink &sink, const char *p, const char *end) {
#ifdef QUIVENTA_X86
    switch (reading::vectorPath()) {
    case reading::VectorPath::Ssse3:
        return decodeCommonEntriesSsse3(sink, p, end);
    case reading::VectorPath::Plain:
        break;
    }
#endif
    return decodeCommonEntriesPlain(sink, p, end);
}

// `expected` is the room for digits made at first (grown when needed); by
// default that of usual entries such as " 0xab,", six characters giving
// two digits.
void decodeData(std::string_view data, std::string &digits,
                std::size_t expected = std::string::npos) {
    DigitSink sink(digits, expected == std::string::npos ? data.size() / 3 + 2 : expected);
    std::string scratch;
    const char *p = data.data();
    const char *const end = p + data.size();
    while (true) {
        if (const char *next = decodeUsualEntry(sink, p, end)) {
            p = decodeUsualEntries(sink, next, end);
            continue;
        }
        const void *comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
        const char *pieceEnd = comma ? static_cast<const char *>(comma) : end;
        decodeEntrySlowly(sink, std::string_view(p, static_cast<std::size_t>(pieceEnd - p)),
                          scratch);
        if (!comma)
            break;
        p = pieceEnd + 1;
    }
}

std::atomic<std::size_t> parallelReadingBytes{kParallelReadingBytes};

#ifdef QUIVENTA_READ_IN_PARALLEL

// The data cut after commas into about equal parts, one a core (at most
// eight: past that, memory is the limit), each decoded by decodeData in a
// thread of its own and the digits then joined.
void decodeDataInParallel(std::string_view data, std::string &digits) {
    const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < parts; ++i) {
        const std::size_t from = std::max(cuts.back(), data.size() / parts * i);
        const void *comma = std::memchr(data.data() + from, ',', data.size() - from);
        if (!comma)
            break;
        cuts.push_back(static_cast<std::size_t>(static_cast<const char *>(comma) - data.data()) +
                       1);
    }
    cuts.push_back(data.size());
    const std::size_t n = cuts.size() - 1;
    const auto part = [&](std::size_t i) { return data.substr(cuts[i], cuts[i + 1] - cuts[i]); };
    const auto onAllParts = [&](const auto &work) {
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < n; ++i)
            threads.emplace_back(work, i);
        work(0);
        for (auto &t : threads)
            t.join();
    };
    // The most digits each part can give, two an entry. Data denser in
    // entries than usual (one-character entries, runs of commas) is read on
    // one core: its parts' room would not fit within the one-core reading's.
    std::vector<std::size_t> room(n);
    onAllParts([&](std::size_t i) {
        const std::string_view p = part(i);
        room[i] = 2 * (static_cast<std::size_t>(std::count(p.begin(), p.end(), ',')) + 1);
    });
    std::size_t most = 0;
    for (const std::size_t r : room)
        most += r;
    if (most > data.size() / 3 + 2 * n) {
        decodeData(data, digits);
        return;
    }
    // Each part gets room for exactly that many, so that none grows (and
    // copies) its digits.
    std::vector<std::string> pieces(n);
    onAllParts([&](std::size_t i) { decodeData(part(i), pieces[i], room[i]); });
    // Joined one part after the other, each freed once copied, so that the
    // digits are held about once (the string is reserved, not filled).
    std::size_t total = 0;
    for (const std::string &piece : pieces)
        total += piece.size();
    digits.clear();
    digits.reserve(total);
    for (std::string &piece : pieces) {
        digits.append(piece);
        std::string().swap(piece);
    }
}
#endif

} // namespace

void setParallelReadingThreshold(std::size_t bytes) { parallelReadingBytes = bytes; }

XbmDigits parseXbmText(std::string_view text) {
    XbmDigits result;
    const xbm::Header header = xbm::readHeader(text);
    result.width = header.width;
    if (!header.hasData())
        return result;
    const std::string_view data = text.substr(header.dataStart);
#ifdef QUIVENTA_READ_IN_PARALLEL
    if (data.size() >= parallelReadingBytes && std::thread::hardware_concurrency() > 1) {
        decodeDataInParallel(data, result.digits);
        return result;
    }
#endif
    decodeData(data, result.digits);
    return result;
}

std::string getBinary(std::string_view digit) {
    for (std::size_t i = 0; i < kDigitChars.size(); ++i)
        if (digit == kDigitChars[i])
            return std::string(kBitTexts[i]);
    return {};
}

std::string getHexadecimal(std::string_view bits) {
    for (std::size_t i = 0; i < kBitTexts.size(); ++i)
        if (bits == kBitTexts[i])
            return std::string(kDigitChars[i]);
    return {};
}

} // namespace quiventa
