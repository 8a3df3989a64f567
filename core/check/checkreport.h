// The check of one XBM text: what the printing product will print, and
// where its reading of the text differs from a standard XBM reader's.
#pragma once

#include "core/check/checkmessages.h"
#include "core/memory/readpages.h"
#include "core/picture/picture.h"
#include "core/text/textfile.h"
#include "core/work/workprogress.h"
#include "core/xlib/standardreading.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

class EntryIndex;

// One change of the file that removes a finding: the bytes [begin, end)
// replaced by `text` (the text's offsets when there is no file), with the
// file's line and column of both ends. A finding's edits never overlap
// each other's or another finding's, so that all of them can be made at
// once.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 0, column = 0;
    int endLine = 0, endColumn = 0;
    std::string text;
};

// Where the printing product's reading differs from the usual reading of
// the text, at a line and column of the file (both from 1, lines as an
// editor counts them, the column in bytes of the line; 0 and 0 for the
// file as a whole), and the edit that removes it.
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
        SpaceInEntry,     // a blank between digits: one entry, two standard values
        ShortValues,      // "static short": a standard reader reads two bytes an entry
        ExtraEntries,     // entries after the standard reader's last value
        TextAfterData,    // text after the data's close, which the rules read on
        Rewrite,          // the other edits fall short: the whole text written anew
    };
    Kind kind = Kind::PixelsDiffer;
    int line = 0;
    int column = 0;
    // The last line of a finding about several lines (line otherwise).
    int endLine = 0;
    // A warning changes printed pixels; a note does not.
    bool warning = true;
    // The edit in words ("delete lines 3-4 (hot-spot #defines)"), then
    // ": " and why; the edit's words alone; and the edit itself (empty when
    // the finding names no change of its own, as the summary of the pixels
    // does).
    std::string message;
    std::string edit;
    std::string reason; // the message's part after the edit's words
    // The same as data, for a front end that words it in its own
    // language: the edit's words (none when `edit` is empty) and the
    // reason's parts, which "; " joins.
    std::optional<Words> editWords;
    std::vector<Words> reasonWords;
    std::vector<Edit> edits;
    // The place in the checked text (not the file): an offset and the end
    // of the range it names, npos for the text as a whole.
    std::size_t textOffset = static_cast<std::size_t>(-1);
    std::size_t textEnd = static_cast<std::size_t>(-1);
};

// The finding's words in `language` (English when none is given): the
// edit's words, ": " and the reason's parts joined by "; ".
std::string wordFinding(const Finding &finding, const MessageLanguage &language = {});
// The reason's parts alone.
std::string wordReason(const Finding &finding, const MessageLanguage &language = {});
// Sets the finding's English message, edit and reason from its words.
void wordInEnglish(Finding &finding);

// Short stable names for the kinds, as JSON gives them ("no-width", ...).
const char *findingKindName(Finding::Kind kind);

// What makes the file print as a standard reader shows it.
enum class Remedy {
    NoneNeeded, // it prints so already
    Edits,      // the findings' edits, made together
    Rewrite,    // the one edit of the Rewrite finding: the text written anew
    Impossible, // no edits can: see CheckReport::noRemedy
};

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
    Remedy remedy = Remedy::Impossible;
    // Why no edits can make the file print right, when remedy is
    // Impossible: the standard reader refuses it, or its picture is beyond
    // the pen's reach.
    std::string noRemedy;
    Words noRemedyWords; // the same as data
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
// of them (WorkCancelled). Given the file's bytes, the findings' lines,
// columns and edits are the file's; otherwise they are the text's. Fills
// what `keep` points to.
CheckReport checkXbmText(std::string name, std::string_view text, StandardReading standard,
                         const WorkProgress &progress = WorkProgress::none(),
                         std::optional<std::string_view> fileBytes = std::nullopt,
                         const CheckKeeps &keep = {});

// The same check in two parts, so that the first can run while the
// standard reader reads: constructing a TextCheck makes the rules' reading
// of the text (the picture they paint and the walk over the entries),
// which needs nothing of the standard reading; finish() then compares it
// with the standard reading and words the findings. `text`, `fileBytes`
// and `progress` must stay valid until finish(), which is called once.
class TextCheck {
public:
    TextCheck(std::string name, std::string_view text,
              const WorkProgress &progress = WorkProgress::none(),
              std::optional<std::string_view> fileBytes = std::nullopt, const CheckKeeps &keep = {},
              const memory::ReadPages *pages = nullptr);
    ~TextCheck();
    TextCheck(const TextCheck &) = delete;
    TextCheck &operator=(const TextCheck &) = delete;

    CheckReport finish(StandardReading standard);

private:
    struct Reading;
    const WorkProgress &progress() const;
    std::string name_;
    std::unique_ptr<Reading> reading_;
};

// The worst verdict's exit status of several reports (0 for none).
int exitStatus(const std::vector<CheckReport> &reports);

} // namespace quiventa
