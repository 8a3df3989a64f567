// The fixed text of an XBM file: a text that the printing product prints
// exactly as a standard XBM reader shows the file, and that a standard
// reader reads as the same picture. Where the check's edits do that, they
// are made and every other byte is kept; otherwise the picture is written
// anew in the layout the rules read (core/check/xbmlayout.h).
#pragma once

#include "core/check/checkmessages.h"
#include "core/check/xbmlayout.h"
#include "core/picture/bitmap.h"

#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

struct FixedText {
    // How the text was made from the file.
    enum class How {
        Kept,      // the file prints right already: its bytes unchanged
        Edited,    // the check's edits made, every other byte kept
        Rewritten, // written anew: no edits make it print right
    };
    How how = How::Rewritten;
    std::size_t edits = 0; // made, for Edited
    // The text to write; empty when there is an error.
    std::string text;
    // What the fix left out (a hot spot), one sentence each, as texts that
    // a front end words in its language (english() gives the English).
    std::vector<TemplateText> notes;
    // Why there is no fixed text: the standard reader refuses the file,
    // the picture lies beyond the pen's reach or cannot be read, or (a
    // fault of this program) the text made does not pass its own check.
    // In English, and as a text to word.
    std::string error;
    TemplateText errorText;
    bool ok() const { return error.empty(); }
};

// The fixed text of an XBM file's bytes, as the check's remedy says. A text
// written anew keeps the file's own name (else `fallbackName`) and its line
// ends.
FixedText fixXbmBytes(std::string_view bytes, std::string_view fallbackName);

// The XBM text of a picture, with LF line ends.
FixedText xbmTextForBitmap(const Bitmap &bitmap, std::string_view name);

// Why `text` is not a good fixed text of `expected`: its verdict is not
// 0, or the standard reader reads another picture from it; empty when it
// is good.
std::string faultOfFixedText(std::string_view text, const Bitmap &expected);

} // namespace quiventa
