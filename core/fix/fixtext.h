// The fixed text of an XBM file: a text that the printing product prints
// exactly as a standard XBM reader shows the file, and that a standard
// reader reads as the same picture. Its layout is the one the rules read:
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
// beyond the width are white: the printing product prints them.
#pragma once

#include "core/picture/bitmap.h"

#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// The widest and tallest picture that the painter's pen paints whole.
constexpr int kFixMaxWidth = 32760;
constexpr int kFixMaxHeight = 32767;

enum class LineEnd { Lf, CrLf };

struct FixedText {
    // The text to write; empty when there is an error.
    std::string text;
    // What the fix left out (a hot spot), one sentence each.
    std::vector<std::string> notes;
    // Why there is no fixed text: the standard reader refuses the file,
    // the picture lies beyond the pen's reach, or (a fault of this
    // program) the text made does not pass its own check.
    std::string error;
    bool ok() const { return error.empty(); }
};

// `bitmap` in the layout above; its padding bits are written white.
std::string xbmTextOf(const Bitmap &bitmap, std::string_view name, LineEnd lineEnd);

// The name an XBM file gives its picture: NAME of its first
// "#define NAME_width" line, or empty.
std::string xbmNameOf(std::string_view bytes);

// A C identifier made of `stem`: every byte other than a letter, a digit
// or "_" becomes "_", and one that starts with a digit gets a "_" before
// it; cut to kMaxNameBytes; "image" for an empty stem.
constexpr std::size_t kMaxNameBytes = 128;
std::string identifierFrom(std::string_view stem);

// The fixed text of an XBM file's bytes. The picture is the standard
// reader's; the name is the file's own (else `fallbackName`); the line
// ends are CR LF when its first line ends so, else LF.
FixedText fixXbmBytes(std::string_view bytes, std::string_view fallbackName);

// The XBM text of a picture, with LF line ends.
FixedText xbmTextForBitmap(const Bitmap &bitmap, std::string_view name);

// Why `text` is not a good fixed text of `expected`: its verdict is not
// 0, or the standard reader reads another picture from it; empty when it
// is good.
std::string faultOfFixedText(std::string_view text, const Bitmap &expected);

} // namespace quiventa
