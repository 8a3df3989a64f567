#include "xlibheader.h"

#include <climits>
#include <cstring>
#include <string>

namespace quiventa {
namespace {

// Xlib reads lines with fgets into a buffer of 255 (at most 254 characters
// and a NUL); a piece that fills it is refused as invalid.
constexpr std::size_t kMaxSize = 255;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// sscanf's whitespace directive: any amount, none included.
std::size_t skipSpace(std::string_view s, std::size_t p) {
    while (p < s.size() && isSpace(s[p]))
        ++p;
    return p;
}

// sscanf("%s"): after whitespace, a non-empty run of non-white characters.
bool scanWord(std::string_view s, std::size_t &p, std::string_view &word) {
    p = skipSpace(s, p);
    const std::size_t start = p;
    while (p < s.size() && !isSpace(s[p]))
        ++p;
    word = s.substr(start, p - start);
    return !word.empty();
}

// sscanf("%d") as glibc does it: whitespace, a sign, decimal digits; a
// value beyond long saturates, and the long is then cut to an int.
bool scanInt(std::string_view s, std::size_t p, int &value) {
    p = skipSpace(s, p);
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-'))
        negative = s[p++] == '-';
    if (p >= s.size() || s[p] < '0' || s[p] > '9')
        return false;
    unsigned long long magnitude = 0;
    bool saturated = false;
    for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
        if (magnitude > (ULLONG_MAX - 9) / 10)
            saturated = true;
        else
            magnitude = magnitude * 10 + static_cast<unsigned>(s[p] - '0');
    }
    long long v;
    if (negative)
        v = saturated || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1
                ? LLONG_MIN
                : static_cast<long long>(0 - magnitude);
    else
        v = saturated || magnitude > static_cast<unsigned long long>(LLONG_MAX)
                ? LLONG_MAX
                : static_cast<long long>(magnitude);
    value = static_cast<int>(static_cast<unsigned long long>(v) & 0xFFFFFFFFu);
    return true;
}

// sscanf with a literal text: each character matched exactly, each space
// of the pattern as any amount of whitespace.
bool scanLiteral(std::string_view s, std::size_t &p, std::string_view literal) {
    for (const char c : literal) {
        if (c == ' ') {
            p = skipSpace(s, p);
        } else {
            if (p >= s.size() || s[p] != c)
                return false;
            ++p;
        }
    }
    return true;
}

// The part of a name after its last '_' (the whole name without one).
std::string_view typeOf(std::string_view name) {
    const std::size_t underscore = name.rfind('_');
    return underscore == std::string_view::npos ? name : name.substr(underscore + 1);
}

// "static short %s", "static unsigned char %s", "static char %s": sscanf
// returns 1 once the word is read, whatever follows; Xlib then takes the
// line only when the word's part after its last '_' is "bits[]".
bool isArrayLine(std::string_view line, bool &shorts) {
    for (const auto &[prefix, isShort] :
         {std::pair<std::string_view, bool>{"static short ", true},
          std::pair<std::string_view, bool>{"static unsigned char ", false},
          std::pair<std::string_view, bool>{"static char ", false}}) {
        std::size_t p = 0;
        std::string_view word;
        if (scanLiteral(line, p, prefix) && scanWord(line, p, word)) {
            shorts = isShort;
            return typeOf(word) == "bits[]";
        }
    }
    return false;
}

} // namespace

XlibHeader xlibReadHeader(std::string_view bytes) {
    XlibHeader h;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // fgets: up to a line feed (kept) or 254 characters.
        std::size_t end = at;
        while (end < bytes.size() && end - at < kMaxSize - 1 && bytes[end] != '\n')
            ++end;
        if (end < bytes.size() && bytes[end] == '\n' && end - at < kMaxSize - 1)
            ++end;
        std::string_view line = bytes.substr(at, end - at);
        h.lineOffset = at;
        at = end;
        // The C functions see the line up to its first NUL.
        line = line.substr(0, std::min(line.size(), line.find('\0')));
        if (line.size() == kMaxSize - 1) {
            h.stop = XlibHeader::Stop::LineTooLong;
            return h;
        }
        std::size_t p = 0;
        std::string_view name;
        int value = 0;
        if (scanLiteral(line, p, "#define ") && scanWord(line, p, name) &&
            scanInt(line, p, value)) {
            const std::string_view type = typeOf(name);
            if (type == "width")
                h.width = static_cast<unsigned int>(value);
            if (type == "height")
                h.height = static_cast<unsigned int>(value);
            // "hot" after the last '_', with an "x" or "y" and that '_'
            // before it: the name ends in "x_hot" or "y_hot".
            if (name.ends_with("x_hot"))
                h.xHot = value;
            if (name.ends_with("y_hot"))
                h.yHot = value;
            continue;
        }
        if (h.markedDefineOffset == std::string_view::npos && line.starts_with(kByteOrderMark)) {
            std::size_t q = kByteOrderMark.size();
            if (scanLiteral(line, q, "#define ") && scanWord(line, q, name) &&
                scanInt(line, q, value) && (typeOf(name) == "width" || typeOf(name) == "height"))
                h.markedDefineOffset = h.lineOffset;
        }
        if (!isArrayLine(line, h.shorts))
            continue;
        h.dataOffset = at;
        if (!h.width || !h.height) {
            h.stop = XlibHeader::Stop::NoSize;
            return h;
        }
        h.stop = XlibHeader::Stop::ArrayFound;
        const unsigned int padding = (h.width % 16) && (h.width % 16) < 9 && h.shorts ? 1 : 0;
        const unsigned int bytesPerLine = (h.width + 7) / 8 + padding; // wraps as Xlib's does
        h.allocation = static_cast<std::uint64_t>(bytesPerLine) * h.height;
        return h;
    }
    h.lineOffset = bytes.size();
    return h;
}

std::optional<std::uint64_t> xlibAllocation(std::string_view bytes) {
    const XlibHeader h = xlibReadHeader(bytes);
    if (h.stop != XlibHeader::Stop::ArrayFound)
        return std::nullopt;
    return h.allocation;
}

std::size_t xlibNextValue(std::string_view bytes, std::size_t p, std::size_t *firstDigit) {
    bool digits = false;
    for (; p < bytes.size(); ++p) {
        const char c = bytes[p];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hex) {
            if (!digits && firstDigit)
                *firstDigit = p;
            digits = true;
        } else if (digits && (c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '}')) {
            return p;
        }
    }
    return std::string_view::npos;
}

} // namespace quiventa
