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
            const std::size_t underscore = name.rfind('_');
            const std::string_view type =
                underscore == std::string_view::npos ? name : name.substr(underscore + 1);
            if (type == "width")
                h.width = static_cast<unsigned int>(value);
            if (type == "height")
                h.height = static_cast<unsigned int>(value);
            continue;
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

namespace {

std::string lineWord(std::size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::optional<XlibRefusal> xlibRefusal(std::string_view bytes) {
    const XlibHeader h = xlibReadHeader(bytes);
    switch (h.stop) {
    case XlibHeader::Stop::LineTooLong:
        return XlibRefusal{h.lineOffset, "the standard XBM reader refuses a line of " +
                                             std::to_string(kMaxSize - 1) +
                                             " characters or more before the data"};
    case XlibHeader::Stop::NoSize:
        return XlibRefusal{h.lineOffset,
                           std::string("the standard XBM reader expects '#define NAME_") +
                               (h.width ? "height" : "width") +
                               " N' (N above 0) before the array declaration on this line"};
    case XlibHeader::Stop::NoArray:
        if (bytes.find('\n') == std::string_view::npos &&
            bytes.find('\r') != std::string_view::npos)
            return XlibRefusal{h.lineOffset, "the standard XBM reader ends lines at line feeds "
                                             "only: for it the text is one line, with no array "
                                             "declaration after its #define"};
        return XlibRefusal{h.lineOffset,
                           h.width && h.height
                               ? "the standard XBM reader expects the array declaration "
                                 "'static char NAME_bits[] = {' after the #define lines"
                               : "the standard XBM reader expects '#define NAME_width N', "
                                 "'#define NAME_height N' and 'static char NAME_bits[] = {'"};
    case XlibHeader::Stop::ArrayFound:
        break;
    }
    // The values, each a byte (or two for "static short"), until the
    // allocation is filled; a text that ends before is refused.
    const std::uint64_t needed = xlibValueCount(h);
    if (needed > bytes.size())
        return std::nullopt; // refused before reading (see readStandardXbm)
    std::size_t p = h.dataOffset;
    for (std::uint64_t got = 0; got < needed; ++got) {
        const std::size_t after = xlibNextValue(bytes, p);
        if (after == std::string_view::npos)
            return XlibRefusal{bytes.size(),
                               "the standard XBM reader expects " +
                                   lineWord(needed, "value", "values") + " for " +
                                   std::to_string(h.width) + " x " + std::to_string(h.height) +
                                   ", but the data ends after " + std::to_string(got)};
        p = after;
    }
    return std::nullopt;
}

} // namespace quiventa
