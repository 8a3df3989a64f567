// Edits of a large text in Text1's buffer: keys near the start, in the
// middle and at the end, and pastes that use up the room at the ends of
// its storage, read back exactly, by the buffer, by snapshots taken before
// them and through undo and redo.
#include "core/text/xbmtextbuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Merge = XbmTextBuffer::Merge;

// Past the size up to which an edit always moves the text after it.
std::string largeText() {
    std::string text;
    while (text.size() < 3 * quiventa::TextStorage::kCheapMove)
        text += "0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,\r\n";
    return text;
}

struct Taken {
    XbmTextSnapshot snapshot;
    std::string expected;
};

// Keys typed and deleted at the start, in the middle and at the end, each
// place as a typing step of its own, with a snapshot before each.
TEST(LargeTextEdits, KeysAtBothEndsAndInTheMiddle) {
    XbmTextBuffer buffer;
    buffer.reset(largeText());
    std::string model = largeText();
    std::vector<Taken> taken;
    std::vector<std::string> texts{model};
    for (const double where : {0.0, 0.001, 0.5, 0.999, 1.0}) {
        const auto at = static_cast<std::size_t>(where * static_cast<double>(model.size()));
        taken.push_back({buffer.snapshot(), model});
        buffer.closeStep();
        for (const char *key : {"a", "b", "c"}) {
            const std::size_t pos = at + (key[0] - 'a');
            buffer.replace(pos, pos, key, Merge::Typing);
            model.insert(pos, key);
        }
        buffer.replace(at + 2, at + 3, {}, Merge::DeleteBack); // "c" again
        model.erase(at + 2, 1);
        ASSERT_TRUE(buffer.text() == model) << where;
        texts.push_back(model);
    }
    for (const Taken &t : taken)
        EXPECT_TRUE(t.snapshot.text() == t.expected);
    // Each place: one typing step and one deletion.
    EXPECT_EQ(buffer.undoSteps(), 2 * (texts.size() - 1));
    for (std::size_t k = texts.size() - 1; k-- > 0;) {
        buffer.undo();
        buffer.undo();
        ASSERT_TRUE(buffer.text() == texts[k]) << k;
    }
    EXPECT_FALSE(buffer.canUndo());
    while (buffer.canRedo())
        buffer.redo();
    EXPECT_TRUE(buffer.text() == model);
}

// Pastes near the start and near the end larger than the rooms: the first
// use the room on their side, then the other side's, then the text moves
// into a new block. Snapshots taken between them and the undo history read
// across those moves.
TEST(LargeTextEdits, PastesThatUseUpTheRooms) {
    XbmTextBuffer buffer;
    buffer.reset(largeText());
    std::string model = largeText();
    const std::string paste(quiventa::TextStorage::roomFor(model.size()) / 2 + 1000, 'p');
    std::vector<Taken> taken;
    std::vector<std::string> texts{model};
    for (int i = 0; i < 8; ++i) {
        const std::size_t at = i % 4 < 2 ? 100 : model.size() - 100;
        taken.push_back({buffer.snapshot(), model});
        buffer.replace(at, at, paste, Merge::Paste);
        model.insert(at, paste);
        ASSERT_TRUE(buffer.text() == model) << i;
        texts.push_back(model);
        if (i == 3)
            taken.erase(taken.begin()); // let go on the way
    }
    for (const Taken &t : taken)
        EXPECT_TRUE(t.snapshot.text() == t.expected);
    ASSERT_EQ(buffer.undoSteps(), 8u);
    for (std::size_t k = texts.size() - 1; k-- > 0;) {
        buffer.undo();
        ASSERT_TRUE(buffer.text() == texts[k]) << k;
    }
    for (std::size_t k = 1; k < texts.size(); ++k) {
        buffer.redo();
        ASSERT_TRUE(buffer.text() == texts[k]) << k;
    }
}

// Backspace after backspace from the end of a large selection joins one
// step; its text grows at its front, which needs room there too.
TEST(LargeTextEdits, ALongRunOfBackspacesUndoesAtOnce) {
    XbmTextBuffer buffer;
    const std::string original = largeText();
    buffer.reset(original);
    std::size_t end = original.size() / 2;
    for (int i = 0; i < 5000; ++i, --end)
        buffer.replace(end - 1, end, {}, Merge::DeleteBack);
    EXPECT_TRUE(buffer.text() == original.substr(0, end) + original.substr(original.size() / 2));
    EXPECT_EQ(buffer.undoSteps(), 1u);
    buffer.undo();
    EXPECT_TRUE(buffer.text() == original);
}

// The text for a reader on another thread (the Check window's): one copy,
// handed out again while the text is unchanged and the reader holds it.
// Every kind of change leaves the reader's text as it was and is known.
TEST(SharedText, StaysAsItWasAndIsKnownUntilTheNextChange) {
    XbmTextBuffer buffer;
    buffer.reset("0x01, 0x02 };");
    EXPECT_FALSE(buffer.shares(nullptr));
    std::shared_ptr<const std::string> shared = buffer.share();
    EXPECT_EQ(*shared, "0x01, 0x02 };");
    EXPECT_EQ(buffer.share(), shared);
    EXPECT_TRUE(buffer.shares(shared));
    const std::vector<void (*)(XbmTextBuffer &)> changes{
        [](XbmTextBuffer &b) { b.replace(0, 0, "a", Merge::Typing); },
        [](XbmTextBuffer &b) { b.replace(0, 1, {}, Merge::DeleteForward); },
        [](XbmTextBuffer &b) { b.undo(); },
        [](XbmTextBuffer &b) { b.redo(); },
        [](XbmTextBuffer &b) { b.replace(0, b.size(), "whole"); },
        [](XbmTextBuffer &b) { b.reset("reset"); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::string before(buffer.text());
        shared = buffer.share();
        ASSERT_EQ(*shared, before) << i;
        changes[i](buffer);
        EXPECT_FALSE(buffer.shares(shared)) << i;
        EXPECT_EQ(*shared, before) << i;
        EXPECT_TRUE(buffer.share() != shared && *buffer.share() == buffer.text()) << i;
    }
}

} // namespace
