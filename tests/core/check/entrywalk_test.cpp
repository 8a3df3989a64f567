// The check's walk over the entries: passing runs of usual entries in one
// go hands the reader the same entries, with the same standard values, and
// indexes the same places as the walk of one entry at a time.
#include "core/check/checkentries.h"
#include "core/check/entryindex.h"
#include "core/text/pastedtext.h"
#include "core/xlib/xlibheader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace quiventa;
using namespace quiventa::checking;

namespace {

struct Handed {
    std::size_t offset;
    std::string raw;
    bool usual;
    std::uint64_t index;
    std::vector<std::size_t> valueEnds;
    bool operator==(const Handed &) const = default;
};

void PrintTo(const Handed &h, std::ostream *os) {
    *os << "entry at " << h.offset << " '" << h.raw << "' value " << h.index;
}

struct Walked {
    std::uint64_t bytes = 0;
    std::size_t lastValueEnd = 0;
    std::vector<Handed> handed;
    EntryIndex index;
};

Walked walk(const WalkContext &c, std::uint64_t rowBytes, bool entryByEntry) {
    Walked w;
    w.index = EntryIndex(c.text, 8);
    w.bytes = walkEntries(
        c, &w.index, rowBytes,
        [&](const xbm::Entry &e, std::uint64_t at, const std::vector<std::size_t> &ends) {
            w.handed.push_back({e.offset, std::string(e.raw), e.usual, at, ends});
        },
        &w.lastValueEnd, entryByEntry);
    return w;
}

// The data: runs of usual entries of either line end, and entries the
// rules or the standard reader read otherwise.
std::string randomData(std::mt19937 &random) {
    const std::string usual[] = {" 0xab,", " 0x3F,", "\r\n   0x01,", "\n 0x7c,"};
    const std::string other[] = {"  0xab,", " 0Xab,", " 0x1 2,", " 0xab ,", ",",     " 0x1,",
                                 "\t0xab,", "0xab,",  " ab,",    "\r\n",    " 0xg0,"};
    std::string data;
    const int runs = static_cast<int>(random() % 40);
    for (int r = 0; r < runs; ++r) {
        if (random() % 4 == 0) {
            data += other[random() % std::size(other)];
            continue;
        }
        const std::string &piece = usual[random() % std::size(usual)];
        for (int n = static_cast<int>(random() % 60) + 1; n > 0; --n)
            data += piece;
    }
    return data + (random() % 2 ? " 0xab };\r\n" : " 0xab");
}

TEST(EntryWalk, PassingUsualRunsHandsAndIndexesAsEntryByEntry) {
    std::mt19937 random(91);
    std::uint64_t entries = 0;
    for (int round = 0; round < 600; ++round) {
        const int width = static_cast<int>(random() % 40) + 1;
        const int height = static_cast<int>(random() % 120) + 1;
        std::string bytes = "#define w_width " + std::to_string(width) + "\r\n#define w_height " +
                            std::to_string(height) + "\r\nstatic unsigned char w_bits[] = {\r\n" +
                            randomData(random);
        // Half the files with lone LFs: the standard reader's bytes are then
        // not the rules' text.
        if (round % 2) {
            std::string lf;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                    lf += bytes[i];
            bytes = lf;
        }
        std::string storage;
        const std::string_view text = textAsPastedView(bytes, storage);
        const XlibHeader header = xlibReadHeader(bytes);
        const std::size_t dataStart = text.find("{\r\n") + 3;
        // Now and then the first entries hold lines before the declaration.
        const std::size_t firstEntryEnd =
            round % 5 == 0 ? dataStart + random() % (text.size() - dataStart) : 0;
        const WalkContext c{text, bytes, header, firstEntryEnd};
        for (const std::uint64_t rowBytes :
             {std::uint64_t{0}, static_cast<std::uint64_t>(width + 7) / 8}) {
            const Walked byRuns = walk(c, rowBytes, false);
            const Walked oneByOne = walk(c, rowBytes, true);
            ASSERT_EQ(byRuns.bytes, oneByOne.bytes) << bytes;
            ASSERT_EQ(byRuns.lastValueEnd, oneByOne.lastValueEnd) << bytes;
            ASSERT_EQ(byRuns.handed, oneByOne.handed) << bytes;
            ASSERT_EQ(byRuns.index.bytes(), oneByOne.bytes);
            // Each kept place, and the entry before the next one.
            for (std::uint64_t b = 0; b < oneByOne.bytes; b += EntryIndex::kStride) {
                for (const std::uint64_t at :
                     {b, std::min(b + EntryIndex::kStride, oneByOne.bytes) - 1}) {
                    const auto mine = byRuns.index.entryGivingByte(at);
                    const auto theirs = oneByOne.index.entryGivingByte(at);
                    ASSERT_TRUE(mine && theirs) << at;
                    ASSERT_EQ(mine->offset, theirs->offset) << "byte " << at << ": " << bytes;
                    ASSERT_EQ(mine->line, theirs->line) << "byte " << at;
                    ASSERT_EQ(mine->column, theirs->column) << "byte " << at;
                }
            }
            entries += oneByOne.bytes;
        }
    }
    // Long enough for the index to keep many places.
    EXPECT_GT(entries, 100u * EntryIndex::kStride);
}

} // namespace
