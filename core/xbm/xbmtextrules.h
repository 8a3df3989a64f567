// What the shortcuts of the two decoders (parseXbmText, which gives the
// digit string, and decodeXbmBytes, which gives the picture's bytes) share:
// the digit table as a lookup of every byte, built from the scanner's one
// digitValue, and the word loads with which they look at several
// characters at once. The rules themselves are in xbmscanner.h.
#pragma once

#include "core/xbm/xbmscanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The hot loops' helpers are inlined into each of their variants, so that
// they are compiled with that variant's instruction set.
#ifndef QUIVENTA_ALWAYS_INLINE
#if defined(_MSC_VER) && !defined(__clang__)
#define QUIVENTA_ALWAYS_INLINE __forceinline
#else
#define QUIVENTA_ALWAYS_INLINE inline __attribute__((always_inline))
#endif
#endif

namespace quiventa::xbmtext {

// xbm::digitValue of every byte: the value of a digit of either case, or -1.
constexpr std::array<std::int8_t, 256> makeHexValues() {
    std::array<std::int8_t, 256> values{};
    for (unsigned c = 0; c < 256; ++c)
        values[c] = static_cast<std::int8_t>(xbm::digitValue(static_cast<char>(c)));
    return values;
}
inline constexpr auto kHexValue = makeHexValues();
// digitValue through that table, for the hot loops that look up every
// character.
inline int hexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

using xbm::reverseNibble;

// The eight bytes at p as one word, in the machine's byte order, and the
// same for a pattern written as text; comparing the two under a mask checks
// several characters at once on any byte order.
QUIVENTA_ALWAYS_INLINE std::uint64_t loadWord(const char *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr std::uint64_t wordOf(const char (&text)[9]) {
    std::array<char, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = text[i];
    return std::bit_cast<std::uint64_t>(bytes);
}

} // namespace quiventa::xbmtext
