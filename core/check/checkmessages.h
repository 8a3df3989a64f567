// The wording of the check's findings: every message in one table, with
// its plurals, so that what the report says is written (and can be
// translated) in one place.
#pragma once

#include <string>
#include <vector>

namespace quiventa {

enum class Message {
    NoWidth,
    WidthNotDeclared, // {0} the width read, {1} the declared width
    TooFewLines,      // {0} lines, {1} the data's first line
    DataOnHeaderLine, // {0} the line, {1} the data's first line
    ExtraLine,        // {0} the line, {1} what it holds, {2} the data's first line
    MissingComma,     // {0} the entry, {1} what it is read from
    CapitalXPrefix,   // {0} the entry, {1} what it is read from
    TabInEntry,       // {0} the entry, {1} what it is read from
    NoDigits,         // {0} the entry
    SpaceInEntry,     // {0} the entry, {1} what it is read from, {2} the standard values
    OneCharacter,     // {0} the entry
    MiddleDropped,    // {0} the entry, {1} what it is read as
    RowCount,         // {0} bytes, {1} full rows, {2} bytes a row, {3} the declared height
    RowCountPartial,  // the same, with a last row partly filled
    BlackPadding,     // {0} the width, {1} pixels, {2} x, {3} y of the first
    PixelsDiffer,     // {0} the declared size, {1} pixels, {2} x, {3} y of the first
    PixelsUnpainted,  // {0} the declared size, {1} pixels
    BlackOutside,     // {0} the declared size, {1} pixels, {2} x, {3} y of the first
    NothingPainted,
    ExtraEntries,
    TextAfterData,
    ShortValues,
    MoreLikeThis,       // {0} findings not listed
    Verbatim,           // {0} as it is (the standard reader's own words)
    ByteOrderMarkHides, // {0} the standard reader's words

    // Why, where an edit is named first.
    DataFromLine,   // {0} the data's first line
    BraceOnOwnLine, // {0} the data's first line
    WidthAndData,   // {0} the width read, {1} the data's first line
    NoWidthAndData, // {0} the data's first line
    DataNotRead,    // data after the declaration, which neither reader reads
    MissingCommas,  // the lines' last entries run into the next lines' first
    Padding,        // {0} the width
    EditsAbove,     // the summary of what the edits above remove

    // The edits.
    EditDeleteLine,  // {0} the line, {1} what it holds
    EditDeleteLines, // {0} the first line, {1} the last, {2} what they hold
    EditDeleteAfter, // {0} the text, {1} what it follows, {2} the line
    EditBreakLine,   // {0} the line, {1} after what
    EditWrite,       // {0} the entry to write, {1} what it replaces
    EditDelete,      // {0} what to delete
    EditPutComma,    // {0} the entry it follows
    EditPutCommas,   // {0} the first line, {1} the last
    EditRewrite,     // {0} the last line
    EditJoinLines,   // {0} the first line, {1} the last
    EditDeleteExtraEntries,
    EditBytesForShorts,
    EditDeleteAfterData, // {0} the line it starts on

    // What makes the file print right, after the findings.
    RewriteNeeded,     // the findings' edits fall short
    RemedyEdits,       // the edits make it print right
    RemedyRewrite,     // only the rewrite does
    RemedyNone,        // {0} why no edits can
    NoRemedyRefused,   // the standard reader refuses the file
    NoRemedyBeyondPen, // {0} x {1} the picture's size, {2} x {3} the pen's reach
    ReadingChangesNoPixel,

    // The verdicts.
    VerdictSame,
    VerdictDiffers,
    VerdictUnreadable,
};

// The message with its arguments put in. In the table, "{n}" is argument n
// and "{n:one|other}" is "one" when argument n is "1", "other" otherwise.
std::string wordMessage(Message message, const std::vector<std::string> &args);

} // namespace quiventa
