// The check of one XBM text: what the printing product will print, and
// where its reading of the text differs from a standard XBM reader's.
#pragma once

#include "core/picture/picture.h"
#include "core/text/textfile.h"
#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quiventa {

class EntryIndex;

// Where the printing product's reading differs from the usual reading of
// the text, at a line and column of the text (both from 1; column in bytes
// of the line; 0 and 0 for the text as a whole), and the range of the text
// it is about (the entry or the line; none for the text as a whole), which
// a window selects to show it.
struct Finding {
    enum class Kind {
        NoWidth,          // line 1 has no number: the width is 0
        WidthNotDeclared, // line 1's last number is not the declared width
        DataSkipped,      // entries or data on lines 1 to 3, which are skipped
        ExtraLines,       // lines before the data (hot spots, comments) joined into it
        MiddleDropped,    // an entry whose middle characters are ignored
        OneCharacter,     // an entry of one character, read as that digit twice
        CapitalXPrefix,   // 0X is not removed, so the entry reads from 0 and its end
        TabPrefix,        // a tab (or other white space) kept in an entry
        MissingComma,     // a line's last entry runs into the next line's first
        NoDigits,         // an entry that gives nothing
        RowCount,         // the rows filled do not match the declared height
        BlackPadding,     // black bits beyond the width, painted by the product
        StandardRefuses,  // the standard reader refuses the text
        PixelsDiffer,     // the summary of pixel differences
        NothingPainted,   // the rules paint nothing
    };
    Kind kind;
    int line = 0;
    int column = 0;
    std::string message;
    std::size_t offset = kNoOffset;
    std::size_t length = 0;
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
    bool placed() const { return offset != kNoOffset; }
};

// Short stable names for the kinds, as JSON gives them ("no-width", ...).
const char *findingKindName(Finding::Kind kind);

enum class Verdict {
    SameAsStandard = 0, // prints as a standard XBM reader shows it
    Differs = 1,        // prints differently, or the standard reader refuses it
    Unreadable = 2,     // the file could not be read
};

struct CheckReport {
    // The file's name as given (or a label such as "Text1").
    std::string name;
    // Set when the file could not be read; nothing else is then filled in.
    std::optional<FileError> fileError;

    // Declared width and height from the #define lines (the standard
    // reader's when it reads the text), -1 when not declared.
    int declaredWidth = -1;
    int declaredHeight = -1;
    // The width the rules read: line 1's last number (saturated).
    std::int32_t rulesWidth = 0;
    // Bytes decoded by the rules, and the rows they fill: full rows, and
    // whether a last row is only partly filled.
    std::uint64_t bytesDecoded = 0;
    std::uint64_t fullRows = 0;
    bool partialRow = false;
    // The size of the picture the rules paint.
    int paintedWidth = 0;
    int paintedHeight = 0;
    // Pixels inside the declared rectangle that differ from the standard
    // reader's, or that are not painted; black pixels outside it.
    std::uint64_t pixelsDiffering = 0;
    std::uint64_t pixelsUnpainted = 0;
    std::uint64_t blackOutside = 0;

    StandardReading standard;
    std::vector<Finding> findings;
    Verdict verdict = Verdict::Differs;
};

// What a view of the check keeps besides the report, made on the way:
// the printed picture, and the index from its pixels to the entries.
struct CheckKeeps {
    Picture *printed = nullptr;
    EntryIndex *entries = nullptr;
};

// Checks `text` (as textAsPasted gives it) against `standard`, the
// reference reader's reading of the same file (see readStandardXbm).
// `progress` hears of each stage done and can stop the check between two
// of them (WorkCancelled). Fills what `keep` points to.
CheckReport checkXbmText(std::string name, std::string_view text, StandardReading standard,
                         const WorkProgress &progress = WorkProgress::none(),
                         const CheckKeeps &keep = {});

// Reads the file and checks it; a file that cannot be read gives a report
// with fileError set and the verdict Unreadable.
CheckReport checkXbmFile(const std::string &path);

// The worst verdict's exit status of several reports (0 for none).
int exitStatus(const std::vector<CheckReport> &reports);

} // namespace quiventa
