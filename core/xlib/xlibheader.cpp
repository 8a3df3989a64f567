#include "xlibheader.h"

#include <climits>
#include <cstring>
#include <string>

namespace quiventa {
namespace {

// Xlib reads lines with fgets into a buffer of 255 (at most 254 characters
// and a NUL); a piece that fills it is refused as invalid.
constexpr std::size_t kMaxSize = 255;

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
            const std::size_t underscore = word.rfind('_');
            shorts = isShort;
            return (underscore == std::string_view::npos ? word : word.substr(underscore + 1)) ==
                   "bits[]";
        }
    }
    return false;
}

} // namespace

std::optional<std::uint64_t> xlibAllocation(std::string_view bytes) {
    unsigned int ww = 0, hh = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // fgets: up to a line feed (kept) or 254 characters.
        std::size_t end = at;
        while (end < bytes.size() && end - at < kMaxSize - 1 && bytes[end] != '\n')
            ++end;
        if (end < bytes.size() && bytes[end] == '\n' && end - at < kMaxSize - 1)
            ++end;
        std::string_view line = bytes.substr(at, end - at);
        at = end;
        // The C functions see the line up to its first NUL.
        line = line.substr(0, std::min(line.size(), line.find('\0')));
        if (line.size() == kMaxSize - 1)
            return std::nullopt; // Xlib: invalid
        std::size_t p = 0;
        std::string_view name;
        int value = 0;
        if (scanLiteral(line, p, "#define ") && scanWord(line, p, name) &&
            scanInt(line, p, value)) {
            const std::size_t underscore = name.rfind('_');
            const std::string_view type =
                underscore == std::string_view::npos ? name : name.substr(underscore + 1);
            if (type == "width")
                ww = static_cast<unsigned int>(value);
            if (type == "height")
                hh = static_cast<unsigned int>(value);
            continue;
        }
        bool shorts = false;
        if (!isArrayLine(line, shorts))
            continue;
        if (!ww || !hh)
            return std::nullopt;
        const unsigned int padding = (ww % 16) && (ww % 16) < 9 && shorts ? 1 : 0;
        const unsigned int bytesPerLine = (ww + 7) / 8 + padding; // wraps as Xlib's does
        return static_cast<std::uint64_t>(bytesPerLine) * hh;
    }
    return std::nullopt;
}

} // namespace quiventa
