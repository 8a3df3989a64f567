// The storage of Text1's text: contiguous bytes with free room at both
// ends, where an edit moves only the shorter side of it and a new block is
// made only when neither room can take the edit.
#include "core/text/textstorage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using quiventa::TextStorage;

std::string textOf(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return text;
}

// Random replacements of every size against a plain string, on a small
// text (the bytes after an edit always move) and on one past kCheapMove
// (the shorter side moves); the rooms run out and the bytes move into new
// blocks along the way.
TEST(TextStorage, ReplacementsMatchAPlainString) {
    for (const std::size_t start :
         {std::size_t{0}, std::size_t{100}, 3 * TextStorage::kCheapMove}) {
        std::mt19937 random(static_cast<unsigned>(start) + 1);
        const auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n)(random);
        };
        std::string model = textOf(start);
        TextStorage storage(model, 16, 16);
        for (int i = 0; i < 400; ++i) {
            const std::size_t from = below(model.size());
            const std::size_t count = below(3) == 0 ? below(model.size() - from) : below(4);
            const std::string with = textOf(below(3) == 0 ? below(70'000) : below(3));
            model.replace(from, count, with);
            storage.replace(from, count, with);
            ASSERT_EQ(storage.size(), model.size()) << "edit " << i;
            ASSERT_TRUE(storage.view() == model) << "edit " << i;
        }
    }
}

struct SideCase {
    const char *name;
    double where;      // the edit's place, as a part of the text
    std::size_t count; // bytes replaced
    std::size_t with;  // bytes put in
    bool headMoves;    // the bytes before the edit move, not those after it
};

class ShorterSide : public testing::TestWithParam<SideCase> {};

// On a text past kCheapMove, the bytes on the shorter side of an edit move
// and the others stay where they are.
TEST_P(ShorterSide, MovesAndTheOtherStays) {
    const SideCase c = GetParam();
    const std::size_t size = 4 * TextStorage::kCheapMove;
    std::string model = textOf(size);
    TextStorage storage(model, 1000, 1000);
    const auto from = static_cast<std::size_t>(c.where * static_cast<double>(size));
    const char *const before = storage.view().data() + from;
    const char *const after = storage.view().data() + from + c.count;
    const std::string with(c.with, 'X');
    storage.replace(from, c.count, with);
    model.replace(from, c.count, with);
    ASSERT_TRUE(storage.view() == model);
    if (c.headMoves) {
        EXPECT_EQ(storage.view().data() + from + c.with, after) << "the tail stays";
        EXPECT_NE(storage.view().data() + from, before);
    } else {
        EXPECT_EQ(storage.view().data() + from, before) << "the head stays";
    }
    EXPECT_EQ(storage.frontRoom() + storage.size() + storage.backRoom(), size + 2000)
        << "no new block";
}

INSTANTIATE_TEST_SUITE_P(Edits, ShorterSide,
                         testing::Values(SideCase{"KeyAtTheStart", 0.0, 0, 1, true},
                                         SideCase{"KeyNearTheStart", 0.1, 0, 1, true},
                                         SideCase{"KeyInTheMiddle", 0.5, 0, 1, false},
                                         SideCase{"KeyAtTheEnd", 1.0, 0, 1, false},
                                         SideCase{"DeleteNearTheStart", 0.1, 3, 0, true},
                                         SideCase{"DeleteNearTheEnd", 0.9, 3, 0, false},
                                         SideCase{"ReplaceNearTheStartGrowing", 0.2, 2, 900, true},
                                         SideCase{"ReplaceNearTheStartShrinking", 0.2, 900, 2,
                                                  true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Insertions near the start use up the front room, then the back room (the
// bytes after them move), and only then move everything into a new block,
// with rooms in proportion to the new size.
TEST(TextStorage, RoomsRunOutOneAfterTheOther) {
    const std::size_t size = 4 * TextStorage::kCheapMove;
    std::string model = textOf(size);
    TextStorage storage(model, 300, 200);
    const std::string piece(150, 'P');
    const auto insert = [&] {
        storage.replace(10, 0, piece);
        model.replace(10, 0, piece);
        ASSERT_TRUE(storage.view() == model);
    };
    insert();
    insert();
    EXPECT_EQ(storage.frontRoom(), 0u);
    EXPECT_EQ(storage.backRoom(), 200u);
    const char *const start = storage.view().data();
    insert(); // into the back room
    EXPECT_EQ(storage.view().data(), start);
    EXPECT_EQ(storage.backRoom(), 50u);
    insert(); // a new block
    EXPECT_EQ(storage.frontRoom(), TextStorage::roomFor(model.size()));
    EXPECT_EQ(storage.backRoom(), TextStorage::roomFor(model.size()));
    EXPECT_GE(storage.frontRoom(), model.size() / 4);
}

// A string taken over keeps its bytes where its spare capacity allows:
// a small text stays at its start; a large one moves within the string to
// have a 64th of its size as room at each end; a large one with too little
// spare room is copied into a block with room on both sides.
TEST(TextStorage, TakesOverAStringWithoutANewBlockWhereItHasRoom) {
    const std::size_t large = 4 * TextStorage::kCheapMove;
    struct Case {
        std::size_t size;
        std::size_t spare;
        bool sameBlock;
        std::size_t frontRoom;
    };
    for (const Case c : {Case{1000, 500, true, 0}, Case{large, large / 8, true, large / 64},
                         Case{large, large / 64, false, TextStorage::roomFor(large)}}) {
        const std::string expected = textOf(c.size);
        std::string text;
        text.reserve(c.size + c.spare);
        text += expected;
        const std::size_t spare = text.capacity() - text.size();
        const char *const block = text.data();
        TextStorage storage(std::move(text));
        EXPECT_TRUE(storage.view() == expected) << c.size;
        if (c.sameBlock) {
            EXPECT_EQ(storage.frontRoom(), c.frontRoom);
            EXPECT_EQ(storage.view().data(), block + storage.frontRoom());
            EXPECT_EQ(storage.backRoom(), c.frontRoom == 0 ? spare : c.frontRoom);
        } else {
            EXPECT_EQ(storage.frontRoom(), c.frontRoom);
            EXPECT_EQ(storage.backRoom(), c.frontRoom);
        }
        // Edits at both ends and in the middle fit the rooms it has.
        std::string model = expected;
        for (const std::size_t at : {std::size_t{0}, c.size / 2, c.size + 1}) {
            storage.replace(at, 0, "k");
            model.insert(at, "k");
        }
        EXPECT_TRUE(storage.view() == model);
    }
}

TEST(TextStorage, EmptyAndClampedEdits) {
    TextStorage storage;
    EXPECT_TRUE(storage.empty());
    storage.replace(5, 5, {});
    EXPECT_TRUE(storage.view().empty());
    storage.append("bc");
    storage.prepend("a");
    storage.replace(10, 10, "d"); // past the end: at the end
    EXPECT_EQ(storage.view(), "abcd");
    storage.replace(1, 100, {}); // the count is clamped
    EXPECT_EQ(storage.view(), "a");
}

} // namespace
