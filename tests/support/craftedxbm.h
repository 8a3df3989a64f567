// XBM files of every kind that a user brings, made from a picture: the
// usual layout and each of the ways in which real files depart from it
// (hot spots, comments, a brace on a line of its own, a byte-order mark,
// lone CRs, 0X prefixes, tabs, missing commas, sixteen-bit values, padding
// bits, ...). For the tests and fuzz targets that hold a promise for every
// file, not for a few examples.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quiventa::testing {

// Builds text files from a small bitmap for tests that must hold over many spellings of the same
// data. A picture is drawn first, then written out once for each kind in the table, with the kind
// compared at each point where the text can differ from the usual one. The picture's byte vector
// must hold its full rows, since clearing the padding and pairing bytes into shorts index it by
// width and height. The caller's generator is the only source of chance, so the same seed and the
// same calls give the same files.
struct CraftedPicture {
    int width = 8;
    int height = 1;
    // Rows of (width + 7) / 8 bytes, the leftmost pixel in bit 0.
    std::vector<std::uint8_t> bytes;
};

// Both limits must be at least 1, as the distributions start there. Padding bits stay random here:
// a picture 13 wide and 3 high gets 2 bytes a row, 6 in all, with 3 unused bits in each row's
// second byte.
inline CraftedPicture randomPicture(std::mt19937 &random, int mostWidth = 20, int mostHeight = 5) {
    CraftedPicture p;
    p.width = std::uniform_int_distribution<int>(1, mostWidth)(random);
    p.height = std::uniform_int_distribution<int>(1, mostHeight)(random);
    const std::size_t count = static_cast<std::size_t>((p.width + 7) / 8 * p.height);
    for (std::size_t i = 0; i < count; ++i)
        p.bytes.push_back(static_cast<std::uint8_t>(random()));
    return p;
}

// A new value also needs its row in allCrafts, or loops over that table pass it by without a
// warning.
enum class Craft {
    Usual,
    CrLf,
    HotSpot,
    CommentFirst,
    BlankLine,
    BraceOwnLine,
    ByteOrderMark,
    ByteOrderMarkComment,
    LoneCr,
    MixedLineEnds,
    CapitalX,
    Tabs,
    MissingComma,
    MissingCommaAtEnd,
    OneCharacter,
    ThreeDigits,
    SpaceInEntry,
    ShortDeclared,
    X10Values,
    PaddingSet,
    ExtraEntries,
    NumberAfterWidth,
    SecondBitmap,
    DataOnDeclaration,
    InvalidUtf8Comment,
    UpperCaseDigits,
    CommentAfterData,
};

struct CraftRow {
    Craft craft;
    const char *name;
};

inline const std::vector<CraftRow> &allCrafts() {
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // and the names.
    static const std::vector<CraftRow> rows = {
        {Craft::Usual, "usual"},
        {Craft::CrLf, "crlf"},
        {Craft::HotSpot, "hot-spot"},
        {Craft::CommentFirst, "comment-first"},
        {Craft::BlankLine, "blank-line"},
        {Craft::BraceOwnLine, "brace-own-line"},
        {Craft::ByteOrderMark, "byte-order-mark"},
        {Craft::ByteOrderMarkComment, "byte-order-mark-comment"},
        {Craft::LoneCr, "lone-cr"},
        {Craft::MixedLineEnds, "mixed-line-ends"},
        {Craft::CapitalX, "capital-x"},
        {Craft::Tabs, "tabs"},
        {Craft::MissingComma, "missing-comma"},
        {Craft::MissingCommaAtEnd, "missing-comma-at-end"},
        {Craft::OneCharacter, "one-character"},
        {Craft::ThreeDigits, "three-digits"},
        {Craft::SpaceInEntry, "space-in-entry"},
        {Craft::ShortDeclared, "short-declared"},
        {Craft::X10Values, "x10-values"},
        {Craft::PaddingSet, "padding-set"},
        {Craft::ExtraEntries, "extra-entries"},
        {Craft::NumberAfterWidth, "number-after-width"},
        {Craft::SecondBitmap, "second-bitmap"},
        {Craft::DataOnDeclaration, "data-on-declaration"},
        {Craft::InvalidUtf8Comment, "invalid-utf8-comment"},
        {Craft::UpperCaseDigits, "upper-case-digits"},
        {Craft::CommentAfterData, "comment-after-data"},
    };
    return rows;
}

namespace detail {

// Only the low eight bits of v are written, always as two digits; upper changes the digits but
// leaves the x of the prefix small.
inline std::string hexByte(unsigned v, bool upper = false) {
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return std::string("0x") + digits[v >> 4 & 15] + digits[v & 15];
}

// The picture's bytes with the padding bits beyond the width cleared.
inline std::vector<std::uint8_t> cleared(const CraftedPicture &p) {
    std::vector<std::uint8_t> b = p.bytes;
    const int rowBytes = (p.width + 7) / 8;
    // At a width of 13 the mask is (1 << 5) - 1 = 0x1f, which keeps bits 0 to 4 of each row's last
    // byte. A width divisible by 8 has no padding, and without this test its mask would be 0 and
    // wipe real pixels.
    if (p.width % 8)
        for (int y = 0; y < p.height; ++y)
            b[static_cast<std::size_t>(y * rowBytes + rowBytes - 1)] &=
                static_cast<std::uint8_t>((1u << (p.width % 8)) - 1);
    return b;
}

} // namespace detail

// The picture as a file of the given kind; `random` picks where a fault
// stands.
inline std::string craftedXbm(const CraftedPicture &p, Craft craft, std::mt19937 &random) {
    using detail::hexByte;
    std::string eol = craft == Craft::CrLf ? "\r\n" : "\n";
    std::vector<std::uint8_t> bytes = craft == Craft::PaddingSet ? p.bytes : detail::cleared(p);
    const std::size_t count = bytes.size();
    // An index from 0 to n - 1. For n == 0 the upper limit would wrap round to the largest size_t,
    // hence the early 0.
    const auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Drawn for every kind, even those that ignore it, so one generator state gives the same fault
    // place and line length whichever kind is asked for.
    const std::size_t fault = pick(count);
    std::string out;
    // The mark has to be the very first bytes, so it goes out before any comment.
    if (craft == Craft::ByteOrderMark || craft == Craft::ByteOrderMarkComment)
        out += "\xEF\xBB\xBF";
    if (craft == Craft::CommentFirst || craft == Craft::ByteOrderMarkComment)
        out += "/* made by hand */" + eol;
    // 0xE9 opens a three-byte sequence in UTF-8, but a space follows it, so the comment is not
    // well-formed.
    if (craft == Craft::InvalidUtf8Comment)
        out += "/* caf\xE9 */" + eol;
    out += "#define pic_width " + std::to_string(p.width);
    if (craft == Craft::NumberAfterWidth)
        out += " /* 2x */";
    out += eol + "#define pic_height " + std::to_string(p.height) + eol;
    if (craft == Craft::HotSpot)
        out += "#define pic_x_hot 1" + eol + "#define pic_y_hot 0" + eol;
    if (craft == Craft::BlankLine)
        out += eol;
    // ShortDeclared changes the declared type alone and keeps one byte per entry; X10Values also
    // packs the entries below.
    const bool shorts = craft == Craft::ShortDeclared || craft == Craft::X10Values;
    out += shorts ? "static short pic_bits[] = " : "static unsigned char pic_bits[] = ";
    if (craft == Craft::BraceOwnLine)
        out += eol + "{";
    else
        out += "{";
    std::size_t first = 0;
    // With a single byte nothing is moved up, because the loop over the entries writes the closing
    // brace and needs at least one of them.
    if (craft == Craft::DataOnDeclaration && count > 1) {
        out += " " + hexByte(bytes[0]) + ",";
        first = 1;
    }
    out += eol;
    std::vector<std::string> entries;
    if (craft == Craft::X10Values) {
        // Sixteen-bit values, a row's first byte in the low half of its
        // first value.
        const std::size_t rowBytes = static_cast<std::size_t>((p.width + 7) / 8);
        for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y)
            for (std::size_t x = 0; x < rowBytes; x += 2) {
                const unsigned low = bytes[y * rowBytes + x];
                // A row of 0x12 0x34 0x56 becomes 0x3412, 0x0056: an odd last byte is paired with
                // zero, not with the next row's first byte.
                const unsigned high = x + 1 < rowBytes ? bytes[y * rowBytes + x + 1] : 0;
                const char *d = "0123456789abcdef";
                std::string e = "0x";
                for (const unsigned v : {high >> 4, high & 15u, low >> 4, low & 15u})
                    e += d[v];
                entries.push_back(e);
            }
    } else {
        for (std::size_t i = first; i < count; ++i) {
            std::string e = hexByte(bytes[i], craft == Craft::UpperCaseDigits);
            // One entry alone is altered. Taking 0x5a, OneCharacter writes 0xa, ThreeDigits 0x05a
            // and SpaceInEntry "0x5 a".
            if (i == fault) {
                switch (craft) {
                case Craft::CapitalX:
                    e[1] = 'X';
                    break;
                case Craft::OneCharacter:
                    e = "0x" + std::string(1, "0123456789abcdef"[bytes[i] & 15]);
                    break;
                case Craft::ThreeDigits:
                    e = "0x0" + e.substr(2);
                    break;
                case Craft::SpaceInEntry:
                    e = e.substr(0, 3) + " " + e.substr(3);
                    break;
                default:
                    break;
                }
            }
            entries.push_back(e);
        }
        if (craft == Craft::ExtraEntries)
            entries.push_back(hexByte(0xff));
    }
    const std::size_t perLine = 1 + pick(6);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool lineStart = i % perLine == 0;
        const bool lineEnd = i % perLine == perLine - 1 || i + 1 == entries.size();
        // The division rounds down to the first entry of the fault's line: with fault 7 and 3 per
        // line that is entry 6, so a tab indents that line and another stands before entry 7.
        if (lineStart)
            out += craft == Craft::Tabs && i == fault / perLine * perLine ? "\t" : "   ";
        else
            out += craft == Craft::Tabs && i == fault ? "\t" : " ";
        out += entries[i];
        // The last entry leaves the loop here, so it gets neither a comma nor the line-end
        // handling below.
        if (i + 1 == entries.size()) {
            if (craft == Craft::MissingCommaAtEnd)
                out += eol + "   ";
            out += " };" + eol;
            break;
        }
        // Just the first line of entries loses its final comma; if all entries fit on that line,
        // none is dropped.
        const bool dropComma = craft == Craft::MissingComma && lineEnd && i / perLine == 0;
        if (!dropComma)
            out += ",";
        if (lineEnd) {
            // A lone CR ends the first line of entries only, while mixed ends put CRLF after the
            // second, fourth and so on.
            if (craft == Craft::LoneCr && i / perLine == 0)
                out += "\r";
            else if (craft == Craft::MixedLineEnds && i / perLine % 2 == 1)
                out += "\r\n";
            else
                out += eol;
        }
    }
    // A picture without bytes never enters the loop, so its brace is closed here.
    if (entries.empty())
        out += "   };" + eol;
    if (craft == Craft::CommentAfterData)
        out += "/* end, 0x01 */" + eol;
    if (craft == Craft::SecondBitmap)
        out += "#define two_width 8" + eol + "#define two_height 1" + eol +
               "static unsigned char two_bits[] = {" + eol + "   0xff };" + eol;
    return out;
}

} // namespace quiventa::testing
