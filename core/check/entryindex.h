// Which entry of a text painted a pixel of its picture. The painter
// paints the decoded bytes one after the other, so a pixel's byte index in
// the decoded stream follows from its place and the width the rules read,
// and that byte comes from the entry of the same index among the entries
// that give a byte.
//
// The index keeps the scan place of every kStride-th such entry (a few
// megabytes for a text of 200 MB) and finds any other by scanning at most
// kStride entries from the nearest one before it.
#pragma once

#include "core/work/workprogress.h"
#include "core/xbm/xbmscanner.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quiventa {

// The index in the decoded stream of the byte that paints pixel (x, y) of
// the rules' picture for a text whose width line reads `rulesWidth`: rows
// of ceil(width / 8) bytes; for a width of 0 a byte paints two rows of four
// pixels; for a width whose row runs past the pen's reach, the painter
// stops within row 0.
std::uint64_t byteOfPixel(std::int32_t rulesWidth, int x, int y);

// An entry's place in the text: the range of its characters between the
// commas, without the blanks and line breaks around them and the closing
// "};" of the last entry (the whole piece when nothing else is left).
struct EntryPlace {
    std::size_t offset = 0;
    std::size_t length = 0;
    int line = 0;   // from 1, lines cut at CR LF
    int column = 0; // from 1, in bytes of the line
};
EntryPlace entryPlace(const xbm::Entry &entry);

class EntryIndex {
public:
    static constexpr std::uint64_t kStride = 256;

    EntryIndex() = default;
    // Scans `text`, which must outlive the index.
    explicit EntryIndex(std::string_view text, const WorkProgress &progress = WorkProgress::none());

    // An index to be filled by a scan made elsewhere (the check's): add()
    // for each entry in order, with the scan's place before it.
    EntryIndex(std::string_view text, std::int32_t rulesWidth) : text_(text), width_(rulesWidth) {}
    void add(const xbm::ScanPlace &before, bool givesByte) {
        if (!givesByte)
            return;
        if (bytes_ % kStride == 0)
            places_.push_back(before);
        ++bytes_;
    }
    // add() for `count` entries in a row that each give a byte, the first
    // at `first`: at most runRoom() of them, so that no place but the
    // first's is kept.
    void addRun(const xbm::ScanPlace &first, std::uint64_t count) {
        if (count > 0 && bytes_ % kStride == 0)
            places_.push_back(first);
        bytes_ += count;
    }
    std::uint64_t runRoom() const { return kStride - bytes_ % kStride; }

    std::int32_t rulesWidth() const { return width_; }
    // How many entries give a byte.
    std::uint64_t bytes() const { return bytes_; }

    // The entry that gives byte `index`; nothing past the last byte.
    std::optional<EntryPlace> entryOfByte(std::uint64_t index) const;
    // The same entry as the scanner gives it.
    std::optional<xbm::Entry> entryGivingByte(std::uint64_t index) const;
    // The entry giving a byte whose characters (from the piece's start to
    // the next comma) hold `offset`; nothing when none does.
    std::optional<EntryPlace> entryAt(std::size_t offset) const;
    // The entry that painted pixel (x, y) of the rules' picture, if any.
    std::optional<EntryPlace> entryOfPixel(int x, int y) const {
        return entryOfByte(byteOfPixel(width_, x, y));
    }

private:
    std::string_view text_;
    std::int32_t width_ = 0;
    std::uint64_t bytes_ = 0;
    // places_[k]: where the scan stands before the entry of byte k * kStride.
    std::vector<xbm::ScanPlace> places_;
};

} // namespace quiventa
