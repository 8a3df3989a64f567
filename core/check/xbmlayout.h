// The layout of an XBM text that the printing product reads as a standard
// XBM reader does:
//
//   #define NAME_width W
//   #define NAME_height H
//   static unsigned char NAME_bits[] = {
//      0xHH, 0xHH, ... twelve entries a line,
//      0xHH, 0xHH };
//
// The width on line 1 (its last number), the height on line 2, the
// declaration on line 3, the data from line 4, every entry " 0xHH", and no
// hot-spot lines, which would push the data off line 4. Padding bits
// beyond the width are written white: the printing product prints them.
#pragma once

#include "core/picture/bitmap.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// The widest and tallest picture that the painter's pen paints whole.
constexpr int kFixMaxWidth = 32760;
constexpr int kFixMaxHeight = 32767;

enum class LineEnd { Lf, CrLf };

// `bitmap` in the layout above; its padding bits are written white
// (xbmtextwriter.cpp, which also gives it in pieces as it is made).
std::string xbmTextOf(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd);

// The names of the "#define NAME VALUE" lines of `bytes`, in order.
std::vector<std::string_view> definedNames(std::string_view bytes);

// The name an XBM file gives its picture: NAME of its first
// "#define NAME_width" line, or empty.
std::string xbmNameOf(std::string_view bytes);

// A C identifier made of `stem` (a file name's): every byte other than a
// letter, a digit or "_" becomes "_", and one that starts with a digit
// gets a "_" before it; cut to kMaxNameBytes; "image" for an empty stem.
constexpr std::size_t kMaxNameBytes = 128;
std::string identifierFrom(std::string_view stem);

// The name a rewritten file keeps: the file's own NAME as it stands (a
// standard reader takes any word of printable ASCII there), cut to kMaxNameBytes so that the
// declaration's line fits the standard reader's line length; the
// identifier of `fallbackStem` when the file names none.
std::string keptNameOf(std::string_view bytes, std::string_view fallbackStem);

// The line end of the file: CR LF when its first line ends so, else LF.
LineEnd lineEndOf(std::string_view bytes);

} // namespace quiventa
