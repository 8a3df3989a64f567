// The control of Text1 without its window: the caret, the anchor and the
// selection, the edit commands, the mouse's word and line selections and
// the mapping of the keys that no standard key sequence names.
//
// It edits an XbmTextBuffer (which groups the undo steps) and asks what it
// needs to know of the screen - rows, columns, a right-to-left line, the
// rows shown for a page - and of the text's boundaries - grapheme clusters
// and words - through TextLayoutQueries. It tells the window of what it did
// through TextControlObserver. So the window keeps painting, scrolling,
// events, the clipboard and input methods, and the decisions are made here,
// where tests and fuzz targets reach them without a window.
//
// Positions are byte offsets into the stored text (UTF-8, CR LF line
// breaks), always at a character's first byte and never between the CR and
// the LF of a line break.
#pragma once

#include "core/text/xbmtextbuffer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quiventa {

// What the control asks of the text's layout and boundaries. The window
// answers with its own layout (QTextLayout, piece by piece); the tests with
// a monospace one (tests/support/monospacelayout.h).
class TextLayoutQueries {
public:
    // The stops of the caret: grapheme clusters, or words.
    enum class Stop { Character, Word };
    // A stretch of one line laid out on its own (the text without its line
    // break): word and cluster stops are judged within it.
    struct Piece {
        std::size_t start = 0;
        std::size_t end = 0;
    };

    virtual ~TextLayoutQueries() = default;

    // The piece holding `pos`; at the boundary of two, the later one.
    virtual Piece pieceAt(std::size_t pos) = 0;
    // The next stop after `pos` within its piece, or `pos` when there is
    // none.
    virtual std::size_t nextStop(std::size_t pos, Stop stop) = 0;
    // The last stop before `pos` within the piece of the character before
    // it, or `pos` when there is none.
    virtual std::size_t previousStop(std::size_t pos, Stop stop) = 0;
    // Whether the piece at `pos` reads from right to left.
    virtual bool rightToLeft(std::size_t pos) = 0;

    // The caret's x at `pos` on its row.
    virtual double xOf(std::size_t pos) = 0;
    // The position at `x` on the row `rows` rows below (above when
    // negative) that of `pos`, or none when the text has no such row.
    virtual std::optional<std::size_t> rowMove(std::size_t pos, int rows, double x) = 0;
    // PageDown (or PageUp): the rows shown move by a page and the result is
    // the position at `x` on the row that comes to the caret's place on the
    // screen; none when the caret cannot move.
    virtual std::optional<std::size_t> pageMove(std::size_t pos, bool down, double x) = 0;
    // Where Home and End put the caret on the row of `pos`.
    virtual std::size_t rowStart(std::size_t pos) = 0;
    virtual std::size_t rowEnd(std::size_t pos) = 0;
    // The x of `from` and `to` when both lie on one row, none otherwise.
    virtual std::optional<std::pair<double, double>> onOneRow(std::size_t from, std::size_t to) = 0;
};

// What the window hears of the control's work.
class TextControlObserver {
public:
    virtual ~TextControlObserver() = default;
    // The bytes [from, to) are about to be replaced.
    virtual void aboutToEdit(std::size_t from, std::size_t to) = 0;
    // `removed` bytes at `from` were replaced by `inserted` bytes.
    virtual void edited(std::size_t from, std::size_t removed, std::size_t inserted) = 0;
    // The caret or the selection may have moved (the caret was at
    // `caretBefore`, and a selection was there or not).
    virtual void caretMoved(std::size_t caretBefore, bool selectionBefore) = 0;
    // A key moved nothing; what is shown may have scrolled.
    virtual void caretKept() = 0;
    // The caret and anchor were set without a move of their own to tell
    // (after a moved selection): only what is shown changes.
    virtual void selectionShown() = 0;
};

// The commands of the keyboard. Copy and Paste need the clipboard, which
// the window does; Cut's part in the text is deleteSelection().
enum class TextCommand {
    MoveNextChar,
    MovePreviousChar,
    MoveNextWord,
    MovePreviousWord,
    MoveNextLine,
    MovePreviousLine,
    MoveStartOfLine,
    MoveEndOfLine,
    MoveStartOfBlock,
    MoveEndOfBlock,
    MoveStartOfDocument,
    MoveEndOfDocument,
    MoveNextPage,
    MovePreviousPage,
    SelectNextChar,
    SelectPreviousChar,
    SelectNextWord,
    SelectPreviousWord,
    SelectNextLine,
    SelectPreviousLine,
    SelectStartOfLine,
    SelectEndOfLine,
    SelectStartOfBlock,
    SelectEndOfBlock,
    SelectStartOfDocument,
    SelectEndOfDocument,
    SelectNextPage,
    SelectPreviousPage,
    Copy,
    Cut,
    Paste,
    Undo,
    Redo,
    SelectAll,
    InsertLineBreak,
    // Backspace: one character (a line break is one), not a whole cluster,
    // so that a typed accent can be taken back alone.
    DeletePreviousChar,
    DeleteNextChar,
    DeleteStartOfWord,
    DeleteEndOfWord,
    // Ctrl+K: from the anchor to the end of the caret's line.
    DeleteEndOfLine,
};

// Keys and modifiers as the control's own key table names them; the window
// translates its key events into these.
enum class TextKey { Other, Backspace };
namespace textmodifier {
constexpr unsigned kShift = 1, kControl = 2, kAlt = 4, kMeta = 8, kKeypad = 16, kGroupSwitch = 32;
}
// The command of a key that no standard key sequence names: Backspace,
// alone or with Shift (and from the keypad). None for every other key.
std::optional<TextCommand> commandForKey(TextKey key, unsigned modifiers);

// The standard key sequences of the desktop that the key table tries (the
// window's toolkit knows which keys each one names on its platform).
enum class StandardKey {
    Copy,
    Cut,
    Paste,
    Undo,
    Redo,
    SelectAll,
    InsertParagraphSeparator,
    InsertLineSeparator,
    DeleteStartOfWord,
    Delete,
    DeleteEndOfWord,
    DeleteEndOfLine,
    SelectNextChar,
    MoveToNextChar,
    SelectPreviousChar,
    MoveToPreviousChar,
    SelectNextWord,
    MoveToNextWord,
    SelectPreviousWord,
    MoveToPreviousWord,
    SelectNextLine,
    MoveToNextLine,
    SelectPreviousLine,
    MoveToPreviousLine,
    SelectStartOfLine,
    MoveToStartOfLine,
    SelectEndOfLine,
    MoveToEndOfLine,
    SelectStartOfBlock,
    MoveToStartOfBlock,
    SelectEndOfBlock,
    MoveToEndOfBlock,
    SelectStartOfDocument,
    MoveToStartOfDocument,
    SelectEndOfDocument,
    MoveToEndOfDocument,
    SelectNextPage,
    MoveToNextPage,
    SelectPreviousPage,
    MoveToPreviousPage,
};
// The key table, as Qt's text control tries it: the first standard key
// that the key event `matches`, in this order: the edits (copy, cut,
// paste, undo, redo, select all, line breaks), then Backspace by
// commandForKey, then the deletions and the moves, each selecting form
// before its move (a key of both names selects). None for a key of no
// command, which is typed text or goes on to the window.
template <typename Matches>
std::optional<TextCommand> commandForKeyEvent(Matches matches, TextKey key, unsigned modifiers);

namespace keytable {
using K = StandardKey;
using C = TextCommand;
inline constexpr std::pair<StandardKey, TextCommand> kEdits[] = {
    {K::Copy, C::Copy},
    {K::Cut, C::Cut},
    {K::Paste, C::Paste},
    {K::Undo, C::Undo},
    {K::Redo, C::Redo},
    {K::SelectAll, C::SelectAll},
    {K::InsertParagraphSeparator, C::InsertLineBreak},
    {K::InsertLineSeparator, C::InsertLineBreak},
};
inline constexpr std::pair<StandardKey, TextCommand> kMovesAndDeletions[] = {
    {K::DeleteStartOfWord, C::DeleteStartOfWord},
    {K::Delete, C::DeleteNextChar},
    {K::DeleteEndOfWord, C::DeleteEndOfWord},
    {K::DeleteEndOfLine, C::DeleteEndOfLine},
    {K::SelectNextChar, C::SelectNextChar},
    {K::MoveToNextChar, C::MoveNextChar},
    {K::SelectPreviousChar, C::SelectPreviousChar},
    {K::MoveToPreviousChar, C::MovePreviousChar},
    {K::SelectNextWord, C::SelectNextWord},
    {K::MoveToNextWord, C::MoveNextWord},
    {K::SelectPreviousWord, C::SelectPreviousWord},
    {K::MoveToPreviousWord, C::MovePreviousWord},
    {K::SelectNextLine, C::SelectNextLine},
    {K::MoveToNextLine, C::MoveNextLine},
    {K::SelectPreviousLine, C::SelectPreviousLine},
    {K::MoveToPreviousLine, C::MovePreviousLine},
    {K::SelectStartOfLine, C::SelectStartOfLine},
    {K::MoveToStartOfLine, C::MoveStartOfLine},
    {K::SelectEndOfLine, C::SelectEndOfLine},
    {K::MoveToEndOfLine, C::MoveEndOfLine},
    {K::SelectStartOfBlock, C::SelectStartOfBlock},
    {K::MoveToStartOfBlock, C::MoveStartOfBlock},
    {K::SelectEndOfBlock, C::SelectEndOfBlock},
    {K::MoveToEndOfBlock, C::MoveEndOfBlock},
    {K::SelectStartOfDocument, C::SelectStartOfDocument},
    {K::MoveToStartOfDocument, C::MoveStartOfDocument},
    {K::SelectEndOfDocument, C::SelectEndOfDocument},
    {K::MoveToEndOfDocument, C::MoveEndOfDocument},
    {K::SelectNextPage, C::SelectNextPage},
    {K::MoveToNextPage, C::MoveNextPage},
    {K::SelectPreviousPage, C::SelectPreviousPage},
    {K::MoveToPreviousPage, C::MovePreviousPage},
};
} // namespace keytable

template <typename Matches>
std::optional<TextCommand> commandForKeyEvent(Matches matches, TextKey key, unsigned modifiers) {
    for (const auto &[standard, command] : keytable::kEdits)
        if (matches(standard))
            return command;
    if (const auto command = commandForKey(key, modifiers))
        return command;
    for (const auto &[standard, command] : keytable::kMovesAndDeletions)
        if (matches(standard))
            return command;
    return std::nullopt;
}

class TextControl {
public:
    using Stop = TextLayoutQueries::Stop;

    TextControl(XbmTextBuffer &buffer, TextLayoutQueries &layout, TextControlObserver *observer);

    std::string_view text() const { return buffer_.text(); }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    // Whether `pos` lies in the selection (its ends included).
    bool inSelection(std::size_t pos) const {
        return hasSelection() && pos >= selectionStart() && pos <= selectionEnd();
    }

    // The whole text was replaced (XbmTextBuffer::reset): caret, anchor and
    // the mouse's word and line go to the start.
    void textReset();

    // The caret ------------------------------------------------------------

    // Moves the caret to `pos`, extending the selection from the anchor when
    // `keepAnchor`; `keepColumn` keeps the column of Up and Down.
    void moveCaret(std::size_t pos, bool keepAnchor, bool keepColumn = false);
    // The same with any `pos`: held within the text and moved back to a
    // character boundary.
    void setCaret(std::size_t pos, bool keepAnchor = false);
    // Runs a keyboard command (Copy and Paste do nothing here).
    void execute(TextCommand command);
    void selectAll();

    // The caret's next and previous stops, across pieces and line breaks.
    std::size_t nextPosition(std::size_t pos, Stop stop);
    std::size_t previousPosition(std::size_t pos, Stop stop);

    // Editing --------------------------------------------------------------

    // Replaces the selection (or inserts at the caret) with text in the
    // stored form, joined to the undo history as `merge` says.
    void replaceSelection(std::string stored, XbmTextBuffer::Merge merge);
    // The same with any bytes, read as a paste reads them (textAsPastedContinued).
    void insertText(std::string_view bytes,
                    XbmTextBuffer::Merge merge = XbmTextBuffer::Merge::Typing);
    // Replaces the bytes [from, to) (held within the text, moved back to
    // character boundaries) with stored text.
    void replaceRange(std::size_t from, std::size_t to, std::string stored,
                      XbmTextBuffer::Merge merge = XbmTextBuffer::Merge::None);
    void deleteSelection();
    void undo();
    void redo();
    // Moves the selected text to `pos`, as dropping it there does (nothing
    // when `pos` lies in it), in one undo step.
    void moveSelection(std::size_t pos);

    // The mouse ------------------------------------------------------------

    // A plain click at `pos`: the caret goes there; a drag or a Shift+click
    // after it extends by characters.
    void click(std::size_t pos);
    // A double-click: the word at `pos` (none on an empty line, or at the
    // end of a line after white space or a separator).
    void doubleClick(std::size_t pos);
    // The third click of a triple-click: the caret's line with its line
    // break.
    void tripleClick();
    // A drag or a Shift+click to `pos`, the pointer at `x` on its row: by
    // characters, or after a double-click by words and after a triple-click
    // by lines, keeping the word or line first selected.
    void extendSelection(std::size_t pos, double x);
    // The word a double-click at `pos` selects, as Qt's text boxes find it.
    std::optional<std::pair<std::size_t, std::size_t>> wordAt(std::size_t pos);

    // The left button's gestures, as Qt's text control decides them; the
    // window judges time and distance and tells the positions: `pos` under
    // the pointer, `held` the same held within the rows shown (where a
    // selection being dragged goes), `x` the pointer's x on its row.
    enum class Press { Selects, MayDrag };
    // A press: the third click of a triple-click (`tripleClick`) selects the
    // line; with Shift the selection extends to `held`; on the selection
    // the press may drag it (MayDrag); else a plain click.
    Press press(std::size_t pos, std::size_t held, double x, bool shift, bool tripleClick);
    // The second press of a double-click: the word at `pos`.
    void doubleClickPress(std::size_t pos);
    // The pointer moved with the button held; `pastDragDistance` since the
    // press. A selection being made extends to `held` (Extends); a press
    // on the selection that moved far enough starts dragging it
    // (StartDrag), which ends the gesture.
    enum class Move { Nothing, Extends, StartDrag };
    Move pointerMoved(std::size_t held, double x, bool pastDragDistance);
    // The button released at `pos`: a press on the selection that did not
    // drag it puts the caret there.
    void release(std::size_t pos);
    // The gesture ends without a release (the box lost the focus).
    void cancelGesture() { selecting_ = mayDrag_ = false; }
    // Whether a selection is being made by the mouse (the window scrolls
    // while the pointer is held above or below the rows shown).
    bool selecting() const { return selecting_ && !mayDrag_; }

    std::size_t lineStart(std::size_t pos) const;
    // The start of the next line, or the end of the text on the last one.
    std::size_t nextLineStart(std::size_t pos) const;

private:
    // A selection that goes on being extended by: the word of a
    // double-click, the line of a triple-click. Like a cursor of Qt's
    // documents it follows the edits made after it.
    struct Unit {
        std::size_t anchor = 0;
        std::size_t caret = 0;
        bool active() const { return anchor != caret; }
        std::size_t from() const { return anchor < caret ? anchor : caret; }
        std::size_t to() const { return anchor < caret ? caret : anchor; }
    };
    void follow(Unit &unit, std::size_t from, std::size_t removed, std::size_t inserted);
    void editApplied(std::size_t from, std::size_t removed, std::size_t inserted);
    void extendByWords(const Unit &unit, std::size_t pos, double x);

    void moveKey(TextCommand command);
    void deleteKey(TextCommand command);
    std::size_t verticalMove(int rows, bool select);
    std::size_t pageMove(bool down);
    std::size_t boundaryAtOrBefore(std::size_t pos) const;

    XbmTextBuffer &buffer_;
    TextLayoutQueries &layout_;
    TextControlObserver *observer_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    // Where up and down keep the caret, as an x on the row; negative when
    // no vertical move is going on.
    double column_ = -1;
    Unit word_;
    Unit line_;
    // The left button is held since a press in the box, and that press was
    // on the selection, which it may drag.
    bool selecting_ = false;
    bool mayDrag_ = false;
};

} // namespace quiventa
