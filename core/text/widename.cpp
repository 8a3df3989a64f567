/*
 * Turns UTF-16 names into bytes and back, each way in one pass that keeps no state between calls.
 * Going out, surrogate pairs are joined into one code point before append encodes it; coming back,
 * sequenceAt decodes one sequence at a time and code points from 0x10000 up are split into a pair
 * again. Both ways let a lone surrogate through, unlike utf8::decodeSequence, and the round trip
 * depends on that.
 */
#include "widename.h"

namespace quiventa {
namespace {

void append(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of the sequence at `i` and its length; 0 where none
// starts there. Surrogates are taken (bytesOfWideName writes lone ones),
// overlong forms and values past U+10FFFF are not.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t &code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read; `i` must be below s.size(), or the subtraction
    // would wrap.
    if (s.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(k) & 0x3F);
    }
    // `least` turns away overlong forms the lead byte can't reveal: E0 80 80 gives 0, below 0x800.
    // F4 90 80 80 gives 0x110000, past the limit.
    return code >= least && code <= 0x10FFFF ? length : 0;
}

} // namespace

std::string bytesOfWideName(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char32_t unit = name[i];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the name's
        // end has no partner and is written alone.
        if (isHigh(unit) && i + 1 < name.size() && isLow(name[i + 1])) {
            append(out, 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00));
            ++i;
        } else {
            append(out, unit);
        }
    }
    return out;
}

std::u16string wideNameOfBytes(std::string_view bytes) {
    std::u16string out;
    // Enough for any input, as no sequence gives more units than it has bytes.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(bytes, i, code);
        if (length == 0) {
            out += u'\xFFFD';
            // Only one byte is skipped, so a cut-off E2 82 at the end becomes two U+FFFD.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

} // namespace quiventa
