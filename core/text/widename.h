// Windows names its files in UTF-16, where a name may hold a surrogate
// that is not one of a pair; the program carries every name as bytes.
// The bytes of a UTF-16 name are its UTF-8, a lone surrogate written as
// the three bytes UTF-8's pattern gives any other code point of its size
// (ED A0 80 to ED BF BF), so that every name, well-formed or not, comes
// back exactly. Plain C++, so that Linux's tests hold it too.
#pragma once

#include <string>
#include <string_view>

namespace quiventa {

// The bytes of a UTF-16 name (a Windows command line's arguments, a
// folder's entries).
std::string bytesOfWideName(std::u16string_view name);

// The UTF-16 name of those bytes, for the system's wide calls: the
// inverse of bytesOfWideName. A byte that starts no such sequence (which
// no Windows name gives) becomes U+FFFD.
std::u16string wideNameOfBytes(std::string_view bytes);

} // namespace quiventa
