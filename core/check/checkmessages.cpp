/*
 * Turns a message and its arguments into the sentence the check shows. The wording comes from two
 * places: a table here for the check's own messages, and core/xlib's templates for refusals,
 * reached by shifting one enum's value onto the other's. One lookup serves both, and the functions
 * below it either fill the template at once or hand it on with its arguments still apart. An
 * argument may itself be a message with arguments, so both the filling and the handing on are
 * recursive. No state is kept between calls, and the table is constant.
 */
#include "checkmessages.h"

#include "core/text/messagetemplate.h"

#include <array>
#include <string_view>

namespace quiventa {
namespace {

// Pairs a message with its template. The pairing is by value and not by position in the enum, so
// an entry can stand anywhere in the table.
struct Wording {
    // The lookup key. It should be below kFirstRefusal: textOf sends that value and those above it
    // to core/xlib before it looks at the table, so an entry for one of them would not be reached.
    Message message;
    // Numbers in braces are positions in the caller's argument list, not the order of appearance.
    // EditDeleteAfter, "on line {2}, delete {0} after {1}", shows its third argument first.
    // Renumbering a template therefore means changing the places that build its arguments too,
    // such as the editArgs in planHeader.
    const char *text;
};

// The array's size is deduced from the entries, so adding one needs no count changed. A form such
// as {0:line|lines} offers a singular and a plural for the count in that argument, which is why
// counts are passed as plain numbers. Words such as LineBlank or TheWidth are fragments: they have
// no capital or full stop because they are set inside other sentences.
constexpr std::array kTable = {
    Wording{Message::NoWidth,
            QUIVENTA_NOOP(
                "CheckMessage",
                "line 1 holds no number: the width is read as 0, every digit a row of its own")},
    Wording{Message::WidthNotDeclared,
            QUIVENTA_NOOP(
                "CheckMessage",
                "the width is read from line 1's last number, {0}, but the declared width is {1}")},
    Wording{Message::TooFewLines,
            QUIVENTA_NOOP(
                "CheckMessage",
                "the text has {0} {0:line|lines}: the data is read from line {1} on, so nothing is "
                "decoded")},
    Wording{Message::DataOnHeaderLine,
            QUIVENTA_NOOP("CheckMessage",
                          "data on line {0} is skipped: the data is read from line {1} on")},
    Wording{Message::ExtraLine,
            QUIVENTA_NOOP("CheckMessage",
                          "line {0}, {1}, is read as data: the data is read from line {2} "
                          "on, and the first entry then starts with it")},
    Wording{Message::MissingComma,
            QUIVENTA_NOOP("CheckMessage",
                          "no comma at the end of the line: the entry {0} runs into the "
                          "next line's first and is read from {1} alone")},
    Wording{
        Message::CapitalXPrefix,
        QUIVENTA_NOOP("CheckMessage",
                      "the prefix 0X (capital X) is not removed: the entry {0} is read from {1}")},
    Wording{Message::TabInEntry,
            QUIVENTA_NOOP("CheckMessage", "a tab stays in the entry {0}: it is read from {1}")},
    Wording{Message::NoDigits,
            QUIVENTA_NOOP("CheckMessage",
                          "the entry {0} gives nothing: neither its first nor its last "
                          "character is a hexadecimal digit")},
    Wording{Message::SpaceInEntry,
            QUIVENTA_NOOP(
                "CheckMessage",
                "a blank between digits: the rules read the entry {0} as one, from {1}, a standard "
                "reader as {2} values")},
    Wording{Message::OneCharacter,
            QUIVENTA_NOOP("CheckMessage",
                          "the entry {0} has one character: it is read as that digit twice")},
    Wording{Message::MiddleDropped,
            QUIVENTA_NOOP(
                "CheckMessage",
                "only the first and last characters of the entry {0} count: it is read as {1}")},
    Wording{Message::RowCount,
            QUIVENTA_NOOP("CheckMessage", "{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} "
                                          "{2:byte|bytes}, but the declared height is {3}")},
    Wording{Message::RowCountPartial,
            QUIVENTA_NOOP(
                "CheckMessage",
                "{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} {2:byte|bytes} and part of "
                "one more, but the declared height is {3}")},
    Wording{Message::BlackPadding,
            QUIVENTA_NOOP("CheckMessage",
                          "black padding bits beyond the width {0} are printed: {1}, the "
                          "first at pixel ({2}, {3}), from this entry")},
    Wording{Message::PixelsDiffer,
            QUIVENTA_NOOP("CheckMessage",
                          "pixels inside the declared {0} differ from the standard "
                          "reader's: {1}, the first at ({2}, {3}), from this entry")},
    Wording{Message::PixelsUnpainted,
            QUIVENTA_NOOP("CheckMessage", "pixels inside the declared {0} are not painted: {1}")},
    Wording{Message::BlackOutside,
            QUIVENTA_NOOP(
                "CheckMessage",
                "black pixels are painted outside the declared {0}: {1}, the first at ({2}, {3})")},
    Wording{Message::NothingPainted,
            QUIVENTA_NOOP("CheckMessage", "the printing product prints nothing")},
    Wording{Message::ExtraEntries,
            QUIVENTA_NOOP(
                "CheckMessage",
                "a standard reader reads no entry after its last value; the rules read these as "
                "more rows")},
    Wording{Message::TextAfterData,
            QUIVENTA_NOOP(
                "CheckMessage",
                "the rules read the text after the data's }; as more entries, to the end of the "
                "text")},
    Wording{Message::ShortValues,
            QUIVENTA_NOOP(
                "CheckMessage",
                "the array is declared short: a standard reader reads two bytes from each entry, "
                "the rules one")},
    Wording{Message::MoreLikeThis, QUIVENTA_NOOP("CheckMessage", "... and {0} more like this")},
    Wording{Message::Verbatim, QUIVENTA_NOOP("CheckMessage", "{0}")},
    Wording{Message::ByteOrderMarkHides,
            QUIVENTA_NOOP(
                "CheckMessage",
                "a byte-order mark stands before line 1, so the standard reader does not take it "
                "for a #define: {0}")},

    Wording{Message::DataFromLine,
            QUIVENTA_NOOP("CheckMessage", "the rules read data from line {0} on")},
    Wording{
        Message::BraceOnOwnLine,
        QUIVENTA_NOOP(
            "CheckMessage",
            "the array's brace stands on a line of its own: the rules read data from line {0} on, "
            "and the first entry then starts with the brace")},
    Wording{Message::WidthAndData,
            QUIVENTA_NOOP("CheckMessage",
                          "the rules read the width from line 1's last number, {0}, "
                          "and data from line {1} on")},
    Wording{
        Message::NoWidthAndData,
        QUIVENTA_NOOP(
            "CheckMessage",
            "line 1 holds no number, so the rules read the width as 0, every digit a row of its "
            "own, and data from line {0} on")},
    Wording{Message::DataNotRead,
            QUIVENTA_NOOP("CheckMessage",
                          "neither the rules nor a standard reader read data on the "
                          "line of the array declaration")},
    Wording{Message::MissingCommas,
            QUIVENTA_NOOP("CheckMessage", "no comma at the ends of these lines: each line's last "
                                          "entry runs into the next line's first")},
    Wording{Message::Padding,
            QUIVENTA_NOOP("CheckMessage", "padding bits beyond the width {0} are black")},
    Wording{Message::EditsAbove, QUIVENTA_NOOP("CheckMessage", "the edits above remove them")},

    Wording{Message::EditDeleteLine, QUIVENTA_NOOP("CheckMessage", "delete line {0} ({1})")},
    Wording{Message::EditDeleteLines, QUIVENTA_NOOP("CheckMessage", "delete lines {0}-{1} ({2})")},
    Wording{Message::EditDeleteAfter,
            QUIVENTA_NOOP("CheckMessage", "on line {2}, delete {0} after {1}")},
    Wording{Message::EditBreakLine, QUIVENTA_NOOP("CheckMessage", "break line {0} after {1}")},
    Wording{Message::EditWrite, QUIVENTA_NOOP("CheckMessage", "write {0} for {1}")},
    Wording{Message::EditDelete, QUIVENTA_NOOP("CheckMessage", "delete {0}")},
    Wording{Message::EditPutComma, QUIVENTA_NOOP("CheckMessage", "put a comma after {0}")},
    Wording{Message::EditPutCommas,
            QUIVENTA_NOOP("CheckMessage", "put a comma at the end of lines {0}-{1}")},
    Wording{Message::EditJoinLines, QUIVENTA_NOOP("CheckMessage", "join lines {0}-{1}")},
    Wording{Message::EditDeleteExtraEntries,
            QUIVENTA_NOOP("CheckMessage",
                          "delete the entries after the last that a standard reader reads")},
    Wording{Message::EditBytesForShorts,
            QUIVENTA_NOOP("CheckMessage",
                          "declare the array unsigned char and write its bytes as the entries")},
    Wording{Message::EditDeleteAfterData,
            QUIVENTA_NOOP("CheckMessage", "delete the text from line {0} to the end")},
    Wording{Message::EditRewrite,
            QUIVENTA_NOOP("CheckMessage",
                          "write lines 1-{0} anew in the layout the rules read, as --fix does")},

    Wording{Message::RewriteNeeded,
            QUIVENTA_NOOP("CheckMessage", "the edits of the findings above do not make the file "
                                          "print as a standard reader shows it")},
    Wording{Message::RemedyEdits,
            QUIVENTA_NOOP("CheckMessage",
                          "the edits above make it print as a standard reader shows it")},
    Wording{Message::RemedyRewrite,
            QUIVENTA_NOOP("CheckMessage",
                          "only writing it anew, as the last finding says, makes it print right")},
    Wording{Message::RemedyNone,
            QUIVENTA_NOOP("CheckMessage",
                          "no edits can make it print as a standard reader shows it: {0}")},
    Wording{Message::NoRemedyRefused,
            QUIVENTA_NOOP("CheckMessage",
                          "the standard reader refuses it, so there is no picture to keep")},
    Wording{Message::NoRemedyBeyondPen,
            QUIVENTA_NOOP(
                "CheckMessage",
                "its picture of {0} x {1} pixels is beyond the reach of the printing product's pen "
                "(at most {2} x {3})")},
    Wording{Message::ReadingChangesNoPixel,
            QUIVENTA_NOOP("CheckMessage", "the differences in reading above change no pixel")},

    Wording{Message::FixNoPictureToKeep,
            QUIVENTA_NOOP("CheckMessage", "{0}: there is no picture to keep")},
    Wording{Message::FixHotSpotDropped,
            QUIVENTA_NOOP("CheckMessage",
                          "the hot spot ({0}, {1}) is dropped with its lines: they would push "
                          "the data off line 4, where the printing product reads it from")},
    Wording{Message::FixBeyondPen,
            QUIVENTA_NOOP(
                "CheckMessage",
                "the picture of {0} x {1} pixels is beyond the reach of the printing product's pen "
                "(at most {2} x {3})")},
    Wording{Message::FixNoPixels, QUIVENTA_NOOP("CheckMessage", "the picture has no pixels")},
    Wording{Message::FixFailsOwnCheck,
            QUIVENTA_NOOP("CheckMessage",
                          "the fixed text does not pass its own check (a fault of this program, "
                          "please report it): {0}")},

    Wording{Message::VerdictSame,
            QUIVENTA_NOOP("CheckMessage", "prints as a standard XBM reader shows it")},
    Wording{
        Message::VerdictDiffers,
        QUIVENTA_NOOP("CheckMessage", "prints differently from what a standard XBM reader shows")},
    Wording{Message::VerdictUnreadable, QUIVENTA_NOOP("CheckMessage", "cannot be read")},
    Wording{Message::LineBlank, QUIVENTA_NOOP("CheckMessage", "a blank line")},
    Wording{Message::LinesBlank, QUIVENTA_NOOP("CheckMessage", "blank lines")},
    Wording{Message::LineHotSpot, QUIVENTA_NOOP("CheckMessage", "a hot-spot #define")},
    Wording{Message::LinesHotSpot, QUIVENTA_NOOP("CheckMessage", "hot-spot #defines")},
    Wording{Message::LineDefine, QUIVENTA_NOOP("CheckMessage", "a #define")},
    Wording{Message::LinesDefine, QUIVENTA_NOOP("CheckMessage", "#defines")},
    Wording{Message::LineComment, QUIVENTA_NOOP("CheckMessage", "a comment")},
    Wording{Message::LinesComment, QUIVENTA_NOOP("CheckMessage", "comments")},
    Wording{Message::LineDeclaration, QUIVENTA_NOOP("CheckMessage", "the array declaration")},
    Wording{Message::LinesDeclaration, QUIVENTA_NOOP("CheckMessage", "array declarations")},
    Wording{Message::LinePlain, QUIVENTA_NOOP("CheckMessage", "a line")},
    Wording{Message::LinesPlain, QUIVENTA_NOOP("CheckMessage", "lines")},
    Wording{Message::ListOfTwo, QUIVENTA_NOOP("CheckMessage", "{0} and {1}")},
    Wording{Message::ListOfMore, QUIVENTA_NOOP("CheckMessage", "{0}, {1}")},
    Wording{Message::TheWidth, QUIVENTA_NOOP("CheckMessage", "the width")},

    Wording{Message::ReportDeclared,
            QUIVENTA_NOOP("CheckMessage", "declared width x height: {0} x {1}")},
    Wording{Message::ReportNotDeclared, QUIVENTA_NOOP("CheckMessage", "not declared")},
    Wording{Message::ReportRulesWidth,
            QUIVENTA_NOOP("CheckMessage", "width the rules read (line 1's last number): {0}")},
    Wording{Message::ReportBytes,
            QUIVENTA_NOOP("CheckMessage", "bytes decoded: {0}, filling {1} {1:row|rows}")},
    Wording{Message::ReportBytesPartial,
            QUIVENTA_NOOP("CheckMessage",
                          "bytes decoded: {0}, filling {1} {1:row|rows} and part of one more")},
    Wording{Message::ReportPrinted, QUIVENTA_NOOP("CheckMessage", "printed picture: {0} x {1}")},
    Wording{Message::ReportStandard, QUIVENTA_NOOP("CheckMessage", "standard reader: {0} x {1}")},
    Wording{Message::ReportStandardHotSpot,
            QUIVENTA_NOOP("CheckMessage", "standard reader: {0} x {1}, hot spot ({2}, {3})")},
    Wording{Message::ReportStandardRefuses,
            QUIVENTA_NOOP("CheckMessage", "standard reader: refuses the file")},
    Wording{Message::ReportVerdict, QUIVENTA_NOOP("CheckMessage", "verdict: {0}")},
    Wording{Message::ReportVerdictWhy, QUIVENTA_NOOP("CheckMessage", "verdict: {0} ({1})")},
};

// The refusals' texts are core/xlib's, in RefusalText's order.
constexpr Message kFirstRefusal = Message::RefusedLineTooLong;
// The first refusal need not have the value 0 in RefusalText, so both directions of the mapping
// correct for it. If LineTooLong were 1, the message two after kFirstRefusal would map to 2 + 1 =
// 3, and 3 would map back to 3 - 1 = 2 places after kFirstRefusal.
constexpr int kRefusalOffset = static_cast<int>(RefusalText::LineTooLong);
// Compares the distance from the first refusal to the last in both enums, so a refusal added
// between them on one side alone stops the build. Two refusals swapped on one side leave the
// distance equal and pass, so their order has to be matched by hand.
static_assert(static_cast<int>(Message::RefusedCannotHand) - static_cast<int>(kFirstRefusal) ==
              static_cast<int>(RefusalText::CannotHand) - kRefusalOffset);

// Gives the unfilled template of a message. It is the single place that knows which of the two
// sources holds it, and the other functions here go through it for the built-in wording.
const char *textOf(Message message) {
    // Everything from kFirstRefusal up counts as a refusal, with no upper bound tested. The
    // refusals must therefore stay at the end of Message: an ordinary message added after them
    // would be cast to a RefusalText it does not stand for.
    if (message >= kFirstRefusal)
        return refusalTemplate(static_cast<RefusalText>(
            static_cast<int>(message) - static_cast<int>(kFirstRefusal) + kRefusalOffset));
    // A linear search is enough for a table this short, and it leaves the entries free to be
    // grouped by topic. If a message were listed twice, the first entry would win.
    for (const Wording &w : kTable)
        if (w.message == message)
            return w.text;
    // Reached by a message that is below the refusals and has no entry. The build does not notice
    // such a gap, so a new Message needs its Wording added with it; until then its sentence comes
    // from an empty template.
    return "";
}

} // namespace

// Opens the lookup to other files, since textOf has internal linkage. The placeholders are still
// in the text: EditJoinLines gives "join lines {0}-{1}".
const char *messageTemplate(Message message) { return textOf(message); }

// Works from the inside out: each nested Words becomes a finished string first, then takes its
// place among the arguments of the outer template. A list of three kinds of lines is ListOfMore
// holding the first kind and a ListOfTwo, so it comes out like "a comment, a blank line and a
// #define".
std::string word(const Words &words, const MessageLanguage &language) {
    // A copy, because the nested words are written into the list while the caller's Words stays
    // unchanged and can be worded again in another language.
    std::vector<std::string> args = words.args;
    for (const WordsArg &a : words.wordArgs) {
        // A caller may leave args shorter than the template needs. ListOfTwo from describeLines
        // comes with no args at all, so index 0 grows the list to one and index 1 to two. Slots
        // skipped by the growth are empty strings.
        if (a.index >= args.size())
            args.resize(a.index + 1);
        // Replaces whatever stood in the slot, which is why callers put an empty string there to
        // hold the place: ExtraLine's args are the line number, an empty string and the data line,
        // and the kind of line goes in at index 1. The language is passed down so that the inner
        // words match the sentence around them.
        args[a.index] = word(a.words, language);
    }
    // An empty language means the built-in wording. A language that is set is asked for the
    // refusals too, as they are ordinary Message values here.
    return fillTemplate(language ? language(words.message) : textOf(words.message), args);
}

// The default-constructed language is the empty one, so nested words also take the built-in text.
std::string word(const Words &words) { return word(words, MessageLanguage()); }

// The counterpart of word() for a receiver that does the filling itself: it keeps the same tree,
// with the template, the plain arguments and the nested texts side by side.
TemplateText templateTextOf(const Words &words) {
    TemplateText text{textOf(words.message), words.args};
    // Unlike word(), this does not grow args to make room. An index may lie beyond the end of
    // args, as both do for ListOfTwo, so the receiver has to take the nested texts into account as
    // well as args.
    for (const WordsArg &a : words.wordArgs)
        text.textArgs.push_back({a.index, templateTextOf(a.words)});
    return text;
}

// Makes a refusal of the standard reader usable wherever Words are, for instance as the reason
// nested in another message. The failure text is used only when the refusal has no sentence of its
// own.
Words refusalWords(const RefusalWords &refusal, const std::string &failure) {
    // Has to come before the arithmetic below, which holds only for refusals that have a matching
    // Message. Verbatim's template is just "{0}", so the failure text appears as it was given.
    if (refusal.text == RefusalText::NoSentence)
        return Words{Message::Verbatim, {failure}, {}};
    // The reverse of the shift in textOf, so looking up the result leads back to the same
    // RefusalText. LineTooLong, for one, gives a difference of 0 and lands on kFirstRefusal.
    return Words{static_cast<Message>(static_cast<int>(refusal.text) - kRefusalOffset +
                                      static_cast<int>(kFirstRefusal)),
                 refusal.args,
                 {}};
}

// The short way for a message whose arguments are all finished strings. It takes neither nested
// words nor a language, so a template with a slot for words, such as {1} in EditDeleteAfter, needs
// that slot already worded by the caller.
std::string wordMessage(Message message, const std::vector<std::string> &args) {
    return fillTemplate(textOf(message), args);
}

} // namespace quiventa
