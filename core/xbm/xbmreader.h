// The XBM text reader: turns pasted XBM text into the declared width and a
// string of hexadecimal digits, two per byte, each byte bit-reversed so that
// its leftmost pixel is the most significant bit of its first digit.
//
// The rules are deliberately narrow (fixed line positions, exact-case
// removals, only the first and last character of each entry count): they
// decide what a given paste shows, so they are kept exactly, quirks included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// The reader's result.
struct XbmDigits {
    // Declared width in pixels: the last run of decimal digits on line 1,
    // 0 when line 1 has none. Values beyond the range saturate at kMaxWidth.
    std::int32_t width = 0;
    // Characters 0-9 and A-F, two per decoded byte, always of even length.
    std::string digits;

    friend bool operator==(const XbmDigits &, const XbmDigits &) = default;
};

inline constexpr std::int32_t kMaxWidth = INT32_MAX;

// Decodes the pasted text (UTF-8; only ASCII characters mean anything).
// Lines end at CR LF only; a lone CR or LF is an ordinary character.
XbmDigits parseXbmText(std::string_view text);

// A data part of at least this many bytes is read on several cores, cut
// right after commas into parts that are read alone (entries end at
// commas, which no removal forms or takes, so the digits are the same) and
// written straight into their places of the one result. Below it one core
// was faster on the machine it was measured on (docs/performance.md).
inline constexpr std::size_t kParallelReadingBytes = std::size_t{64} << 20;
// Tests and benchmarks move the threshold (SIZE_MAX: always one core) and
// choose the number of parts (0: four for each thread, a thread a core, at
// most eight threads), which the threads take in turn.
void setParallelReadingThreshold(std::size_t bytes);
void setParallelReadingParts(unsigned parts);

// The parallel reading with its cuts chosen by the caller: each right
// after the first comma of the data at or after the given offset into the
// text (the header's lines are never cut), on a thread a part (as many as
// parseXbmText would use at most). Gives what parseXbmText gives;
// for the tests that put the cuts at every kind of place.
XbmDigits parseXbmTextInParts(std::string_view text, const std::vector<std::size_t> &cutsNear);

// "0".."F" (exactly one upper-case character) to its four-bit text such as
// "1010"; anything else gives the empty text.
std::string getBinary(std::string_view digit);

// The inverse: a four-character bit text back to its digit; anything else
// gives the empty text.
std::string getHexadecimal(std::string_view bits);

} // namespace quiventa
