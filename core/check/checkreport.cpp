#include "checkreport.h"

#include "core/check/checkmessages.h"
#include "core/check/entryindex.h"
#include "core/check/textlayout.h"
#include "core/picture/renderpicture.h"
#include "core/text/filepositions.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmscanner.h"
#include "core/xbm/xbmtextrules.h"
#include "core/xlib/standardreader.h"
#include "core/xlib/xlibheader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>

// The check runs in three phases: reading (what the scanner gives for the
// text, and where the rules read it otherwise than a standard reader),
// comparing pixels (the rules' picture against the standard reader's, row
// by row), and wording (the records of the first two as messages, from the
// one table of checkmessages.cpp).

namespace quiventa {
namespace {

// At most this many findings of one kind are listed; one more line counts
// the rest.
constexpr int kListedPerKind = 20;

// The widest row that the painter completes within its pen's reach.
constexpr int kMaxRowPixels = kPenLimit - 7;

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// An edit before its offsets are the file's.
struct PendingEdit {
    std::size_t begin = 0, end = 0; // in the text
    std::string text;
};

// A finding before it is worded: its place in the text, its reason and the
// edit that removes it, each a message with its arguments. Arguments that
// are line numbers of the file are filled in when the places are known:
// `lineRefs` names the edit argument and the text offset whose line it is.
struct Record {
    explicit Record(Finding::Kind k) : kind(k) {}
    Finding::Kind kind;
    std::size_t offset = kWhole;
    std::size_t endOffset = kWhole; // the start of a range's last line
    bool warning = true;
    Message message = Message::Verbatim;
    std::vector<std::string> args;
    std::optional<Message> edit;
    std::vector<std::string> editArgs;
    std::vector<std::pair<std::size_t, std::size_t>> lineRefs;
    std::vector<PendingEdit> edits;
};

// Records, at most kListedPerKind of each kind kept; the rest are counted.
class RecordList {
public:
    // A record past the listed ones of its kind keeps its edits: the JSON
    // carries every edit, the text names the rest by their count.
    void add(Record record) {
        const auto kind = static_cast<std::size_t>(record.kind);
        if (++counts_[kind] <= kListedPerKind)
            records_.push_back(std::move(record));
        else
            for (PendingEdit &e : record.edits)
                unlistedEdits_[kind].push_back(std::move(e));
    }
    void add(Finding::Kind kind, std::size_t offset, Message message,
             std::vector<std::string> args = {}) {
        Record r(kind);
        r.offset = offset;
        r.message = message;
        r.args = std::move(args);
        add(std::move(r));
    }
    const std::vector<Record> &records() const { return records_; }
    std::vector<Record> &records() { return records_; }
    std::uint64_t count(std::size_t kind) const { return counts_[kind]; }
    static constexpr std::size_t kKinds = 32;
    const std::vector<PendingEdit> &unlistedEdits(std::size_t kind) const {
        return unlistedEdits_[kind];
    }

private:
    std::vector<Record> records_;
    std::array<std::uint64_t, kKinds> counts_{};
    std::array<std::vector<PendingEdit>, kKinds> unlistedEdits_;
};

std::string number(std::uint64_t n) { return std::to_string(n); }
std::string number(int n) { return std::to_string(n); }

// A piece of the text in single quotes, as compilers quote source: a double
// quote before a number and a colon would make vim's default error format
// read the quoted text as a file name.
std::string quoted(std::string_view s) {
    constexpr std::size_t kMost = 40;
    std::string out = "'";
    for (char c : s.substr(0, kMost)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    if (s.size() > kMost)
        out += "...";
    return out + "'";
}

// ---------------------------------------------------------------- reading

// A piece that ends the data: blanks, "}" and ";" (after a last comma).
bool isClosing(std::string_view piece) {
    for (char c : piece)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '}' && c != ';')
            return false;
    return true;
}

// What a line before the array's brace holds, in a word or two, for one
// line and for several.
struct LineKind {
    const char *one;
    const char *many;
};
LineKind describeLine(std::string_view line, bool isDeclaration) {
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return {"a blank line", "blank lines"};
    if (line.find("_hot") != std::string_view::npos && line.find("#define") == 0)
        return {"a hot-spot #define", "hot-spot #defines"};
    if (line.find("#define") == 0)
        return {"a #define", "#defines"};
    if (line.find("/*") != std::string_view::npos || line.find("//") == 0 ||
        line.find("*/") != std::string_view::npos || line.find(" *") == 0)
        return {"a comment", "comments"};
    if (isDeclaration)
        return {"the array declaration", "array declarations"};
    return {"a line", "lines"};
}

// What lines first to last hold: "comments and a blank line".
std::string describeLines(const TextLayout &layout, int first, int last) {
    std::vector<std::pair<const char *, int>> kinds; // the one-form, with its count
    std::vector<LineKind> forms;
    for (int n = first; n <= last; ++n) {
        const LineKind kind = describeLine(layout.line(n), false);
        auto it = std::find_if(kinds.begin(), kinds.end(),
                               [&](const auto &k) { return k.first == kind.one; });
        if (it == kinds.end()) {
            kinds.emplace_back(kind.one, 1);
            forms.push_back(kind);
        } else {
            ++it->second;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            out += i + 1 == kinds.size() ? " and " : ", ";
        out += kinds[i].second == 1 ? forms[i].one : forms[i].many;
    }
    return out;
}

// Where the value of "#define NAME VALUE" ends in the line.
std::size_t defineValueEnd(std::string_view line) {
    std::size_t p = line.find("#define");
    if (p == std::string_view::npos)
        return 0;
    p += 7;
    const auto skip = [&](auto keep) {
        while (p < line.size() && keep(line[p]))
            ++p;
    };
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    skip(blank);
    skip([&](char c) { return !blank(c); });
    skip(blank);
    if (p < line.size() && (line[p] == '+' || line[p] == '-'))
        ++p;
    skip([](char c) { return c >= '0' && c <= '9'; });
    return p;
}

// The line break of the file: CR LF when it has one (and for a text with
// no file), LF otherwise. Looked for only when an edit needs it: in a file
// of LFs the search reads every byte.
std::string lineBreakOf(std::optional<std::string_view> file) {
    return !file || file->find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

// What the reading of the header needs to know.
struct HeaderContext {
    const xbm::Header &header;
    const TextLayout &layout;
    const Declarations &declared;
    const StandardReading &standard;
    // The file's bytes, whose own line break an edit that adds one writes.
    std::optional<std::string_view> fileBytes;
    bool firstEntryChanged; // the lines the first entry takes in change its byte
    // The line of the array declaration as the standard reader takes it
    // (0 when it takes none); the brace may stand on a later line.
    int declarationLine = 0;
};

// Whether the lines after the declaration's, up to the brace's, hold
// nothing but blanks before the brace: the brace then belongs on the
// declaration's line.
bool braceOnLaterLine(const HeaderContext &c, int brace) {
    const int declaration = c.declarationLine;
    if (declaration < 1 || declaration >= brace)
        return false;
    for (int n = declaration + 1; n < brace; ++n)
        if (c.layout.line(n).find_first_not_of(" \t") != std::string_view::npos)
            return false;
    const std::string_view braceText = c.layout.line(brace);
    return braceText.find_first_not_of(" \t") == braceText.find('{');
}

// The lines before the data as a standard reader takes them: the width
// and the height #defines and the array declaration. Any other line up to
// the declaration is one line too many for the rules (which read the
// width from line 1 and the data from line 4), so the edit deletes it,
// consecutive lines at once; the declaration then stands on line 3. False
// when the text is not such a header (the standard reader refuses it, or
// its #defines are not in that order): the findings then name no edit.
bool planHeader(const HeaderContext &c, RecordList &records) {
    const int brace = c.declared.braceLine;
    if (!c.standard.ok || brace < 1 || brace == c.layout.lineCount())
        return false;
    int widthLine = 0, heightLine = 0;
    for (int n = 1; n < brace; ++n) {
        const std::string_view line = c.layout.line(n);
        if (!widthLine && definedValue(line, "width") == c.standard.width)
            widthLine = n;
        else if (!heightLine && definedValue(line, "height") == c.standard.height)
            heightLine = n;
    }
    if (!widthLine || !heightLine || widthLine > heightLine)
        return false;
    const bool widthWrong = c.header.width != c.standard.width;
    const std::string dataLine = number(c.header.dataLine);
    // A brace on a line of its own goes up to the declaration's line; the
    // lines before the declaration are then the ones to delete.
    const bool joinBrace = braceOnLaterLine(c, brace);
    const int lastHeaderLine = joinBrace ? c.declarationLine : brace;
    if (joinBrace) {
        const int declaration = c.declarationLine;
        const std::string_view declarationText = c.layout.line(declaration);
        const std::size_t from = c.layout.lineStart(declaration) + declarationText.size();
        const std::size_t to = c.layout.lineStart(brace) + c.layout.line(brace).find('{');
        Record r(Finding::Kind::ExtraLines);
        r.offset = c.layout.lineStart(brace);
        r.warning = widthWrong || c.firstEntryChanged;
        r.message = Message::BraceOnOwnLine;
        r.args = {dataLine};
        r.edit = Message::EditJoinLines;
        r.editArgs = {std::string(), std::string()};
        r.lineRefs = {{0, c.layout.lineStart(declaration)}, {1, r.offset}};
        const bool blankBefore = !declarationText.empty() &&
                                 (declarationText.back() == ' ' || declarationText.back() == '\t');
        // Entries after the brace are the standard reader's first: they
        // keep a line of their own.
        const std::string_view braceText = c.layout.line(brace);
        const std::size_t after = braceText.find_first_not_of(" \t", braceText.find('{') + 1);
        const bool entriesAfter =
            after != std::string_view::npos && !isClosing(braceText.substr(after));
        r.edits.push_back({from, to + 1,
                           std::string(blankBefore ? "" : " ") + "{" +
                               (entriesAfter ? lineBreakOf(c.fileBytes) : "")});
        records.add(std::move(r));
    }
    for (int n = 1; n < lastHeaderLine;) {
        if (n == widthLine || n == heightLine) {
            ++n;
            continue;
        }
        const int first = n;
        while (n < lastHeaderLine && n != widthLine && n != heightLine)
            ++n;
        const int last = n - 1;
        const bool lineOne = first == 1;
        Record r(lineOne && c.header.widthDigits.empty() ? Finding::Kind::NoWidth
                                                         : Finding::Kind::ExtraLines);
        r.offset = c.layout.lineStart(first);
        r.endOffset = c.layout.lineStart(last);
        r.warning = widthWrong || c.firstEntryChanged;
        if (!lineOne) {
            r.message = Message::DataFromLine;
            r.args = {dataLine};
        } else if (c.header.widthDigits.empty()) {
            r.message = Message::NoWidthAndData;
            r.args = {dataLine};
        } else {
            r.message = Message::WidthAndData;
            r.args = {number(c.header.width), dataLine};
        }
        const std::size_t end = c.layout.lineStart(last + 1);
        r.edit = first == last ? Message::EditDeleteLine : Message::EditDeleteLines;
        r.editArgs = {std::string(), std::string(), describeLines(c.layout, first, last)};
        if (first == last)
            r.editArgs.erase(r.editArgs.begin() + 1);
        r.lineRefs = {{0, r.offset}};
        if (first != last)
            r.lineRefs.emplace_back(1, end - 1);
        r.edits.push_back({r.offset, end, std::string()});
        records.add(std::move(r));
    }
    // Line 1 is the width's #define, with another number after the width.
    if (widthLine == 1 && widthWrong && !c.header.widthDigits.empty()) {
        const std::string_view line = c.layout.line(1);
        const std::size_t valueEnd = defineValueEnd(line);
        Record r(Finding::Kind::WidthNotDeclared);
        r.offset = c.header.widthDigits.start;
        r.message = Message::WidthNotDeclared;
        r.args = {number(c.header.width), number(c.standard.width)};
        r.edit = Message::EditDeleteAfter;
        r.editArgs = {quoted(line.substr(valueEnd)), "the width", "1"};
        r.edits.push_back({valueEnd, line.size(), std::string()});
        records.add(std::move(r));
    }
    // Entries after the brace on the declaration's line: neither reader
    // reads them.
    const std::string_view braceText = c.layout.line(brace);
    const std::size_t data = braceText.find_first_not_of(" \t", braceText.find('{') + 1);
    if (!joinBrace && data != std::string_view::npos && !isClosing(braceText.substr(data))) {
        Record r(Finding::Kind::DataSkipped);
        r.offset = c.layout.lineStart(brace) + data;
        r.warning = false;
        r.message = Message::DataNotRead;
        r.edit = Message::EditDeleteAfter;
        r.editArgs = {quoted(braceText.substr(data)), "{", std::string()};
        r.lineRefs = {{2, r.offset}};
        r.edits.push_back({r.offset, c.layout.lineStart(brace) + braceText.size(), std::string()});
        records.add(std::move(r));
    }
    return true;
}

// The header's findings: the width, the lines that are skipped, and the
// lines before the declaration that join the data. Returns where the
// first entry, which then holds those lines, ends (0 when there are none).
std::size_t readHeaderLines(const HeaderContext &c, int declaredWidth, RecordList &records) {
    const xbm::Header &header = c.header;
    const TextLayout &layout = c.layout;
    const Declarations &declared = c.declared;
    const std::size_t firstEntryEnd =
        declared.braceLine < header.dataLine
            ? 0
            : layout.lineStart(declared.braceLine) + layout.line(declared.braceLine).size();
    if (planHeader(c, records))
        return firstEntryEnd;

    if (header.widthDigits.empty()) {
        records.add(Finding::Kind::NoWidth, 0, Message::NoWidth);
    } else if (declaredWidth >= 0 && header.width != declaredWidth) {
        records.add(Finding::Kind::WidthNotDeclared, header.widthDigits.start,
                    Message::WidthNotDeclared, {number(header.width), number(declaredWidth)});
    }

    const std::string dataLine = number(header.dataLine);
    if (!header.hasData())
        records.add(Finding::Kind::DataSkipped, 0, Message::TooFewLines,
                    {number(header.lineCount), dataLine});
    for (int i = 0; i < header.lineCount; ++i) {
        const xbm::HeaderLine &line = header.lines[static_cast<std::size_t>(i)];
        std::size_t from = std::string_view::npos;
        if (line.number == declared.braceLine)
            from = line.text.find('{') + 1;
        else if (declared.braceLine > 0 && line.number > declared.braceLine)
            from = 0;
        if (from == std::string_view::npos)
            continue;
        const std::size_t data = line.text.find_first_not_of(" \t", from);
        if (data == std::string_view::npos || isClosing(line.text.substr(data)))
            continue;
        Record r(Finding::Kind::DataSkipped);
        r.offset = line.offset + data;
        r.message = Message::DataOnHeaderLine;
        r.args = {number(line.number), dataLine};
        // Data a standard reader wants, on the line of the declaration:
        // the data then starts on a line of its own.
        if (line.number == declared.braceLine && header.lineCount == xbm::kHeaderLines &&
            line.number == xbm::kHeaderLines) {
            r.edit = Message::EditBreakLine;
            r.editArgs = {std::string(), "{"};
            r.lineRefs = {{0, r.offset}};
            r.edits.push_back({line.offset + from, line.offset + data, lineBreakOf(c.fileBytes)});
        }
        records.add(std::move(r));
    }

    if (firstEntryEnd == 0)
        return 0;
    for (int n = header.dataLine; n <= declared.braceLine; ++n) {
        const LineKind kind = describeLine(layout.line(n), n == declared.braceLine);
        records.add(Finding::Kind::ExtraLines, layout.lineStart(n), Message::ExtraLine,
                    {number(n), kind.one, dataLine});
    }
    return firstEntryEnd;
}

// Where a CR LF inside the piece joins two lines' entries into one, or
// npos.
std::size_t jointIn(std::string_view piece) {
    // Something before the break, and after it something that is not the
    // data's close: found once, so that an entry of many line breaks is
    // walked once.
    const std::size_t firstFilled = piece.find_first_not_of(" \r\n");
    const std::size_t lastOpen = piece.find_last_not_of(" \r\n\t};");
    if (firstFilled == std::string_view::npos || lastOpen == std::string_view::npos)
        return std::string_view::npos;
    for (std::size_t b = piece.find("\r\n", firstFilled);
         b != std::string_view::npos && b < lastOpen; b = piece.find("\r\n", b + 2)) {
        if (firstFilled < b && lastOpen >= b + 2)
            return b;
    }
    return std::string_view::npos;
}

// What the reading of the entries needs to know.
struct EntryContext {
    std::string_view text;
    const StandardReading &standard;
    // The standard reader's values are bytes ("static char"), so an edit
    // can write the byte it reads.
    bool valueEdits = false;
    std::size_t firstEntryEnd = 0;
};

// The standard reader's values, read in the file's bytes by Xlib's value
// rule (xlibNextValue), each placed in the text at the byte that ends it,
// in order, as far as the standard reader reads (the picture's count).
class StandardValues {
public:
    StandardValues(std::string_view bytes, std::string_view text, const XlibHeader &header)
        : bytes_(bytes), map_(bytes),
          identity_(bytes.data() == text.data() && bytes.size() == text.size()),
          at_(header.dataOffset),
          left_(header.stop == XlibHeader::Stop::ArrayFound ? xlibValueCount(header) : 0) {}

    // Where, in the text, the byte that ends the next value stands; npos
    // when the standard reader reads no more.
    std::size_t nextEnd() {
        if (nextEnd_ == kUnread) {
            const std::size_t byteEnd = left_ ? xlibNextValue(bytes_, at_) : std::string_view::npos;
            nextByteEnd_ = byteEnd;
            nextEnd_ = byteEnd == std::string_view::npos ? std::string_view::npos
                       : identity_                       ? byteEnd
                                                         : map_.textOffset(byteEnd);
        }
        return nextEnd_;
    }
    void take() {
        at_ = nextByteEnd_ + 1;
        if (--left_ == 0)
            lastEnd_ = nextEnd_;
        nextEnd_ = kUnread;
    }
    // Where the last value the standard reader reads ends, once it is
    // taken; npos before.
    std::size_t lastEnd() const { return lastEnd_; }
    // A usual entry that ends at `end` in a text that is its own bytes
    // holds exactly the next value: taken without reading it again.
    bool takeUsual(std::size_t end) {
        if (!identity_ || left_ == 0 || nextEnd_ != kUnread)
            return false;
        at_ = end;
        if (--left_ == 0)
            lastEnd_ = end;
        return true;
    }

private:
    static constexpr std::size_t kUnread = static_cast<std::size_t>(-2);
    std::string_view bytes_;
    TextOffsetsOfBytes map_;
    bool identity_;
    std::size_t at_;
    std::uint64_t left_;
    std::size_t nextEnd_ = kUnread, nextByteEnd_ = 0;
    std::size_t lastEnd_ = std::string_view::npos;
};

// Whether a line break follows each of the offsets but the last, before
// anything but blanks.
bool linesApart(std::string_view text, const std::vector<std::size_t> &ends) {
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const std::size_t next = text.find_first_not_of(" \t", ends[i]);
        if (next == std::string_view::npos || text.compare(next, 2, "\r\n") != 0)
            return false;
    }
    return true;
}

std::string hexByte(unsigned v) {
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string("0x") + kDigits[v >> 4 & 15] + kDigits[v & 15];
}

// Value `index` of the standard reader, its padding bits beyond the width
// cleared (they are painted when set).
unsigned standardValue(const StandardReading &standard, std::uint64_t index, bool &padded) {
    const auto rowBytes = static_cast<std::uint64_t>(standard.width + 7) / 8;
    const unsigned value = standard.data[static_cast<std::size_t>(index)];
    const int spare = standard.width % 8;
    padded = false;
    if (spare == 0 || rowBytes == 0 || index % rowBytes != rowBytes - 1)
        return value;
    const unsigned kept = value & ((1u << spare) - 1);
    padded = kept != value;
    return kept;
}

// The part of an entry to rewrite: from its first character that is not
// a blank or a line break to its last, the closing brace of the last
// entry left out.
std::pair<std::size_t, std::size_t> entryContent(const xbm::Entry &entry, std::size_t entryOffset) {
    const std::string_view raw = entry.raw;
    std::size_t end = raw.size();
    if (entry.lastInData)
        end = std::min(end, raw.find('}'));
    while (end > entryOffset - entry.offset &&
           (raw[end - 1] == ' ' || raw[end - 1] == '\r' || raw[end - 1] == '\n'))
        --end;
    return {entryOffset, entry.offset + end};
}

// What the rules read from an entry written as `written`.
int rulesByte(std::string written) {
    xbm::applyRemovals(written);
    return xbm::entryByte(xbm::entryEnds(written));
}

// How the rules read an entry against its usual meaning: as nothing (an
// empty entry, which gives nothing to a standard reader either), as
// usual, or otherwise, with the kind of the finding and where it points.
enum class EntryReading { Nothing, AsUsual, Otherwise };
struct EntryShape {
    EntryReading reading = EntryReading::AsUsual;
    Finding::Kind kind = Finding::Kind::MissingComma;
    std::size_t offset = 0;                     // in the text
    std::size_t joint = std::string_view::npos; // in the piece, for a missing comma
};
// Whether the entry holds a hexadecimal digit after the end of its last
// standard value (before its closing brace): a standard reader reads it as
// a value of its own, or not at all.
bool digitsAfterLastValue(const xbm::Entry &entry, const std::vector<std::size_t> &valueEnds) {
    if (valueEnds.empty() || valueEnds.back() < entry.offset)
        return false;
    std::string_view after =
        entry.raw.substr(std::min(entry.raw.size(), valueEnds.back() - entry.offset));
    after = after.substr(0, after.find('}'));
    return std::any_of(after.begin(), after.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

EntryShape entryShape(const xbm::Entry &entry, std::size_t entryOffset, bool gives,
                      const std::vector<std::size_t> &valueEnds) {
    const std::size_t values = valueEnds.size();
    const std::string_view piece = entry.raw;
    const std::size_t p = entry.offset;
    const xbm::EntryEnds &ends = entry.ends;
    EntryShape shape;
    if (ends.empty() || (entry.lastInData && isClosing(piece))) {
        shape.reading = EntryReading::Nothing;
        return shape;
    }
    shape.reading = EntryReading::Otherwise;
    shape.offset = entryOffset;
    const std::size_t joint = jointIn(piece);
    const std::size_t capital = piece.find("0X");
    const std::size_t tab = piece.find_first_of("\t\v\f");
    if (joint != std::string_view::npos) {
        shape.kind = Finding::Kind::MissingComma;
        shape.offset = p + joint;
        shape.joint = joint;
    } else if (values >= 2 || digitsAfterLastValue(entry, valueEnds)) {
        // Blanks between digits: the rules remove them, a standard reader
        // reads a value on each side.
        shape.kind = Finding::Kind::SpaceInEntry;
    } else if (capital != std::string_view::npos) {
        shape.kind = Finding::Kind::CapitalXPrefix;
        shape.offset = p + capital;
    } else if (tab != std::string_view::npos) {
        shape.kind = Finding::Kind::TabPrefix;
        shape.offset = p + tab;
    } else if (!gives) {
        shape.kind = Finding::Kind::NoDigits;
    } else if (ends.length == 1) {
        shape.kind = Finding::Kind::OneCharacter;
    } else if (ends.length > 2) {
        shape.kind = Finding::Kind::MiddleDropped;
    } else {
        shape.reading = EntryReading::AsUsual;
    }
    return shape;
}

// One entry that the rules read otherwise than its usual meaning (see
// entryShape), and the edit that makes them read the standard reader's
// values `index` on (`values` of them).
void readOddEntry(const xbm::Entry &entry, const EntryShape &shape, std::size_t entryOffset,
                  bool gives, const EntryContext &c, std::uint64_t index,
                  const std::vector<std::size_t> &valueEnds, RecordList &records) {
    const std::size_t values = valueEnds.size();
    const std::string_view piece = entry.raw;
    const xbm::EntryEnds &ends = entry.ends;
    std::string reads(1, ends.first);
    if (ends.length > 1)
        reads += ends.last;
    const std::size_t joint = shape.joint;
    Record r(shape.kind);
    r.offset = shape.offset;
    switch (shape.kind) {
    case Finding::Kind::MissingComma:
        r.message = Message::MissingComma;
        r.args = {quoted(piece), quoted(reads)};
        break;
    case Finding::Kind::CapitalXPrefix:
        r.message = Message::CapitalXPrefix;
        r.args = {quoted(piece), quoted(reads)};
        break;
    case Finding::Kind::TabPrefix:
        r.message = Message::TabInEntry;
        r.args = {quoted(piece), quoted(reads)};
        break;
    case Finding::Kind::NoDigits:
        r.message = Message::NoDigits;
        r.args = {quoted(piece)};
        break;
    case Finding::Kind::SpaceInEntry:
        r.message = Message::SpaceInEntry;
        r.args = {quoted(piece), quoted(reads), number(static_cast<std::uint64_t>(values))};
        break;
    case Finding::Kind::OneCharacter:
        r.message = Message::OneCharacter;
        r.args = {quoted(piece)};
        break;
    default:
        r.message = Message::MiddleDropped;
        r.args = {quoted(piece), quoted(reads)};
        break;
    }
    if (c.valueEdits && index + values <= c.standard.data.size()) {
        // Commas alone do where no value sets padding bits, which the
        // product would print.
        bool anyPadded = false;
        for (std::size_t i = 0; i < values; ++i) {
            bool padded = false;
            standardValue(c.standard, index + i, padded);
            anyPadded |= padded;
        }
        if (joint != std::string_view::npos && values >= 2 && !anyPadded &&
            linesApart(c.text, valueEnds)) {
            // Each value but the last ends a line: a comma after it.
            std::string_view before = piece.substr(0, joint);
            before.remove_prefix(std::min(before.size(), before.find_first_not_of(" \r\n")));
            if (values == 2) {
                r.edit = Message::EditPutComma;
                r.editArgs = {quoted(before.substr(0, before.find_last_not_of(" ") + 1))};
            } else {
                r.edit = Message::EditPutCommas;
                r.editArgs = {std::string(), std::string()};
                r.lineRefs = {{0, valueEnds.front()}, {1, valueEnds[values - 2]}};
                r.endOffset = valueEnds[values - 2];
            }
            for (std::size_t i = 0; i + 1 < values; ++i)
                r.edits.push_back({valueEnds[i], valueEnds[i], ","});
        } else {
            const auto [begin, end] = entryContent(entry, entryOffset);
            std::string written;
            bool padded = false;
            for (std::size_t i = 0; i < values; ++i)
                written += (i ? ", " : "") + hexByte(standardValue(c.standard, index + i, padded));
            const std::string content(c.text.substr(begin, end - begin));
            r.edit = values ? Message::EditWrite : Message::EditDelete;
            r.editArgs = values ? std::vector<std::string>{written, quoted(content)}
                                : std::vector<std::string>{quoted(content)};
            r.edits.push_back({begin, end, written});
            r.warning = values == 1 ? rulesByte(" " + written) != xbm::entryByte(ends)
                                    : values > 1 || gives;
        }
    }
    records.add(std::move(r));
}

// A usual entry, read as a standard reader reads it, that sets padding
// bits beyond the width: the product paints them.
void readPadding(const xbm::Entry &entry, std::size_t entryOffset, const EntryContext &c,
                 std::uint64_t index, RecordList &records) {
    if (!c.valueEdits || index >= c.standard.data.size())
        return;
    bool padded = false;
    const unsigned value = standardValue(c.standard, index, padded);
    if (!padded)
        return;
    const auto [begin, end] = entryContent(entry, entryOffset);
    Record r(Finding::Kind::BlackPadding);
    r.offset = entryOffset;
    r.message = Message::Padding;
    r.args = {number(c.standard.width)};
    r.edit = Message::EditWrite;
    r.editArgs = {hexByte(value), quoted(c.text.substr(begin, end - begin))};
    r.edits.push_back({begin, end, hexByte(value)});
    records.add(std::move(r));
}

// Where an entry's characters start: after the blanks and line breaks
// that lead it.
std::size_t entryStart(const xbm::Entry &entry) {
    std::size_t at = entry.offset;
    for (char ch : entry.raw) {
        if (ch != ' ' && ch != '\r' && ch != '\n')
            break;
        ++at;
    }
    return at;
}

// One entry as the walk over the entries finds it, from the text alone:
// its shape, where its characters start, whether it gives a byte, and the
// standard reader's values it holds (`values` of them, from `index` on).
struct WalkedEntry {
    xbm::Entry entry;
    EntryShape shape;
    std::size_t entryOffset = 0;
    bool gives = false;
    std::uint64_t index = 0;
    // Where, in the text, each of its standard values ends.
    std::vector<std::size_t> valueEnds;
};

WalkedEntry walkedEntry(const xbm::Entry &entry, std::uint64_t index,
                        const std::vector<std::size_t> &valueEnds) {
    WalkedEntry w{entry, {}, entryStart(entry), xbm::entryByte(entry.ends) >= 0, index, valueEnds};
    if (!entry.usual)
        w.shape = entryShape(entry, w.entryOffset, w.gives, valueEnds);
    return w;
}

// The part of the first entry after the lines before the declaration
// (reported on their own), as the entry it is once they are deleted.
xbm::Entry firstEntryTail(const xbm::Entry &entry, std::string_view text,
                          std::size_t firstEntryEnd) {
    xbm::Entry tail = entry;
    tail.offset = firstEntryEnd;
    tail.raw = text.substr(firstEntryEnd, entry.offset + entry.raw.size() - firstEntryEnd);
    std::string removed(tail.raw);
    xbm::applyRemovals(removed);
    tail.ends = xbm::entryEnds(removed);
    tail.usual = xbm::usualEntryDigits(tail.raw) != std::string_view::npos;
    return tail;
}

// The findings of one walked entry against the standard reader's values.
void readEntry(const WalkedEntry &w, const EntryContext &c, RecordList &records) {
    if (w.shape.reading == EntryReading::Otherwise)
        readOddEntry(w.entry, w.shape, w.entryOffset, w.gives, c, w.index, w.valueEnds, records);
    else if (w.shape.reading == EntryReading::AsUsual)
        readPadding(w.entry, w.entryOffset, c, w.index, records);
}

// What the walk over the entries needs of the text.
struct WalkContext {
    std::string_view text;
    std::string_view bytes;
    const XlibHeader &standardHeader;
    std::size_t firstEntryEnd = 0;
};

// Walks the entries of the data as the scanner gives them, each handed to
// `read` with the index of its first standard value and where each of its
// standard values ends (the first entry's part after the lines before the
// declaration in its place), and indexes them; returns the bytes they
// give.
template <typename Read>
std::uint64_t walkEntries(const WalkContext &c, EntryIndex *index, Read &&read,
                          std::size_t *lastValueEnd = nullptr) {
    std::uint64_t bytes = 0, standardIndex = 0;
    StandardValues standard(c.bytes, c.text, c.standardHeader);
    std::vector<std::size_t> ends;
    xbm::Scanner scanner(c.text);
    xbm::Entry entry;
    for (xbm::ScanPlace place = scanner.place(); scanner.next(entry); place = scanner.place()) {
        const std::size_t end = entry.offset + entry.raw.size();
        ends.clear();
        // A usual entry's one value ends at or before its comma.
        if (!(entry.usual && !entry.lastInData && standard.takeUsual(end) &&
              (ends.push_back(end), true)))
            for (std::size_t e; (e = standard.nextEnd()) <= end; standard.take())
                ends.push_back(e);
        // A usual entry's ends are its two digits.
        const bool gives = entry.usual || xbm::entryByte(entry.ends) >= 0;
        if (index)
            index->add(place, gives);
        // The first entry of a text with lines before its declaration holds
        // those lines; they are reported on their own.
        if (entry.offset < c.firstEntryEnd && end > c.firstEntryEnd)
            read(firstEntryTail(entry, c.text, c.firstEntryEnd), standardIndex, ends);
        if (entry.offset >= c.firstEntryEnd)
            read(entry, standardIndex, ends);
        standardIndex += ends.size();
        if (gives)
            ++bytes;
    }
    if (lastValueEnd)
        *lastValueEnd = standard.lastEnd();
    return bytes;
}

// The walk over the entries made before the standard reading is there: the
// entries whose findings need its values are kept for afterwards, in their
// order: the first kListedPerKind entries of each kind that the rules read
// otherwise (the rest are only counted), and the usual entries at the ends
// of the standard reader's rows when its width leaves padding bits, as its
// header gives that width. More of them than one for every kilobyte of
// the text (and a thousand), as a narrow picture of many rows has, and
// the entries are walked again once the reading is there: what is kept
// stays small beside the text.
struct EntryWalk {
    std::uint64_t bytes = 0;
    std::vector<WalkedEntry> kept;
    bool complete = true;
    // The standard reader's width that the padding was looked for at.
    unsigned paddingWidth = 0;
    // Where the last value the standard reader reads ends (npos when the
    // data ends first).
    std::size_t lastValueEnd = std::string_view::npos;
};

std::size_t mostKeptEntries(std::string_view text) { return text.size() / 1024 + 1024; }

EntryWalk walkBeforeStandard(const WalkContext &c, const XlibHeader &standardHeader,
                             EntryIndex *index) {
    EntryWalk walk;
    walk.paddingWidth = standardHeader.width;
    const std::uint64_t rowBytes = standardHeader.stop == XlibHeader::Stop::ArrayFound &&
                                           !standardHeader.shorts && standardHeader.width % 8 != 0
                                       ? (static_cast<std::uint64_t>(standardHeader.width) + 7) / 8
                                       : 0;
    const std::size_t mostKept = mostKeptEntries(c.text);
    walk.bytes = walkEntries(
        c, index,
        [&](const xbm::Entry &entry, std::uint64_t at, const std::vector<std::size_t> &values) {
            // Most entries are usual ones away from a row's end.
            if (entry.usual && (rowBytes == 0 || at % rowBytes != rowBytes - 1))
                return;
            const WalkedEntry w = walkedEntry(entry, at, values);
            if (w.shape.reading == EntryReading::Otherwise) {
                // Kept, listed or not: each names its edit.
            } else if (w.shape.reading == EntryReading::Nothing || rowBytes == 0 ||
                       w.index % rowBytes != rowBytes - 1) {
                return;
            }
            if (!walk.complete)
                return;
            if (walk.kept.size() == mostKept) {
                walk.complete = false;
                walk.kept = {};
                return;
            }
            walk.kept.push_back(w);
        },
        &walk.lastValueEnd);
    return walk;
}

// ---------------------------------------------------------------- data end

// The end of the data as a standard reader reads it: after its last value
// it reads nothing more, the rules read on to the end of the text. Entries
// between that value and the closing brace, and any text after the
// brace's "};" (a comment, a second picture), are read by the rules alone.
struct DataEnd {
    std::size_t lastValueEnd = std::string_view::npos;
    std::size_t extraStart = std::string_view::npos;
    std::size_t brace = std::string_view::npos;
    std::size_t closeEnd = std::string_view::npos; // after "};"
    bool extraEntries = false;
    bool textAfter = false;
};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

DataEnd findDataEnd(std::string_view text, std::size_t lastValueEnd) {
    DataEnd d;
    if (lastValueEnd == std::string_view::npos || lastValueEnd >= text.size())
        return d;
    d.lastValueEnd = lastValueEnd;
    d.brace = text.find('}', lastValueEnd);
    if (d.brace == std::string_view::npos)
        return d;
    // The entry that holds the last value is its own finding; the next
    // comma starts the entries past it.
    d.extraStart = std::min(text.find(',', lastValueEnd), d.brace);
    const std::string_view between = text.substr(d.extraStart, d.brace - d.extraStart);
    d.extraEntries = std::any_of(between.begin(), between.end(), isHexDigit);
    if (d.brace + 1 < text.size() && text[d.brace + 1] == ';') {
        d.closeEnd = d.brace + 2;
        d.textAfter =
            text.substr(d.closeEnd).find_first_not_of(" \t\r\n") != std::string_view::npos;
    }
    return d;
}

// The records of the data's end, with the edits that delete what the rules
// alone read.
void readDataEnd(std::string_view text, const DataEnd &d, bool warning, RecordList &records) {
    if (d.extraEntries) {
        const std::string_view between = text.substr(d.extraStart, d.brace - d.extraStart);
        Record r(Finding::Kind::ExtraEntries);
        r.offset = d.extraStart + between.find_first_not_of(" ,\t\r\n");
        r.warning = warning;
        r.message = Message::ExtraEntries;
        r.edit = Message::EditDeleteExtraEntries;
        r.edits.push_back({d.extraStart, d.brace, " "});
        records.add(std::move(r));
    }
    if (d.textAfter) {
        const std::string_view rest = text.substr(d.closeEnd);
        std::size_t end = text.size();
        if (text.ends_with("\r\n") && end - 2 >= d.closeEnd)
            end -= 2;
        Record r(Finding::Kind::TextAfterData);
        r.offset = d.closeEnd + rest.find_first_not_of(" \t\r\n");
        r.endOffset = end;
        r.warning = warning;
        r.message = Message::TextAfterData;
        r.edit = Message::EditDeleteAfterData;
        r.editArgs = {std::string()};
        r.lineRefs = {{0, r.offset}};
        r.edits.push_back({d.closeEnd, end, std::string()});
        records.add(std::move(r));
    }
}

// "static short": a standard reader reads two bytes from each entry (the
// X10 layout), the rules one. The edit declares bytes and writes the
// standard reader's bytes as the entries, twelve a line, up to the data's
// brace. False when the text has no such place to write them.
bool readShortValues(const TextLayout &layout, int declarationLine, std::size_t dataStart,
                     const DataEnd &dataEnd, const StandardReading &standard,
                     const std::string &lineBreak, RecordList &records) {
    if (declarationLine < 1 || dataEnd.brace == std::string_view::npos || dataStart > dataEnd.brace)
        return false;
    const std::string_view declaration = layout.line(declarationLine);
    const std::size_t word = declaration.find("short");
    if (word == std::string_view::npos)
        return false;
    constexpr int kEntriesALine = 12;
    const std::size_t rowBytes = static_cast<std::size_t>(standard.width + 7) / 8;
    std::string entries;
    bool padded = false;
    for (std::size_t i = 0; i < standard.data.size(); ++i) {
        entries += i % kEntriesALine == 0 ? "   " : " ";
        entries += hexByte(rowBytes ? standardValue(standard, i, padded) : 0);
        if (i + 1 < standard.data.size()) {
            entries += ',';
            if (i % kEntriesALine == kEntriesALine - 1)
                entries += lineBreak;
        }
    }
    Record r(Finding::Kind::ShortValues);
    r.offset = layout.lineStart(declarationLine) + word;
    r.message = Message::ShortValues;
    r.edit = Message::EditBytesForShorts;
    r.edits.push_back({r.offset, r.offset + 5, "unsigned char"});
    r.edits.push_back({dataStart, dataEnd.brace, entries + " "});
    records.add(std::move(r));
    return true;
}

// The entry as the rules read it once what follows the data's "};" is
// deleted: the entry that runs on past it ends there.
xbm::Entry entryBeforeDataEnd(const xbm::Entry &entry, std::string_view text,
                              std::size_t closeEnd) {
    xbm::Entry head = entry;
    head.raw = text.substr(entry.offset, closeEnd - entry.offset);
    head.lastInData = true;
    std::string removed(head.raw);
    xbm::applyRemovals(removed);
    head.ends = xbm::entryEnds(removed);
    head.usual = false;
    return head;
}

// Whether the first entry, holding the lines before the declaration, is
// read otherwise than its part after them.
bool firstEntryChanged(std::string_view text, std::size_t firstEntryEnd) {
    if (firstEntryEnd == 0)
        return false;
    xbm::Scanner scanner(text);
    xbm::Entry entry;
    if (!scanner.next(entry) || entry.offset + entry.raw.size() <= firstEntryEnd)
        return false;
    const std::string_view tail =
        text.substr(firstEntryEnd, entry.offset + entry.raw.size() - firstEntryEnd);
    return rulesByte(std::string(tail)) != xbm::entryByte(entry.ends);
}

// ---------------------------------------------------------------- pixels

// The pixels of the rules' picture against the standard reader's inside
// the declared rectangle, and the black pixels outside it.
struct PixelComparison {
    std::uint64_t differing = 0, unpainted = 0, blackOutside = 0, blackPadding = 0;
    int firstDifferX = -1, firstDifferY = -1;
    int firstPaddingX = -1, firstPaddingY = -1;
    int firstOutsideX = -1, firstOutsideY = -1;
};

// A row of bits, the leftmost pixel in a byte's most significant bit.
using BitRow = std::vector<std::uint8_t>;

std::uint8_t bitsFrom(std::size_t from) { return static_cast<std::uint8_t>(0xFF >> from); }

// The set bits of `row` in [from, to), and the first of them (-1 if none).
std::uint64_t countBits(const BitRow &row, std::size_t from, std::size_t to, int &first) {
    std::uint64_t count = 0;
    first = -1;
    if (from >= to)
        return 0;
    const std::size_t firstByte = from / 8, lastByte = (to - 1) / 8;
    const auto take = [&](std::size_t byte, std::uint8_t bits) {
        if (bits == 0)
            return;
        if (first < 0)
            first = static_cast<int>(byte * 8) + std::countl_zero(bits);
        count += static_cast<unsigned>(std::popcount(bits));
    };
    const auto lastBits = [&](std::uint8_t bits) {
        return to % 8 ? static_cast<std::uint8_t>(bits & ~bitsFrom(to % 8)) : bits;
    };
    std::uint8_t bits = static_cast<std::uint8_t>(row[firstByte] & bitsFrom(from % 8));
    if (firstByte == lastByte) {
        take(firstByte, lastBits(bits));
        return count;
    }
    take(firstByte, bits);
    std::size_t byte = firstByte + 1;
    // Eight bytes at a time between the ends: most words of a row that
    // agrees are all zero.
    for (; byte + 8 <= lastByte; byte += 8) {
        std::uint64_t word;
        std::memcpy(&word, row.data() + byte, sizeof word);
        if (word == 0)
            continue;
        for (std::size_t b = byte; first < 0; ++b)
            if (row[b] != 0)
                first = static_cast<int>(b * 8) + std::countl_zero(row[b]);
        count += static_cast<unsigned>(std::popcount(word));
    }
    for (; byte < lastByte; ++byte)
        take(byte, row[byte]);
    take(lastByte, lastBits(row[lastByte]));
    return count;
}

// Row y of the picture, `length` pixels: its black pixels and its painted
// ones.
void pictureRow(const Picture &picture, int y, std::size_t length, BitRow &black, BitRow &painted) {
    const std::size_t bytes = (length + 7) / 8;
    black.assign(bytes, 0);
    painted.assign(bytes, 0);
    if (y >= picture.height())
        return;
    const auto width = static_cast<std::size_t>(picture.width());
    std::memcpy(black.data(), picture.blackRow(y), (width + 7) / 8);
    if (width % 8)
        black[width / 8] &= static_cast<std::uint8_t>(~bitsFrom(width % 8));
    if (picture.paintedAsPrefixes()) {
        const auto end = static_cast<std::size_t>(picture.paintedEnd(y));
        std::memset(painted.data(), 0xFF, end / 8);
        if (end % 8)
            painted[end / 8] = static_cast<std::uint8_t>(~bitsFrom(end % 8));
    } else {
        for (int x = 0; x < picture.width(); ++x)
            if (picture.isPainted(x, y))
                painted[static_cast<std::size_t>(x) / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
}

// Each byte with its eight bits in reverse order.
constexpr std::array<std::uint8_t, 256> makeReversedBytes() {
    std::array<std::uint8_t, 256> r{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if (b >> i & 1)
                r[b] = static_cast<std::uint8_t>(r[b] | 0x80 >> i);
    return r;
}
constexpr auto kReversedBytes = makeReversedBytes();

// Row y of the standard reader's picture in the same layout (XBM keeps the
// leftmost pixel in a byte's least significant bit).
void standardRow(const StandardReading &standard, int y, std::size_t length, BitRow &row) {
    const std::size_t rowBytes = static_cast<std::size_t>(standard.width + 7) / 8;
    row.assign((length + 7) / 8, 0);
    const std::uint8_t *source = standard.data.data() + static_cast<std::size_t>(y) * rowBytes;
    std::size_t i = 0;
    // Eight bytes at a time, each byte's bits swapped in halves, pairs and
    // single bits.
    for (; i + 8 <= rowBytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, source + i, sizeof w);
        w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
        w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
        w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
        std::memcpy(row.data() + i, &w, sizeof w);
    }
    for (; i < rowBytes; ++i)
        row[i] = kReversedBytes[source[i]];
}

PixelComparison comparePixels(const Picture &picture, const StandardReading &standard,
                              int rowPixels) {
    PixelComparison c;
    const int w = standard.width, h = standard.height;
    const auto uw = static_cast<std::size_t>(w);
    const std::size_t length = std::max(uw, static_cast<std::size_t>(picture.width()));
    BitRow black, painted, reference, scratch;
    int first = -1;
    for (int y = 0; y < std::max(h, picture.height()); ++y) {
        pictureRow(picture, y, length, black, painted);
        // Outside the declared rectangle: the whole row below it, the part
        // right of it above.
        const std::size_t outsideFrom = y < h ? uw : 0;
        if (const auto n = countBits(black, outsideFrom, length, first)) {
            if (c.blackOutside == 0)
                c.firstOutsideX = first, c.firstOutsideY = y;
            c.blackOutside += n;
        }
        const std::size_t paddingEnd =
            std::min(length, static_cast<std::size_t>(std::max(rowPixels, 0)));
        if (uw < paddingEnd) {
            if (const auto n = countBits(black, uw, paddingEnd, first)) {
                if (c.blackPadding == 0)
                    c.firstPaddingX = first, c.firstPaddingY = y;
                c.blackPadding += n;
            }
        }
        if (y >= h)
            continue;
        standardRow(standard, y, length, reference);
        scratch.resize(black.size());
        for (std::size_t i = 0; i < black.size(); ++i)
            scratch[i] = static_cast<std::uint8_t>(~painted[i]);
        c.unpainted += countBits(scratch, 0, uw, first);
        for (std::size_t i = 0; i < black.size(); ++i)
            scratch[i] = static_cast<std::uint8_t>((black[i] ^ reference[i]) & painted[i]);
        if (const auto n = countBits(scratch, 0, uw, first)) {
            if (c.differing == 0)
                c.firstDifferX = first, c.firstDifferY = y;
            c.differing += n;
        }
    }
    return c;
}

// The records of the pixels and the rows: what the product prints against
// what the standard reader shows.
// Whether a byte-order mark at the start is why the standard reader finds
// no array: it reads the mark as part of line 1, which is then no #define.
bool byteOrderMarkHidesHeader(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") &&
           xlibReadHeader(bytes).stop != XlibHeader::Stop::ArrayFound &&
           xlibReadHeader(bytes.substr(3)).stop == XlibHeader::Stop::ArrayFound;
}

void comparePicture(const CheckReport &report, const PixelComparison &pixels, std::size_t rowBytes,
                    const std::function<std::size_t(int, int)> &entryOf, bool paddingByEntry,
                    bool nothingPainted, bool markHidesHeader, RecordList &records) {
    const std::string size =
        report.standard.ok ? number(report.standard.width) + " x " + number(report.standard.height)
                           : std::string();
    if (report.declaredHeight >= 0 && rowBytes > 0 &&
        (report.fullRows != static_cast<std::uint64_t>(report.declaredHeight) || report.partialRow))
        records.add(Finding::Kind::RowCount, kWhole,
                    report.partialRow ? Message::RowCountPartial : Message::RowCount,
                    {number(report.bytesDecoded), number(report.fullRows),
                     number(static_cast<std::uint64_t>(rowBytes)), number(report.declaredHeight)});
    if (pixels.blackPadding > 0 && !paddingByEntry)
        records.add(Finding::Kind::BlackPadding,
                    entryOf(pixels.firstPaddingX, pixels.firstPaddingY), Message::BlackPadding,
                    {number(report.standard.width), number(pixels.blackPadding),
                     number(pixels.firstPaddingX), number(pixels.firstPaddingY)});
    if (!report.standard.ok) {
        Record r(Finding::Kind::StandardRefuses);
        r.offset = report.standard.failureOffset;
        r.message = markHidesHeader ? Message::ByteOrderMarkHides : Message::Verbatim;
        r.args = {report.standard.failure};
        records.add(std::move(r));
    } else {
        if (pixels.differing > 0)
            records.add(Finding::Kind::PixelsDiffer,
                        entryOf(pixels.firstDifferX, pixels.firstDifferY), Message::PixelsDiffer,
                        {size, number(pixels.differing), number(pixels.firstDifferX),
                         number(pixels.firstDifferY)});
        if (pixels.unpainted > 0)
            records.add(Finding::Kind::PixelsDiffer, kWhole, Message::PixelsUnpainted,
                        {size, number(pixels.unpainted)});
        if (pixels.blackOutside > pixels.blackPadding)
            records.add(Finding::Kind::PixelsDiffer, kWhole, Message::BlackOutside,
                        {size, number(pixels.blackOutside - pixels.blackPadding),
                         number(pixels.firstOutsideX), number(pixels.firstOutsideY)});
    }
    if (nothingPainted)
        records.add(Finding::Kind::NothingPainted, kWhole, Message::NothingPainted);
}

// ---------------------------------------------------------------- wording

// Findings of one kind on consecutive lines, each a comma at a line's end,
// become one finding with a range of lines.
void mergeMissingCommas(const TextLayout &layout, RecordList &records) {
    std::vector<Record> &list = records.records();
    std::vector<Record> merged;
    for (Record &r : list) {
        if (!merged.empty()) {
            Record &last = merged.back();
            const bool commas =
                r.kind == Finding::Kind::MissingComma && last.kind == r.kind &&
                r.edit == Message::EditPutComma &&
                (last.edit == Message::EditPutComma || last.edit == Message::EditPutCommas);
            const int lastLine =
                layout.position(last.endOffset == kWhole ? last.offset : last.endOffset).first;
            if (commas && layout.position(r.offset).first == lastLine + 1) {
                if (last.edit == Message::EditPutComma) {
                    last.edit = Message::EditPutCommas;
                    last.editArgs = {std::string(), std::string()};
                    last.lineRefs = {{0, last.offset}};
                    last.message = Message::MissingCommas;
                    last.args.clear();
                }
                last.endOffset = r.offset;
                last.lineRefs.resize(1);
                last.lineRefs.emplace_back(1, r.offset);
                last.edits.insert(last.edits.end(), r.edits.begin(), r.edits.end());
                continue;
            }
        }
        merged.push_back(std::move(r));
    }
    list = std::move(merged);
}

// The records worded, at the file's lines and columns: every text offset
// they name is mapped to the file's bytes and then to its lines in one
// pass each.
std::vector<Finding> wordFindings(const RecordList &records, std::string_view text,
                                  std::optional<std::string_view> file) {
    std::vector<std::size_t> offsets;
    const auto want = [&](std::size_t offset) {
        if (offset != kWhole)
            offsets.push_back(offset);
    };
    for (const Record &r : records.records()) {
        if (r.kind != Finding::Kind::StandardRefuses)
            want(r.offset);
        want(r.endOffset);
        for (const auto &ref : r.lineRefs)
            want(ref.second);
        for (const PendingEdit &e : r.edits) {
            want(e.begin);
            want(e.end);
        }
    }
    for (std::size_t k = 0; k < RecordList::kKinds; ++k)
        for (const PendingEdit &e : records.unlistedEdits(k)) {
            want(e.begin);
            want(e.end);
        }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<std::size_t> bytes = offsets;
    const std::string_view source = file ? *file : text;
    if (file)
        byteOffsetsOfText(*file, bytes);
    const std::vector<FilePosition> positions = filePositions(source, bytes);
    const auto index = [&](std::size_t offset) {
        return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                        offsets.begin());
    };
    const auto at = [&](std::size_t offset) -> const FilePosition & {
        return positions[index(offset)];
    };

    // An edit at the file's offsets, lines and columns.
    const auto fileEdit = [&](const PendingEdit &e) {
        const FilePosition &b = at(e.begin), &end = at(e.end);
        // What the text's start replaces starts at the file's: a
        // byte-order mark goes with the line it stands before.
        const bool fromStart = e.begin == 0 && e.end > 0;
        return Edit{fromStart ? 0 : bytes[index(e.begin)],
                    bytes[index(e.end)],
                    fromStart ? 1 : b.line,
                    fromStart ? 1 : b.column,
                    end.line,
                    end.column,
                    e.text};
    };
    std::vector<Finding> findings;
    for (const Record &r : records.records()) {
        Finding f;
        f.kind = r.kind;
        f.warning = r.warning;
        if (r.kind == Finding::Kind::StandardRefuses) {
            // The standard reader's place is in the bytes it read.
            if (r.offset != kWhole && r.offset <= source.size()) {
                const FilePosition p = filePositions(source, {r.offset}).front();
                f.line = p.line;
                f.column = p.column;
            }
        } else if (r.offset != kWhole) {
            f.line = at(r.offset).line;
            f.column = at(r.offset).column;
            f.textOffset = f.textEnd = r.offset;
        }
        f.endLine = r.endOffset != kWhole ? at(r.endOffset).line : f.line;
        std::vector<std::string> editArgs = r.editArgs;
        for (const auto &[arg, offset] : r.lineRefs)
            editArgs[arg] = number(at(offset).line);
        std::string reason = wordMessage(r.message, r.args);
        f.reason = reason;
        if (r.edit) {
            f.edit = wordMessage(*r.edit, editArgs);
            f.message = f.edit + ": " + reason;
        } else {
            f.message = std::move(reason);
        }
        for (const PendingEdit &e : r.edits)
            f.edits.push_back(fileEdit(e));
        for (const PendingEdit &e : r.edits) {
            f.textEnd = std::max(f.textEnd == kWhole ? 0 : f.textEnd, e.end);
            f.textBegin = std::min(f.textBegin, e.begin);
        }
        findings.push_back(std::move(f));
    }
    // The findings past the listed ones of a kind: counted, with all their
    // edits.
    for (std::size_t k = 0; k < RecordList::kKinds; ++k)
        if (records.count(k) > kListedPerKind) {
            Finding f;
            f.kind = static_cast<Finding::Kind>(k);
            f.message =
                wordMessage(Message::MoreLikeThis, {number(records.count(k) - kListedPerKind)});
            f.reason = f.message;
            for (const PendingEdit &e : records.unlistedEdits(k))
                f.edits.push_back(fileEdit(e));
            findings.push_back(std::move(f));
        }
    return findings;
}

} // namespace

// What the rules read of the text, before the standard reading is there.
struct TextCheck::Reading {
    Reading(std::string_view t, const WorkProgress &p, std::optional<std::string_view> f,
            const CheckKeeps &k)
        : text(t), fileBytes(f), keep(k), progress(p), layout(text) {}
    std::string_view text;
    std::optional<std::string_view> fileBytes;
    CheckKeeps keep;
    const WorkProgress &progress;
    TextLayout layout;
    Declarations declared;
    xbm::Header header;
    // Where the standard reader's values start, and whether they are bytes.
    XlibHeader standardHeader;
    std::size_t firstEntryEnd = 0;
    bool firstEntryChanged = false;
    int declarationLine = 0; // the standard reader's, in the text
    Picture picture;
    EntryIndex ownEntries;
    EntryWalk walk;

    EntryIndex &entries() { return keep.entries ? *keep.entries : ownEntries; }
    // The bytes the standard reader reads: the file's, else the text.
    std::string_view bytes() const { return fileBytes ? *fileBytes : text; }
    WalkContext walkContext() const { return {text, bytes(), standardHeader, firstEntryEnd}; }
};

// The stages, each about as long as the others on a large text.
constexpr int kStages = 4;

TextCheck::TextCheck(std::string name, std::string_view text, const WorkProgress &progress,
                     std::optional<std::string_view> fileBytes, const CheckKeeps &keep)
    : name_(std::move(name)) {
    progress.checkpoint(0, kStages);
    reading_ = std::make_unique<Reading>(text, progress, fileBytes, keep);
    Reading &r = *reading_;
    progress.checkpoint(1, kStages);
    r.declared = findDeclarations(text, r.layout);
    r.header = xbm::readHeader(text);
    r.standardHeader = xlibReadHeader(r.bytes());
    if (r.standardHeader.stop == XlibHeader::Stop::ArrayFound && r.standardHeader.dataOffset > 0)
        r.declarationLine =
            r.layout
                .position(TextOffsetsOfBytes(r.bytes()).textOffset(r.standardHeader.dataOffset - 1))
                .first;
    if (r.declared.braceLine >= r.header.dataLine)
        r.firstEntryEnd =
            r.layout.lineStart(r.declared.braceLine) + r.layout.line(r.declared.braceLine).size();
    r.firstEntryChanged = firstEntryChanged(text, r.firstEntryEnd);
    r.picture = renderXbmText(text);
    progress.checkpoint(2, kStages);
    r.entries() = EntryIndex(text, r.header.width);
    r.walk = walkBeforeStandard(r.walkContext(), r.standardHeader, &r.entries());
    progress.checkpoint(3, kStages);
}

TextCheck::~TextCheck() = default;

CheckReport TextCheck::finish(StandardReading standard) {
    Reading &r = *reading_;
    const std::string_view text = r.text;
    CheckReport report;
    report.name = std::move(name_);
    report.standard = std::move(standard);
    report.declaredWidth = report.standard.ok ? report.standard.width : r.declared.width;
    report.declaredHeight = report.standard.ok ? report.standard.height : r.declared.height;

    // Reading, first the header.
    RecordList records;
    report.rulesWidth = r.header.width;
    const HeaderContext headerContext{r.header,         r.layout,    r.declared,
                                      report.standard,  r.fileBytes, r.firstEntryChanged,
                                      r.declarationLine};
    readHeaderLines(headerContext, report.declaredWidth, records);

    // The pixels, whose first differences name the entries they come from.
    const Picture &picture = r.picture;
    report.paintedWidth = picture.width();
    report.paintedHeight = picture.height();
    const int rowPixels = report.rulesWidth > 0 && report.rulesWidth <= kMaxRowPixels
                              ? 8 * ((report.rulesWidth + 7) / 8)
                              : 0;
    PixelComparison pixels;
    if (report.standard.ok)
        pixels = comparePixels(picture, report.standard, rowPixels);
    report.pixelsDiffering = pixels.differing;
    report.pixelsUnpainted = pixels.unpainted;
    report.blackOutside = pixels.blackOutside;

    // The entries' findings, from the entries the walk kept (or from a
    // walk again, when it could not keep them all or looked for padding at
    // another width than the standard reader's).
    EntryContext entries{text, report.standard};
    entries.valueEdits = report.standard.ok && !r.standardHeader.shorts &&
                         r.standardHeader.stop == XlibHeader::Stop::ArrayFound;
    entries.firstEntryEnd = r.firstEntryEnd;
    // What follows the standard reader's last value is reported on its
    // own: the entries past it are not read one by one.
    const bool same = report.standard.ok && pixels.differing == 0 && pixels.unpainted == 0 &&
                      pixels.blackOutside == 0;
    const bool shorts = report.standard.ok && r.standardHeader.shorts &&
                        r.standardHeader.stop == XlibHeader::Stop::ArrayFound;
    DataEnd dataEnd = report.standard.ok && (entries.valueEdits || shorts)
                          ? findDataEnd(text, r.walk.lastValueEnd)
                          : DataEnd();
    // Sixteen-bit values: the data is written anew, byte by byte, which
    // takes in any entries past the last value.
    // The entries start on the line after the brace's where it stands on a
    // later line, since it joins the declaration's.
    std::size_t shortsStart = TextOffsetsOfBytes(r.bytes()).textOffset(r.standardHeader.dataOffset);
    const int braceLine = r.declared.braceLine;
    if (braceLine > r.declarationLine && braceLine > 0 && braceLine < r.layout.lineCount()) {
        // Entries after the brace get a line break of the join's.
        const std::string_view braceText = r.layout.line(braceLine);
        const std::size_t afterBrace = braceText.find('{') + 1;
        shortsStart = std::max(shortsStart, braceText.find_first_not_of(" \t", afterBrace) ==
                                                    std::string_view::npos
                                                ? r.layout.lineStart(braceLine + 1)
                                                : r.layout.lineStart(braceLine) + afterBrace);
    }
    const bool shortsRewritten =
        shorts && readShortValues(r.layout, r.declarationLine, shortsStart, dataEnd,
                                  report.standard, lineBreakOf(r.fileBytes), records);
    if (shortsRewritten)
        dataEnd.extraEntries = false;
    readDataEnd(text, dataEnd, !same, records);
    const auto readUpToDataEnd = [&](const WalkedEntry &w) {
        if (shortsRewritten)
            return;
        const std::size_t end = w.entry.offset + w.entry.raw.size();
        if (dataEnd.extraEntries && w.entry.offset >= dataEnd.extraStart)
            return;
        if (dataEnd.textAfter && w.entry.offset < dataEnd.closeEnd && end > dataEnd.closeEnd) {
            readEntry(walkedEntry(entryBeforeDataEnd(w.entry, text, dataEnd.closeEnd), w.index,
                                  w.valueEnds),
                      entries, records);
            return;
        }
        if (dataEnd.textAfter && w.entry.offset >= dataEnd.closeEnd)
            return;
        readEntry(w, entries, records);
    };
    if (r.walk.complete &&
        (!entries.valueEdits || report.standard.width == static_cast<int>(r.walk.paddingWidth))) {
        for (const WalkedEntry &w : r.walk.kept)
            readUpToDataEnd(w);
    } else {
        walkEntries(
            r.walkContext(), nullptr,
            [&](const xbm::Entry &entry, std::uint64_t at, const std::vector<std::size_t> &values) {
                readUpToDataEnd(walkedEntry(entry, at, values));
            });
    }
    report.bytesDecoded = r.walk.bytes;
    r.walk = EntryWalk();
    progress().checkpoint(kStages, kStages);

    const std::size_t rowBytes = static_cast<std::size_t>(rowPixels / 8);
    if (rowBytes > 0) {
        report.fullRows = report.bytesDecoded / rowBytes;
        report.partialRow = report.bytesDecoded % rowBytes != 0;
    } else {
        report.fullRows = 2 * report.bytesDecoded;
    }
    const EntryIndex &index = r.entries();
    const auto entryOf = [&](int x, int y) -> std::size_t {
        const auto entry = index.entryGivingByte(byteOfPixel(report.rulesWidth, x, y));
        return entry ? entryStart(*entry) : 0;
    };
    comparePicture(report, pixels, rowBytes, entryOf, entries.valueEdits, picture.empty(),
                   !report.standard.ok && byteOrderMarkHidesHeader(r.bytes()), records);

    mergeMissingCommas(r.layout, records);
    report.findings = wordFindings(records, text, r.fileBytes);
    report.verdict = same ? Verdict::SameAsStandard : Verdict::Differs;
    if (r.keep.printed)
        *r.keep.printed = std::move(r.picture);
    reading_.reset();
    return report;
}

const WorkProgress &TextCheck::progress() const { return reading_->progress; }

CheckReport checkXbmText(std::string name, std::string_view text, StandardReading standard,
                         const WorkProgress &progress, std::optional<std::string_view> fileBytes,
                         const CheckKeeps &keep) {
    TextCheck check(std::move(name), text, progress, fileBytes, keep);
    return check.finish(std::move(standard));
}

int exitStatus(const std::vector<CheckReport> &reports) {
    int status = 0;
    for (const CheckReport &r : reports)
        status = std::max(status, static_cast<int>(r.verdict));
    return status;
}

} // namespace quiventa
