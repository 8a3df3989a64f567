// File names as the bytes they are. On Linux a name is any bytes but '/'
// and NUL, not necessarily UTF-8; these functions carry such a name
// through text that must be Unicode (a window's QString, a JSON report)
// and show it on one line, without losing a byte.
#pragma once

#include <string>
#include <string_view>

namespace quiventa {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The name as UTF-16 that gives the same bytes back (fileNameFromUtf16):
// well-formed UTF-8 as its characters, each other byte B as the lone
// surrogate U+DC00 + B, which no well-formed UTF-8 gives.
std::u16string fileNameToUtf16(std::string_view bytes);
// The bytes back: characters as UTF-8, U+DC80..U+DCFF as one byte each.
// Any other lone surrogate (which no name gives) becomes U+FFFD.
std::string fileNameFromUtf16(std::u16string_view name);

// The name on one line of a text report: a control character as \n, \r,
// \t or \xHH and a backslash as \\; every other byte as it is.
std::string fileNameForLine(std::string_view bytes);

// The name in printable ASCII: each byte outside 0x20..0x7E as \xHH and a
// backslash as \\; what the JSON report's "fileBytes" gives.
std::string fileNameEscaped(std::string_view bytes);

} // namespace quiventa
