// The rules by which text is read as UTF-8 and its line breaks found, as
// Qt's decoder and the text box read them: written once, here, for
// textAsPasted (pastedtext.cpp), the text box's buffer and its layout, and
// the reading and escaping of file names (core/files/filename.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quiventa::utf8 {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// A byte that continues a sequence (10xxxxxx), never its first.
constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
constexpr bool isContinuation(char c) { return isContinuation(static_cast<unsigned char>(c)); }

// Whether the bytes [p, end) start with UTF-8's byte-order mark (EF BB BF),
// which a paste drops at the very start of a text.
constexpr bool startsWithByteOrderMark(const unsigned char *p, const unsigned char *end) {
    return end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
}

// The characters beyond CR and LF that the text box shows as a line break.
constexpr bool isBoxLineBreak(std::uint32_t cp) {
    return cp == 0x2028 || cp == 0x2029 || cp == 0xFDD0 || cp == 0xFDD1;
}

// Length of the valid UTF-8 sequence at p and its code point, or 0 where
// Qt's decoder reports an error for the byte at p (it then writes U+FFFD
// and goes on with the next byte, whatever follows): a continuation byte,
// an overlong form, a surrogate, a value above U+10FFFF, a byte above F4,
// or a sequence cut off by a byte that does not continue it or by `end`.
inline std::size_t decodeSequence(const unsigned char *p, const unsigned char *end,
                                  std::uint32_t &cp) {
    const unsigned char b = *p;
    std::size_t need;
    std::uint32_t min;
    if (b <= 0xC1)
        return 0; // a continuation byte, or the start of an overlong form
    if (b < 0xE0) {
        need = 2;
        min = 0x80;
        cp = b & 0x1F;
    } else if (b < 0xF0) {
        need = 3;
        min = 0x800;
        cp = b & 0x0F;
    } else if (b < 0xF5) {
        need = 4;
        min = 0x10000;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < need)
        return 0; // cut off by the end of the bytes
    for (std::size_t i = 1; i < need; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    if (cp < min || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
        return 0;
    return need;
}

// Writes code point `c` (at most U+10FFFF, no surrogate) as UTF-8 at
// `out`; returns the end of what was written (1 to 4 bytes).
inline char *encode(char32_t c, char *out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace quiventa::utf8
