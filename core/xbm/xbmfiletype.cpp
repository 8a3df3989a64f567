/*
 * Checks the head through a shrinking view: each accepted piece is removed, so the next check
 * starts right behind it, and the first mismatch gives false.
 */
#include "xbmfiletype.h"

#include "core/text/utf8rules.h"

namespace quiventa {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Removes the blanks at the front; false when there were none.
bool skipBlanks(std::string_view &text) {
    std::size_t n = 0;
    while (n < text.size() && isBlank(text[n]))
        ++n;
    text.remove_prefix(n);
    return n > 0;
}

} // namespace

bool startsAsXbmText(std::string_view head) {
    constexpr std::string_view define = "#define";
    constexpr std::string_view suffix = "_width";
    const auto *bytes = reinterpret_cast<const unsigned char *>(head.data());
    if (utf8::startsWithByteOrderMark(bytes, bytes + head.size()))
        head.remove_prefix(3);
    skipBlanks(head);
    if (head.substr(0, define.size()) != define)
        return false;
    head.remove_prefix(define.size());
    // At least one blank is required, so "#defineA_width 8" fails here.
    if (!skipBlanks(head))
        return false;
    std::size_t end = 0;
    while (end < head.size() && !isBlank(head[end]) && head[end] != '\r' && head[end] != '\n')
        ++end;
    const std::string_view name = head.substr(0, end);
    // The strict size comparison rejects a bare "_width": 6 > 6 is false, while "a_width" passes.
    const bool widthName = name == "width" || (name.size() > suffix.size() &&
                                               name.substr(name.size() - suffix.size()) == suffix);
    if (!widthName)
        return false;
    head.remove_prefix(end);
    // Line breaks are not blanks, so the number must share the line; only its first digit is
    // checked.
    return skipBlanks(head) && !head.empty() && head.front() >= '0' && head.front() <= '9';
}

} // namespace quiventa
