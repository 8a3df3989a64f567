/*
 * Lays the painted picture and the standard reader's picture out as rows of bits, compares them a
 * row at a time, and turns the totals into records. comparePixels fills one set of row buffers per
 * row with pictureRow and standardRow, combines them byte by byte, and lets countBits total a
 * range and find its first pixel. Both layouts must put the leftmost pixel in the top bit, or the
 * exclusive-or would pair the wrong pixels. comparePicture runs afterwards and needs the report's
 * row and byte counts already filled in; its pixel counts stay zero when the standard reader
 * refused the file.
 */
#include "checkpixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quiventa::checking {

// A row of bits, the leftmost pixel in a byte's most significant bit.
using BitRow = std::vector<std::uint8_t>;

// A mask of the pixels from number `from`, 0 to 7, to the right end of a byte: 3 gives 0x1F. Its
// complement, 0xE0, covers the three pixels before it.
std::uint8_t bitsFrom(std::size_t from) { return static_cast<std::uint8_t>(0xFF >> from); }

// The set bits of `row` in [from, to), and the first of them (-1 if none).
std::uint64_t countBits(const BitRow &row, std::size_t from, std::size_t to, int &first) {
    std::uint64_t count = 0;
    first = -1;
    // An empty range is ordinary here, as when the picture is no wider than the declared width.
    // Leaving early also keeps `to - 1` from wrapping when `to` is 0.
    if (from >= to)
        return 0;
    const std::size_t firstByte = from / 8, lastByte = (to - 1) / 8;
    const auto take = [&](std::size_t byte, std::uint8_t bits) {
        if (bits == 0)
            return;
        // Bytes are taken from left to right, so the first one with a set bit settles the
        // position: byte 2 holding 0x10 gives 16 + 3 = 19.
        if (first < 0)
            first = static_cast<int>(byte * 8) + std::countl_zero(bits);
        count += static_cast<unsigned>(std::popcount(bits));
    };
    const auto lastBits = [&](std::uint8_t bits) {
        // When `to` is a multiple of 8 the last byte belongs wholly to the range; masking with the
        // complement of bitsFrom(0) would clear it all.
        return to % 8 ? static_cast<std::uint8_t>(bits & ~bitsFrom(to % 8)) : bits;
    };
    std::uint8_t bits = static_cast<std::uint8_t>(row[firstByte] & bitsFrom(from % 8));
    // A range inside one byte needs both masks at once, and must be counted once: [2, 5) keeps
    // 0x3F & 0xF8 = 0x38.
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
        // The bit count of a word does not depend on the machine's byte order, but the place of
        // its first bit would, so that is sought byte by byte. The word is not zero, so the loop
        // stops within its eight bytes.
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
    // `length` must be at least the picture's width, since the copy below fills the buffer by that
    // width.
    const std::size_t bytes = (length + 7) / 8;
    black.assign(bytes, 0);
    painted.assign(bytes, 0);
    // A row below the picture stays neither black nor painted, so inside the declared rectangle
    // all its pixels count as unpainted.
    if (y >= picture.height())
        return;
    const auto width = static_cast<std::size_t>(picture.width());
    std::memcpy(black.data(), picture.blackRow(y), (width + 7) / 8);
    // Bits past the width in the last byte are cleared, so that they are not counted as black
    // pixels outside the declared size.
    if (width % 8)
        black[width / 8] &= static_cast<std::uint8_t>(~bitsFrom(width % 8));
    if (picture.paintedAsPrefixes()) {
        // Pixels before `end` are painted and the rest are not: an end of 11 gives one byte 0xFF,
        // then 0xE0.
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
    // Needs y below the standard height and `length` no less than the standard width. Unused bits
    // of the row's last byte are copied too, so the caller counts only up to the width.
    const std::size_t rowBytes = static_cast<std::size_t>(standard.width + 7) / 8;
    row.assign((length + 7) / 8, 0);
    const std::uint8_t *source = standard.data.data() + static_cast<std::size_t>(y) * rowBytes;
    std::size_t i = 0;
    // Eight bytes at a time, each byte's bits swapped in halves, pairs and
    // single bits.
    for (; i + 8 <= rowBytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, source + i, sizeof w);
        // The masks keep every bit within its own byte, so the machine's byte order does not
        // matter. A byte 0x01 becomes 0x10, then 0x40, then 0x80.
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
    // Both pictures' rows share the wider width, so that the buffers have equal sizes and can be
    // combined by index.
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
        // Padding runs from the declared width to the end of the rules' last whole byte: width 10
        // with rowPixels 16 gives pixels 10 to 15. These pixels are also in blackOutside, in rows
        // below the declared height as well.
        const std::size_t paddingEnd =
            std::min(length, static_cast<std::size_t>(std::max(rowPixels, 0)));
        if (uw < paddingEnd) {
            if (const auto n = countBits(black, uw, paddingEnd, first)) {
                if (c.blackPadding == 0)
                    c.firstPaddingX = first, c.firstPaddingY = y;
                c.blackPadding += n;
            }
        }
        // The standard reader has no data for rows below its height; only the counts of black
        // pixels apply there.
        if (y >= h)
            continue;
        standardRow(standard, y, length, reference);
        scratch.resize(black.size());
        for (std::size_t i = 0; i < black.size(); ++i)
            scratch[i] = static_cast<std::uint8_t>(~painted[i]);
        c.unpainted += countBits(scratch, 0, uw, first);
        // Masking with the painted bits keeps a pixel already counted as unpainted from being
        // counted as differing too.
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
void comparePicture(const CheckReport &report, const PixelComparison &pixels, std::size_t rowBytes,
                    const std::function<std::size_t(int, int)> &entryOf, bool paddingByEntry,
                    bool nothingPainted, RecordList &records) {
    const std::string size =
        report.standard.ok ? number(report.standard.width) + " x " + number(report.standard.height)
                           : std::string();
    // A partly filled last row is recorded even when the full rows match: 33 bytes at 2 a row fill
    // 16 rows and leave one byte over, with a declared height of 16.
    if (report.declaredHeight >= 0 && rowBytes > 0 &&
        (report.fullRows != static_cast<std::uint64_t>(report.declaredHeight) || report.partialRow))
        records.add(Finding::Kind::RowCount, kWhole,
                    report.partialRow ? Message::RowCountPartial : Message::RowCount,
                    {number(report.bytesDecoded), number(report.fullRows),
                     number(static_cast<std::uint64_t>(rowBytes)), number(report.declaredHeight)});
    // With `paddingByEntry` set, the padding gets no record here. The first pixel's coordinates
    // are used only when the count is above zero, so entryOf is not asked about -1.
    if (pixels.blackPadding > 0 && !paddingByEntry)
        records.add(Finding::Kind::BlackPadding,
                    entryOf(pixels.firstPaddingX, pixels.firstPaddingY), Message::BlackPadding,
                    {number(report.standard.width), number(pixels.blackPadding),
                     number(pixels.firstPaddingX), number(pixels.firstPaddingY)});
    if (!report.standard.ok) {
        Record r(Finding::Kind::StandardRefuses);
        r.offset = report.standard.failureOffset;
        const Words refusal = refusalWords(report.standard.failureWords, report.standard.failure);
        // A byte-order mark before the size's #define, which the standard
        // reader then passes over, is named as why.
        if (report.standard.refusal == StandardRefusal::MarkedDefine) {
            r.message = Message::ByteOrderMarkHides;
            r.args = {report.standard.failure};
            // The refusal takes the place of argument 0, so it is worded in the same language as
            // the message around it.
            r.wordArgs = {{0, refusal}};
        } else {
            r.message = refusal.message;
            r.args = refusal.args;
        }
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
        // Padding is part of blackOutside, so the subtraction cannot wrap, and black pixels that
        // are all padding give no record here.
        if (pixels.blackOutside > pixels.blackPadding)
            records.add(Finding::Kind::PixelsDiffer, kWhole, Message::BlackOutside,
                        {size, number(pixels.blackOutside - pixels.blackPadding),
                         number(pixels.firstOutsideX), number(pixels.firstOutsideY)});
    }
    // Added whether or not the standard reader accepted the file.
    if (nothingPainted)
        records.add(Finding::Kind::NothingPainted, kWhole, Message::NothingPainted);
}

} // namespace quiventa::checking
