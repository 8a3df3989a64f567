// The check's reading of the entries: what the rules read from each against
// the standard reader's values in the same characters, and the end of the
// data, as records with their edits.
#pragma once

#include "core/check/checkrecords.h"
#include "core/check/entryindex.h"
#include "core/check/textlayout.h"
#include "core/memory/readpages.h"
#include "core/text/pastedtext.h"
#include "core/xbm/xbmscanner.h"
#include "core/xlib/standardreading.h"
#include "core/xlib/xlibheader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa::checking {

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
    // A usual entry that ends at `end` (its comma, in the text) holds
    // exactly the next value: taken without reading it again, the reading
    // going on from the comma's place in the bytes.
    bool takeUsual(std::size_t end) {
        if (left_ == 0 || nextEnd_ != kUnread)
            return false;
        at_ = identity_ ? end : map_.byteOffset(end);
        if (--left_ == 0)
            lastEnd_ = end;
        return true;
    }
    // How many usual entries in a row takeUsualRun() can take: all but the
    // last value, whose end the reading keeps.
    std::uint64_t usualRoom() const { return left_ == 0 ? 0 : left_ - 1; }
    // takeUsual() for `count` usual entries in a row (at most usualRoom()),
    // the last of them ending at `end`. A value read ahead (after an entry
    // of another shape) is the first of them: every value that ends within
    // the entries before was taken with them, so it starts after their last
    // comma. Then the value after the run is read ahead, as the walk of one
    // entry at a time leaves it, which takes the values of the entries
    // that follow at their own ends.
    void takeUsualRun(std::size_t end, std::uint64_t count) {
        const bool readAhead = nextEnd_ != kUnread;
        at_ = identity_ ? end : map_.byteOffset(end);
        left_ -= count;
        nextEnd_ = kUnread;
        if (readAhead)
            nextEnd();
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

// What the walk over the entries needs of the text.
struct WalkContext {
    std::string_view text;
    std::string_view bytes;
    const XlibHeader &standardHeader;
    std::size_t firstEntryEnd = 0;
    // Hears of the text's pages that the walk has passed.
    const memory::ReadPages *pages = nullptr;
};

// Where an entry's characters start: after the blanks and line breaks
// that lead it.
std::size_t entryStart(const xbm::Entry &entry);

WalkedEntry walkedEntry(const xbm::Entry &entry, std::uint64_t index,
                        const std::vector<std::size_t> &valueEnds);

// The part of the first entry after the lines before the declaration
// (reported on their own), as the entry it is once they are deleted.
xbm::Entry firstEntryTail(const xbm::Entry &entry, std::string_view text,
                          std::size_t firstEntryEnd);

// The findings of one walked entry against the standard reader's values.
void readEntry(const WalkedEntry &w, const EntryContext &c, RecordList &records);

EntryWalk walkBeforeStandard(const WalkContext &c, const XlibHeader &standardHeader,
                             EntryIndex *index);

DataEnd findDataEnd(std::string_view text, std::size_t lastValueEnd);

// The records of the data's end, with the edits that delete what the rules
// alone read.
void readDataEnd(std::string_view text, const DataEnd &d, bool warning, RecordList &records);

// "static short": a standard reader reads two bytes from each entry (the
// X10 layout), the rules one. The edit declares bytes and writes the
// standard reader's bytes as the entries, twelve a line, up to the data's
// brace. False when the text has no such place to write them.
bool readShortValues(const TextLayout &layout, int declarationLine, std::size_t dataStart,
                     const DataEnd &dataEnd, const StandardReading &standard,
                     const std::string &lineBreak, RecordList &records);

// The entry as the rules read it once what follows the data's "};" is
// deleted: the entry that runs on past it ends there.
xbm::Entry entryBeforeDataEnd(const xbm::Entry &entry, std::string_view text, std::size_t closeEnd);

// Whether the first entry, holding the lines before the declaration, is
// read otherwise than its part after them.
bool firstEntryChanged(std::string_view text, std::size_t firstEntryEnd);

// Walks the entries of the data as the scanner gives them, each handed to
// `read` with the index of its first standard value and where each of its
// standard values ends (the first entry's part after the lines before the
// declaration in its place), and indexes them; returns the bytes they
// give. A usual entry is handed only where its standard value ends a row
// of `rowBytes` values (never for 0): elsewhere it holds exactly its value
// and no finding. Runs of such entries are passed by the scanner in one go
// (see Scanner::passUsualEntries) unless `entryByEntry` is set, which the
// tests use to hold the runs to the walk of one entry at a time.
template <typename Read>
std::uint64_t walkEntries(const WalkContext &c, EntryIndex *index, std::uint64_t rowBytes,
                          Read &&read, std::size_t *lastValueEnd = nullptr,
                          bool entryByEntry = false) {
    std::uint64_t bytes = 0, standardIndex = 0;
    StandardValues standard(c.bytes, c.text, c.standardHeader);
    std::vector<std::size_t> ends;
    xbm::Scanner scanner(c.text);
    xbm::Entry entry;
    std::size_t nextPassed = memory::kReadPagesStep;
    for (xbm::ScanPlace place = scanner.place();; place = scanner.place()) {
        if (c.pages && place.offset >= nextPassed) {
            memory::passedPages(c.pages, c.text, place.offset);
            nextPassed = place.offset + memory::kReadPagesStep;
        }
        if (!entryByEntry && place.offset >= c.firstEntryEnd) {
            // The usual entries up to the next one that is handed, the
            // standard reader's last value and the next place the index
            // keeps, each giving a byte and taking one value.
            std::uint64_t most = standard.usualRoom();
            if (rowBytes)
                most = std::min(most, rowBytes - 1 - standardIndex % rowBytes);
            if (index)
                most = std::min(most, index->runRoom());
            if (const std::uint64_t run = most ? scanner.passUsualEntries(most) : 0) {
                standard.takeUsualRun(scanner.place().offset - 1, run);
                if (index)
                    index->addRun(place, run);
                standardIndex += run;
                bytes += run;
                continue;
            }
        }
        if (!scanner.next(entry))
            break;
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
        const auto handed = [&](const xbm::Entry &e) {
            return !e.usual || (rowBytes && standardIndex % rowBytes == rowBytes - 1);
        };
        // The first entry of a text with lines before its declaration holds
        // those lines; they are reported on their own.
        if (entry.offset < c.firstEntryEnd && end > c.firstEntryEnd) {
            const xbm::Entry tail = firstEntryTail(entry, c.text, c.firstEntryEnd);
            if (handed(tail))
                read(tail, standardIndex, ends);
        }
        if (entry.offset >= c.firstEntryEnd && handed(entry))
            read(entry, standardIndex, ends);
        standardIndex += ends.size();
        if (gives)
            ++bytes;
    }
    if (lastValueEnd)
        *lastValueEnd = standard.lastEnd();
    return bytes;
}

} // namespace quiventa::checking
