#include "checkentries.h"

#include "core/xbm/xbmtextrules.h"

#include <algorithm>

namespace quiventa::checking {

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
        c, index, rowBytes,
        [&](const xbm::Entry &entry, std::uint64_t at, const std::vector<std::size_t> &values) {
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

} // namespace quiventa::checking
