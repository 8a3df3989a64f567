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
// A data part of at least this many bytes can be read on several cores,
// cut at commas into parts that are read alone (the removals work on each
// comma-separated piece by itself, so the digits are the same). Off by
// default: on the shared machine it was measured on it was not faster, and
// joining the parts holds the digits twice for a moment. Tests and
// benchmarks set a threshold to take it.
inline constexpr std::size_t kParallelReadingBytes = SIZE_MAX;
void setParallelReadingThreshold(std::size_t bytes);

XbmDigits parseXbmText(std::string_view text);

// "0".."F" (exactly one upper-case character) to its four-bit text such as
// "1010"; anything else gives the empty text.
std::string getBinary(std::string_view digit);

// The inverse: a four-character bit text back to its digit; anything else
// gives the empty text.
std::string getHexadecimal(std::string_view bits);

} // namespace quiventa
