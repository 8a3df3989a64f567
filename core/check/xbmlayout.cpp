/*
 * Takes from an XBM file's bytes what a text written anew keeps: the picture's name and the kind
 * of line break. keptNameOf prefers the name found in the file's definitions and makes an
 * identifier when there is none or it holds unfit bytes.
 */
#include "xbmlayout.h"

namespace quiventa {
namespace {

bool isIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// The names are views into bytes, which must outlive them.
std::vector<std::string_view> definedNames(std::string_view bytes) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // CR and LF each end a line here, so CR LF yields an extra empty line, which the "#define"
        // test skips.
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("#define"))
            continue;
        line.remove_prefix(7);
        const std::size_t from = line.find_first_not_of(" \t");
        // Skips a "#define" with nothing after it, or with no blank between it and the next word.
        if (from == std::string_view::npos || from == 0)
            continue;
        line.remove_prefix(from);
        names.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return names;
}

std::string xbmNameOf(std::string_view bytes) {
    // 6 is the length of "_width": "cat_width" gives "cat", while a bare "_width" is passed over.
    for (const std::string_view token : definedNames(bytes))
        if (token.size() > 6 && token.ends_with("_width"))
            return std::string(token.substr(0, token.size() - 6));
    return {};
}

std::string identifierFrom(std::string_view stem) {
    std::string name;
    // An identifier can't start with a digit: "3d" becomes "_3d".
    if (!stem.empty() && stem.front() >= '0' && stem.front() <= '9')
        name += '_';
    for (char c : stem)
        name += isIdentifierByte(c) ? c : '_';
    // Xlib reads lines of up to 255 bytes: the declaration with the name
    // must fit.
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    return name.empty() ? "image" : name;
}

std::string keptNameOf(std::string_view bytes, std::string_view fallbackStem) {
    std::string name = xbmNameOf(bytes);
    if (name.empty())
        return identifierFrom(fallbackStem);
    // A NUL or a control byte would cut or split the declaration's line
    // for a standard reader: such a name is made an identifier.
    for (const char c : name)
        if (c < '!' || c > '~')
            return identifierFrom(name);
    // A name kept as it stands needs the same limit that identifierFrom applies to its own.
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    return name;
}

LineEnd lineEndOf(std::string_view bytes) {
    // The first break decides for the whole file; a lone CR or no break at all gives Lf.
    const std::size_t firstBreak = bytes.find_first_of("\r\n");
    return firstBreak != std::string_view::npos && bytes.substr(firstBreak, 2) == "\r\n"
               ? LineEnd::CrLf
               : LineEnd::Lf;
}

} // namespace quiventa
