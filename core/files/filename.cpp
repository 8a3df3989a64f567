#include "filename.h"

#include "core/text/utf8rules.h"

#include <cstdint>

namespace quiventa {
namespace {

// The length of the well-formed UTF-8 sequence at `i` and its code point,
// or 0 where the byte there starts none: the text's own UTF-8 rules.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t &code) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data()) + i;
    if (*p < 0x80) {
        code = *p;
        return 1;
    }
    std::uint32_t cp = 0;
    const std::size_t length = utf8::decodeSequence(p, p + (s.size() - i), cp);
    code = cp;
    return length;
}

void appendUtf8(std::string &out, char32_t c) {
    char bytes[4];
    out.append(bytes, utf8::encode(c, bytes));
}

void appendHex(std::string &out, unsigned char b) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

// The two escapings of a name's bytes: for a report's line (line breaks
// and tabs by name, other control characters as \xHH, every other byte
// kept) or in ASCII alone (every byte outside printable ASCII as \xHH).
// A backslash is doubled in both, so that either reads back.
enum class Escape { ForLine, AsciiOnly };

std::string escaped(std::string_view bytes, Escape how) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char named = b == '\n' ? 'n' : b == '\r' ? 'r' : b == '\t' ? 't' : 0;
        if (b == '\\') {
            out += "\\\\";
        } else if (how == Escape::ForLine && named) {
            out += '\\';
            out += named;
        } else if (b < 0x20 || b == 0x7F || (b > 0x7F && how == Escape::AsciiOnly)) {
            appendHex(out, b);
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    char32_t code = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceAt(bytes, i, code);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::u16string fileNameToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    char32_t code = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceAt(bytes, i, code);
        if (n == 0) {
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += n;
    }
    return out;
}

std::string fileNameFromUtf16(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (name[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string fileNameForLine(std::string_view bytes) { return escaped(bytes, Escape::ForLine); }

std::string fileNameEscaped(std::string_view bytes) { return escaped(bytes, Escape::AsciiOnly); }

} // namespace quiventa
