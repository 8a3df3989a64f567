#include "pastedtext.h"

#include <cstdint>
#include <cstring>

namespace quiventa {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at p and its code point, or 0 where
// Qt's decoder reports an error for the byte at p (it then writes U+FFFD
// and goes on with the next byte, whatever follows).
std::size_t decodeSequence(const unsigned char *p, const unsigned char *end, std::uint32_t &cp) {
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

bool isBoxLineBreak(std::uint32_t cp) {
    return cp == 0x2028 || cp == 0x2029 || cp == 0xFDD0 || cp == 0xFDD1;
}

void putUtf8(std::string &out, std::uint32_t cp) {
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Where the next byte that needs more than a copy lies: a CR, an LF or a
// byte that is not ASCII. Usual XBM text is ASCII with one break a line, so
// the text is copied in long stretches.
const unsigned char *nextSpecial(const unsigned char *p, const unsigned char *end) {
    while (p < end) {
        const unsigned char c = *p;
        if (c == '\r' || c == '\n' || c >= 0x80)
            return p;
        ++p;
    }
    return end;
}

} // namespace

void textAsPasted(std::string_view bytes, std::string &text) {
    text.clear();
    // The usual text gains one byte a line; reserve for that much more.
    text.reserve(bytes.size() + bytes.size() / 16 + 16);
    auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = p + bytes.size();
    // Qt drops a byte-order mark only at the very start.
    if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    while (p < end) {
        const unsigned char *special = nextSpecial(p, end);
        text.append(reinterpret_cast<const char *>(p), static_cast<std::size_t>(special - p));
        p = special;
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c == '\r' || c == '\n') {
            // CR LF is one break; a lone CR or LF is a break of its own.
            p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            text += "\r\n";
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = decodeSequence(p, end, cp);
        if (length == 0) {
            putUtf8(text, kReplacement);
            ++p;
        } else if (isBoxLineBreak(cp)) {
            text += "\r\n";
            p += length;
        } else {
            text.append(reinterpret_cast<const char *>(p), length);
            p += length;
        }
    }
}

std::string textAsPasted(std::string_view bytes) {
    std::string text;
    textAsPasted(bytes, text);
    return text;
}

} // namespace quiventa
