// The wording of the check's findings and report: every message in one
// table, with its plurals, so that what the report says is written in one
// place. The table's texts are marked for the translation tools
// (QUIVENTA_NOOP, context "CheckMessage"): a front end words a finding in
// its own language from its message ids and arguments (Words), with the
// templates of that language (MessageLanguage).
#pragma once

#include "core/text/messagetemplate.h"
#include "core/xlib/refusalwords.h"

#include <cstddef>
#include <functional>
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

    // What the fixed text of a file (core/fix) says of itself.
    FixNoPictureToKeep, // {0} the standard reader's refusal
    FixHotSpotDropped,  // {0}, {1} the hot spot
    FixBeyondPen,       // {0} x {1} the picture's size, {2} x {3} the pen's reach
    FixNoPixels,
    FixFailsOwnCheck, // {0} what is wrong with the text made

    // The verdicts.
    VerdictSame,
    VerdictDiffers,
    VerdictUnreadable,

    // Words that are arguments of other messages: what lines hold, one and
    // several of a kind, and lists of them.
    LineBlank,
    LinesBlank,
    LineHotSpot,
    LinesHotSpot,
    LineDefine,
    LinesDefine,
    LineComment,
    LinesComment,
    LineDeclaration,
    LinesDeclaration,
    LinePlain,
    LinesPlain,
    ListOfTwo,  // {0} and {1}
    ListOfMore, // {0}, then the rest {1}
    TheWidth,   // what the rest of line 1 follows

    // The text report's summary.
    ReportDeclared,        // {0} x {1} the declared width and height
    ReportNotDeclared,     // in place of a size not declared
    ReportRulesWidth,      // {0} the width the rules read
    ReportBytes,           // {0} bytes decoded, {1} rows they fill
    ReportBytesPartial,    // the same, with a last row partly filled
    ReportPrinted,         // {0} x {1} the printed picture's size
    ReportStandard,        // {0} x {1} the standard reader's size
    ReportStandardHotSpot, // the same, {2}, {3} the hot spot
    ReportStandardRefuses, // the standard reader refuses the file
    ReportVerdict,         // {0} the verdict
    ReportVerdictWhy,      // {0} the verdict, {1} why or what makes it right

    // The standard reader's refusals (core/xlib/refusalwords.h), in the
    // order of RefusalText from LineTooLong on.
    RefusedLineTooLong,
    RefusedNoSize,
    RefusedOneLine,
    RefusedNoDeclaration,
    RefusedNoDefines,
    RefusedDataEnds,
    RefusedValueTooLarge,
    RefusedSizeBeyondText,
    RefusedCountWraps,
    RefusedCannotOpen,
    RefusedNotValid,
    RefusedNoMemory,
    RefusedRefuses,
    RefusedCannotLoad,
    RefusedLacksFunction,
    RefusedCannotHand,
};

// Every message, for the catalogue's test and for front ends that list
// them.
constexpr std::size_t kMessageCount = static_cast<std::size_t>(Message::RefusedCannotHand) + 1;

// The English template of a message (see core/text/messagetemplate.h):
// the text that the catalogues translate, under the context below.
const char *messageTemplate(Message message);
inline constexpr const char *kMessageContext = "CheckMessage";

// A language: the template of each message in it. English is
// messageTemplate itself.
using MessageLanguage = std::function<std::string(Message)>;

// A message with its arguments, as data: any front end words it in its
// language. An argument may be words itself (what a line holds, the
// standard reader's refusal), worded in the same language.
struct WordsArg;
struct Words {
    Message message = Message::Verbatim;
    std::vector<std::string> args;
    std::vector<WordsArg> wordArgs; // in place of args[index]
};
struct WordsArg {
    std::size_t index = 0;
    Words words;
};

// The words in English, or in `language`.
std::string word(const Words &words);
std::string word(const Words &words, const MessageLanguage &language);

// The same words as a TemplateText: each message's English template with
// its arguments, for a front end that words the core's texts of every kind
// alike.
TemplateText templateTextOf(const Words &words);

// The standard reader's refusal as words: its sentence of the table, or
// the failure's own words when it has none.
Words refusalWords(const RefusalWords &refusal, const std::string &failure);

// The message in English with its arguments put in. In the table, "{n}"
// is argument n and "{n:one|other}" is "one" when argument n is "1",
// "other" otherwise (fillTemplate).
std::string wordMessage(Message message, const std::vector<std::string> &args);

} // namespace quiventa
