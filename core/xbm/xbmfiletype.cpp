/*
 * Tells a file's kind from its first bytes alone. The XBM test works like a small parser: helpers
 * take blanks and comments off the front of a view, which must then go on with a width #define and
 * a digit. The wider classification asks that test first, then compares signatures, and decides
 * between text and binary last, by NULs and UTF-8 validity. The views only shrink; the bytes are
 * not changed.
 */
#include "xbmfiletype.h"

#include "core/text/utf8rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace quiventa {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Removes the blanks at the front; false when there were none.
bool skipBlanks(std::string_view &text) {
    std::size_t n = 0;
    while (n < text.size() && isBlank(text[n]))
        ++n;
    text.remove_prefix(n);
    return n > 0;
}

// Removes white space, empty lines and C comments at the front; false when
// a comment is not closed within the text.
bool skipSpaceAndComments(std::string_view &text) {
    for (;;) {
        std::size_t n = 0;
        while (n < text.size() && isSpace(text[n]))
            ++n;
        text.remove_prefix(n);
        if (text.starts_with("/*")) {
            const std::size_t end = text.find("*/", 2);
            if (end == std::string_view::npos)
                return false;
            text.remove_prefix(end + 2);
        } else if (text.starts_with("//")) {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos)
                return false;
            text.remove_prefix(end + 1);
        } else {
            return true;
        }
    }
}

bool startsWithByteOrderMark(std::string_view head) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(head.data());
    return utf8::startsWithByteOrderMark(bytes, bytes + head.size());
}

} // namespace

bool startsAsXbmText(std::string_view head) {
    constexpr std::string_view define = "#define";
    constexpr std::string_view suffix = "_width";
    if (startsWithByteOrderMark(head))
        head.remove_prefix(3);
    if (!skipSpaceAndComments(head))
        return false;
    if (head.substr(0, define.size()) != define)
        return false;
    head.remove_prefix(define.size());
    if (!skipBlanks(head))
        return false;
    std::size_t end = 0;
    // A line break ends the name too, so a value on the next line fails the skipBlanks below.
    while (end < head.size() && !isBlank(head[end]) && head[end] != '\r' && head[end] != '\n')
        ++end;
    const std::string_view name = head.substr(0, end);
    // The size test asks for something before the suffix and keeps the subtraction from wrapping:
    // "a_width" passes, "_width" alone does not.
    const bool widthName = name == "width" || (name.size() > suffix.size() &&
                                               name.substr(name.size() - suffix.size()) == suffix);
    if (!widthName)
        return false;
    head.remove_prefix(end);
    // One digit is enough; the rest of the number is not read.
    return skipBlanks(head) && !head.empty() && head.front() >= '0' && head.front() <= '9';
}

FileContent contentOf(std::string_view head) {
    if (head.empty())
        return FileContent::Empty;
    if (startsAsXbmText(head))
        return FileContent::Xbm;
    static constexpr std::array<std::pair<std::string_view, FileContent>, 10> kSignatures = {{
        {"\x89PNG\r\n\x1A\n", FileContent::Png},
        {"/* XPM */", FileContent::Xpm},
        {"GIF87a", FileContent::Gif},
        {"GIF89a", FileContent::Gif},
        {"\xFF\xD8\xFF", FileContent::Jpeg},
        {"%PDF-", FileContent::Pdf},
        {"PK\x03\x04", FileContent::Zip},
        {"\x1F\x8B", FileContent::Gzip},
        {"\x7F"
         "ELF",
         FileContent::Elf},
        {"P4", FileContent::Pnm},
    }};
    for (const auto &[signature, content] : kSignatures)
        if (head.starts_with(signature))
            return content;
    // White space after the digit keeps text such as "P1a" from counting as a picture.
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && isSpace(head[2]))
        return FileContent::Pnm;
    // A NUL, or bytes that are no UTF-8 (or U+FFFD, which such bytes become
    // in Text1's form); the last sequence may be cut short by the head's end.
    if (std::find(head.begin(), head.end(), '\0') != head.end() ||
        head.find("\xEF\xBF\xBD") != std::string_view::npos)
        return FileContent::Binary;
    const auto *bytes = reinterpret_cast<const unsigned char *>(head.data());
    const auto *end = bytes + head.size();
    for (const unsigned char *p = bytes; p < end;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = utf8::decodeSequence(p, end, cp);
        // A sequence that fails with one to three bytes left counts as cut short, since UTF-8
        // takes up to four; with four or more left it is an error.
        if (length == 0)
            return end - p < 4 ? FileContent::Text : FileContent::Binary;
        p += length;
    }
    return FileContent::Text;
}

} // namespace quiventa
