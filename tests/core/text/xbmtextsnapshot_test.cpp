// Snapshots of Text1's text: each reads as the text was when it was taken,
// whatever edits, undos, redos and replaces follow, while the buffer keeps
// editing its own text in place (no copy of the whole text at the next
// edit, nor when everything is deleted).
#include "core/text/xbmtextbuffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Merge = XbmTextBuffer::Merge;

struct Taken {
    XbmTextSnapshot snapshot;
    std::string expected;
};

struct RandomCase {
    const char *name;
    std::size_t undoBudget;
    unsigned seed;
};

class RandomEdits : public testing::TestWithParam<RandomCase> {};

// Random edits of every kind with snapshots taken, read and let go between
// them: each reads back exactly the text of its moment, in whole and in part.
TEST_P(RandomEdits, SnapshotsReadAsTheTextWhenTaken) {
    const RandomCase c = GetParam();
    std::mt19937 random(c.seed);
    const auto below = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    XbmTextBuffer buffer(c.undoBudget);
    buffer.reset("0x01, 0x02,\r\n0x03, 0x04 };\r\n");
    std::vector<Taken> taken;
    const std::string pieces[] = {"a", "\r\n", "0xff, ", "\xc3\xa9", ""};
    const Merge merges[] = {Merge::None, Merge::Typing, Merge::DeleteBack, Merge::DeleteForward,
                            Merge::Paste};
    for (int i = 0; i < 3000; ++i) {
        const std::size_t action = below(10);
        if (action < 5) {
            std::size_t from = below(buffer.size() + 1);
            std::size_t to = action == 0 ? std::min(buffer.size(), from + below(8)) : from;
            const std::string &piece = pieces[below(std::size(pieces))];
            if (piece.empty() && from == to)
                to = std::min(buffer.size(), from + 1);
            buffer.replace(from, to, piece, merges[below(std::size(merges))]);
        } else if (action == 5) {
            buffer.undo();
        } else if (action == 6) {
            buffer.redo();
        } else if (action == 7) {
            if (below(4) == 0)
                buffer.replace(0, buffer.size(), below(2) ? std::string() : std::string(40, 'z'));
            else if (below(8) == 0)
                buffer.reset(std::string(20, 'r'));
        } else if (action == 8) {
            taken.push_back({buffer.snapshot(), std::string(buffer.text())});
        } else if (!taken.empty()) {
            const std::size_t k = below(taken.size());
            const Taken &t = taken[k];
            const std::size_t from = below(t.expected.size() + 1);
            ASSERT_EQ(t.snapshot.substr(from, 5), t.expected.substr(from, 5)) << "step " << i;
            if (below(3) == 0) {
                ASSERT_EQ(t.snapshot.text(), t.expected) << "step " << i;
            }
            if (below(2) == 0)
                taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    for (const Taken &t : taken) {
        EXPECT_EQ(t.snapshot.size(), t.expected.size());
        EXPECT_EQ(t.snapshot.text(), t.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, RandomEdits,
                         testing::Values(RandomCase{"LargeBudget", XbmTextBuffer::kUndoBudget, 1},
                                         RandomCase{"LargeBudgetOtherSeed",
                                                    XbmTextBuffer::kUndoBudget, 7},
                                         // The log outgrows its bound: the snapshots are built.
                                         RandomCase{"TinyBudget", 16, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

std::string largeText() {
    std::string text;
    for (int row = 0; row < 4000; ++row)
        text += "0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,\r\n";
    text.reserve(text.size() + 4096);
    return text;
}

// The first key after a snapshot edits the text where it lies, and so does
// every key after it; the snapshot costs only what the edits took out.
TEST(Snapshot, TheNextEditsDoNotCopyTheText) {
    XbmTextBuffer buffer;
    buffer.reset(largeText());
    const std::string before(buffer.text());
    const char *const storage = buffer.text().data();
    const XbmTextSnapshot snapshot = buffer.snapshot();
    buffer.replace(100, 100, "a", Merge::Typing);
    buffer.replace(101, 101, "b", Merge::Typing);
    buffer.replace(0, 0, "c", Merge::Typing);
    buffer.replace(50, 51, {}, Merge::DeleteForward);
    EXPECT_EQ(buffer.text().data(), storage);
    EXPECT_EQ(buffer.loggedEdits(), 4u);
    EXPECT_EQ(buffer.loggedBytes(), 1u);
    EXPECT_EQ(snapshot.text(), before);
}

// Deleting everything moves the text into the undo history and the log
// without copying it: undoing brings back the very same storage.
TEST(Snapshot, DeletingEverythingKeepsTheSameStorage) {
    XbmTextBuffer buffer;
    buffer.reset(largeText());
    const std::string before(buffer.text());
    const char *const storage = buffer.text().data();
    buffer.replace(0, buffer.size(), {});
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.historyBytes(), before.size());
    buffer.undo();
    EXPECT_EQ(buffer.text().data(), storage);
    EXPECT_EQ(buffer.text(), before);

    const XbmTextSnapshot snapshot = buffer.snapshot();
    buffer.replace(buffer.size(), buffer.size(), "x", Merge::Typing);
    const char *const typedInto = buffer.text().data();
    buffer.replace(0, buffer.size(), {});
    EXPECT_EQ(buffer.loggedBytes(), before.size() + 1);
    EXPECT_EQ(snapshot.substr(0, 6), "0x00, ");
    // Undone at once, the deletion and its undo cancel out in the log too.
    buffer.undo();
    EXPECT_EQ(buffer.text().data(), typedInto);
    EXPECT_EQ(buffer.text(), before + "x");
    EXPECT_EQ(buffer.loggedBytes(), 0u);
    EXPECT_EQ(snapshot.text(), before);
    // With a snapshot taken in between, they do not.
    buffer.replace(0, buffer.size(), {});
    const XbmTextSnapshot empty = buffer.snapshot();
    buffer.undo();
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(snapshot.text(), before);
}

// Read before any edit, a snapshot is the buffer's text itself; let go, it
// leaves nothing in the log.
TEST(Snapshot, UnchangedItSharesTheTextAndLetGoItLogsNothing) {
    XbmTextBuffer buffer;
    buffer.reset("0x01, 0x02 };");
    {
        const XbmTextSnapshot snapshot = buffer.snapshot();
        EXPECT_EQ(snapshot.substr(2, 2), "01");
        EXPECT_EQ(snapshot.text().data(), buffer.text().data());
        buffer.replace(0, 0, "a", Merge::Typing);
        EXPECT_EQ(snapshot.text(), "0x01, 0x02 };");
        EXPECT_EQ(buffer.text(), "a0x01, 0x02 };");
    }
    std::optional<XbmTextSnapshot> snapshot = buffer.snapshot();
    buffer.replace(0, 1, {});
    EXPECT_EQ(buffer.loggedEdits(), 1u);
    snapshot.reset();
    buffer.replace(0, 0, "b", Merge::Typing);
    EXPECT_EQ(buffer.loggedEdits(), 0u);
    EXPECT_EQ(buffer.loggedBytes(), 0u);
    EXPECT_TRUE(XbmTextSnapshot().empty());
}

// "Draw Image" keeps the text it read as a snapshot and replaces it by a
// new one at its next click, with whole texts replaced and cleared in
// between. Replaced (assigned over) or let go unread, the old snapshot
// takes what was logged for it along at once; the log never holds whole
// texts for a snapshot nobody can read any more.
TEST(Snapshot, ReplacedOrLetGoItsLogGoesAtOnce) {
    XbmTextBuffer buffer;
    buffer.reset(largeText());
    XbmTextSnapshot drawn = buffer.snapshot();
    const std::string first(buffer.text());
    for (int click = 0; click < 3; ++click) {
        buffer.replace(0, buffer.size(), std::string(100000, 'a' + click));
        buffer.reset({}); // Clear Textbox
        buffer.replace(0, 0, std::string(200000, 'x'), Merge::Paste);
        EXPECT_GT(buffer.loggedBytes(), 100000u);
        if (click == 0) {
            EXPECT_EQ(drawn.text(), first); // read: built, the log goes with it
            EXPECT_EQ(buffer.loggedEdits(), 0u);
        }
        drawn = buffer.snapshot(); // by moving
        EXPECT_EQ(buffer.loggedEdits(), 0u) << click;
        EXPECT_EQ(buffer.loggedBytes(), 0u) << click;
        EXPECT_EQ(drawn.size(), 200000u);
    }
    // By copying, and with another snapshot still needing part of the log.
    buffer.replace(0, 0, "x", Merge::Typing);
    EXPECT_EQ(buffer.loggedEdits(), 1u);
    drawn = XbmTextSnapshot();
    EXPECT_EQ(buffer.loggedEdits(), 0u);
    XbmTextSnapshot older = buffer.snapshot();
    buffer.replace(0, 1, {});
    XbmTextSnapshot newer = buffer.snapshot();
    buffer.replace(0, buffer.size(), "y");
    EXPECT_EQ(buffer.loggedEdits(), 2u);
    const XbmTextSnapshot latest = buffer.snapshot();
    older = latest;
    EXPECT_EQ(buffer.loggedEdits(), 1u);
    EXPECT_EQ(newer.text(), std::string(200000, 'x'));
    EXPECT_EQ(buffer.loggedEdits(), 0u); // read, it needs the log no more
    newer = latest;
    EXPECT_EQ(buffer.loggedEdits(), 0u);
    EXPECT_EQ(buffer.loggedBytes(), 0u);
    EXPECT_EQ(older.text(), "y");
    EXPECT_EQ(newer.text(), "y");
    {
        const XbmTextSnapshot kept = buffer.snapshot();
        buffer.replace(0, buffer.size(), "z");
        EXPECT_EQ(buffer.loggedBytes(), 1u);
    }
    EXPECT_EQ(buffer.loggedBytes(), 0u);
}

// A snapshot outlives its buffer (the primary selection outlives the box).
TEST(Snapshot, OutlivesItsBuffer) {
    std::optional<XbmTextSnapshot> snapshot;
    {
        XbmTextBuffer buffer;
        buffer.reset("0x01, 0x02 };");
        snapshot = buffer.snapshot();
        buffer.replace(0, buffer.size(), "other");
    }
    EXPECT_EQ(snapshot->text(), "0x01, 0x02 };");
    EXPECT_EQ(snapshot->substr(6, 4), "0x02");
}

} // namespace
