#include "checkheader.h"

#include <algorithm>

namespace quiventa::checking {

// What a line before the array's brace holds, in a word or two, for one
// line and for several.
struct LineKind {
    Message one;
    Message many;
};
LineKind describeLine(std::string_view line, bool isDeclaration) {
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return {Message::LineBlank, Message::LinesBlank};
    if (line.find("_hot") != std::string_view::npos && line.find("#define") == 0)
        return {Message::LineHotSpot, Message::LinesHotSpot};
    if (line.find("#define") == 0)
        return {Message::LineDefine, Message::LinesDefine};
    if (line.find("/*") != std::string_view::npos || line.find("//") == 0 ||
        line.find("*/") != std::string_view::npos || line.find(" *") == 0)
        return {Message::LineComment, Message::LinesComment};
    if (isDeclaration)
        return {Message::LineDeclaration, Message::LinesDeclaration};
    return {Message::LinePlain, Message::LinesPlain};
}

// What lines first to last hold: "comments and a blank line", as words
// (a list of two, or the first and a list of the rest).
Words describeLines(const TextLayout &layout, int first, int last) {
    std::vector<std::pair<LineKind, int>> kinds; // with its count
    for (int n = first; n <= last; ++n) {
        const LineKind kind = describeLine(layout.line(n), false);
        auto it = std::find_if(kinds.begin(), kinds.end(),
                               [&](const auto &k) { return k.first.one == kind.one; });
        if (it == kinds.end())
            kinds.emplace_back(kind, 1);
        else
            ++it->second;
    }
    const auto wordsOf = [&](std::size_t i) {
        return Words{kinds[i].second == 1 ? kinds[i].first.one : kinds[i].first.many, {}, {}};
    };
    Words out = wordsOf(kinds.size() - 1);
    for (std::size_t i = kinds.size() - 1; i-- > 0;)
        out = Words{i + 2 == kinds.size() ? Message::ListOfTwo : Message::ListOfMore,
                    {},
                    {WordsArg{0, wordsOf(i)}, WordsArg{1, std::move(out)}}};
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
        r.editArgs = {std::string(), std::string(), std::string()};
        if (first == last)
            r.editArgs.pop_back();
        r.editWordArgs = {{r.editArgs.size() - 1, describeLines(c.layout, first, last)}};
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
        r.editArgs = {quoted(line.substr(valueEnd)), std::string(), "1"};
        r.editWordArgs = {{1, Words{Message::TheWidth, {}, {}}}};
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
        Record r(Finding::Kind::ExtraLines);
        r.offset = layout.lineStart(n);
        r.message = Message::ExtraLine;
        r.args = {number(n), std::string(), dataLine};
        r.wordArgs = {{1, Words{kind.one, {}, {}}}};
        records.add(std::move(r));
    }
    return firstEntryEnd;
}

} // namespace quiventa::checking
