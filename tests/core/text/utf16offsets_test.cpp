// Text1's UTF-16 offsets kept through edits, against a count of the whole
// text, and what an edit and a query cost in bytes counted.
#include "core/text/utf16offsets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

using quiventa::Utf16Offsets;

namespace {

constexpr std::size_t kBlock = Utf16Offsets::kBlockBytes;

// Characters of every UTF-8 length, and the stored line break.
const char *const kAlphabet[] = {"a", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n"};

std::string randomText(std::mt19937 &random, std::size_t bytes) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
    while (text.size() < bytes)
        text += kAlphabet[pick(random)];
    return text;
}

bool isBoundary(const std::string &t, std::size_t pos) {
    if (pos == 0 || pos >= t.size())
        return true;
    return (static_cast<unsigned char>(t[pos]) & 0xC0) != 0x80 &&
           !(t[pos] == '\n' && t[pos - 1] == '\r');
}

// The plain model: units before every byte, counted over the whole text,
// one for each byte that is neither a continuation byte nor a CR, two for a
// four-byte sequence.
std::vector<std::size_t> prefixUnits(const std::string &t) {
    std::vector<std::size_t> before(t.size() + 1, 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        const std::size_t units = (b & 0xC0) == 0x80 || b == '\r' ? 0 : b >= 0xF0 ? 2 : 1;
        before[i + 1] = before[i] + units;
    }
    return before;
}

// Every position's units, and the position of each unit count, at the
// positions `sample` picks (and around each block boundary).
void expectAgrees(Utf16Offsets &offsets, const std::string &t, std::mt19937 &random,
                  const char *step) {
    const std::vector<std::size_t> before = prefixUnits(t);
    std::vector<std::size_t> positions = {0, t.size()};
    std::uniform_int_distribution<std::size_t> anywhere(0, t.size());
    for (int i = 0; i < 60; ++i)
        positions.push_back(anywhere(random));
    for (std::size_t b = kBlock; b < t.size(); b += kBlock)
        for (std::size_t p = b - 2; p <= b + 2 && p <= t.size(); ++p)
            positions.push_back(p);
    for (const std::size_t pos : positions) {
        if (!isBoundary(t, pos))
            continue;
        ASSERT_EQ(offsets.unitsBefore(t, pos), before[pos]) << step << " at byte " << pos;
        // The first boundary with at least that many units before it.
        for (const std::size_t units : {before[pos], before[pos] + 1}) {
            std::size_t expected = pos;
            while (expected < t.size() && (before[expected] < units || !isBoundary(t, expected)))
                ++expected;
            ASSERT_EQ(offsets.positionOf(t, units), expected) << step << " at units " << units;
        }
    }
    EXPECT_EQ(offsets.positionOf(t, before.back() + 5), t.size()) << step;
}

} // namespace

// Random edits of every size at random places, queries between them that
// count the text only partly, against the whole count after each edit.
TEST(Utf16Offsets, followTheTextThroughEdits) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::string text = randomText(random, 5 * kBlock + 123);
        Utf16Offsets offsets;
        offsets.reset(text.size());
        expectAgrees(offsets, text, random, "after the reset");
        for (int step = 0; step < 40; ++step) {
            std::uniform_int_distribution<std::size_t> place(0, text.size());
            // Now and then counted only up to some place before the edit.
            if (step % 3 == 0) {
                offsets.reset(text.size());
                std::size_t asked = place(random);
                while (!isBoundary(text, asked))
                    --asked;
                ASSERT_EQ(offsets.unitsBefore(text, asked), prefixUnits(text)[asked]);
            }
            std::size_t from = place(random);
            while (!isBoundary(text, from))
                --from;
            const int kind = static_cast<int>(random() % 6);
            std::size_t to = from;
            std::string inserted;
            if (kind == 0) // a character typed
                inserted = kAlphabet[random() % std::size(kAlphabet)];
            else if (kind == 1) // a few deleted
                to = std::min(text.size(), from + random() % 8);
            else if (kind == 2) // a paste of several blocks
                inserted = randomText(random, 2 * kBlock + random() % (3 * kBlock));
            else if (kind == 3) // most of the text cut
                to = std::min(text.size(), from + random() % (3 * kBlock));
            else // a selection replaced
            {
                to = std::min(text.size(), from + random() % 300);
                inserted = randomText(random, random() % 300);
            }
            while (!isBoundary(text, to))
                ++to;
            text.replace(from, to - from, inserted);
            offsets.replaced(text, from, to - from);
            expectAgrees(
                offsets, text, random,
                ("seed " + std::to_string(seed) + " step " + std::to_string(step)).c_str());
        }
    }
}

// The count of any bytes (every value, at every alignment and length) is
// the plain model's.
TEST(Utf16Offsets, countsEveryByteValue) {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>((b * 37 + round * 11) % 256);
    bytes += "\r\r\n\r\xF0\xF4\xFF\x80\xBF";
    const std::vector<std::size_t> before = prefixUnits(bytes);
    for (std::size_t from = 0; from < 24; ++from)
        for (std::size_t to = from; to <= bytes.size(); to += 1 + to % 13)
            ASSERT_EQ(Utf16Offsets::unitsOf(bytes, from, to), before[to] - before[from])
                << from << ".." << to;
    // Long runs, where the counts of many sixteen-byte rounds are summed:
    // every kind of byte in every lane more than 255 times.
    std::string runs;
    for (int copy = 0; copy < 24; ++copy)
        runs += bytes;
    runs += std::string(5000, '\r') + std::string(5000, '\x80') + std::string(5000, '\xF0');
    const std::vector<std::size_t> runsBefore = prefixUnits(runs);
    for (const std::size_t from : {0, 1, 7, 15, 4097})
        for (std::size_t to = from; to <= runs.size(); to += 1 + to % 997)
            ASSERT_EQ(Utf16Offsets::unitsOf(runs, from, to), runsBefore[to] - runsBefore[from])
                << from << ".." << to;
}

// Positions inside a character and past the end, an empty text.
TEST(Utf16Offsets, edgesOfCharactersAndOfTheText) {
    const std::string text = "a\xF0\x9F\x98\x80\r\nb"; // a, 😀 (two units), line break, b
    Utf16Offsets offsets;
    offsets.reset(text.size());
    EXPECT_EQ(offsets.unitsBefore(text, 1), 1u);
    EXPECT_EQ(offsets.unitsBefore(text, 5), 3u);  // before the CR
    EXPECT_EQ(offsets.unitsBefore(text, 7), 4u);  // after the LF
    EXPECT_EQ(offsets.unitsBefore(text, 99), 5u); // beyond the end
    EXPECT_EQ(offsets.positionOf(text, 2), 5u);   // inside the emoji: after it
    EXPECT_EQ(offsets.positionOf(text, 3), 5u);   // before the line break
    EXPECT_EQ(offsets.positionOf(text, 4), 7u);   // after it
    EXPECT_EQ(offsets.positionOf(text, 50), 8u);
    Utf16Offsets none;
    none.reset(0);
    EXPECT_EQ(none.unitsBefore("", 0), 0u);
    EXPECT_EQ(none.positionOf("", 3), 0u);
}

// A line break cut by a block boundary: the CR at a block's end, its LF at
// the next one's start, after an edit put them there.
TEST(Utf16Offsets, lineBreakAcrossABlockBoundary) {
    std::string text(kBlock - 1, 'x');
    text += "\r\nyz";
    Utf16Offsets offsets;
    offsets.reset(text.size());
    EXPECT_EQ(offsets.unitsBefore(text, text.size()), kBlock + 2);
    EXPECT_EQ(offsets.positionOf(text, kBlock - 1), kBlock - 1); // before the CR
    EXPECT_EQ(offsets.positionOf(text, kBlock), kBlock + 1);     // after the LF
    // One byte typed at the start: the CR moves to the next block's start.
    text.insert(0, "w");
    offsets.replaced(text, 0, 0);
    std::mt19937 random(7);
    expectAgrees(offsets, text, random, "after the insertion");
}

// A cut over most of a counted text empties most blocks, which are then
// dropped; a paste of many blocks adds blocks of their own. The counts stay
// right through both.
TEST(Utf16Offsets, blocksEmptiedAndAdded) {
    std::mt19937 random(5);
    std::string text = randomText(random, 200 * kBlock);
    Utf16Offsets offsets;
    offsets.reset(text.size());
    offsets.unitsBefore(text, text.size());
    EXPECT_EQ(offsets.blocks(), 200u);
    std::size_t from = 10 * kBlock + kBlock / 2, to = 170 * kBlock + kBlock / 3;
    while (!isBoundary(text, from))
        --from;
    while (!isBoundary(text, to))
        ++to;
    text.erase(from, to - from);
    offsets.replaced(text, from, to - from);
    EXPECT_LT(offsets.blocks(), 45u);
    expectAgrees(offsets, text, random, "after the cut");
    text.insert(from, randomText(random, 30 * kBlock));
    offsets.replaced(text, from, 0);
    EXPECT_GT(offsets.blocks(), 60u);
    expectAgrees(offsets, text, random, "after the paste");
}

// The cost: after an edit at the start of a large, counted text, a query
// at its end counts a block or two, not the blocks in between.
TEST(Utf16Offsets, anEditCountsOnlyTheBlocksItTouches) {
    std::mt19937 random(11);
    std::string text = randomText(random, 200 * kBlock);
    Utf16Offsets offsets;
    offsets.reset(text.size());
    const std::size_t total = offsets.unitsBefore(text, text.size());
    EXPECT_GE(offsets.countedBytes(), text.size()); // the first query counts it all
    for (const auto &[from, removed, inserted] :
         std::vector<std::tuple<std::size_t, std::size_t, std::string>>{
             {0, 0, "a"}, {0, 1, ""}, {1, 0, "\r\n"}, {0, 3 * kBlock, ""}}) {
        std::size_t end = from + removed;
        while (!isBoundary(text, end))
            ++end;
        text.replace(from, end - from, inserted);
        const std::size_t before = offsets.countedBytes();
        offsets.replaced(text, from, end - from);
        const std::size_t units = offsets.unitsBefore(text, text.size());
        EXPECT_LE(offsets.countedBytes() - before, 4 * kBlock) << "removed " << removed;
        EXPECT_EQ(units, Utf16Offsets::unitsOf(text, 0, text.size()));
        EXPECT_EQ(offsets.positionOf(text, units), text.size());
        const std::size_t last = offsets.positionOf(text, units - 1);
        EXPECT_TRUE(last < text.size() && text.size() - last <= 4 && isBoundary(text, last));
        EXPECT_LE(offsets.countedBytes() - before, 6 * kBlock) << "removed " << removed;
    }
    EXPECT_LT(offsets.unitsBefore(text, text.size()), total);
    // A paste of many blocks counts the paste, no more.
    const std::string paste = randomText(random, 20 * kBlock);
    text.insert(kBlock / 2, paste);
    const std::size_t before = offsets.countedBytes();
    offsets.replaced(text, kBlock / 2, 0);
    EXPECT_EQ(offsets.unitsBefore(text, text.size()), Utf16Offsets::unitsOf(text, 0, text.size()));
    EXPECT_LE(offsets.countedBytes() - before, paste.size() + 4 * kBlock);
}
