#include "checkreport.h"

#include "core/check/textlayout.h"
#include "core/picture/renderpicture.h"
#include "core/text/pastedtext.h"
#include "core/xbm/bitmappainter.h"
#include "core/xlib/standardreader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quiventa {
namespace {

// At most this many findings of one kind are listed; one more line counts
// the rest.
constexpr int kListedPerKind = 20;

// The widest row that the painter completes within its pen's reach.
constexpr int kMaxRowPixels = kPenLimit - 7;

class FindingList {
public:
    explicit FindingList(std::vector<Finding> &findings) : findings_(findings) {}
    void add(Finding::Kind kind, int line, int column, std::string message) {
        auto &count = counts_[static_cast<std::size_t>(kind)];
        if (++count <= kListedPerKind)
            findings_.push_back(Finding{kind, line, column, std::move(message)});
    }
    void addAt(const TextLayout &layout, Finding::Kind kind, std::size_t offset,
               std::string message) {
        const auto [line, column] = layout.position(offset);
        add(kind, line, column, std::move(message));
    }
    // Lines that count what was not listed.
    void finish() {
        for (std::size_t k = 0; k < counts_.size(); ++k)
            if (counts_[k] > kListedPerKind)
                findings_.push_back(Finding{
                    static_cast<Finding::Kind>(k), 0, 0,
                    "... and " + std::to_string(counts_[k] - kListedPerKind) + " more like this"});
    }

private:
    std::vector<Finding> &findings_;
    std::array<std::uint64_t, 32> counts_{};
};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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

// The removals of the rules, on one comma-separated piece.
std::string afterRemovals(std::string_view piece) {
    const auto removeAll = [](std::string &s, char first, char second) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == first && i + 1 < s.size() && s[i + 1] == second) {
                ++i;
                continue;
            }
            s[out++] = s[i];
        }
        s.resize(out);
    };
    std::string s(piece);
    removeAll(s, '\r', '\n');
    removeAll(s, '\r', '\n');
    removeAll(s, '}', ';');
    removeAll(s, '0', 'x');
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The usual entry, which the rules read as a standard reader does: spaces
// and line breaks, "0x", two hexadecimal digits, spaces.
bool isUsualEntry(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] == '\r' && i + 1 < piece.size() &&
                                                    piece[i + 1] == '\n'))) {
        i += piece[i] == ' ' ? 1 : 2;
    }
    if (piece.size() - i < 4 || piece[i] != '0' || piece[i + 1] != 'x' || !isHex(piece[i + 2]) ||
        !isHex(piece[i + 3]))
        return false;
    for (i += 4; i < piece.size(); ++i)
        if (piece[i] != ' ')
            return false;
    return true;
}

// A piece that ends the data: blanks, "}" and ";" (after a last comma).
bool isClosing(std::string_view piece) {
    for (char c : piece)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '}' && c != ';')
            return false;
    return true;
}

// Offsets of the entries that give the bytes with the asked indices
// (sorted), found while the entries are walked.
struct ByteLookup {
    std::vector<std::uint64_t> indices;
    std::vector<std::size_t> offsets;
};

// Walks the entries of the data, from the start of line 4, reporting the
// ones that the rules read differently from their usual meaning.
std::uint64_t walkEntries(std::string_view text, const TextLayout &layout, std::size_t dataStart,
                          std::size_t firstEntryEnd, FindingList &findings, ByteLookup &lookup) {
    std::uint64_t bytes = 0;
    std::size_t next = 0;
    lookup.offsets.assign(lookup.indices.size(), 0);
    std::size_t p = dataStart;
    while (p <= text.size()) {
        const void *comma = std::memchr(text.data() + p, ',', text.size() - p);
        const std::size_t end =
            comma ? static_cast<std::size_t>(static_cast<const char *>(comma) - text.data())
                  : text.size();
        const std::string_view piece = text.substr(p, end - p);
        const bool last = comma == nullptr;
        std::size_t entryOffset = p;
        while (entryOffset < end &&
               (text[entryOffset] == ' ' || text[entryOffset] == '\r' || text[entryOffset] == '\n'))
            ++entryOffset;
        bool gives = false;
        if (isUsualEntry(piece)) {
            gives = true;
        } else {
            const std::string s = afterRemovals(piece);
            gives = !s.empty() && (isHex(s.front()) || isHex(s.back()));
            // The first entry of a text with lines before its declaration
            // holds those lines; they are reported on their own.
            const bool holdsExtraLines = p < firstEntryEnd;
            const std::size_t capital = piece.find("0X");
            const std::size_t tab = piece.find_first_of("\t\v\f");
            std::size_t joint = std::string_view::npos;
            for (std::size_t b = piece.find("\r\n"); b != std::string_view::npos;
                 b = piece.find("\r\n", b + 2)) {
                const std::string_view before = piece.substr(0, b), after = piece.substr(b + 2);
                if (before.find_first_not_of(" \r\n") != std::string_view::npos &&
                    after.find_first_not_of(" \r\n") != std::string_view::npos &&
                    !isClosing(after)) {
                    joint = b;
                    break;
                }
            }
            const std::string reads =
                s.empty()
                    ? ""
                    : std::string(1, s.front()) + (s.size() > 1 ? std::string(1, s.back()) : "");
            if (holdsExtraLines) {
                // reported as ExtraLines
            } else if (s.empty() || (last && isClosing(piece))) {
                // an empty entry gives nothing, as it gives nothing to a
                // standard reader
            } else if (joint != std::string_view::npos) {
                findings.addAt(layout, Finding::Kind::MissingComma, p + joint,
                               "no comma at the end of the line: the entry " + quoted(piece) +
                                   " runs into the next line's first and is read from " +
                                   quoted(reads) + " alone");
            } else if (capital != std::string_view::npos) {
                findings.addAt(layout, Finding::Kind::CapitalXPrefix, p + capital,
                               "the prefix 0X (capital X) is not removed: the entry " +
                                   quoted(piece) + " is read from " + quoted(reads));
            } else if (tab != std::string_view::npos) {
                findings.addAt(layout, Finding::Kind::TabPrefix, p + tab,
                               "a tab stays in the entry " + quoted(piece) + ": it is read from " +
                                   quoted(reads));
            } else if (!gives) {
                findings.addAt(layout, Finding::Kind::NoDigits, entryOffset,
                               "the entry " + quoted(piece) +
                                   " gives nothing: neither its first nor its last character is a "
                                   "hexadecimal digit");
            } else if (s.size() == 1) {
                findings.addAt(layout, Finding::Kind::OneCharacter, entryOffset,
                               "the entry " + quoted(piece) +
                                   " has one character: it is read as that digit twice");
            } else if (s.size() > 2) {
                findings.addAt(layout, Finding::Kind::MiddleDropped, entryOffset,
                               "only the first and last characters of the entry " + quoted(piece) +
                                   " count: it is read as " + quoted(reads));
            }
        }
        if (gives) {
            while (next < lookup.indices.size() && lookup.indices[next] == bytes)
                lookup.offsets[next++] = entryOffset;
            ++bytes;
        }
        if (last)
            break;
        p = end + 1;
    }
    return bytes;
}

std::string size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// The pixels of the rules' picture against the standard reader's inside
// the declared rectangle, and the black pixels outside it.
struct PixelComparison {
    std::uint64_t differing = 0, unpainted = 0, blackOutside = 0, blackPadding = 0;
    int firstDifferX = -1, firstDifferY = -1;
    int firstPaddingX = -1, firstPaddingY = -1;
    int firstOutsideX = -1, firstOutsideY = -1;
};

PixelComparison comparePixels(const Picture &picture, const StandardReading &standard,
                              int rowPixels) {
    PixelComparison c;
    const int w = standard.width, h = standard.height;
    for (int y = 0; y < std::max(h, picture.height()); ++y) {
        const int xEnd = std::max(w, y < picture.height() ? picture.width() : 0);
        for (int x = 0; x < xEnd; ++x) {
            const Pixel p = picture.at(x, y);
            if (x < w && y < h) {
                if (p == Pixel::Unpainted) {
                    ++c.unpainted;
                } else if ((p == Pixel::Black) != standard.black(x, y)) {
                    if (c.differing++ == 0)
                        c.firstDifferX = x, c.firstDifferY = y;
                }
            } else if (p == Pixel::Black) {
                if (c.blackOutside++ == 0)
                    c.firstOutsideX = x, c.firstOutsideY = y;
                if (x >= w && x < rowPixels && c.blackPadding++ == 0)
                    c.firstPaddingX = x, c.firstPaddingY = y;
            }
        }
    }
    return c;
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

CheckReport checkXbmText(std::string name, std::string_view text, StandardReading standard) {
    CheckReport report;
    report.name = std::move(name);
    report.standard = std::move(standard);
    const TextLayout layout(text);
    FindingList findings(report.findings);
    const Declarations declared = findDeclarations(text, layout);
    if (report.standard.ok) {
        report.declaredWidth = report.standard.width;
        report.declaredHeight = report.standard.height;
    } else {
        report.declaredWidth = declared.width;
        report.declaredHeight = declared.height;
    }

    // The width: line 1's last number.
    const XbmDigits head = parseXbmText(layout.line(1));
    report.rulesWidth = head.width;
    const std::string_view line1 = layout.line(1);
    const std::size_t lastDigit = line1.find_last_of("0123456789");
    if (lastDigit == std::string_view::npos) {
        findings.add(Finding::Kind::NoWidth, 1, 1,
                     "line 1 holds no number: the width is read as 0, every digit a row of "
                     "its own");
    } else if (report.declaredWidth >= 0 && report.rulesWidth != report.declaredWidth) {
        std::size_t start = lastDigit;
        while (start > 0 && line1[start - 1] >= '0' && line1[start - 1] <= '9')
            --start;
        findings.add(Finding::Kind::WidthNotDeclared, 1, static_cast<int>(start) + 1,
                     "the width is read from line 1's last number, " +
                         std::to_string(report.rulesWidth) + ", but the declared width is " +
                         std::to_string(report.declaredWidth));
    }

    // Lines 1 to 3 are never data; lines before the declaration are.
    if (layout.lineCount() < 4) {
        findings.add(Finding::Kind::DataSkipped, 1, 1,
                     "the text has " + std::to_string(layout.lineCount()) +
                         (layout.lineCount() == 1 ? " line" : " lines") +
                         ": the data is read from line 4 on, so nothing is decoded");
    }
    for (int n = 1; n <= std::min(3, layout.lineCount()); ++n) {
        const std::string_view line = layout.line(n);
        std::size_t from = std::string_view::npos;
        if (n == declared.braceLine)
            from = line.find('{') + 1;
        else if (declared.braceLine > 0 && n > declared.braceLine)
            from = 0;
        if (from == std::string_view::npos)
            continue;
        const std::size_t data = line.find_first_not_of(" \t", from);
        if (data != std::string_view::npos && !isClosing(line.substr(data)))
            findings.add(Finding::Kind::DataSkipped, n, static_cast<int>(data) + 1,
                         "data on line " + std::to_string(n) +
                             " is skipped: the data is read from line 4 on");
    }
    std::size_t firstEntryEnd = 0;
    if (declared.braceLine > 3) {
        for (int n = 4; n <= declared.braceLine; ++n) {
            const std::string_view line = layout.line(n);
            std::string what = "a line";
            if (line.find_first_not_of(" \t") == std::string_view::npos)
                what = "a blank line";
            else if (line.find("_hot") != std::string_view::npos && line.find("#define") == 0)
                what = "a hot-spot #define";
            else if (line.find("#define") == 0)
                what = "a #define";
            else if (line.find("/*") != std::string_view::npos || line.find("//") == 0 ||
                     line.find("*/") != std::string_view::npos || line.find(" *") == 0)
                what = "a comment";
            else if (n == declared.braceLine)
                what = "the array declaration";
            findings.add(Finding::Kind::ExtraLines, n, 1,
                         "line " + std::to_string(n) + ", " + what +
                             ", is read as data: the data is read from line 4 on, and the first "
                             "entry then starts with it");
        }
        firstEntryEnd =
            layout.lineStart(declared.braceLine) + layout.line(declared.braceLine).size();
    }

    // The rules' picture, the standard reader's, and where they differ.
    const Picture picture = renderXbmText(text);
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

    // The entries, with the bytes where the first differences lie.
    const std::size_t rowBytes = static_cast<std::size_t>(rowPixels / 8);
    const auto byteOf = [&](int x, int y) -> std::uint64_t {
        if (rowBytes == 0)
            return static_cast<std::uint64_t>(y) / 2;
        return static_cast<std::uint64_t>(y) * rowBytes + static_cast<std::uint64_t>(x) / 8;
    };
    ByteLookup lookup;
    if (pixels.firstDifferX >= 0)
        lookup.indices.push_back(byteOf(pixels.firstDifferX, pixels.firstDifferY));
    if (pixels.firstPaddingX >= 0)
        lookup.indices.push_back(byteOf(pixels.firstPaddingX, pixels.firstPaddingY));
    std::sort(lookup.indices.begin(), lookup.indices.end());
    if (layout.lineCount() >= 4)
        report.bytesDecoded =
            walkEntries(text, layout, layout.lineStart(4), firstEntryEnd, findings, lookup);
    const auto offsetOfByte = [&](std::uint64_t index) {
        const auto it = std::find(lookup.indices.begin(), lookup.indices.end(), index);
        return lookup.offsets[static_cast<std::size_t>(it - lookup.indices.begin())];
    };

    if (rowBytes > 0) {
        report.fullRows = report.bytesDecoded / rowBytes;
        report.partialRow = report.bytesDecoded % rowBytes != 0;
    } else {
        report.fullRows = 2 * report.bytesDecoded;
    }
    if (report.declaredHeight >= 0 && rowBytes > 0 &&
        (report.fullRows != static_cast<std::uint64_t>(report.declaredHeight) ||
         report.partialRow)) {
        findings.add(Finding::Kind::RowCount, 0, 0,
                     std::to_string(report.bytesDecoded) + " bytes fill " +
                         std::to_string(report.fullRows) + " rows of " + std::to_string(rowBytes) +
                         (report.partialRow ? " bytes and part of one more" : " bytes") +
                         ", but the declared height is " + std::to_string(report.declaredHeight));
    }
    if (pixels.blackPadding > 0) {
        findings.addAt(layout, Finding::Kind::BlackPadding,
                       offsetOfByte(byteOf(pixels.firstPaddingX, pixels.firstPaddingY)),
                       "black padding bits beyond the width " +
                           std::to_string(report.standard.width) +
                           " are printed: " + std::to_string(pixels.blackPadding) +
                           ", the first at pixel (" + std::to_string(pixels.firstPaddingX) + ", " +
                           std::to_string(pixels.firstPaddingY) + "), from this entry");
    }
    if (!report.standard.ok) {
        findings.add(Finding::Kind::StandardRefuses, 0, 0, report.standard.failure);
    } else {
        if (pixels.differing > 0)
            findings.addAt(
                layout, Finding::Kind::PixelsDiffer,
                offsetOfByte(byteOf(pixels.firstDifferX, pixels.firstDifferY)),
                "pixels inside the declared " +
                    size(report.standard.width, report.standard.height) +
                    " differ from the standard reader's: " + std::to_string(pixels.differing) +
                    ", the first at (" + std::to_string(pixels.firstDifferX) + ", " +
                    std::to_string(pixels.firstDifferY) + "), from this entry");
        if (pixels.unpainted > 0)
            findings.add(Finding::Kind::PixelsDiffer, 0, 0,
                         "pixels inside the declared " +
                             size(report.standard.width, report.standard.height) +
                             " are not painted: " + std::to_string(pixels.unpainted));
        if (pixels.blackOutside > pixels.blackPadding)
            findings.add(Finding::Kind::PixelsDiffer, 0, 0,
                         "black pixels are painted outside the declared " +
                             size(report.standard.width, report.standard.height) + ": " +
                             std::to_string(pixels.blackOutside - pixels.blackPadding) +
                             ", the first at (" + std::to_string(pixels.firstOutsideX) + ", " +
                             std::to_string(pixels.firstOutsideY) + ")");
    }
    if (picture.empty())
        findings.add(Finding::Kind::NothingPainted, 0, 0, "the printing product prints nothing");
    findings.finish();

    const bool same = report.standard.ok && pixels.differing == 0 && pixels.unpainted == 0 &&
                      pixels.blackOutside == 0;
    report.verdict = same ? Verdict::SameAsStandard : Verdict::Differs;
    return report;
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
    const std::string text = textAsPasted(read.bytes.view());
    return checkXbmText(path, text, readStandardXbm(read.bytes.view()));
}

int exitStatus(const std::vector<CheckReport> &reports) {
    int status = 0;
    for (const CheckReport &r : reports)
        status = std::max(status, static_cast<int>(r.verdict));
    return status;
}

} // namespace quiventa
