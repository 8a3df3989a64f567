// The bound of Text1's undo history: the oldest steps go first once the
// history holds more than its budget (or the text's size, when larger),
// the steps that are kept still undo and redo exactly, and an edit after
// undo gives back what the redo steps held.
#include "core/text/xbmtextbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string textOf(std::size_t size, int seed) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    return text;
}

struct PasteCase {
    const char *name;
    std::size_t budget;
    std::size_t pasteSize;
    int pastes;
    bool wholeText; // select all and paste, or paste at the end
};

class RepeatedPastes : public testing::TestWithParam<PasteCase> {};

// Pasting again and again: the history never exceeds its bound, the kept
// steps go back through the texts in order, and redo comes forward again.
TEST_P(RepeatedPastes, KeepsTheNewestStepsWithinTheBound) {
    const PasteCase c = GetParam();
    XbmTextBuffer buffer(c.budget);
    std::vector<std::string> texts{std::string(buffer.text())};
    std::size_t mostSteps = 0;
    for (int i = 0; i < c.pastes; ++i) {
        const std::size_t from = c.wholeText ? 0 : buffer.size();
        buffer.replace(from, buffer.size(), textOf(c.pasteSize, i));
        texts.emplace_back(buffer.text());
        EXPECT_LE(buffer.historyBytes(), std::max(c.budget, buffer.size())) << "paste " << i;
        mostSteps = std::max(mostSteps, buffer.undoSteps());
    }
    const std::size_t kept = buffer.undoSteps();
    // Each step holds what it replaced: nothing for a paste at the end.
    const std::size_t perStep = c.wholeText ? c.pasteSize : 0;
    ASSERT_GE(kept, 1u);
    if (perStep > 0) {
        EXPECT_LE(kept, std::max(c.budget, buffer.size()) / perStep);
        EXPECT_LT(kept, static_cast<std::size_t>(c.pastes)) << "the oldest steps are let go";
    }
    const std::string last(buffer.text());
    for (std::size_t k = 1; k <= kept; ++k) {
        ASSERT_TRUE(buffer.canUndo());
        buffer.undo();
        ASSERT_EQ(buffer.text(), texts[texts.size() - 1 - k]) << "undo " << k;
    }
    EXPECT_FALSE(buffer.canUndo());
    for (std::size_t k = 1; k <= kept; ++k) {
        ASSERT_TRUE(buffer.canRedo());
        buffer.redo();
        ASSERT_EQ(buffer.text(), texts[texts.size() - 1 - kept + k]) << "redo " << k;
    }
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(buffer.text(), last);
    EXPECT_LE(mostSteps, kept + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bound, RepeatedPastes,
    testing::Values(PasteCase{"ManyStepsOverWholeText", 10'000, 1'000, 40, true},
                    PasteCase{"OneStepLeft", 10'000, 6'000, 5, true},
                    PasteCase{"TextLargerThanBudget", 2'000, 5'000, 6, true},
                    PasteCase{"AppendedPastesKeepTheirSteps", 10'000, 3'000, 20, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Backspace after backspace joins one step, which grows with every byte it
// takes away while the text shrinks; once it alone is larger than the bound
// it is let go, and the next backspace starts a step of its own.
TEST(UndoBound, AGrowingStepIsLetGoOnceItAloneExceedsTheBound) {
    const std::string original = textOf(3'000, 1);
    XbmTextBuffer buffer(1'000);
    buffer.reset(original);
    for (std::size_t end = buffer.size(); end > 1'000; --end) {
        buffer.replace(end - 1, end, {}, XbmTextBuffer::Merge::DeleteBack);
        ASSERT_LE(buffer.historyBytes(), std::max<std::size_t>(1'000, buffer.size()));
        // 1,501 bytes taken away outgrow the 1,499 left.
        ASSERT_EQ(buffer.undoSteps(), buffer.size() == 1'499 ? 0u : 1u) << buffer.size();
    }
    buffer.undo();
    EXPECT_EQ(buffer.text(), original.substr(0, 1'499));
    EXPECT_FALSE(buffer.canUndo());
    buffer.redo();
    EXPECT_EQ(buffer.text(), original.substr(0, 1'000));
}

// Replacing a text larger than the bound with a small one keeps no step:
// holding the old text would break the bound.
TEST(UndoBound, AStepLargerThanTheBoundIsNotKept) {
    XbmTextBuffer buffer(1'000);
    buffer.replace(0, 0, textOf(5'000, 2));
    ASSERT_TRUE(buffer.canUndo()) << "an insertion holds nothing of the old text";
    buffer.replace(0, buffer.size(), "x");
    EXPECT_EQ(buffer.text(), "x");
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_LE(buffer.historyBytes(), 1'000u);
}

// Undo and redo move bytes between the text and the history; a new edit
// after undo lets the redo steps go with their bytes.
TEST(UndoBound, TheHistoryCountsUndoRedoAndDroppedRedoSteps) {
    XbmTextBuffer buffer(100'000);
    buffer.replace(0, 0, textOf(4'000, 3));
    buffer.replace(0, buffer.size(), textOf(1'000, 4));
    const std::size_t afterEdits = buffer.historyBytes();
    EXPECT_GE(afterEdits, 4'000u);
    buffer.undo();
    buffer.undo();
    EXPECT_TRUE(buffer.text().empty());
    // Both steps now hold the texts that redo puts back.
    EXPECT_GE(buffer.historyBytes(), 5'000u);
    buffer.redo();
    buffer.redo();
    EXPECT_EQ(buffer.historyBytes(), afterEdits);
    buffer.undo();
    buffer.undo();
    buffer.replace(0, 0, "y");
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_LT(buffer.historyBytes(), 1'000u);
    buffer.reset({});
    EXPECT_EQ(buffer.historyBytes(), 0u);
}

} // namespace
