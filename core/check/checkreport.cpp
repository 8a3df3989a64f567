#include "checkreport.h"

#include "core/check/checkmessages.h"
#include "core/check/textlayout.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmscanner.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>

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

// A finding before it is worded: its place, its message and the message's
// arguments.
struct Record {
    Finding::Kind kind;
    int line = 0;
    int column = 0;
    Message message;
    std::vector<std::string> args;
};

// Records, at most kListedPerKind of each kind kept; the rest are counted.
class RecordList {
public:
    void add(Finding::Kind kind, int line, int column, Message message,
             std::vector<std::string> args = {}) {
        if (++counts_[static_cast<std::size_t>(kind)] <= kListedPerKind)
            records_.push_back(Record{kind, line, column, message, std::move(args)});
    }
    void addAt(const TextLayout &layout, Finding::Kind kind, std::size_t offset, Message message,
               std::vector<std::string> args) {
        const auto [line, column] = layout.position(offset);
        add(kind, line, column, message, std::move(args));
    }
    // Adds the records of `later`, as if added here one by one after these.
    void append(const RecordList &later) {
        std::array<std::uint64_t, kKinds> seen{};
        for (const Record &r : later.records_) {
            const auto k = static_cast<std::size_t>(r.kind);
            if (counts_[k] + ++seen[k] <= kListedPerKind)
                records_.push_back(r);
        }
        for (std::size_t k = 0; k < kKinds; ++k)
            counts_[k] += later.counts_[k];
    }
    const std::vector<Record> &records() const { return records_; }
    std::uint64_t count(std::size_t kind) const { return counts_[kind]; }
    static constexpr std::size_t kKinds = 32;

private:
    std::vector<Record> records_;
    std::array<std::uint64_t, kKinds> counts_{};
};

std::string number(std::uint64_t n) { return std::to_string(n); }
std::string number(int n) { return std::to_string(n); }

std::string quoted(std::string_view s) {
    constexpr std::size_t kMost = 40;
    std::string out = "\"";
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
    return out + "\"";
}

// ---------------------------------------------------------------- reading

// A piece that ends the data: blanks, "}" and ";" (after a last comma).
bool isClosing(std::string_view piece) {
    for (char c : piece)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '}' && c != ';')
            return false;
    return true;
}

// What a line before the array's brace holds, in a word or two.
std::string describeLine(std::string_view line, bool isDeclaration) {
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return "a blank line";
    if (line.find("_hot") != std::string_view::npos && line.find("#define") == 0)
        return "a hot-spot #define";
    if (line.find("#define") == 0)
        return "a #define";
    if (line.find("/*") != std::string_view::npos || line.find("//") == 0 ||
        line.find("*/") != std::string_view::npos || line.find(" *") == 0)
        return "a comment";
    if (isDeclaration)
        return "the array declaration";
    return "a line";
}

// Where the first entry ends when lines before the array's declaration
// join the data (it then holds those lines); 0 when there are none.
std::size_t firstEntryEnd(const xbm::Header &header, const TextLayout &layout,
                          const Declarations &declared) {
    if (declared.braceLine < header.dataLine)
        return 0;
    return layout.lineStart(declared.braceLine) + layout.line(declared.braceLine).size();
}

// The header's findings: the width, the lines that are skipped, and the
// lines before the declaration that join the data.
void readHeaderLines(const xbm::Header &header, const TextLayout &layout,
                     const Declarations &declared, int declaredWidth, RecordList &records) {
    if (header.widthDigits.empty()) {
        records.add(Finding::Kind::NoWidth, 1, 1, Message::NoWidth);
    } else if (declaredWidth >= 0 && header.width != declaredWidth) {
        records.add(Finding::Kind::WidthNotDeclared, 1,
                    static_cast<int>(header.widthDigits.start) + 1, Message::WidthNotDeclared,
                    {number(header.width), number(declaredWidth)});
    }

    const std::string dataLine = number(header.dataLine);
    if (!header.hasData())
        records.add(Finding::Kind::DataSkipped, 1, 1, Message::TooFewLines,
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
        if (data != std::string_view::npos && !isClosing(line.text.substr(data)))
            records.add(Finding::Kind::DataSkipped, line.number, static_cast<int>(data) + 1,
                        Message::DataOnHeaderLine, {number(line.number), dataLine});
    }

    for (int n = header.dataLine; n <= declared.braceLine; ++n)
        records.add(Finding::Kind::ExtraLines, n, 1, Message::ExtraLine,
                    {number(n), describeLine(layout.line(n), n == declared.braceLine), dataLine});
}

// Where the scanner stood before the entries that give every
// kCheckpointBytes-th byte, kept while the entries are walked, so that the
// entry giving any byte is found later by walking from the one before it.
constexpr std::uint64_t kCheckpointBytes = 4096;

// The offset of an entry's first character that is not blank (a line
// break or a space), where its findings point.
std::size_t entryStart(const xbm::Entry &entry) {
    std::size_t offset = entry.offset;
    for (char c : entry.raw) {
        if (c != ' ' && c != '\r' && c != '\n')
            break;
        ++offset;
    }
    return offset;
}

class ByteLookup {
public:
    explicit ByteLookup(std::string_view text) : text_(text) {}

    // Before the entry that follows `scanner`, which the walk has reached
    // with `bytes` given.
    void reached(const xbm::Scanner &scanner, std::uint64_t bytes) {
        if (bytes == places_.size() * kCheckpointBytes)
            places_.push_back(scanner.place());
    }

    // The start (see entryStart) of the entry that gives byte `index`, one
    // that the walk reached.
    std::size_t offsetOf(std::uint64_t index) const {
        const std::size_t checkpoint = static_cast<std::size_t>(index / kCheckpointBytes);
        if (checkpoint >= places_.size())
            return 0;
        xbm::Scanner scanner(text_);
        scanner.resume(places_[checkpoint]);
        std::uint64_t bytes = checkpoint * kCheckpointBytes;
        xbm::Entry entry;
        while (scanner.next(entry)) {
            if (xbm::entryByte(entry.ends) < 0)
                continue;
            if (bytes++ == index)
                return entryStart(entry);
        }
        return 0;
    }

private:
    std::string_view text_;
    std::vector<xbm::Scanner::Place> places_;
};

// Where a CR LF inside the piece joins two lines' entries into one, or
// npos.
std::size_t jointIn(std::string_view piece) {
    for (std::size_t b = piece.find("\r\n"); b != std::string_view::npos;
         b = piece.find("\r\n", b + 2)) {
        const std::string_view before = piece.substr(0, b), after = piece.substr(b + 2);
        if (before.find_first_not_of(" \r\n") != std::string_view::npos &&
            after.find_first_not_of(" \r\n") != std::string_view::npos && !isClosing(after))
            return b;
    }
    return std::string_view::npos;
}

// One entry that the rules read otherwise than its usual meaning.
void readOddEntry(const xbm::Entry &entry, std::size_t entryOffset, bool gives,
                  const TextLayout &layout, RecordList &records) {
    const std::string_view piece = entry.raw;
    const std::size_t p = entry.offset;
    const xbm::EntryEnds &ends = entry.ends;
    if (ends.empty() || (entry.lastInData && isClosing(piece)))
        return; // an empty entry gives nothing, as it gives nothing to a standard reader
    const std::string reads =
        std::string(1, ends.first) + (ends.length > 1 ? std::string(1, ends.last) : "");
    const std::size_t joint = jointIn(piece);
    const std::size_t capital = piece.find("0X");
    const std::size_t tab = piece.find_first_of("\t\v\f");
    if (joint != std::string_view::npos) {
        records.addAt(layout, Finding::Kind::MissingComma, p + joint, Message::MissingComma,
                      {quoted(piece), quoted(reads)});
    } else if (capital != std::string_view::npos) {
        records.addAt(layout, Finding::Kind::CapitalXPrefix, p + capital, Message::CapitalXPrefix,
                      {quoted(piece), quoted(reads)});
    } else if (tab != std::string_view::npos) {
        records.addAt(layout, Finding::Kind::TabPrefix, p + tab, Message::TabInEntry,
                      {quoted(piece), quoted(reads)});
    } else if (!gives) {
        records.addAt(layout, Finding::Kind::NoDigits, entryOffset, Message::NoDigits,
                      {quoted(piece)});
    } else if (ends.length == 1) {
        records.addAt(layout, Finding::Kind::OneCharacter, entryOffset, Message::OneCharacter,
                      {quoted(piece)});
    } else if (ends.length > 2) {
        records.addAt(layout, Finding::Kind::MiddleDropped, entryOffset, Message::MiddleDropped,
                      {quoted(piece), quoted(reads)});
    }
}

// Walks the entries of the data as the scanner gives them, reporting the
// ones that the rules read differently from their usual meaning; returns
// the bytes they give.
std::uint64_t readEntries(std::string_view text, const TextLayout &layout,
                          std::size_t firstEntryEnd, RecordList &records, ByteLookup &lookup) {
    std::uint64_t bytes = 0;
    xbm::Scanner scanner(text);
    xbm::Entry entry;
    lookup.reached(scanner, bytes);
    while (scanner.next(entry)) {
        const bool gives = xbm::entryByte(entry.ends) >= 0;
        // The first entry of a text with lines before its declaration holds
        // those lines; they are reported on their own.
        if (!entry.usual && entry.offset >= firstEntryEnd)
            readOddEntry(entry, entryStart(entry), gives, layout, records);
        if (gives)
            lookup.reached(scanner, ++bytes);
    }
    return bytes;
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
    for (std::size_t byte = from / 8; byte * 8 < to; ++byte) {
        std::uint8_t bits = row[byte];
        if (byte == from / 8)
            bits &= bitsFrom(from % 8);
        if ((byte + 1) * 8 > to)
            bits &= static_cast<std::uint8_t>(~bitsFrom(to - byte * 8));
        if (bits == 0)
            continue;
        if (first < 0)
            first = static_cast<int>(byte * 8) + std::countl_zero(bits);
        count += static_cast<unsigned>(std::popcount(bits));
    }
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
    for (std::size_t i = 0; i < rowBytes; ++i)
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
void comparePicture(const CheckReport &report, const PixelComparison &pixels,
                    const ByteLookup &lookup, std::size_t rowBytes,
                    const std::function<std::uint64_t(int, int)> &byteOf, const TextLayout &layout,
                    bool nothingPainted, RecordList &records) {
    const std::string size =
        report.standard.ok ? number(report.standard.width) + " x " + number(report.standard.height)
                           : std::string();
    if (report.declaredHeight >= 0 && rowBytes > 0 &&
        (report.fullRows != static_cast<std::uint64_t>(report.declaredHeight) || report.partialRow))
        records.add(Finding::Kind::RowCount, 0, 0,
                    report.partialRow ? Message::RowCountPartial : Message::RowCount,
                    {number(report.bytesDecoded), number(report.fullRows),
                     number(static_cast<std::uint64_t>(rowBytes)), number(report.declaredHeight)});
    if (pixels.blackPadding > 0)
        records.addAt(layout, Finding::Kind::BlackPadding,
                      lookup.offsetOf(byteOf(pixels.firstPaddingX, pixels.firstPaddingY)),
                      Message::BlackPadding,
                      {number(report.standard.width), number(pixels.blackPadding),
                       number(pixels.firstPaddingX), number(pixels.firstPaddingY)});
    if (!report.standard.ok) {
        records.add(Finding::Kind::StandardRefuses, 0, 0, Message::Verbatim,
                    {report.standard.failure});
    } else {
        if (pixels.differing > 0)
            records.addAt(layout, Finding::Kind::PixelsDiffer,
                          lookup.offsetOf(byteOf(pixels.firstDifferX, pixels.firstDifferY)),
                          Message::PixelsDiffer,
                          {size, number(pixels.differing), number(pixels.firstDifferX),
                           number(pixels.firstDifferY)});
        if (pixels.unpainted > 0)
            records.add(Finding::Kind::PixelsDiffer, 0, 0, Message::PixelsUnpainted,
                        {size, number(pixels.unpainted)});
        if (pixels.blackOutside > pixels.blackPadding)
            records.add(Finding::Kind::PixelsDiffer, 0, 0, Message::BlackOutside,
                        {size, number(pixels.blackOutside - pixels.blackPadding),
                         number(pixels.firstOutsideX), number(pixels.firstOutsideY)});
    }
    if (nothingPainted)
        records.add(Finding::Kind::NothingPainted, 0, 0, Message::NothingPainted);
}

// ---------------------------------------------------------------- wording

std::vector<Finding> wordFindings(const RecordList &records) {
    std::vector<Finding> findings;
    for (const Record &r : records.records())
        findings.push_back(Finding{r.kind, r.line, r.column, wordMessage(r.message, r.args)});
    for (std::size_t k = 0; k < RecordList::kKinds; ++k)
        if (records.count(k) > kListedPerKind)
            findings.push_back(Finding{
                static_cast<Finding::Kind>(k), 0, 0,
                wordMessage(Message::MoreLikeThis, {number(records.count(k) - kListedPerKind)})});
    return findings;
}

} // namespace

const char *findingKindName(Finding::Kind kind) {
    switch (kind) {
    case Finding::Kind::NoWidth:
        return "no-width";
    case Finding::Kind::WidthNotDeclared:
        return "width-not-declared";
    case Finding::Kind::DataSkipped:
        return "data-skipped";
    case Finding::Kind::ExtraLines:
        return "extra-lines";
    case Finding::Kind::MiddleDropped:
        return "middle-dropped";
    case Finding::Kind::OneCharacter:
        return "one-character";
    case Finding::Kind::CapitalXPrefix:
        return "capital-x-prefix";
    case Finding::Kind::TabPrefix:
        return "tab-prefix";
    case Finding::Kind::MissingComma:
        return "missing-comma";
    case Finding::Kind::NoDigits:
        return "no-digits";
    case Finding::Kind::RowCount:
        return "row-count";
    case Finding::Kind::BlackPadding:
        return "black-padding";
    case Finding::Kind::StandardRefuses:
        return "standard-refuses";
    case Finding::Kind::PixelsDiffer:
        return "pixels-differ";
    case Finding::Kind::NothingPainted:
        return "nothing-painted";
    }
    return "unknown";
}

namespace {

// The check, with the standard reader's reading fetched once the rules'
// own reading of the text is done, so that a reading made meanwhile (in a
// helper process) costs no time of its own.
CheckReport checkText(std::string name, std::string_view text,
                      const std::function<StandardReading()> &standardReading) {
    CheckReport report;
    report.name = std::move(name);
    const TextLayout layout(text);
    const Declarations declared = findDeclarations(text, layout);

    // Reading: the header, the picture, the entries.
    const xbm::Header header = xbm::readHeader(text);
    report.rulesWidth = header.width;
    const Picture picture = renderXbmText(text);
    report.paintedWidth = picture.width();
    report.paintedHeight = picture.height();
    RecordList entryRecords;
    ByteLookup lookup(text);
    report.bytesDecoded =
        readEntries(text, layout, firstEntryEnd(header, layout, declared), entryRecords, lookup);

    report.standard = standardReading();
    report.declaredWidth = report.standard.ok ? report.standard.width : declared.width;
    report.declaredHeight = report.standard.ok ? report.standard.height : declared.height;
    RecordList records;
    readHeaderLines(header, layout, declared, report.declaredWidth, records);
    records.append(entryRecords);

    // The pixels, whose first differences name the entries they come from.
    const int rowPixels = report.rulesWidth > 0 && report.rulesWidth <= kMaxRowPixels
                              ? 8 * ((report.rulesWidth + 7) / 8)
                              : 0;
    PixelComparison pixels;
    if (report.standard.ok)
        pixels = comparePixels(picture, report.standard, rowPixels);
    report.pixelsDiffering = pixels.differing;
    report.pixelsUnpainted = pixels.unpainted;
    report.blackOutside = pixels.blackOutside;

    const std::size_t rowBytes = static_cast<std::size_t>(rowPixels / 8);
    const auto byteOf = [&](int x, int y) -> std::uint64_t {
        if (rowBytes == 0)
            return static_cast<std::uint64_t>(y) / 2;
        return static_cast<std::uint64_t>(y) * rowBytes + static_cast<std::uint64_t>(x) / 8;
    };
    if (rowBytes > 0) {
        report.fullRows = report.bytesDecoded / rowBytes;
        report.partialRow = report.bytesDecoded % rowBytes != 0;
    } else {
        report.fullRows = 2 * report.bytesDecoded;
    }
    comparePicture(report, pixels, lookup, rowBytes, byteOf, layout, picture.empty(), records);

    report.findings = wordFindings(records);
    const bool same = report.standard.ok && pixels.differing == 0 && pixels.unpainted == 0 &&
                      pixels.blackOutside == 0;
    report.verdict = same ? Verdict::SameAsStandard : Verdict::Differs;
    return report;
}

} // namespace

CheckReport checkXbmText(std::string name, std::string_view text, StandardReading standard) {
    return checkText(std::move(name), text, [&] { return std::move(standard); });
}

CheckReport checkXbmFile(const std::string &path) {
    FileRead read = readFileBytes(path);
    if (read.error) {
        CheckReport report;
        report.name = path;
        report.fileError = std::move(read.error);
        report.verdict = Verdict::Unreadable;
        return report;
    }
    // Xlib reads in a helper process meanwhile (see StandardReader).
    StandardReader standard;
    standard.begin(read.bytes.view());
    std::string storage;
    const std::string_view text = textAsPastedView(read.bytes.view(), storage);
    return checkText(path, text, [&] { return standard.finish(); });
}

int exitStatus(const std::vector<CheckReport> &reports) {
    int status = 0;
    for (const CheckReport &r : reports)
        status = std::max(status, static_cast<int>(r.verdict));
    return status;
}

} // namespace quiventa
