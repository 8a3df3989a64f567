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
#include <barrier>
#include <exception>
#include <latch>
#include <system_error>
#include <thread>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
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

using xbmtext::hexValue;

// Entries decoded between two checks of the sink's room.
constexpr std::size_t kBatchPairs = 256;

// Output buffer for the digits: the hot loop writes two characters per
// entry without going through std::string's checks. It either grows a
// string, or fills a fixed stretch of one that another thread does not
// touch (a part of the parallel reading, whose room is known beforehand).
class DigitSink {
public:
    // Appends to `target`, with room for `expected` digits at first.
    DigitSink(std::string &target, std::size_t expected) : grown_(&target) {
        target.resize(expected < 16 ? 16 : expected);
        begin_ = target.data();
        size_ = target.size();
    }
    // Writes into [begin, begin + size) and never past it.
    DigitSink(char *begin, std::size_t size) : begin_(begin), size_(size) {}
    ~DigitSink() {
        if (grown_)
            grown_->resize(used_);
    }
    DigitSink(const DigitSink &) = delete;
    DigitSink &operator=(const DigitSink &) = delete;

    void put(char a, char b) {
        char *out = room(1);
        out[0] = a;
        out[1] = b;
        commit(1);
    }
    // Space for at least `pairs` more digit pairs (at most kBatchPairs plus
    // a block's), written through the returned pointer and then counted
    // with commit().
    char *room(std::size_t pairs) {
        if (size_ - used_ >= 2 * pairs)
            return begin_ + used_;
        if (grown_) {
            grown_->resize(std::max(size_ * 2, used_ + 2 * pairs));
            begin_ = grown_->data();
            size_ = grown_->size();
            return begin_ + used_;
        }
        // The fixed stretch's last digits go through a buffer of their own,
        // since the block decoder writes a whole block's width.
        inTail_ = true;
        return tail_.data();
    }
    void commit(std::size_t pairs) {
        std::size_t bytes = 2 * pairs;
        if (inTail_) {
            inTail_ = false;
            if (bytes > size_ - used_) {
                // More digits than the room counted for: never for a room
                // from countEntryRoom, and then read again on one core.
                overflowed_ = true;
                bytes = size_ - used_;
            }
            std::memcpy(begin_ + used_, tail_.data(), bytes);
        }
        used_ += bytes;
    }
    std::size_t used() const { return used_; }
    bool overflowed() const { return overflowed_; }

private:
    std::string *grown_ = nullptr;
    char *begin_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    bool inTail_ = false;
    bool overflowed_ = false;
    std::array<char, 2 * (kBatchPairs + 16)> tail_{};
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

// Decodes the data entry by entry into the sink.
void decodeInto(DigitSink &sink, std::string_view data) {
    std::string scratch;
    const char *p = data.data();
    const char *const end = p + data.size();
    while (true) {
        if (const char *next = decodeUsualEntry(sink, p, end)) {
            p = decodeUsualEntries(sink, next, end);
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(p - data.data());
        const std::size_t comma = xbm::findEntryEnd(data, at);
        const std::size_t pieceEnd = comma == std::string_view::npos ? data.size() : comma;
        decodeEntrySlowly(sink, data.substr(at, pieceEnd - at), scratch);
        if (comma == std::string_view::npos)
            break;
        p = data.data() + pieceEnd + 1;
    }
}

// The room for digits made at first: that of usual entries such as
// " 0xab,", six characters giving two digits.
std::size_t usualRoom(std::size_t dataBytes) { return dataBytes / 3 + 2; }

// The data on one core, into a string grown when needed.
void decodeData(std::string_view data, std::string &digits) {
    DigitSink sink(digits, usualRoom(data.size()));
    decodeInto(sink, data);
}

std::atomic<std::size_t> parallelReadingBytes{kParallelReadingBytes};
std::atomic<unsigned> parallelReadingParts{0};

// Past eight threads memory, not the cores, is the limit; a few parts a
// thread let the others take over from one that the machine holds back.
constexpr unsigned kMostThreads = 8;
constexpr std::size_t kPartsPerThread = 4;

#ifdef QUIVENTA_READ_IN_PARALLEL

// Writable pages for [p, p + size) in one call, where Linux offers it
// (5.14 on): the digits of a huge text written page by page take a fault
// for every 4 kB otherwise, which on one thread costs about as much as
// decoding them. Only whole pages inside the stretch are touched, nothing
// is written, and failure changes nothing.
void prefault([[maybe_unused]] char *p, [[maybe_unused]] std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kPage - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

// How many entries of the data end in it: its commas, counted sixteen
// bytes at a time where the processor always has SSE2.
std::size_t countEntryEnds(std::string_view data) {
    const char *p = data.data();
    const char *const end = p + data.size();
    std::size_t total = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i comma = _mm_set1_epi8(xbm::kEntryEnd);
    while (end - p >= 16) {
        // Up to 255 blocks add up in bytes, then the bytes are summed.
        const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        const char *const stop = p + 16 * blocks;
        __m128i counts = _mm_setzero_si128();
        for (; p < stop; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, comma));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        total += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    return total + static_cast<std::size_t>(std::count(p, end, xbm::kEntryEnd));
}

// The most digits a part of the data can give: two for each entry it
// holds, and its entries end at its commas. A part cut right after a comma
// (every part but the last) ends in an empty entry, which gives none.
std::size_t entryRoom(std::string_view part, bool last) {
    return 2 * (countEntryEnds(part) + (last ? 1 : 0));
}

// The data cut right after the first comma at or after each target (in
// increasing order; a target with no comma after it, and those after it,
// cut nothing), the parts decoded on `threads` threads straight into their
// stretches of the digits. The threads are started for this text and
// joined before it returns: a process that forks (the check's helper) or
// reads with stdio must not keep idle threads of the reader's.
//
// In each round every thread takes the next part not yet taken, so that a
// thread the loaded machine holds back leaves its share to the others:
// each part makes its share of the digits' pages ready, then counts its
// room (entryRoom); from the offsets that the counts give, each part then
// decodes into its stretch. Parts that give fewer digits
// than their room (entries that give nothing) leave gaps, closed in order
// at the end. Data denser in entries than usual (one-character entries,
// runs of commas) is read on one core: the parts' room would exceed the
// one-core reading's.
void readInParts(std::string_view data, std::string &digits,
                 const std::vector<std::size_t> &targets, std::size_t threads) {
    std::vector<std::size_t> cuts{0};
    for (const std::size_t target : targets) {
        const std::size_t comma =
            xbm::findEntryEnd(data, std::min(std::max(cuts.back(), target), data.size()));
        if (comma == std::string_view::npos)
            break;
        cuts.push_back(comma + 1);
    }
    cuts.push_back(data.size());
    const std::size_t n = cuts.size() - 1;
    threads = std::clamp<std::size_t>(threads, 1, n);
    if (n == 1) {
        decodeData(data, digits);
        return;
    }

    struct Part {
        std::string_view text;
        std::size_t room = 0;
        std::size_t offset = 0;
        std::size_t written = 0;
        bool overflowed = false;
        std::exception_ptr failure;
    };
    std::vector<Part> parts(n);
    for (std::size_t i = 0; i < n; ++i)
        parts[i].text = data.substr(cuts[i], cuts[i + 1] - cuts[i]);

    // The one-core reading's room, which the digits are held within; the
    // string is not moved again, so its buffer is shared out as it is.
    const std::size_t capacity = usualRoom(data.size()) + 2 * n;
    digits.clear();
    digits.reserve(capacity);
    char *const out = digits.data();

    // Three rounds. The pages first, all at once: cleared by resize() on
    // one thread they would cost about as much as decoding them. Then the
    // main thread clears them (the string must hold the digits' room before
    // it is written) while the others count. Then the decoding.
    std::barrier faulted(static_cast<std::ptrdiff_t>(threads));
    bool fits = false;
    std::barrier counted(static_cast<std::ptrdiff_t>(threads), [&]() noexcept {
        std::size_t total = 0;
        for (Part &part : parts) {
            part.offset = total;
            total += part.room;
        }
        fits = total <= capacity;
    });
    std::latch started(1);
    std::atomic<bool> abandoned{false};
    std::atomic<std::size_t> nextToFault{0}, nextToCount{0}, nextToDecode{0};
    const auto work = [&](bool main) {
        started.wait();
        if (abandoned)
            return;
        const std::size_t share = capacity / n;
        for (std::size_t i; (i = nextToFault++) < n;)
            prefault(out + share * i, i + 1 == n ? capacity - share * i : share);
        faulted.arrive_and_wait();
        // Within the reserved capacity: no allocation.
        if (main)
            digits.resize(capacity);
        for (std::size_t i; (i = nextToCount++) < n;)
            parts[i].room = entryRoom(parts[i].text, i + 1 == n);
        counted.arrive_and_wait();
        if (!fits)
            return;
        for (std::size_t i; (i = nextToDecode++) < n;) {
            Part &part = parts[i];
            try {
                DigitSink sink(out + part.offset, part.room);
                decodeInto(sink, part.text);
                part.written = sink.used();
                part.overflowed = sink.overflowed();
            } catch (...) {
                part.failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work, false);
    } catch (const std::system_error &) {
        // No thread for every place at the barrier: the started ones leave
        // at once.
        abandoned = true;
    }
    started.count_down();
    if (!abandoned)
        work(true);
    for (std::thread &thread : helpers)
        thread.join();
    for (const Part &part : parts)
        if (part.failure)
            std::rethrow_exception(part.failure);
    const bool overflowed =
        std::any_of(parts.begin(), parts.end(), [](const Part &part) { return part.overflowed; });
    if (abandoned || !fits || overflowed) {
        digits.clear();
        decodeData(data, digits);
        return;
    }
    std::size_t at = 0;
    for (const Part &part : parts) {
        if (part.offset != at)
            std::memmove(out + at, out + part.offset, part.written);
        at += part.written;
    }
    digits.resize(at);
}

// The threads for `parts` parts: one a core, at most eight (past that,
// memory is the limit).
std::size_t threadsFor(std::size_t parts) {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<std::size_t>(parts, std::clamp(cores, 1u, kMostThreads));
}

// How many parts a data part of this size is read in: one below the
// threshold or on a single core.
std::size_t partsFor(std::size_t dataBytes) {
    if (dataBytes < parallelReadingBytes)
        return 1;
    if (const unsigned chosen = parallelReadingParts)
        return chosen;
    const std::size_t threads = threadsFor(SIZE_MAX);
    return threads > 1 ? kPartsPerThread * threads : 1;
}

#endif

} // namespace

void setParallelReadingThreshold(std::size_t bytes) { parallelReadingBytes = bytes; }
void setParallelReadingParts(unsigned parts) { parallelReadingParts = parts; }

namespace {

// The header's width, and the data after the header that `decode` reads
// into the digits (nothing when the header has no data).
template <class Decode> XbmDigits readHeaderThen(std::string_view text, Decode decode) {
    XbmDigits result;
    const xbm::Header header = xbm::readHeader(text);
    result.width = header.width;
    if (header.hasData())
        decode(header, text.substr(header.dataStart), result.digits);
    return result;
}

} // namespace

XbmDigits parseXbmTextInParts(std::string_view text, const std::vector<std::size_t> &cutsNear) {
    return readHeaderThen(
        text, [&](const xbm::Header &header, std::string_view data, std::string &digits) {
#ifdef QUIVENTA_READ_IN_PARALLEL
            std::vector<std::size_t> targets;
            for (const std::size_t near : cutsNear)
                targets.push_back(near > header.dataStart ? near - header.dataStart : 0);
            std::sort(targets.begin(), targets.end());
            readInParts(data, digits, targets, threadsFor(targets.size() + 1));
#else
    (void)header;
    (void)cutsNear;
    decodeData(data, digits);
#endif
        });
}

XbmDigits parseXbmText(std::string_view text) {
    return readHeaderThen(text,
                          [](const xbm::Header &, std::string_view data, std::string &digits) {
#ifdef QUIVENTA_READ_IN_PARALLEL
                              if (const std::size_t parts = partsFor(data.size()); parts > 1) {
                                  // Cut near equal shares of the data.
                                  std::vector<std::size_t> targets;
                                  for (std::size_t i = 1; i < parts; ++i)
                                      targets.push_back(data.size() / parts * i);
                                  readInParts(data, digits, targets, threadsFor(parts));
                                  return;
                              }
#endif
                              decodeData(data, digits);
                          });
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
