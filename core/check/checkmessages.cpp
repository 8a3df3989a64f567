#include "checkmessages.h"

#include <array>
#include <string_view>

namespace quiventa {
namespace {

struct Wording {
    Message message;
    std::string_view text;
};

constexpr std::array kTable = {
    Wording{Message::NoWidth,
            "line 1 holds no number: the width is read as 0, every digit a row of its own"},
    Wording{Message::WidthNotDeclared,
            "the width is read from line 1's last number, {0}, but the declared width is {1}"},
    Wording{Message::TooFewLines,
            "the text has {0} {0:line|lines}: the data is read from line {1} on, so nothing is "
            "decoded"},
    Wording{Message::DataOnHeaderLine,
            "data on line {0} is skipped: the data is read from line {1} on"},
    Wording{Message::ExtraLine, "line {0}, {1}, is read as data: the data is read from line {2} "
                                "on, and the first entry then starts with it"},
    Wording{Message::MissingComma, "no comma at the end of the line: the entry {0} runs into the "
                                   "next line's first and is read from {1} alone"},
    Wording{Message::CapitalXPrefix,
            "the prefix 0X (capital X) is not removed: the entry {0} is read from {1}"},
    Wording{Message::TabInEntry, "a tab stays in the entry {0}: it is read from {1}"},
    Wording{Message::NoDigits, "the entry {0} gives nothing: neither its first nor its last "
                               "character is a hexadecimal digit"},
    Wording{Message::SpaceInEntry,
            "a blank between digits: the rules read the entry {0} as one, from {1}, a standard "
            "reader as {2} values"},
    Wording{Message::OneCharacter,
            "the entry {0} has one character: it is read as that digit twice"},
    Wording{Message::MiddleDropped,
            "only the first and last characters of the entry {0} count: it is read as {1}"},
    Wording{Message::RowCount, "{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} "
                               "{2:byte|bytes}, but the declared height is {3}"},
    Wording{Message::RowCountPartial,
            "{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} {2:byte|bytes} and part of "
            "one more, but the declared height is {3}"},
    Wording{Message::BlackPadding, "black padding bits beyond the width {0} are printed: {1}, the "
                                   "first at pixel ({2}, {3}), from this entry"},
    Wording{Message::PixelsDiffer, "pixels inside the declared {0} differ from the standard "
                                   "reader's: {1}, the first at ({2}, {3}), from this entry"},
    Wording{Message::PixelsUnpainted, "pixels inside the declared {0} are not painted: {1}"},
    Wording{Message::BlackOutside,
            "black pixels are painted outside the declared {0}: {1}, the first at ({2}, {3})"},
    Wording{Message::NothingPainted, "the printing product prints nothing"},
    Wording{Message::ExtraEntries,
            "a standard reader reads no entry after its last value; the rules read these as "
            "more rows"},
    Wording{Message::TextAfterData,
            "the rules read the text after the data's }; as more entries, to the end of the "
            "text"},
    Wording{Message::ShortValues,
            "the array is declared short: a standard reader reads two bytes from each entry, "
            "the rules one"},
    Wording{Message::MoreLikeThis, "... and {0} more like this"},
    Wording{Message::Verbatim, "{0}"},
    Wording{Message::ByteOrderMarkHides,
            "a byte-order mark stands before line 1, so the standard reader does not take it "
            "for a #define: {0}"},

    Wording{Message::DataFromLine, "the rules read data from line {0} on"},
    Wording{Message::BraceOnOwnLine,
            "the array's brace stands on a line of its own: the rules read data from line {0} on, "
            "and the first entry then starts with the brace"},
    Wording{Message::WidthAndData, "the rules read the width from line 1's last number, {0}, "
                                   "and data from line {1} on"},
    Wording{Message::NoWidthAndData,
            "line 1 holds no number, so the rules read the width as 0, every digit a row of its "
            "own, and data from line {0} on"},
    Wording{Message::DataNotRead, "neither the rules nor a standard reader read data on the "
                                  "line of the array declaration"},
    Wording{Message::MissingCommas, "no comma at the ends of these lines: each line's last "
                                    "entry runs into the next line's first"},
    Wording{Message::Padding, "padding bits beyond the width {0} are black"},
    Wording{Message::EditsAbove, "the edits above remove them"},

    Wording{Message::EditDeleteLine, "delete line {0} ({1})"},
    Wording{Message::EditDeleteLines, "delete lines {0}-{1} ({2})"},
    Wording{Message::EditDeleteAfter, "on line {2}, delete {0} after {1}"},
    Wording{Message::EditBreakLine, "break line {0} after {1}"},
    Wording{Message::EditWrite, "write {0} for {1}"},
    Wording{Message::EditDelete, "delete {0}"},
    Wording{Message::EditPutComma, "put a comma after {0}"},
    Wording{Message::EditPutCommas, "put a comma at the end of lines {0}-{1}"},
    Wording{Message::EditJoinLines, "join lines {0}-{1}"},
    Wording{Message::EditDeleteExtraEntries,
            "delete the entries after the last that a standard reader reads"},
    Wording{Message::EditBytesForShorts,
            "declare the array unsigned char and write its bytes as the entries"},
    Wording{Message::EditDeleteAfterData, "delete the text from line {0} to the end"},
    Wording{Message::EditRewrite,
            "write lines 1-{0} anew in the layout the rules read, as --fix does"},

    Wording{Message::RewriteNeeded, "the edits of the findings above do not make the file "
                                    "print as a standard reader shows it"},
    Wording{Message::RemedyEdits, "the edits above make it print as a standard reader shows it"},
    Wording{Message::RemedyRewrite,
            "only writing it anew, as the last finding says, makes it print right"},
    Wording{Message::RemedyNone, "no edits can make it print as a standard reader shows it: {0}"},
    Wording{Message::NoRemedyRefused,
            "the standard reader refuses it, so there is no picture to keep"},
    Wording{Message::NoRemedyBeyondPen,
            "its picture of {0} x {1} pixels is beyond the reach of the printing product's pen "
            "(at most {2} x {3})"},
    Wording{Message::ReadingChangesNoPixel, "the differences in reading above change no pixel"},

    Wording{Message::VerdictSame, "prints as a standard XBM reader shows it"},
    Wording{Message::VerdictDiffers, "prints differently from what a standard XBM reader shows"},
    Wording{Message::VerdictUnreadable, "cannot be read"},
};

std::string_view textOf(Message message) {
    for (const Wording &w : kTable)
        if (w.message == message)
            return w.text;
    return {};
}

} // namespace

std::string wordMessage(Message message, const std::vector<std::string> &args) {
    const std::string_view text = textOf(message);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view field = text.substr(i + 1, close - i - 1);
        const std::size_t n = static_cast<std::size_t>(field[0] - '0');
        const std::string &arg = n < args.size() ? args[n] : std::string();
        if (field.size() == 1) {
            out += arg;
        } else {
            // "n:one|other"
            const std::string_view forms = field.substr(2);
            const std::size_t bar = forms.find('|');
            out += arg == "1" ? forms.substr(0, bar) : forms.substr(bar + 1);
        }
        i = close;
    }
    return out;
}

} // namespace quiventa
