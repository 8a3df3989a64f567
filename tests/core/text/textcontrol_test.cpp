// Text1's control without a window, on a monospace layout: caret moves by
// clusters, words, rows and pages, the selection, the edits of the keys
// (typing over a selection, deletions by character and word, line breaks
// kept whole, Ctrl+K), the undo steps, the mouse's words and lines, and the
// key table.
#include "core/text/textcontrol.h"
#include "core/text/xbmtextbuffer.h"
#include "tests/support/monospacelayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using quiventa::TextCommand;
using quiventa::TextControl;
using quiventa::testing::MonospaceLayout;
using Merge = XbmTextBuffer::Merge;

const std::string kAccent = "e\xCC\x81";                                   // e + U+0301
const std::string kCoder = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"; // woman ZWJ laptop
const std::string kShin = "\xD7\xA9";                                      // Hebrew letter

// What the control tells its window, in order.
struct Recorder : quiventa::TextControlObserver {
    std::vector<std::string> calls;
    void aboutToEdit(std::size_t from, std::size_t to) override {
        calls.push_back("about " + std::to_string(from) + "-" + std::to_string(to));
    }
    void edited(std::size_t from, std::size_t removed, std::size_t inserted) override {
        calls.push_back("edited " + std::to_string(from) + " -" + std::to_string(removed) + " +" +
                        std::to_string(inserted));
    }
    void caretMoved(std::size_t, bool) override { calls.push_back("moved"); }
    void caretKept() override { calls.push_back("kept"); }
    void selectionShown() override { calls.push_back("shown"); }
};

// A control over a text, `columns` clusters a row and `pageRows` rows a page.
struct Box {
    explicit Box(const std::string &text, std::size_t columns = 40, int pageRows = 3)
        : layout(buffer, columns, pageRows), control(buffer, layout, &recorder) {
        buffer.reset(text);
        control.textReset();
    }
    // Types the text a character at a time.
    void type(const std::string &text) {
        for (std::size_t i = 0, next; i < text.size(); i = next) {
            next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            control.insertText(text.substr(i, next - i), Merge::Typing);
        }
    }
    std::string text() const { return std::string(control.text()); }

    XbmTextBuffer buffer;
    MonospaceLayout layout;
    Recorder recorder;
    TextControl control;
};

// Caret and selection moves ------------------------------------------------

struct MoveCase {
    const char *name;
    std::string text;
    std::size_t caret, anchor;
    std::vector<TextCommand> commands;
    std::size_t wantCaret, wantAnchor;
    std::size_t columns = 40;
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, EndWhereTheStandardBoxEnds) {
    const MoveCase &c = GetParam();
    Box box(c.text, c.columns, 2);
    box.control.moveCaret(c.anchor, false);
    box.control.moveCaret(c.caret, true);
    for (const TextCommand command : c.commands) {
        box.control.execute(command);
        EXPECT_TRUE(box.layout.isClusterBoundary(box.control.caret()))
            << "caret inside a cluster at " << box.control.caret();
    }
    EXPECT_EQ(box.control.caret(), c.wantCaret);
    EXPECT_EQ(box.control.anchor(), c.wantAnchor);
    EXPECT_EQ(box.text(), c.text) << "a move changed the text";
}

using C = TextCommand;
INSTANTIATE_TEST_SUITE_P(
    TextControl, Moves,
    testing::Values(
        // Characters are clusters; a line break is one.
        MoveCase{"right over an accent", kAccent + "x", 0, 0, {C::MoveNextChar}, 3, 3},
        MoveCase{"left over an accent", "x" + kAccent, 4, 4, {C::MovePreviousChar}, 1, 1},
        MoveCase{"right over a ZWJ emoji", kCoder + "y", 0, 0, {C::MoveNextChar}, 11, 11},
        MoveCase{"left over a ZWJ emoji", kCoder + "y", 11, 11, {C::MovePreviousChar}, 0, 0},
        MoveCase{"right over CR LF", "a\r\nb", 1, 1, {C::MoveNextChar}, 3, 3},
        MoveCase{"left over CR LF", "a\r\nb", 3, 3, {C::MovePreviousChar}, 1, 1},
        MoveCase{"right at the end stays", "ab", 2, 2, {C::MoveNextChar}, 2, 2},
        // Words as Qt's boxes find them: a word, then the spaces after it;
        // a run of separators is a word of its own.
        MoveCase{"words forward",
                 "one two.three",
                 0,
                 0,
                 {C::MoveNextWord, C::MoveNextWord, C::MoveNextWord},
                 8,
                 8},
        MoveCase{"words back",
                 "one two.three",
                 13,
                 13,
                 {C::MovePreviousWord, C::MovePreviousWord, C::MovePreviousWord},
                 4,
                 4},
        MoveCase{
            "a word of accented letters", kAccent + kAccent + " x", 0, 0, {C::MoveNextWord}, 7, 7},
        MoveCase{"a word ends at a line break",
                 "ab\r\ncd",
                 0,
                 0,
                 {C::MoveNextWord, C::MoveNextWord},
                 4,
                 4},
        // Rows of four columns: Up and Down keep the column; on the first
        // and the last row they keep the caret, selecting they go to the
        // text's ends.
        MoveCase{"down by rows", "abcdefghij", 1, 1, {C::MoveNextLine, C::MoveNextLine}, 9, 9, 4},
        MoveCase{"down on the last row", "abcdefghij", 9, 9, {C::MoveNextLine}, 9, 9, 4},
        MoveCase{"up on the first row", "abcdefghij", 1, 1, {C::MovePreviousLine}, 1, 1, 4},
        MoveCase{"shift+up on the first row", "abcdefghij", 1, 1, {C::SelectPreviousLine}, 0, 1, 4},
        MoveCase{"shift+down on the last row", "abcdefghij", 9, 9, {C::SelectNextLine}, 10, 9, 4},
        MoveCase{"the column kept over a short line",
                 "abcdef\r\nx\r\nabcdef",
                 4,
                 4,
                 {C::MoveNextLine, C::MoveNextLine},
                 15,
                 15},
        MoveCase{"up keeps a selection where it goes nowhere",
                 "abcdefghij",
                 2,
                 0,
                 {C::MovePreviousLine},
                 2,
                 0,
                 4},
        MoveCase{"home and end of a wrapped row",
                 "abcdefghij",
                 6,
                 6,
                 {C::MoveEndOfLine, C::MovePreviousChar, C::MoveStartOfLine},
                 4,
                 4,
                 4},
        MoveCase{"end of the last row", "abcdefghij", 9, 9, {C::MoveEndOfLine}, 10, 10, 4},
        // Pages of two rows.
        MoveCase{
            "page down by the rows shown", "abcdefghijklmnopq", 1, 1, {C::MoveNextPage}, 9, 9, 4},
        MoveCase{"page down near the end",
                 "abcdefghijklmnop",
                 9,
                 9,
                 {C::MoveNextPage, C::MoveNextPage},
                 13,
                 13,
                 4},
        MoveCase{"page up", "abcdefghijklmnop", 13, 13, {C::MovePreviousPage}, 5, 5, 4},
        // A right-to-left line: Left goes on through the text.
        MoveCase{"left on a Hebrew line",
                 kShin + kShin + " ab",
                 0,
                 0,
                 {C::MovePreviousChar, C::MovePreviousChar},
                 4,
                 4},
        MoveCase{"right on a Hebrew line", kShin + kShin, 4, 4, {C::MoveNextChar}, 2, 2},
        MoveCase{"ctrl+left on a Hebrew line",
                 kShin + kShin + " " + kShin,
                 0,
                 0,
                 {C::MovePreviousWord},
                 5,
                 5},
        // The selection: Shift extends from the anchor; a plain arrow
        // collapses it to its side.
        MoveCase{"shift+right twice", "abcd", 1, 1, {C::SelectNextChar, C::SelectNextChar}, 3, 1},
        MoveCase{"left collapses to the start", "abcd", 3, 1, {C::MovePreviousChar}, 1, 1},
        MoveCase{"right collapses to the end", "abcd", 1, 3, {C::MoveNextChar}, 3, 3},
        MoveCase{"shift+ctrl+end", "ab\r\ncd", 1, 1, {C::SelectEndOfDocument}, 6, 1},
        MoveCase{"select all", "ab\r\ncd", 3, 3, {C::SelectAll}, 6, 0},
        MoveCase{"ctrl+home after select all",
                 "ab\r\ncd",
                 3,
                 3,
                 {C::SelectAll, C::MoveStartOfDocument},
                 0,
                 0}),
    [](const testing::TestParamInfo<MoveCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Edits --------------------------------------------------------------------

struct Op {
    TextCommand command = TextCommand::Copy;
    const char *typed = nullptr; // typed text instead of a command
};
Op typed(const char *text) { return {TextCommand::Copy, text}; }
Op key(TextCommand command) { return {command, nullptr}; }

struct EditCase {
    const char *name;
    std::string text;
    std::size_t caret, anchor;
    std::vector<Op> ops;
    std::string want;
    std::size_t wantCaret;
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

class Edits : public testing::TestWithParam<EditCase> {};

TEST_P(Edits, GiveTheStandardBoxsText) {
    const EditCase &c = GetParam();
    Box box(c.text);
    box.control.moveCaret(c.anchor, false);
    box.control.moveCaret(c.caret, true);
    for (const Op &op : c.ops) {
        if (op.typed)
            box.type(op.typed);
        else
            box.control.execute(op.command);
    }
    EXPECT_EQ(box.text(), c.want);
    EXPECT_EQ(box.control.caret(), c.wantCaret);
    EXPECT_FALSE(box.control.hasSelection());
    // Every edit is one undo step or more: undoing them all gives the text
    // back.
    while (box.buffer.canUndo())
        box.control.undo();
    EXPECT_EQ(box.text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    TextControl, Edits,
    testing::Values(
        EditCase{"typing over a selection", "hello world", 5, 0, {typed("bye")}, "bye world", 3},
        EditCase{
            "typed text read as a paste reads it", "", 0, 0, {typed("a\nb\rc")}, "a\r\nb\r\nc", 7},
        EditCase{
            "backspace takes an accent alone", kAccent, 3, 3, {key(C::DeletePreviousChar)}, "e", 1},
        EditCase{"delete takes the whole cluster",
                 kAccent + "x",
                 0,
                 0,
                 {key(C::DeleteNextChar)},
                 "x",
                 0},
        EditCase{"delete takes a ZWJ emoji", kCoder + "y", 0, 0, {key(C::DeleteNextChar)}, "y", 0},
        EditCase{
            "backspace takes CR LF whole", "a\r\nb", 3, 3, {key(C::DeletePreviousChar)}, "ab", 1},
        EditCase{"delete takes CR LF whole", "a\r\nb", 1, 1, {key(C::DeleteNextChar)}, "ab", 1},
        EditCase{
            "backspace takes a selection", "abcd", 3, 1, {key(C::DeletePreviousChar)}, "ad", 1},
        EditCase{
            "ctrl+backspace takes a word", "one two", 7, 7, {key(C::DeleteStartOfWord)}, "one ", 4},
        EditCase{"ctrl+delete takes a word of clusters and its space",
                 kAccent + kAccent + " x",
                 0,
                 0,
                 {key(C::DeleteEndOfWord)},
                 "x",
                 0},
        EditCase{"ctrl+k to the line's end",
                 "abc\r\ndef",
                 1,
                 1,
                 {key(C::DeleteEndOfLine)},
                 "a\r\ndef",
                 1},
        EditCase{"ctrl+k at a line's end does nothing",
                 "abc\r\ndef",
                 3,
                 3,
                 {key(C::DeleteEndOfLine)},
                 "abc\r\ndef",
                 3},
        EditCase{
            "ctrl+k from the anchor", "abc\r\ndef", 1, 0, {key(C::DeleteEndOfLine)}, "\r\ndef", 0},
        EditCase{
            "ctrl+k on the last line", "ab\r\ncdef", 5, 5, {key(C::DeleteEndOfLine)}, "ab\r\nc", 5},
        EditCase{"enter puts in CR LF", "ab", 1, 1, {key(C::InsertLineBreak)}, "a\r\nb", 3},
        EditCase{"cut takes the selection", "abcd", 1, 3, {key(C::Cut)}, "ad", 1},
        EditCase{"copy and paste are the window's",
                 "abcd",
                 1,
                 1,
                 {key(C::Copy), key(C::Paste)},
                 "abcd",
                 1}),
    [](const testing::TestParamInfo<EditCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TextControl, TellsTheWindowOfEachEditAroundIt) {
    Box box("hello");
    box.control.replaceRange(1, 3, "XY");
    EXPECT_EQ(box.text(), "hXYlo");
    ASSERT_EQ(box.recorder.calls.size(), 2u);
    EXPECT_EQ(box.recorder.calls[0], "about 1-3");
    EXPECT_EQ(box.recorder.calls[1], "edited 1 -2 +2");
    // The ends of a range inside a character are moved back to its start.
    Box accents(kAccent + "z");
    accents.control.replaceRange(2, 2, "");
    EXPECT_EQ(accents.text(), kAccent + "z");
    EXPECT_TRUE(accents.recorder.calls.empty()) << "an empty range replaces nothing";
    accents.control.replaceRange(2, 4, "");
    EXPECT_EQ(accents.text(), "e");
}

// Undo steps ---------------------------------------------------------------

TEST(TextControl, UndoStepsAsTheStandardBoxMakesThem) {
    // Typed words, a line break, a word: one Ctrl+Z takes "four" back, the next the line
    // break, the next the first line.
    Box box("");
    box.type("one two three");
    box.control.execute(C::InsertLineBreak);
    box.type("four");
    box.control.execute(C::Undo);
    EXPECT_EQ(box.text(), "one two three\r\n");
    EXPECT_EQ(box.control.caret(), 15u);
    box.control.execute(C::Undo);
    EXPECT_EQ(box.text(), "one two three");
    box.control.execute(C::Undo);
    EXPECT_EQ(box.text(), "");
    box.control.execute(C::Redo);
    box.control.execute(C::Redo);
    EXPECT_EQ(box.text(), "one two three\r\n");
    box.control.execute(C::Redo);
    EXPECT_EQ(box.text(), "one two three\r\nfour");
    EXPECT_EQ(box.control.caret(), box.buffer.size());
}

TEST(TextControl, UndoJoinsSingleDeletionsAndTypingWhereverTheCaretWent) {
    Box box("");
    box.type("ab");
    box.control.execute(C::MovePreviousChar);
    box.control.execute(C::MoveNextChar);
    box.type("c");
    box.control.execute(C::Undo);
    EXPECT_EQ(box.text(), "") << "typing at the end of the last step's text joins it";

    Box deleting("abcd");
    deleting.control.moveCaret(4, false);
    for (int i = 0; i < 3; ++i)
        deleting.control.execute(C::DeletePreviousChar);
    deleting.control.execute(C::DeleteStartOfWord);
    EXPECT_EQ(deleting.text(), "");
    deleting.control.execute(C::Undo);
    EXPECT_EQ(deleting.text(), "a") << "a word deleted is a step of its own";
    deleting.control.execute(C::Undo);
    EXPECT_EQ(deleting.text(), "abcd") << "single characters deleted join one step";
    EXPECT_FALSE(deleting.buffer.canUndo());
}

TEST(TextControl, MovingASelectionIsOneUndoStep) {
    Box box("abc def");
    box.control.moveCaret(0, false);
    box.control.moveCaret(3, true);
    box.control.moveSelection(7);
    EXPECT_EQ(box.text(), " defabc");
    box.control.moveCaret(4, false);
    box.control.moveCaret(7, true);
    box.control.moveSelection(0);
    EXPECT_EQ(box.text(), "abc def");
    EXPECT_EQ(box.control.caret(), 3u);
    box.control.moveCaret(0, false);
    box.control.moveCaret(3, true);
    box.control.moveSelection(2); // a drop onto itself: nothing
    EXPECT_EQ(box.text(), "abc def");
    box.control.moveCaret(1, false);
    box.control.moveSelection(6); // nothing selected: nothing
    EXPECT_EQ(box.text(), "abc def");
    box.control.undo();
    EXPECT_EQ(box.text(), " defabc");
    box.control.undo();
    EXPECT_EQ(box.text(), "abc def");
    EXPECT_FALSE(box.buffer.canUndo());
}

// The mouse ----------------------------------------------------------------

TEST(TextControl, DoubleAndTripleClicksSelectWordsAndLines) {
    Box box("alpha beta.gamma\r\nend");
    box.control.doubleClick(7);
    EXPECT_EQ(box.control.anchor(), 6u);
    EXPECT_EQ(box.control.caret(), 10u);
    box.control.doubleClick(10); // a run of separators is a word
    EXPECT_EQ(box.control.anchor(), 10u);
    EXPECT_EQ(box.control.caret(), 11u);
    box.control.tripleClick();
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), 18u) << "the line with its line break";
    box.control.doubleClick(16); // at a line's end after a letter: that word
    EXPECT_EQ(box.control.anchor(), 11u);
    EXPECT_EQ(box.control.caret(), 16u);

    Box empty("ab\r\n\r\ncd");
    empty.control.doubleClick(4);
    EXPECT_FALSE(empty.control.hasSelection()) << "an empty line has no word";
    EXPECT_EQ(empty.control.caret(), 4u);
    Box after("ab. \r\ncd");
    after.control.doubleClick(4);
    EXPECT_FALSE(after.control.hasSelection()) << "a line's end after white space";
}

// The left button's gestures: a press selects from where it is (or, on the
// selection, may drag it: released without moving it puts the caret there,
// moved past the drag distance it starts the drag and ends the gesture);
// Shift extends; a triple-click takes the line; moves extend only while a
// selection is being made.
TEST(TextControl, PressesDecideWhatTheMouseSelects) {
    using Press = TextControl::Press;
    using Move = TextControl::Move;
    Box box("alpha beta gamma\r\nsecond line");
    TextControl &c = box.control;
    EXPECT_EQ(c.press(2, 2, 2, false, false), Press::Selects);
    EXPECT_TRUE(c.selecting());
    EXPECT_EQ(c.pointerMoved(8, 8, true), Move::Extends);
    EXPECT_EQ(c.anchor(), 2u);
    EXPECT_EQ(c.caret(), 8u);
    c.release(9);
    EXPECT_FALSE(c.selecting());
    EXPECT_EQ(c.caret(), 8u) << "a release after selecting moves nothing";
    EXPECT_EQ(c.pointerMoved(12, 12, true), Move::Nothing) << "no button held";

    // On the selection: a press that does not move puts the caret there.
    EXPECT_EQ(c.press(5, 5, 5, false, false), Press::MayDrag);
    EXPECT_FALSE(c.selecting());
    EXPECT_EQ(c.pointerMoved(6, 6, false), Move::Nothing);
    EXPECT_EQ(c.anchor(), 2u) << "the selection stays until the release";
    c.release(5);
    EXPECT_FALSE(c.hasSelection());
    EXPECT_EQ(c.caret(), 5u);

    // ... one that moves far enough drags it, and the release moves nothing.
    c.press(1, 1, 1, false, false);
    c.pointerMoved(4, 4, true);
    EXPECT_EQ(c.press(3, 3, 3, false, false), Press::MayDrag);
    EXPECT_EQ(c.pointerMoved(14, 14, true), Move::StartDrag);
    EXPECT_EQ(c.pointerMoved(15, 15, true), Move::Nothing);
    c.release(15);
    EXPECT_EQ(c.anchor(), 1u);
    EXPECT_EQ(c.caret(), 4u);

    // Shift extends to the held position, not the one under the pointer.
    EXPECT_EQ(c.press(0, 12, 12, true, false), Press::Selects);
    EXPECT_EQ(c.anchor(), 1u);
    EXPECT_EQ(c.caret(), 12u);

    // Double-click, then the third click: the line, extended by lines.
    c.release(12);
    c.doubleClickPress(20);
    EXPECT_EQ(c.anchor(), 18u);
    EXPECT_EQ(c.caret(), 24u);
    c.release(20);
    EXPECT_EQ(c.press(0, 0, 0, false, true), Press::Selects);
    EXPECT_EQ(c.anchor(), 18u);
    EXPECT_EQ(c.caret(), 29u);
    EXPECT_EQ(c.pointerMoved(3, 3, true), Move::Extends);
    EXPECT_EQ(c.selectionStart(), 0u);
    EXPECT_EQ(c.selectionEnd(), 29u);
    c.cancelGesture();
    EXPECT_EQ(c.pointerMoved(5, 5, true), Move::Nothing);
}

TEST(TextControl, DragsAndShiftClicksExtendByTheUnitOfTheClick) {
    Box box("alpha beta gamma\r\nsecond line");
    box.control.doubleClick(1);
    // Over "gamma", nearer its start: to its start, keeping "alpha".
    box.control.extendSelection(13, 13);
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), 11u);
    box.control.extendSelection(14, 14.5);
    EXPECT_EQ(box.control.caret(), 16u);
    // Back inside the first word: the word alone again.
    box.control.extendSelection(2, 2);
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), 5u);
    // At the very start of a word further on in the line: to it, as in
    // the standard box (tried on a QPlainTextEdit); and back.
    box.control.extendSelection(11, 11);
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), 11u);
    box.control.extendSelection(2, 2);
    EXPECT_EQ(box.control.caret(), 5u);
    // By lines after a triple-click.
    box.control.tripleClick();
    box.control.extendSelection(25, 7);
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), box.buffer.size());
    // A plain click lets the unit go: by characters again.
    box.control.click(3);
    box.control.extendSelection(8, 8);
    EXPECT_EQ(box.control.anchor(), 3u);
    EXPECT_EQ(box.control.caret(), 8u);

    // At the very start of a line nothing moves (the standard box finds no
    // start of a word to go back to there).
    Box lines("alpha beta gamma\r\nsecond line");
    lines.control.doubleClick(20);
    lines.control.extendSelection(0, 0);
    EXPECT_EQ(lines.control.anchor(), 18u);
    EXPECT_EQ(lines.control.caret(), 24u);
}

// The case of the differential test's seed 299: a triple-click's line
// outlives a double-click (which only replaces the word) and follows the
// edits made after it, as the standard box's cursors do.
TEST(TextControl, TheLineOfATripleClickFollowsLaterEdits) {
    Box box("ab\r\ncd");
    box.control.doubleClick(5);
    box.control.tripleClick();
    EXPECT_EQ(box.control.anchor(), 4u);
    EXPECT_EQ(box.control.caret(), 6u);
    box.control.doubleClick(0);
    box.control.moveCaret(0, false);
    box.type("xy"); // before the line: it moves on by two
    box.control.extendSelection(7, 1);
    EXPECT_EQ(box.control.anchor(), 6u);
    EXPECT_EQ(box.control.caret(), 8u);
    // An edit inside it keeps its ends around what is left.
    box.control.moveCaret(7, false);
    box.control.execute(C::DeletePreviousChar);
    box.control.extendSelection(6, 0);
    EXPECT_EQ(box.control.anchor(), 6u);
    EXPECT_EQ(box.control.caret(), 7u);
    // Gone with the text it selected: the double-click's word ("ab", moved
    // on by the typing) is what a Shift+click extends by again.
    box.control.execute(C::DeletePreviousChar);
    EXPECT_EQ(box.text(), "xyab\r\n");
    box.control.extendSelection(3, 3);
    EXPECT_EQ(box.control.anchor(), 2u);
    EXPECT_EQ(box.control.caret(), 4u);
    // A reset of the whole text forgets them too.
    box.control.doubleClick(1);
    box.buffer.reset("ab");
    box.control.textReset();
    box.control.extendSelection(1, 1);
    EXPECT_EQ(box.control.anchor(), 0u);
    EXPECT_EQ(box.control.caret(), 1u);
}

// Undoing a paste at the start leaves the caret at the second line's start,
// not at the end of what it put back: the window and the double-click's
// word hear of the edit by what it did (found by the fuzz target).
TEST(TextControl, AnUndoIsToldByWhatItChangedWhereverTheCaretGoes) {
    Box box("a\r\nb");
    box.control.insertText("x", Merge::Paste);
    box.control.doubleClick(5);
    EXPECT_EQ(box.control.anchor(), 4u);
    box.recorder.calls.clear();
    box.control.undo();
    EXPECT_EQ(box.text(), "a\r\nb");
    EXPECT_EQ(box.control.caret(), 3u);
    ASSERT_EQ(box.recorder.calls.size(), 2u);
    EXPECT_EQ(box.recorder.calls[1], "edited 0 -1 +0");
    box.control.extendSelection(4, 1);
    EXPECT_EQ(box.control.anchor(), 3u);
    EXPECT_EQ(box.control.caret(), 4u);
    box.control.redo();
    EXPECT_EQ(box.recorder.calls.back(), "edited 0 -0 +1");
    box.control.extendSelection(5, 1);
    EXPECT_EQ(box.control.anchor(), 4u);
    EXPECT_EQ(box.control.caret(), 5u);
}

// Keys ---------------------------------------------------------------------

// The key table's order, for keys that more than one standard key names
// (as on some platforms): the edits first, then Backspace alone, then the
// deletions and moves, each selecting form before its move.
TEST(TextControl, KeyTableTriesTheStandardKeysInQtsOrder) {
    using quiventa::StandardKey;
    using quiventa::TextKey;
    namespace mod = quiventa::textmodifier;
    const struct {
        std::vector<StandardKey> names;
        TextKey key;
        unsigned modifiers;
        std::optional<C> command;
    } cases[] = {
        {{StandardKey::MoveToNextChar, StandardKey::SelectNextChar},
         TextKey::Other,
         0,
         C::SelectNextChar},
        {{StandardKey::MoveToEndOfLine}, TextKey::Other, 0, C::MoveEndOfLine},
        {{StandardKey::InsertLineSeparator, StandardKey::Paste}, TextKey::Other, 0, C::Paste},
        {{StandardKey::InsertParagraphSeparator}, TextKey::Other, 0, C::InsertLineBreak},
        // Backspace alone deletes a character whatever else it names.
        {{StandardKey::DeleteStartOfWord}, TextKey::Backspace, mod::kShift, C::DeletePreviousChar},
        {{StandardKey::DeleteStartOfWord}, TextKey::Backspace, mod::kControl, C::DeleteStartOfWord},
        {{StandardKey::Undo, StandardKey::Delete}, TextKey::Backspace, mod::kAlt, C::Undo},
        {{StandardKey::DeleteEndOfLine, StandardKey::MoveToPreviousPage},
         TextKey::Other,
         mod::kControl,
         C::DeleteEndOfLine},
        {{}, TextKey::Other, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto matches = [&](StandardKey k) {
            return std::find(c.names.begin(), c.names.end(), k) != c.names.end();
        };
        EXPECT_EQ(quiventa::commandForKeyEvent(matches, c.key, c.modifiers), c.command);
    }
}

TEST(TextControl, BackspaceIsTheKeyTableOwnKey) {
    using quiventa::TextKey;
    namespace mod = quiventa::textmodifier;
    const struct {
        TextKey key;
        unsigned modifiers;
        bool deletes;
    } cases[] = {
        {TextKey::Backspace, 0, true},
        {TextKey::Backspace, mod::kShift, true},
        {TextKey::Backspace, mod::kKeypad, true},
        {TextKey::Backspace, mod::kShift | mod::kKeypad, true},
        {TextKey::Backspace, mod::kControl, false}, // Ctrl+Backspace: a standard key
        {TextKey::Backspace, mod::kAlt, false},
        {TextKey::Backspace, mod::kMeta, false},
        {TextKey::Backspace, mod::kGroupSwitch, false},
        {TextKey::Other, 0, false},
    };
    for (const auto &c : cases) {
        const auto command = quiventa::commandForKey(c.key, c.modifiers);
        EXPECT_EQ(command.has_value(), c.deletes) << c.modifiers;
        if (command) {
            EXPECT_EQ(*command, TextCommand::DeletePreviousChar);
        }
    }
}

} // namespace
