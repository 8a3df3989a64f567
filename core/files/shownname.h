// Names as Qt's file dialog shows them, mapped back to their bytes. Qt
// decodes a name that is not UTF-8 with U+FFFD for each byte outside a
// well-formed sequence, after which the name no longer opens the file; a
// name typed or pasted in that form (as file managers show it) is found
// again here among the entries of its folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// The name as Qt shows it (QFile::decodeName): well-formed UTF-8 as its
// characters, each other byte as U+FFFD.
std::u16string fileNameAsShown(std::string_view bytes);

// The entries of `names` that are shown as `shown`, in their order.
std::vector<std::string> entriesShownAs(const std::vector<std::string> &names,
                                        std::u16string_view shown);

// The names in the folder `folder` (bytes; "." and ".." left out), or none
// when it cannot be read.
std::vector<std::string> folderEntries(const std::string &folder);

struct ShownPath {
    enum class Outcome {
        AsGiven,   // nothing shown lossily stood for an entry: the path's own bytes
        Found,     // each part shown lossily stood for exactly one entry
        Ambiguous, // several entries of `folder` are shown as one part
    };
    Outcome outcome = Outcome::AsGiven;
    std::string path;                // the bytes to open or write (not for Ambiguous)
    std::string folder;              // Ambiguous: the folder holding them
    std::vector<std::string> shared; // Ambiguous: the entries shown alike
};

// The bytes of the path `shown` (UTF-16 as Qt gives it; lone surrogates
// U+DC80..U+DCFF stand for bytes, as fileNameToUtf16 gives them). Each part
// that holds U+FFFD is looked up among its folder's entries: an entry
// shown the same way stands for it; with none the part stays as it is (a
// new name, U+FFFD as UTF-8); with several the path is ambiguous. An entry
// really named with U+FFFD is one of those entries, so it is never taken
// silently in place of another one shown alike.
ShownPath resolveShownPath(std::u16string_view shown);

} // namespace quiventa
