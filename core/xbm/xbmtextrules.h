// Small pieces of the reader's rules that both ways of decoding a text use:
// parseXbmText, which gives the digit string, and the renderer, which goes
// straight to the picture's bytes. Kept in one place so the two can never
// read a text differently in these steps.
#pragma once

#include "core/xbm/xbmreader.h"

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

// Value of a hexadecimal digit of either case, or -1. ASCII only: the
// reader's upper-case conversion never touches other characters.
constexpr std::array<std::int8_t, 256> makeHexValues() {
    std::array<std::int8_t, 256> values{};
    for (auto &v : values)
        v = -1;
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::int8_t>(10 + i);
        values['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}
inline constexpr auto kHexValue = makeHexValues();

constexpr unsigned reverseNibble(unsigned v) {
    return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3);
}

// Width: the value of the last maximal run of 0-9 on line 1, saturating.
inline std::int32_t readWidth(std::string_view line1) {
    std::size_t end = line1.size();
    while (end > 0 && (line1[end - 1] < '0' || line1[end - 1] > '9'))
        --end;
    std::size_t start = end;
    while (start > 0 && line1[start - 1] >= '0' && line1[start - 1] <= '9')
        --start;
    std::int64_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        value = value * 10 + (line1[i] - '0');
        if (value > kMaxWidth)
            return kMaxWidth;
    }
    return static_cast<std::int32_t>(value);
}

// Removes every occurrence of a two-character pattern in one left-to-right
// pass, in place. None of the patterns overlaps itself, so this is exactly
// "replace every occurrence by nothing".
inline void removeAll(std::string &s, char first, char second) {
    std::size_t out = 0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == first && i + 1 < n && s[i + 1] == second) {
            ++i;
            continue;
        }
        s[out++] = s[i];
    }
    s.resize(out);
}

inline void removeAll(std::string &s, char c) {
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}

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
