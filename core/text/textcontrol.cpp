#include "textcontrol.h"

#include "core/text/pastedtext.h"
#include "core/text/utf8rules.h"

#include <algorithm>
#include <cstdint>

namespace quiventa {

namespace {

using Merge = XbmTextBuffer::Merge;

// The characters that Qt's text boxes take as words of their own when
// double-clicked or extended over (QTextEngine's word separators).
bool isWordSeparator(std::uint32_t c) {
    return c < 0x80 &&
           std::string_view(".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

// White space as Qt's QChar::isSpace takes it: the ASCII controls from tab
// to carriage return, U+0085, and the space separators of Unicode.
bool isSpace(std::uint32_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0)
        return true;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point at `pos` (U+FFFD where the bytes are no character, which
// the stored text never has).
std::uint32_t codePointAt(std::string_view t, std::size_t pos) {
    const auto *p = reinterpret_cast<const unsigned char *>(t.data()) + pos;
    const auto *end = reinterpret_cast<const unsigned char *>(t.data()) + t.size();
    std::uint32_t cp = 0xFFFD;
    return utf8::decodeSequence(p, end, cp) > 0 ? cp : *p < 0x80 ? *p : 0xFFFD;
}

} // namespace

std::optional<TextCommand> commandForKey(TextKey key, unsigned modifiers) {
    using namespace textmodifier;
    if (key == TextKey::Backspace && (modifiers & ~(kShift | kKeypad)) == 0)
        return TextCommand::DeletePreviousChar;
    return std::nullopt;
}

TextControl::TextControl(XbmTextBuffer &buffer, TextLayoutQueries &layout,
                         TextControlObserver *observer)
    : buffer_(buffer), layout_(layout), observer_(observer) {}

void TextControl::textReset() {
    caret_ = anchor_ = 0;
    column_ = -1;
    word_ = line_ = Unit{};
}

// The caret ----------------------------------------------------------------

std::size_t TextControl::boundaryAtOrBefore(std::size_t pos) const {
    pos = std::min(pos, buffer_.size());
    return buffer_.isBoundary(pos) ? pos : buffer_.previousBoundary(pos);
}

void TextControl::setCaret(std::size_t pos, bool keepAnchor) {
    moveCaret(boundaryAtOrBefore(pos), keepAnchor);
}

void TextControl::moveCaret(std::size_t pos, bool keepAnchor, bool keepColumn) {
    const bool selectionBefore = hasSelection();
    const std::size_t caretBefore = caret_;
    caret_ = pos;
    if (!keepAnchor)
        anchor_ = pos;
    if (!keepColumn)
        column_ = -1;
    if (observer_)
        observer_->caretMoved(caretBefore, selectionBefore);
}

void TextControl::selectAll() {
    anchor_ = 0;
    moveCaret(buffer_.size(), true);
}

std::size_t TextControl::nextPosition(std::size_t pos, Stop stop) {
    const std::string_view t = text();
    if (pos >= t.size())
        return t.size();
    if (t[pos] == '\r')
        return pos + 2;
    const std::size_t next = layout_.nextStop(pos, stop);
    return next > pos ? next : buffer_.nextBoundary(pos);
}

std::size_t TextControl::previousPosition(std::size_t pos, Stop stop) {
    const std::string_view t = text();
    if (pos == 0)
        return 0;
    if (t[pos - 1] == '\n')
        return pos - 2;
    const std::size_t before = buffer_.previousBoundary(pos);
    const std::size_t previous = layout_.previousStop(pos, stop);
    return previous < pos ? previous : before;
}

// The caret's place `rows` rows down (up when negative), at the column it
// had when vertical movement started.
std::size_t TextControl::verticalMove(int rows, bool select) {
    if (column_ < 0)
        column_ = layout_.xOf(caret_);
    const std::optional<std::size_t> to = layout_.rowMove(caret_, rows, column_);
    if (to)
        return *to;
    // Up on the first row and Down on the last keep the caret; selecting,
    // they go to the start or the end of the text, as in Qt's boxes.
    if (!select)
        return caret_;
    column_ = -1;
    return rows < 0 ? 0 : buffer_.size();
}

std::size_t TextControl::pageMove(bool down) {
    if (column_ < 0)
        column_ = layout_.xOf(caret_);
    return layout_.pageMove(caret_, down, column_).value_or(caret_);
}

void TextControl::execute(TextCommand command) {
    switch (command) {
    case TextCommand::Copy:
    case TextCommand::Paste:
        return; // the clipboard's: the window's work
    case TextCommand::Cut:
        deleteSelection();
        return;
    case TextCommand::Undo:
        undo();
        return;
    case TextCommand::Redo:
        redo();
        return;
    case TextCommand::SelectAll:
        selectAll();
        return;
    case TextCommand::InsertLineBreak:
        replaceSelection("\r\n", Merge::Typing);
        return;
    case TextCommand::DeletePreviousChar:
    case TextCommand::DeleteNextChar:
    case TextCommand::DeleteStartOfWord:
    case TextCommand::DeleteEndOfWord:
    case TextCommand::DeleteEndOfLine:
        deleteKey(command);
        return;
    default:
        moveKey(command);
        return;
    }
}

void TextControl::deleteKey(TextCommand command) {
    switch (command) {
    case TextCommand::DeletePreviousChar:
    case TextCommand::DeleteStartOfWord: {
        const bool word = command == TextCommand::DeleteStartOfWord;
        // Only single characters deleted without a selection join one undo
        // step; a word or a selection deleted is a step of its own.
        const Merge merge = word || hasSelection() ? Merge::None : Merge::DeleteBack;
        if (!hasSelection())
            anchor_ =
                word ? previousPosition(caret_, Stop::Word) : buffer_.previousBoundary(caret_);
        replaceSelection({}, merge);
        return;
    }
    case TextCommand::DeleteNextChar:
    case TextCommand::DeleteEndOfWord: {
        const bool word = command == TextCommand::DeleteEndOfWord;
        const Merge merge = word || hasSelection() ? Merge::None : Merge::DeleteForward;
        if (!hasSelection())
            anchor_ = nextPosition(caret_, word ? Stop::Word : Stop::Character);
        replaceSelection({}, merge);
        return;
    }
    default: {
        // As Qt's boxes do it: from the anchor to the end of the line, so
        // nothing at the end of a line without a selection.
        const std::string_view t = text();
        caret_ = std::min(t.find('\r', caret_), t.size());
        replaceSelection({}, Merge::None);
        return;
    }
    }
}

void TextControl::moveKey(TextCommand command) {
    const auto index = static_cast<int>(command);
    const auto firstSelect = static_cast<int>(TextCommand::SelectNextChar);
    const bool select = index >= firstSelect;
    // The move without Shift: the select commands follow the moves in the
    // same order.
    TextCommand move = static_cast<TextCommand>(select ? index - firstSelect : index);
    // On a right-to-left line the arrow keys move as the text reads on the
    // screen: Left goes on to the next character, as in Qt's boxes.
    if (layout_.rightToLeft(caret_)) {
        const std::pair<TextCommand, TextCommand> swapped[] = {
            {TextCommand::MoveNextChar, TextCommand::MovePreviousChar},
            {TextCommand::MoveNextWord, TextCommand::MovePreviousWord}};
        for (const auto &[a, b] : swapped)
            move = move == a ? b : move == b ? a : move;
    }
    // Without Shift a selection collapses to its side in the direction of a
    // character move, as in Qt's text boxes.
    const std::size_t from = caret_;
    std::size_t to = from;
    bool keepColumn = false;
    switch (move) {
    case TextCommand::MoveNextChar:
        to = !select && hasSelection() ? selectionEnd() : nextPosition(from, Stop::Character);
        break;
    case TextCommand::MovePreviousChar:
        to = !select && hasSelection() ? selectionStart() : previousPosition(from, Stop::Character);
        break;
    case TextCommand::MoveNextWord:
        to = nextPosition(from, Stop::Word);
        break;
    case TextCommand::MovePreviousWord:
        to = previousPosition(from, Stop::Word);
        break;
    case TextCommand::MoveNextLine:
    case TextCommand::MovePreviousLine:
    case TextCommand::MoveNextPage:
    case TextCommand::MovePreviousPage: {
        const bool page =
            move == TextCommand::MoveNextPage || move == TextCommand::MovePreviousPage;
        const bool down = move == TextCommand::MoveNextLine || move == TextCommand::MoveNextPage;
        to = page ? pageMove(down) : verticalMove(down ? 1 : -1, select);
        keepColumn = true;
        // A move that goes nowhere keeps the selection too.
        if (to == caret_ && !select) {
            if (observer_)
                observer_->caretKept();
            return;
        }
        break;
    }
    case TextCommand::MoveStartOfLine:
    case TextCommand::MoveStartOfBlock:
        to = layout_.rowStart(caret_);
        break;
    case TextCommand::MoveEndOfLine:
    case TextCommand::MoveEndOfBlock:
        to = layout_.rowEnd(caret_);
        break;
    case TextCommand::MoveStartOfDocument:
        to = 0;
        break;
    case TextCommand::MoveEndOfDocument:
        to = buffer_.size();
        break;
    default:
        break;
    }
    moveCaret(to, select, keepColumn);
}

// Editing ------------------------------------------------------------------

void TextControl::replaceSelection(std::string stored, Merge merge) {
    const std::size_t from = selectionStart();
    const std::size_t to = selectionEnd();
    const std::size_t inserted = stored.size();
    if (from == to && inserted == 0)
        return;
    if (observer_)
        observer_->aboutToEdit(from, to);
    buffer_.replace(from, to, std::move(stored), merge);
    caret_ = anchor_ = from + inserted;
    editApplied(from, to - from, inserted);
}

void TextControl::insertText(std::string_view bytes, Merge merge) {
    std::string stored;
    textAsPastedContinued(bytes, stored);
    replaceSelection(std::move(stored), merge);
}

void TextControl::replaceRange(std::size_t from, std::size_t to, std::string stored, Merge merge) {
    anchor_ = boundaryAtOrBefore(from);
    caret_ = boundaryAtOrBefore(to);
    replaceSelection(std::move(stored), merge);
}

void TextControl::deleteSelection() { replaceSelection({}, Merge::None); }

void TextControl::undo() {
    if (!buffer_.canUndo())
        return;
    const auto [from, to] = buffer_.undoRange();
    if (observer_)
        observer_->aboutToEdit(from, to);
    const std::size_t kept = buffer_.size() - (to - from);
    caret_ = anchor_ = buffer_.undo();
    // (What went in is told by the size: the caret may stand elsewhere.)
    editApplied(from, to - from, buffer_.size() - kept);
}

void TextControl::redo() {
    if (!buffer_.canRedo())
        return;
    const auto [from, to] = buffer_.redoRange();
    if (observer_)
        observer_->aboutToEdit(from, to);
    const std::size_t kept = buffer_.size() - (to - from);
    caret_ = anchor_ = buffer_.redo();
    // (What went in is told by the size: the caret may stand elsewhere.)
    editApplied(from, to - from, buffer_.size() - kept);
}

// A position of the word or line selected by the mouse, through an edit, as
// Qt's cursors follow one: before the edit it stays, in or after what was
// taken out it moves to after what was put in.
void TextControl::follow(Unit &unit, std::size_t from, std::size_t removed, std::size_t inserted) {
    for (std::size_t *p : {&unit.anchor, &unit.caret})
        if (*p >= from)
            *p = std::max(*p, from + removed) - removed + inserted;
}

void TextControl::editApplied(std::size_t from, std::size_t removed, std::size_t inserted) {
    follow(word_, from, removed, inserted);
    follow(line_, from, removed, inserted);
    column_ = -1;
    if (observer_)
        observer_->edited(from, removed, inserted);
}

void TextControl::moveSelection(std::size_t pos) {
    const std::size_t from = selectionStart(), to = selectionEnd();
    if (from == to || (pos >= from && pos <= to))
        return; // nothing selected, or onto itself: nothing moves
    const std::string_view t = text();
    const std::string moved(t.substr(from, to - from));
    // One undo step: the stretch from the selection to the drop point, in
    // its new order.
    if (pos > to) {
        std::string stretch = std::string(t.substr(to, pos - to)) + moved;
        anchor_ = from;
        caret_ = pos;
        replaceSelection(std::move(stretch), Merge::None);
    } else {
        std::string stretch = moved + std::string(t.substr(pos, from - pos));
        anchor_ = pos;
        caret_ = to;
        replaceSelection(std::move(stretch), Merge::None);
        caret_ = anchor_ = pos + moved.size();
        if (observer_)
            observer_->selectionShown();
    }
}

// The mouse ----------------------------------------------------------------

void TextControl::click(std::size_t pos) {
    word_ = line_ = Unit{};
    moveCaret(pos, false);
}

// The line of an earlier triple-click stays, as in Qt's boxes: only a plain
// click lets it go.
void TextControl::doubleClick(std::size_t pos) {
    word_ = Unit{};
    // (An empty line's row has no text: nothing to select there.)
    const bool emptyLine = lineStart(pos) == pos && (pos == buffer_.size() || text()[pos] == '\r');
    const auto word = emptyLine ? std::nullopt : wordAt(pos);
    if (word) {
        anchor_ = word->first;
        moveCaret(word->second, true);
        word_ = {anchor_, caret_};
    } else {
        moveCaret(pos, false);
    }
}

void TextControl::tripleClick() {
    // (The caret's line, as in Qt's boxes: where the double-click left it,
    // unless keys moved it since.)
    const std::size_t pos = caret_;
    line_.anchor = anchor_ = lineStart(pos);
    line_.caret = nextLineStart(pos);
    moveCaret(line_.caret, true);
}

TextControl::Press TextControl::press(std::size_t pos, std::size_t held, double x, bool shift,
                                      bool tripleClick) {
    selecting_ = true;
    mayDrag_ = false;
    if (tripleClick) {
        this->tripleClick();
        return Press::Selects;
    }
    if (shift) {
        extendSelection(held, x);
        return Press::Selects;
    }
    if (inSelection(pos)) {
        mayDrag_ = true;
        return Press::MayDrag;
    }
    click(pos);
    return Press::Selects;
}

void TextControl::doubleClickPress(std::size_t pos) {
    selecting_ = true;
    mayDrag_ = false;
    doubleClick(pos);
}

TextControl::Move TextControl::pointerMoved(std::size_t held, double x, bool pastDragDistance) {
    if (!selecting_)
        return Move::Nothing;
    if (mayDrag_) {
        if (!pastDragDistance)
            return Move::Nothing;
        selecting_ = mayDrag_ = false;
        return Move::StartDrag;
    }
    extendSelection(held, x);
    return Move::Extends;
}

void TextControl::release(std::size_t pos) {
    if (mayDrag_)
        moveCaret(pos, false);
    selecting_ = mayDrag_ = false;
}

// Back to the start of the word (or of the run of separators) the click is
// in or follows, then on to its end, within its line: as in Qt's boxes,
// which judge words over the whole line, a word longer than a piece of a
// long line is taken whole across the cuts. None where the click is at the
// end of a line after white space or a separator.
std::optional<std::pair<std::size_t, std::size_t>> TextControl::wordAt(std::size_t pos) {
    const std::string_view t = text();
    const TextLayoutQueries::Piece piece = layout_.pieceAt(pos);
    pos = std::clamp(pos, piece.start, piece.end);
    const std::size_t lineEnd = std::min(t.find('\r', pos), t.size());
    std::size_t start = pos;
    if (start > piece.start) {
        const std::size_t before = buffer_.previousBoundary(start);
        if (start == lineEnd &&
            (isSpace(codePointAt(t, before)) || isWordSeparator(codePointAt(t, before))))
            return std::nullopt;
        const std::size_t after = start < piece.end ? buffer_.nextBoundary(start) : start;
        start = layout_.previousStop(after, Stop::Word);
    }
    const auto inWord = [&](std::size_t at) {
        const char32_t c = codePointAt(t, at);
        return !isSpace(c) && !isWordSeparator(c) && c != '\r' && c != '\n';
    };
    // Pieces are cut inside a word only where it is longer than a piece;
    // such a word goes on before the cut by its characters (laying out
    // every piece of a word of megabytes would take long).
    if (start == piece.start && start > 0 && start < lineEnd && inWord(start)) {
        while (start > 0 && inWord(buffer_.previousBoundary(start)))
            start = buffer_.previousBoundary(start);
    }
    std::size_t end = start;
    if (end >= lineEnd)
        return std::nullopt;
    if (isWordSeparator(codePointAt(t, end))) {
        do
            end = buffer_.nextBoundary(end);
        while (end < lineEnd && isWordSeparator(codePointAt(t, end)));
    } else {
        while (end < lineEnd && !isSpace(codePointAt(t, end)) &&
               !isWordSeparator(codePointAt(t, end)))
            end = buffer_.nextBoundary(end);
    }
    return std::pair{start, end};
}

std::size_t TextControl::lineStart(std::size_t pos) const {
    const std::string_view t = text();
    const std::size_t lf = pos == 0 ? std::string_view::npos : t.rfind('\n', pos - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

std::size_t TextControl::nextLineStart(std::size_t pos) const {
    const std::string_view t = text();
    const std::size_t cr = t.find('\r', pos);
    return cr == std::string_view::npos ? t.size() : cr + 2;
}

void TextControl::extendSelection(std::size_t pos, double x) {
    const Unit &unit = line_.active() ? line_ : word_;
    if (!unit.active()) {
        moveCaret(pos, true);
        return;
    }
    if (pos >= unit.from() && pos <= unit.to()) {
        anchor_ = unit.anchor;
        moveCaret(unit.caret, true);
        return;
    }
    if (&unit == &line_) {
        anchor_ = pos < unit.caret ? unit.to() : unit.from();
        moveCaret(pos < unit.caret ? lineStart(pos) : nextLineStart(pos), true);
        return;
    }
    extendByWords(unit, pos, x);
}

// By words: to the nearer end of the word under the pointer, while the
// pointer is over it. As in Qt's boxes nothing moves where the pointer is at
// the very start of a line (where Qt finds no start of a word to go back
// to); at the start of a word further on it does.
void TextControl::extendByWords(const Unit &unit, std::size_t pos, double x) {
    const auto word = wordAt(pos);
    if (!word || word->first == word->second || (word->first == pos && pos == lineStart(pos)))
        return;
    const auto ends = layout_.onOneRow(word->first, word->second);
    if (!ends)
        return;
    const auto [startX, endX] = *ends;
    if (x < std::min(startX, endX) || x > std::max(startX, endX))
        return;
    anchor_ = pos < unit.caret ? unit.to() : unit.from();
    moveCaret(x - startX < endX - x ? word->first : word->second, true);
}

} // namespace quiventa
