// The fixed text and the pictures opened as text, for the main window:
// "Fix Text" in the picture area's context menu, and Open... of a PNG,
// PBM, PGM or PPM picture.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace textfix {

struct Outcome {
    std::string text; // UTF-8, as the text box takes it
    QString error;    // why there is none, in the user's words
};

// The text of `text` (as Text1 holds it) fixed so that it prints as a
// standard XBM reader shows it; `fallbackName` names the picture when the
// text does not. Given the bytes of the file the text was opened from
// (unchanged), the file is fixed by its bytes, as the command line fixes
// it, and the outcome is the text of the fixed bytes.
Outcome fixText(const std::string &text, const std::string &fallbackName,
                const std::string *fileBytes = nullptr);

// Whether the first bytes of a regular file are a PNG's or a PNM's; a
// cheap look that reads no more.
bool mayBePictureFile(const QString &path);

// For a file that is a PNG or PNM picture (by its first bytes), the XBM
// text of the picture, named by the file's name; nothing for any other
// file, which is opened as text.
std::optional<Outcome> pictureFileText(const QString &path);

} // namespace textfix
