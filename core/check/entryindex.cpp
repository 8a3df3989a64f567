#include "entryindex.h"

#include "core/xbm/bitmappainter.h"

#include <algorithm>

namespace quiventa {
namespace {

// The widest row that the painter completes within its pen's reach.
constexpr std::int32_t kWidestRow = kPenLimit - 7;

bool givesByte(const xbm::Entry &entry) { return xbm::entryByte(entry.ends) >= 0; }

} // namespace

EntryPlace entryPlace(const xbm::Entry &entry) {
    EntryPlace place{entry.offset, entry.raw.size(), entry.line, entry.column};
    // The blanks and line breaks that lead the entry are not part of it.
    std::size_t lead = 0;
    int line = entry.line;
    std::size_t lineStart = entry.offset - static_cast<std::size_t>(entry.column - 1);
    while (lead < entry.raw.size()) {
        const char c = entry.raw[lead];
        if (c == '\r' && lead + 1 < entry.raw.size() && entry.raw[lead + 1] == '\n') {
            lead += 2;
            ++line;
            lineStart = entry.offset + lead;
        } else if (c == ' ' || c == '\r' || c == '\n') {
            ++lead;
        } else {
            break;
        }
    }
    if (lead == entry.raw.size())
        return place; // nothing but blanks: the whole piece
    // Nor do the blanks after it, or the closing of the last entry.
    std::size_t end = entry.raw.size();
    while (end > lead &&
           std::string_view(" \r\n};").find(entry.raw[end - 1]) != std::string_view::npos)
        --end;
    if (end == lead)
        end = entry.raw.size();
    place.offset = entry.offset + lead;
    place.length = end - lead;
    place.line = line;
    place.column = static_cast<int>(place.offset - lineStart) + 1;
    return place;
}

std::uint64_t byteOfPixel(std::int32_t rulesWidth, int x, int y) {
    const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
    if (rulesWidth == 0)
        return uy / 2;
    if (rulesWidth > kWidestRow)
        return ux / 8;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(rulesWidth) + 7) / 8;
    return uy * rowBytes + ux / 8;
}

EntryIndex::EntryIndex(std::string_view text, const WorkProgress &progress) : text_(text) {
    xbm::Scanner scanner(text);
    width_ = scanner.header().width;
    xbm::Entry entry;
    for (xbm::ScanPlace place = scanner.place(); scanner.next(entry); place = scanner.place()) {
        add(place, givesByte(entry));
        // About every 4 MB of the usual entries.
        if (bytes_ % (2048 * kStride) == 0)
            progress.checkpoint(place.offset, text.size());
    }
}

std::optional<EntryPlace> EntryIndex::entryOfByte(std::uint64_t index) const {
    if (const auto entry = entryGivingByte(index))
        return entryPlace(*entry);
    return std::nullopt;
}

std::optional<xbm::Entry> EntryIndex::entryGivingByte(std::uint64_t index) const {
    if (index >= bytes_)
        return std::nullopt;
    xbm::Scanner scanner(text_, places_[static_cast<std::size_t>(index / kStride)]);
    std::uint64_t skip = index % kStride;
    xbm::Entry entry;
    while (scanner.next(entry)) {
        if (!givesByte(entry))
            continue;
        if (skip-- == 0)
            return entry;
    }
    return std::nullopt; // not reached: the scan found this many before
}

std::optional<EntryPlace> EntryIndex::entryAt(std::size_t offset) const {
    // The last kept place at or before the offset; entries follow it in
    // the order of their offsets.
    const auto after =
        std::upper_bound(places_.begin(), places_.end(), offset,
                         [](std::size_t at, const xbm::ScanPlace &p) { return at < p.offset; });
    if (after == places_.begin())
        return std::nullopt;
    xbm::Scanner scanner(text_, *(after - 1));
    xbm::Entry entry;
    while (scanner.next(entry) && entry.offset <= offset) {
        if (offset <= entry.offset + entry.raw.size() && givesByte(entry))
            return entryPlace(entry);
    }
    return std::nullopt;
}

} // namespace quiventa
