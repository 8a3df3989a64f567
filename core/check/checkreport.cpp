#include "checkreport.h"

#include "core/check/checkentries.h"
#include "core/check/checkheader.h"
#include "core/check/checkpixels.h"
#include "core/check/checkwording.h"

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

// The check runs in phases, each in files of its own: reading the header
// (checkheader), reading the entries against the standard reader's values
// (checkentries), comparing pixels (checkpixels), and wording the records
// of the others as findings (checkwording), from the one table of
// checkmessages.cpp.

namespace quiventa {

using namespace checking;

// What the rules read of the text, before the standard reading is there.
struct TextCheck::Reading {
    Reading(std::string_view t, const WorkProgress &p, std::optional<std::string_view> f,
            const CheckKeeps &k, const memory::ReadPages *g)
        : text(t), fileBytes(f), keep(k), progress(p), pages(g), layout(text, pages) {}
    std::string_view text;
    std::optional<std::string_view> fileBytes;
    CheckKeeps keep;
    const WorkProgress &progress;
    const memory::ReadPages *pages;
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
    WalkContext walkContext() const {
        return {text, bytes(), standardHeader, firstEntryEnd, pages};
    }
};

// The stages, each about as long as the others on a large text.
constexpr int kStages = 4;

TextCheck::TextCheck(std::string name, std::string_view text, const WorkProgress &progress,
                     std::optional<std::string_view> fileBytes, const CheckKeeps &keep,
                     const memory::ReadPages *pages)
    : name_(std::move(name)) {
    progress.checkpoint(0, kStages);
    reading_ = std::make_unique<Reading>(text, progress, fileBytes, keep, pages);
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
    r.picture = renderXbmText(text, pages);
    progress.checkpoint(2, kStages);
    r.entries() = EntryIndex(text, r.header.width);
    r.walk = walkBeforeStandard(r.walkContext(), r.standardHeader, &r.entries());
    memory::passedPages(pages, text, text.size());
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
        // Only a usual entry at a row's end can set padding bits.
        const int width = report.standard.width;
        const std::uint64_t paddedRowBytes =
            entries.valueEdits && width % 8 != 0 ? (static_cast<std::uint64_t>(width) + 7) / 8 : 0;
        walkEntries(
            WalkContext{text, r.bytes(), r.standardHeader, r.firstEntryEnd}, nullptr,
            paddedRowBytes,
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
    comparePicture(report, pixels, rowBytes, entryOf, entries.valueEdits, picture.empty(), records);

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

std::string wordReason(const Finding &f, const MessageLanguage &language) {
    std::string out;
    for (const Words &part : f.reasonWords) {
        if (!out.empty())
            out += "; ";
        out += word(part, language);
    }
    return out;
}

std::string wordFinding(const Finding &f, const MessageLanguage &language) {
    const std::string reason = wordReason(f, language);
    return f.editWords ? word(*f.editWords, language) + ": " + reason : reason;
}

void wordInEnglish(Finding &f) {
    f.reason = wordReason(f);
    f.edit = f.editWords ? word(*f.editWords) : std::string();
    f.message = f.editWords ? f.edit + ": " + f.reason : f.reason;
}

} // namespace quiventa
