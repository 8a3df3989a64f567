#include "xbmtextbox.h"

#include "core/text/pastedtext.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Room between the frame and the text, as in Qt's plain text box.
constexpr qreal kMargin = 4;

// Whether a key's text is typed into the box, by the rule of Qt's own text
// boxes: format characters (ZWNJ, ZWJ, LRM, RLM, ...) always, printable and
// private-use characters and tabs unless Ctrl is held without Alt.
bool isTypedText(const QKeyEvent *event) {
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == QChar::Tabulation ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

std::string stored(const QString &text) {
    return XbmTextBuffer::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()),
                                    static_cast<std::size_t>(text.size()));
}

// The selection offered as X11's primary selection: its bytes are copied
// when it is made, and converted to Qt's text only if a program asks.
// The primary selection, served lazily: its text is taken from the box's
// text as it was when it was selected only when another program asks.
class SelectionData : public QMimeData {
public:
    SelectionData(XbmTextSnapshot text, std::size_t from, std::size_t to)
        : text_(std::move(text)), from_(from), to_(to) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString &mimeType) const override {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/plain"))
            return {};
        const std::string bytes = text_.substr(from_, to_ - from_);
        QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        text.remove(QChar('\r'));
        return text;
    }

private:
    XbmTextSnapshot text_;
    std::size_t from_;
    std::size_t to_;
};

} // namespace

XbmTextBox::XbmTextBox(QWidget *parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setCursor(Qt::IBeamCursor);
    layout_.setText(buffer_.text());
    layout_.setFont(font());
    layout_.setWidth(textArea().width());
}

// Reading ------------------------------------------------------------------

QString XbmTextBox::plainText(std::size_t from, std::size_t to) const {
    const std::string_view t = buffer_.text();
    to = std::min(to, t.size());
    from = std::min(from, to);
    QString text = QString::fromUtf8(t.data() + from, static_cast<qsizetype>(to - from));
    // A CR is stored only as the first half of a line break.
    text.remove(QChar('\r'));
    return text;
}

QString XbmTextBox::selectedText() const {
    return plainText(std::min(caret_, anchor_), std::max(caret_, anchor_));
}

// Offsets as Qt shows the text go through the counts of its blocks
// (Utf16Offsets): a query counts within one block, and an edit recounts
// only the blocks it touches.
int XbmTextBox::plainOffset(std::size_t pos) const {
    return static_cast<int>(offsets_.unitsBefore(buffer_.text(), pos));
}

std::size_t XbmTextBox::positionOfPlainOffset(int offset) const {
    if (offset <= 0)
        return 0;
    return offsets_.positionOf(buffer_.text(), static_cast<std::size_t>(offset));
}

// Setting ------------------------------------------------------------------

void XbmTextBox::setXbmText(std::string_view bytes) { resetText(quiventa::textAsPasted(bytes)); }

void XbmTextBox::setStoredText(std::string stored) { resetText(std::move(stored)); }

void XbmTextBox::setPlainText(const QString &text) { resetText(stored(text)); }

void XbmTextBox::clear() { resetText({}); }

void XbmTextBox::resetText(std::string text) {
    const Announcement before = beforeEdit(0, buffer_.size());
    buffer_.reset(std::move(text));
    offsets_.reset(buffer_.size());
    caret_ = anchor_ = topPos_ = 0;
    column_ = -1;
    layout_.setText(buffer_.text());
    restartBlink();
    notifySelection();
    update();
    announce(before, 0, buffer_.size());
    emit textChanged();
    emit cursorPositionChanged();
}

// Only while an assistive tool listens: the offsets and texts cost a walk
// over the text.
XbmTextBox::Announcement XbmTextBox::beforeEdit(std::size_t from, std::size_t to) const {
    if (!QAccessible::isActive())
        return {};
    return {true, plainOffset(from), plainText(from, to)};
}

void XbmTextBox::announce(const Announcement &before, std::size_t from, std::size_t inserted) {
    if (!before.active)
        return;
    const QString added = plainText(from, from + inserted);
    if (before.removed.isEmpty() && !added.isEmpty()) {
        QAccessibleTextInsertEvent event(this, before.offset, added);
        QAccessible::updateAccessibility(&event);
    } else if (added.isEmpty() && !before.removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, before.offset, before.removed);
        QAccessible::updateAccessibility(&event);
    } else if (added != before.removed) {
        QAccessibleTextUpdateEvent event(this, before.offset, before.removed, added);
        QAccessible::updateAccessibility(&event);
    }
    notifyCaret();
}

// Editing ------------------------------------------------------------------

void XbmTextBox::insertPlainText(const QString &text) {
    replaceSelection(stored(text), XbmTextBuffer::Merge::None);
}

void XbmTextBox::insertPasted(const QString &text) {
    replaceSelection(stored(text), XbmTextBuffer::Merge::Paste);
}

void XbmTextBox::replaceRange(std::size_t from, std::size_t to, const QString &text) {
    const auto boundary = [&](std::size_t pos) {
        pos = std::min(pos, buffer_.size());
        return buffer_.isBoundary(pos) ? pos : buffer_.previousBoundary(pos);
    };
    anchor_ = boundary(from);
    caret_ = boundary(to);
    insertPlainText(text);
}

void XbmTextBox::replaceSelection(std::string text, XbmTextBuffer::Merge merge) {
    const std::size_t from = std::min(caret_, anchor_);
    const std::size_t to = std::max(caret_, anchor_);
    const std::size_t inserted = text.size();
    if (from == to && inserted == 0)
        return;
    const Announcement before = beforeEdit(from, to);
    buffer_.replace(from, to, std::move(text), merge);
    caret_ = anchor_ = from + inserted;
    edited(from, to - from, inserted);
    announce(before, from, inserted);
}

void XbmTextBox::edited(std::size_t from, std::size_t removed, std::size_t inserted) {
    offsets_.replaced(buffer_.text(), from, removed);
    // After an edit a drag or Shift+click extends by characters again: the
    // word or line of the last double or triple click may be gone.
    unit_ = Unit::Character;
    layout_.setText(buffer_.text());
    // The top row keeps showing the same text where the edit lies below it.
    if (topPos_ > from)
        topPos_ = topPos_ >= from + removed ? topPos_ - removed + inserted : from;
    topPos_ = std::min(topPos_, buffer_.size());
    if (!buffer_.isBoundary(topPos_))
        topPos_ = buffer_.previousBoundary(topPos_);
    topPos_ = layout_.rowStart(layout_.rowOf(topPos_));
    column_ = -1;
    ensureCaretVisible();
    restartBlink();
    notifySelection();
    update();
    emit textChanged();
    emit cursorPositionChanged();
}

void XbmTextBox::undo() {
    if (!buffer_.canUndo())
        return;
    const auto [from, to] = buffer_.undoRange();
    const Announcement before = beforeEdit(from, to);
    caret_ = anchor_ = buffer_.undo();
    edited(from, to - from, caret_ - from);
    announce(before, from, caret_ - from);
}

void XbmTextBox::redo() {
    if (!buffer_.canRedo())
        return;
    const auto [from, to] = buffer_.redoRange();
    const Announcement before = beforeEdit(from, to);
    caret_ = anchor_ = buffer_.redo();
    edited(from, to - from, caret_ - from);
    announce(before, from, caret_ - from);
}

void XbmTextBox::copy() {
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void XbmTextBox::cut() {
    if (!hasSelection())
        return;
    copy();
    replaceSelection({}, XbmTextBuffer::Merge::None);
}

void XbmTextBox::deleteSelection() { replaceSelection({}, XbmTextBuffer::Merge::None); }

void XbmTextBox::paste() {
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        insertPasted(data->text());
}

// Dropped text goes in where it is dropped, as a paste there would, and is
// undone as one edit. The caret follows the pointer while the drag is over
// the box, so the user sees where the text will land.
void XbmTextBox::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void XbmTextBox::dragMoveEvent(QDragMoveEvent *event) {
    if (!event->mimeData()->hasText())
        return;
    // The selection being dragged stays shown while it is over the box.
    if (event->source() != this)
        moveCaret(positionAt(event->position()), false);
    event->acceptProposedAction();
}

void XbmTextBox::dropEvent(QDropEvent *event) {
    if (!event->mimeData()->hasText())
        return;
    if (event->source() == this && event->dropAction() == Qt::MoveAction) {
        // The box's own selection, moved within it.
        const std::size_t pos = positionAt(event->position());
        event->acceptProposedAction();
        moveSelection(pos);
        setFocus(Qt::MouseFocusReason);
        return;
    }
    moveCaret(positionAt(event->position()), false);
    insertPasted(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void XbmTextBox::selectAll() {
    anchor_ = 0;
    moveCaret(buffer_.size(), true);
}

// The caret ----------------------------------------------------------------

void XbmTextBox::setCursorPosition(std::size_t pos, bool keepAnchor) {
    pos = std::min(pos, buffer_.size());
    if (!buffer_.isBoundary(pos))
        pos = buffer_.previousBoundary(pos);
    moveCaret(pos, keepAnchor);
}

void XbmTextBox::moveCaret(std::size_t pos, bool keepAnchor, bool keepColumn) {
    const bool selectionBefore = hasSelection();
    const std::size_t caretBefore = caret_;
    caret_ = pos;
    if (!keepAnchor)
        anchor_ = pos;
    if (!keepColumn)
        column_ = -1;
    ensureCaretVisible();
    restartBlink();
    update();
    if (caretBefore != caret_) {
        notifyCaret();
        emit cursorPositionChanged();
    }
    if (selectionBefore || hasSelection()) {
        notifySelection();
        emit selectionChanged();
        // Offered once the selection settles, not at every step of a drag.
        if (hasSelection() && QApplication::clipboard()->supportsSelection())
            primarySelection_.start(0, this);
    }
}

void XbmTextBox::offerPrimarySelection() {
    if (!hasSelection())
        return;
    const std::size_t from = std::min(caret_, anchor_);
    QApplication::clipboard()->setMimeData(
        new SelectionData(buffer_.snapshot(), from, std::max(caret_, anchor_)),
        QClipboard::Selection);
}

void XbmTextBox::notifySelection() {
    const std::pair selection{std::min(caret_, anchor_), std::max(caret_, anchor_)};
    const bool changed =
        selection != selectionTold_ &&
        (selection.first != selection.second || selectionTold_.first != selectionTold_.second);
    selectionTold_ = selection;
    if (!changed || !QAccessible::isActive())
        return;
    const int from = plainOffset(selection.first);
    QAccessibleTextSelectionEvent event(this, from, plainOffset(selection.second));
    QAccessible::updateAccessibility(&event);
}

void XbmTextBox::notifyCaret() {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(this, plainOffset(caret_));
    QAccessible::updateAccessibility(&event);
}

std::size_t XbmTextBox::nextPosition(std::size_t pos, QTextLayout::CursorMode mode) {
    const std::string_view t = buffer_.text();
    if (pos >= t.size())
        return t.size();
    if (t[pos] == '\r')
        return pos + 2;
    const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(pos));
    const int index = laid.indexOf(pos);
    const int next = laid.layout.nextCursorPosition(index, mode);
    return next > index ? laid.posOf(next) : buffer_.nextBoundary(pos);
}

std::size_t XbmTextBox::previousPosition(std::size_t pos, QTextLayout::CursorMode mode) {
    const std::string_view t = buffer_.text();
    if (pos == 0)
        return 0;
    if (t[pos - 1] == '\n')
        return pos - 2;
    const std::size_t before = buffer_.previousBoundary(pos);
    const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(before));
    const int index = laid.indexOf(pos);
    const int previous = laid.layout.previousCursorPosition(index, mode);
    return previous < index ? laid.posOf(previous) : before;
}

// The caret's place `rows` rows down (up when negative), at the column it
// had when vertical movement started.
std::size_t XbmTextBox::verticalMove(int rows, bool select) {
    XbmTextLayout::Row row = layout_.rowOf(caret_);
    if (column_ < 0) {
        const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
        column_ = laid.layout.lineAt(row.line).cursorToX(laid.indexOf(caret_));
    }
    bool moved = false;
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        const auto next = rows > 0 ? layout_.next(row) : layout_.previous(row);
        if (!next)
            break;
        row = *next;
        moved = true;
    }
    // Up on the first row and Down on the last keep the caret; selecting,
    // they go to the start or the end of the text, as in Qt's boxes.
    if (!moved) {
        if (!select)
            return caret_;
        column_ = -1;
        return rows < 0 ? 0 : buffer_.size();
    }
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    return laid.posOf(laid.layout.lineAt(row.line).xToCursor(column_));
}

// The top of `row` relative to the top row shown, found by walking from one
// to the other (the caret's row is near the rows shown).
qreal XbmTextBox::offsetFromTop(const XbmTextLayout::Row &row) {
    XbmTextLayout::Row r = layout_.rowOf(topPos_);
    qreal y = 0;
    if (row < r) {
        while (!(r == row)) {
            const auto previous = layout_.previous(r);
            if (!previous)
                break;
            r = *previous;
            y -= layout_.height(r);
        }
        return y;
    }
    while (!(r == row)) {
        y += layout_.height(r);
        const auto next = layout_.next(r);
        if (!next)
            break;
        r = *next;
    }
    return y;
}

// PageDown and PageUp as Qt's plain text box does them: the rows shown move
// by a page (the first row that did not fit whole comes to the top, or the
// rows of the page above come into view), and the caret moves row by row
// until it is back at its place on the screen, keeping its column.
std::size_t XbmTextBox::pageMove(bool down) {
    ensureCaretVisible();
    const qreal page = textArea().height();
    qreal lastY = offsetFromTop(layout_.rowOf(caret_));
    XbmTextLayout::Row top = layout_.rowOf(topPos_);
    if (down) {
        qreal y = 0;
        bool atEnd = false;
        while (y + layout_.height(top) <= page) {
            const auto next = layout_.next(top);
            if (!next) {
                atEnd = true;
                lastY = page;
                break;
            }
            y += layout_.height(top);
            top = *next;
        }
        if (!atEnd)
            topPos_ = layout_.rowStart(top);
    } else {
        const bool atStart = !layout_.previous(top);
        qreal y = 0;
        while (const auto previous = layout_.previous(top)) {
            if (y - layout_.height(*previous) < -page)
                break;
            y -= layout_.height(*previous);
            top = *previous;
        }
        if (atStart)
            lastY = 0;
        topPos_ = layout_.rowStart(top);
    }
    if (column_ < 0) {
        const XbmTextLayout::Row row = layout_.rowOf(caret_);
        const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
        column_ = laid.layout.lineAt(row.line).cursorToX(laid.indexOf(caret_));
    }
    XbmTextLayout::Row row = layout_.rowOf(caret_);
    bool moved = false;
    for (;;) {
        const auto next = down ? layout_.next(row) : layout_.previous(row);
        if (!next)
            break;
        row = *next;
        moved = true;
        const qreal y = offsetFromTop(row);
        if (down ? y >= lastY : y <= lastY)
            break;
    }
    if (!moved)
        return caret_;
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    return laid.posOf(laid.layout.lineAt(row.line).xToCursor(column_));
}

std::size_t XbmTextBox::rowEdge(bool end) {
    const XbmTextLayout::Row row = layout_.rowOf(caret_);
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    const QTextLine line = laid.layout.lineAt(row.line);
    if (!end)
        return laid.posOf(line.textStart());
    int index = line.textStart() + line.textLength();
    // A row wrapped at a space ends before it; the position after it is the
    // next row's start. A row wrapped inside a word ends where the next
    // begins, as in Qt's boxes.
    if (row.line + 1 < laid.layout.lineCount() && index > line.textStart() &&
        laid.layout.text().at(index - 1).isSpace())
        index = laid.layout.previousCursorPosition(index);
    return laid.posOf(index);
}

// Keys ---------------------------------------------------------------------

bool XbmTextBox::event(QEvent *event) {
    // Keep editing keys from the window's shortcuts while the box has the
    // focus, as Qt's own text boxes do.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool plainText =
            isTypedText(key) && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
        const QKeySequence::StandardKey edits[] = {QKeySequence::Copy,
                                                   QKeySequence::Cut,
                                                   QKeySequence::Paste,
                                                   QKeySequence::Undo,
                                                   QKeySequence::Redo,
                                                   QKeySequence::SelectAll,
                                                   QKeySequence::Delete,
                                                   QKeySequence::MoveToStartOfLine,
                                                   QKeySequence::MoveToEndOfLine,
                                                   QKeySequence::MoveToStartOfDocument,
                                                   QKeySequence::MoveToEndOfDocument,
                                                   QKeySequence::DeleteStartOfWord,
                                                   QKeySequence::DeleteEndOfWord,
                                                   QKeySequence::DeleteEndOfLine,
                                                   QKeySequence::MoveToNextWord,
                                                   QKeySequence::MoveToPreviousWord};
        if (plainText ||
            std::any_of(std::begin(edits), std::end(edits),
                        [&](QKeySequence::StandardKey k) { return key->matches(k); })) {
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void XbmTextBox::keyPressEvent(QKeyEvent *event) {
    layout_.trim();
    if (handleEditKey(event) || handleMoveKey(event)) {
        event->accept();
        return;
    }
    if (isTypedText(event)) {
        replaceSelection(stored(event->text()), XbmTextBuffer::Merge::Typing);
        event->accept();
        return;
    }
    event->ignore(); // Escape and the window's keys go on to the window
}

bool XbmTextBox::handleEditKey(QKeyEvent *event) {
    using Merge = XbmTextBuffer::Merge;
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        replaceSelection("\r\n", Merge::Typing);
    } else if ((event->key() == Qt::Key_Backspace &&
                !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) ||
               event->matches(QKeySequence::DeleteStartOfWord)) {
        // Backspace takes one character (a line break is one), not a
        // whole cluster, so that a typed accent can be taken back alone.
        const bool word = event->matches(QKeySequence::DeleteStartOfWord);
        // Only single characters deleted without a selection join one
        // undo step; a word or a selection deleted is a step of its own.
        const Merge merge = word || hasSelection() ? Merge::None : Merge::DeleteBack;
        if (!hasSelection())
            anchor_ = word ? previousPosition(caret_, QTextLayout::SkipWords)
                      : caret_ > 0 && buffer_.text()[caret_ - 1] == '\n'
                          ? caret_ - 2
                          : buffer_.previousBoundary(caret_);
        replaceSelection({}, merge);
    } else if (event->matches(QKeySequence::Delete) ||
               event->matches(QKeySequence::DeleteEndOfWord)) {
        const bool word = event->matches(QKeySequence::DeleteEndOfWord);
        const Merge merge = word || hasSelection() ? Merge::None : Merge::DeleteForward;
        if (!hasSelection())
            anchor_ = word ? nextPosition(caret_, QTextLayout::SkipWords)
                           : nextPosition(caret_, QTextLayout::SkipCharacters);
        replaceSelection({}, merge);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // As Qt's boxes do it: from the anchor to the end of the line, so
        // nothing at the end of a line without a selection.
        const std::string_view t = buffer_.text();
        caret_ = std::min(t.find('\r', caret_), t.size());
        replaceSelection({}, Merge::None);
    } else {
        return false;
    }
    return true;
}

bool XbmTextBox::handleMoveKey(QKeyEvent *event) {
    const struct {
        QKeySequence::StandardKey move, select;
    } keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    for (const auto &key : keys) {
        const bool select = event->matches(key.select);
        if (!select && !event->matches(key.move))
            continue;
        // Without Shift a selection collapses to its side in the direction
        // of a character move, as in Qt's text boxes.
        const std::size_t from = caret_;
        std::size_t to = from;
        bool keepColumn = false;
        // On a right-to-left line the arrow keys move as the text reads on
        // the screen: Left goes on to the next character, as in Qt's boxes.
        QKeySequence::StandardKey move = key.move;
        if (layout_.laid(layout_.pieceAt(caret_)).rightToLeft) {
            const std::pair<QKeySequence::StandardKey, QKeySequence::StandardKey> swapped[] = {
                {QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar},
                {QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord}};
            for (const auto &[a, b] : swapped)
                move = move == a ? b : move == b ? a : move;
        }
        switch (move) {
        case QKeySequence::MoveToNextChar:
            to = !select && hasSelection() ? std::max(caret_, anchor_)
                                           : nextPosition(from, QTextLayout::SkipCharacters);
            break;
        case QKeySequence::MoveToPreviousChar:
            to = !select && hasSelection() ? std::min(caret_, anchor_)
                                           : previousPosition(from, QTextLayout::SkipCharacters);
            break;
        case QKeySequence::MoveToNextWord:
            to = nextPosition(from, QTextLayout::SkipWords);
            break;
        case QKeySequence::MoveToPreviousWord:
            to = previousPosition(from, QTextLayout::SkipWords);
            break;
        case QKeySequence::MoveToNextLine:
        case QKeySequence::MoveToPreviousLine:
        case QKeySequence::MoveToNextPage:
        case QKeySequence::MoveToPreviousPage: {
            const bool page = key.move == QKeySequence::MoveToNextPage ||
                              key.move == QKeySequence::MoveToPreviousPage;
            const bool down = key.move == QKeySequence::MoveToNextLine ||
                              key.move == QKeySequence::MoveToNextPage;
            to = page ? pageMove(down) : verticalMove(down ? 1 : -1, select);
            keepColumn = true;
            // A move that goes nowhere keeps the selection too.
            if (to == caret_ && !select) {
                ensureCaretVisible();
                update();
                return true;
            }
            break;
        }
        case QKeySequence::MoveToStartOfLine:
        case QKeySequence::MoveToStartOfBlock:
            to = rowEdge(false);
            break;
        case QKeySequence::MoveToEndOfLine:
        case QKeySequence::MoveToEndOfBlock:
            to = rowEdge(true);
            break;
        case QKeySequence::MoveToStartOfDocument:
            to = 0;
            break;
        case QKeySequence::MoveToEndOfDocument:
            to = buffer_.size();
            break;
        default:
            break;
        }
        moveCaret(to, select, keepColumn);
        return true;
    }
    return false;
}

// Mouse and wheel ----------------------------------------------------------

std::size_t XbmTextBox::positionAt(QPointF point) {
    layout_.trim();
    const QRectF area = textArea();
    XbmTextLayout::Row row = layout_.rowOf(topPos_);
    qreal y = area.top();
    for (;;) {
        const qreal height = layout_.height(row);
        const auto next = layout_.next(row);
        if (point.y() < y + height || !next)
            break;
        y += height;
        row = *next;
        if (y > area.bottom() + 1000)
            break;
    }
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    return laid.posOf(laid.layout.lineAt(row.line).xToCursor(point.x() - area.left()));
}

namespace {

// The characters that Qt's text boxes take as words of their own when
// double-clicked or extended over (QTextEngine's word separators).
bool isWordSeparator(QChar c) {
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

} // namespace

// The word that a double-click at `pos` selects, as Qt's text boxes find it:
// back to the start of the word (or of the run of separators) the click is
// in or follows, then on to its end. None where the click is at the end of
// a line after white space or a separator.
std::optional<std::pair<std::size_t, std::size_t>> XbmTextBox::wordAt(std::size_t pos) {
    const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(pos));
    const QString text = laid.layout.text();
    const int length = static_cast<int>(text.size());
    int start = laid.indexOf(pos);
    if (start > 0) {
        if (start == length && laid.piece.endsLine &&
            (text.at(start - 1).isSpace() || isWordSeparator(text.at(start - 1))))
            return std::nullopt;
        start =
            laid.layout.previousCursorPosition(std::min(start + 1, length), QTextLayout::SkipWords);
    }
    int end = start;
    if (end >= length)
        return std::nullopt;
    if (isWordSeparator(text.at(end))) {
        while (++end < length && isWordSeparator(text.at(end))) {
        }
    } else {
        while (end < length && !text.at(end).isSpace() && !isWordSeparator(text.at(end)))
            ++end;
    }
    return std::pair{laid.posOf(start), laid.posOf(end)};
}

std::size_t XbmTextBox::lineStart(std::size_t pos) const {
    const std::string_view t = buffer_.text();
    const std::size_t lf = pos == 0 ? std::string::npos : t.rfind('\n', pos - 1);
    return lf == std::string::npos ? 0 : lf + 1;
}

// The start of the next line, or the end of the text on the last one.
std::size_t XbmTextBox::nextLineStart(std::size_t pos) const {
    const std::string_view t = buffer_.text();
    const std::size_t cr = t.find('\r', pos);
    return cr == std::string::npos ? t.size() : cr + 2;
}

// Where the pointer is, held inside the rows shown while a selection is
// dragged (the timer scrolls when it is outside).
std::size_t XbmTextBox::selectionPointAt(QPointF point) {
    const QRectF area = textArea();
    point.setY(std::clamp(point.y(), area.top(), std::max(area.top(), area.bottom() - 1)));
    return positionAt(point);
}

// Extends a drag-selection from the pointer: by characters, or after a
// double-click by words and after a triple-click by lines, keeping the
// word or line first selected, as Qt's text boxes do.
void XbmTextBox::extendSelection(QPointF point) {
    const std::size_t pos = selectionPointAt(point);
    if (unit_ == Unit::Character) {
        moveCaret(pos, true);
        return;
    }
    const std::size_t unitFrom = std::min(unitAnchor_, unitCaret_);
    const std::size_t unitTo = std::max(unitAnchor_, unitCaret_);
    if (pos >= unitFrom && pos <= unitTo) {
        anchor_ = unitAnchor_;
        moveCaret(unitCaret_, true);
        return;
    }
    if (unit_ == Unit::Line) {
        anchor_ = pos < unitCaret_ ? unitTo : unitFrom;
        moveCaret(pos < unitCaret_ ? lineStart(pos) : nextLineStart(pos), true);
        return;
    }
    // By words: to the nearer end of the word under the pointer, while the
    // pointer is over it.
    const auto word = wordAt(pos);
    if (!word || word->first == word->second)
        return;
    const XbmTextLayout::Row row = layout_.rowOf(word->first);
    if (!(layout_.rowOf(word->second) == row) &&
        layout_.rowStart(layout_.rowOf(word->second)) != layout_.rowStart(row))
        return;
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    const QTextLine line = laid.layout.lineAt(row.line);
    const qreal x = point.x() - textArea().left();
    const qreal startX = line.cursorToX(laid.indexOf(word->first));
    const qreal endX = line.cursorToX(laid.indexOf(word->second));
    if (x < std::min(startX, endX) || x > std::max(startX, endX))
        return;
    anchor_ = pos < unitCaret_ ? unitTo : unitFrom;
    moveCaret(x - startX < endX - x ? word->first : word->second, true);
}

void XbmTextBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        selecting_ = true;
        const QPointF point = event->position();
        // A third click soon after a double-click, where it was, selects
        // the line with its line break.
        if (tripleClick_.isActive() &&
            (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
            tripleClick_.stop();
            // (The caret's line, as in Qt's boxes: where the double-click
            // left it, unless keys moved it since.)
            const std::size_t pos = caret_;
            unit_ = Unit::Line;
            unitAnchor_ = anchor_ = lineStart(pos);
            unitCaret_ = nextLineStart(pos);
            moveCaret(unitCaret_, true);
            event->accept();
            return;
        }
        const std::size_t pos = positionAt(point);
        // Shift extends the selection, by words or lines after a double or
        // triple click.
        if (event->modifiers() & Qt::ShiftModifier) {
            extendSelection(point);
            event->accept();
            return;
        }
        // A press on the selection may start dragging it.
        if (hasSelection() && pos >= std::min(caret_, anchor_) &&
            pos <= std::max(caret_, anchor_)) {
            mightDrag_ = true;
            dragStart_ = point;
            event->accept();
            return;
        }
        unit_ = Unit::Character;
        moveCaret(pos, false);
        event->accept();
        return;
    }
    // The middle button pastes X11's primary selection where it is pressed.
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        moveCaret(positionAt(event->position()), false);
        const QMimeData *data = clipboard->mimeData(QClipboard::Selection);
        if (data && data->hasText())
            insertPasted(data->text());
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void XbmTextBox::mouseMoveEvent(QMouseEvent *event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (mightDrag_) {
        if ((event->position() - dragStart_).manhattanLength() >
            QApplication::startDragDistance()) {
            mightDrag_ = false;
            selecting_ = false;
            startDrag();
        }
        return;
    }
    lastMouse_ = event->position();
    // Held above or below the rows shown, a timer scrolls (faster the
    // farther the pointer is), as in Qt's boxes.
    const QRectF area = textArea();
    if (lastMouse_.y() >= area.top() && lastMouse_.y() < area.bottom())
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(100, this);
    extendSelection(lastMouse_);
}

void XbmTextBox::autoScrollStep() {
    const QRectF area = textArea();
    const qreal distance =
        lastMouse_.y() < area.top() ? area.top() - lastMouse_.y() : lastMouse_.y() - area.bottom();
    if (!selecting_ || distance < 0) {
        autoScroll_.stop();
        return;
    }
    const int delta = std::max(7, static_cast<int>(distance));
    autoScroll_.start(4900 / (delta * delta), this);
    scrollRows(lastMouse_.y() < area.top() ? -1 : 1);
    update();
    extendSelection(lastMouse_);
}

void XbmTextBox::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        autoScroll_.stop();
        // A click on the selection that did not drag it puts the caret there.
        if (mightDrag_) {
            mightDrag_ = false;
            moveCaret(positionAt(event->position()), false);
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void XbmTextBox::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    mightDrag_ = false;
    selecting_ = true;
    const std::size_t pos = positionAt(event->position());
    const XbmTextLayout::Row row = layout_.rowOf(pos);
    const bool rowHasText = layout_.laid(row.piece).layout.lineAt(row.line).textLength() > 0;
    const auto word = rowHasText ? wordAt(pos) : std::nullopt;
    if (word) {
        anchor_ = word->first;
        moveCaret(word->second, true);
    } else {
        moveCaret(pos, false);
    }
    unit_ = word ? Unit::Word : Unit::Character;
    unitAnchor_ = anchor_;
    unitCaret_ = caret_;
    tripleClickPoint_ = event->position();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

// Dragging the selection out: its text goes to where it is dropped; a move
// out of the box takes it away here, a move inside the box is done by the
// drop (moveSelection).
void XbmTextBox::startDrag() {
    auto *data = new QMimeData;
    data->setText(selectedText());
    // On the heap, as Qt wants it: another program asks for the dropped
    // text after exec() returns, and Qt lets the drag go once it has it.
    const QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    const std::size_t caret = caret_, anchor = anchor_;
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    const bool here = drag && drag->target() == this;
    if (action == Qt::MoveAction && !here && caret_ == caret && anchor_ == anchor)
        replaceSelection({}, XbmTextBuffer::Merge::None);
}

void XbmTextBox::moveSelection(std::size_t pos) {
    const std::size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    if (pos >= from && pos <= to)
        return; // onto itself: nothing moves
    const std::string moved(buffer_.text().substr(from, to - from));
    // One undo step: the stretch from the selection to the drop point, in
    // its new order.
    if (pos > to) {
        std::string stretch = std::string(buffer_.text().substr(to, pos - to)) + moved;
        anchor_ = from;
        caret_ = pos;
        replaceSelection(std::move(stretch), XbmTextBuffer::Merge::None);
    } else {
        std::string stretch = moved + std::string(buffer_.text().substr(pos, from - pos));
        anchor_ = pos;
        caret_ = to;
        replaceSelection(std::move(stretch), XbmTextBuffer::Merge::None);
        caret_ = anchor_ = pos + moved.size();
        update();
    }
}

void XbmTextBox::wheelEvent(QWheelEvent *event) {
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / 120;
    wheelRemainder_ -= steps * 120;
    if (steps != 0) {
        scrollRows(-steps * QApplication::wheelScrollLines());
        update();
    }
    event->accept();
}

void XbmTextBox::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled,
                         void (XbmTextBox::*slot)()) {
        QAction *action = menu.addAction(text, this, slot);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    const bool text = !isEmpty();
    const bool clipboardText =
        QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
    add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), &XbmTextBox::undo);
    add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), &XbmTextBox::redo);
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, hasSelection(), &XbmTextBox::cut);
    add(tr("&Copy"), QKeySequence::Copy, hasSelection(), &XbmTextBox::copy);
    add(tr("&Paste"), QKeySequence::Paste, clipboardText, &XbmTextBox::paste);
    add(tr("Delete"), QKeySequence::Delete, hasSelection(), &XbmTextBox::deleteSelection);
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, text, &XbmTextBox::selectAll);
    menu.exec(event->globalPos());
}

// Scrolling ----------------------------------------------------------------

QRectF XbmTextBox::textArea() const {
    return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

int XbmTextBox::visibleRows() {
    const qreal rowHeight = std::max<qreal>(1, layout_.height(layout_.rowOf(topPos_)));
    return std::max(1, static_cast<int>(textArea().height() / rowHeight));
}

// The row's top relative to the text area, if it is among the rows shown.
std::optional<qreal> XbmTextBox::rowTop(const XbmTextLayout::Row &row) {
    XbmTextLayout::Row r = layout_.rowOf(topPos_);
    if (row < r)
        return std::nullopt;
    const qreal height = textArea().height();
    for (qreal y = 0; y < height;) {
        if (r == row)
            return y;
        y += layout_.height(r);
        const auto next = layout_.next(r);
        if (!next)
            break;
        r = *next;
    }
    return std::nullopt;
}

void XbmTextBox::ensureCaretVisible() {
    const XbmTextLayout::Row caret = layout_.rowOf(caret_);
    const XbmTextLayout::Row top = layout_.rowOf(topPos_);
    const qreal height = textArea().height();
    if (caret < top) {
        topPos_ = layout_.rowStart(caret);
        return;
    }
    if (const auto y = rowTop(caret); y && (*y + layout_.height(caret) <= height || caret == top))
        return;
    // Show the caret's row as the last row.
    XbmTextLayout::Row first = caret;
    qreal used = layout_.height(caret);
    while (const auto previous = layout_.previous(first)) {
        used += layout_.height(*previous);
        if (used > height)
            break;
        first = *previous;
    }
    topPos_ = layout_.rowStart(first);
}

void XbmTextBox::scrollRows(int rows) {
    XbmTextLayout::Row top = layout_.rowOf(topPos_);
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        const auto next = rows > 0 ? layout_.next(top) : layout_.previous(top);
        if (!next)
            break;
        top = *next;
    }
    topPos_ = layout_.rowStart(top);
    clampTop();
}

// Scrolling stops where the last row is at the bottom.
void XbmTextBox::clampTop() {
    const qreal height = textArea().height();
    XbmTextLayout::Row r = layout_.rowOf(topPos_);
    qreal used = layout_.height(r);
    XbmTextLayout::Row last = r;
    while (used < height) {
        const auto next = layout_.next(last);
        if (!next)
            break;
        last = *next;
        used += layout_.height(last);
    }
    if (used >= height)
        return;
    while (const auto previous = layout_.previous(r)) {
        if (used + layout_.height(*previous) > height)
            break;
        used += layout_.height(*previous);
        r = *previous;
    }
    topPos_ = layout_.rowStart(r);
}

// Painting -----------------------------------------------------------------

void XbmTextBox::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    layout_.trim();
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    const QRectF area = textArea();
    const QRectF visible(contentsRect());
    const std::size_t selFrom = std::min(caret_, anchor_);
    const std::size_t selTo = std::max(caret_, anchor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const XbmTextLayout::Piece caretPiece = layout_.pieceAt(caret_);
    const bool drawCaret = hasFocus() && caretShown_ && !preeditHidesCaret_;
    painter.setPen(palette().color(QPalette::Text));

    XbmTextLayout::Row top = layout_.rowOf(topPos_);
    std::optional<XbmTextLayout::Piece> piece = top.piece;
    qreal y = area.top() - layout_.laid(top.piece).layout.lineAt(top.line).y();
    while (piece && y < visible.bottom()) {
        const XbmTextLayout::Laid &laid = layout_.laid(*piece);
        const QPointF origin(area.left(), y);
        QList<QTextLayout::FormatRange> selections;
        if (selFrom < piece->end && selTo > piece->start) {
            const int start = laid.indexOf(std::max(selFrom, piece->start));
            selections.append({start, laid.indexOf(std::min(selTo, piece->end)) - start, selected});
        }
        laid.layout.draw(&painter, origin, selections, visible);
        const int lines = laid.layout.lineCount();
        const QTextLine last = laid.layout.lineAt(lines - 1);
        // A selected line break shows as a space's width of selection.
        if (piece->endsLine && selFrom <= piece->end && selTo > piece->end)
            painter.fillRect(QRectF(origin.x() + last.naturalTextWidth(), y + last.y(),
                                    fontMetrics().horizontalAdvance(QChar(' ')), last.height()),
                             selected.background());
        if (drawCaret && *piece == caretPiece) {
            int index = laid.indexOf(caret_) + preeditCursor_;
            laid.layout.drawCursor(&painter, origin, index, 1);
        }
        y += last.y() + last.height();
        piece = layout_.next(*piece);
    }
}

void XbmTextBox::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    layout_.setWidth(textArea().width());
    topPos_ = layout_.rowStart(layout_.rowOf(topPos_));
}

void XbmTextBox::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    // A new font or style (which may change the frame) lays the text out
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layout_.setFont(font());
        layout_.setWidth(textArea().width());
        topPos_ = layout_.rowStart(layout_.rowOf(topPos_));
        update();
    }
}

// Focus and caret blink -----------------------------------------------------

void XbmTextBox::restartBlink() {
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void XbmTextBox::timerEvent(QTimerEvent *event) {
    if (event->timerId() == autoScroll_.timerId()) {
        autoScrollStep();
        return;
    }
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    if (event->timerId() == primarySelection_.timerId()) {
        primarySelection_.stop();
        offerPrimarySelection();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QFrame::timerEvent(event);
        return;
    }
    // Only the caret's rectangle is painted again; nothing is laid out.
    caretShown_ = !caretShown_;
    update(characterRect(caret_).adjusted(-2, 0, 2, 0));
}

void XbmTextBox::focusInEvent(QFocusEvent *event) {
    QFrame::focusInEvent(event);
    restartBlink();
    update();
}

void XbmTextBox::focusOutEvent(QFocusEvent *event) {
    QFrame::focusOutEvent(event);
    blink_.stop();
    autoScroll_.stop();
    selecting_ = false;
    update();
}

QRect XbmTextBox::characterRect(std::size_t pos) {
    const XbmTextLayout::Row row = layout_.rowOf(pos);
    const auto y = rowTop(row);
    if (!y)
        return {};
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    const QTextLine line = laid.layout.lineAt(row.line);
    const int index = laid.indexOf(pos);
    const qreal x = line.cursorToX(index);
    const qreal next = line.cursorToX(std::min(index + 1, line.textStart() + line.textLength()));
    const QRectF area = textArea();
    return QRectF(area.left() + x, area.top() + *y, std::max<qreal>(1, next - x), line.height())
        .toAlignedRect();
}

// Input methods ------------------------------------------------------------

void XbmTextBox::inputMethodEvent(QInputMethodEvent *event) {
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 && !hasSelection()) {
            const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(caret_));
            const int index = laid.indexOf(caret_);
            anchor_ = laid.posOf(index + event->replacementStart());
            caret_ = laid.posOf(index + event->replacementStart() + event->replacementLength());
        }
        replaceSelection(stored(event->commitString()), XbmTextBuffer::Merge::None);
    }
    preedit_ = event->preeditString();
    preeditCursor_ = 0;
    preeditHidesCaret_ = false;
    // The preedit is drawn as the input method asks (highlighted, underlined
    // in its own ways), and its caret where it says, hidden when it asks.
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = attribute.start;
            preeditHidesCaret_ = attribute.length == 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid() && attribute.length > 0)
                formats.append({attribute.start, attribute.length, format});
        }
    }
    layout_.setPreedit(caret_, preedit_, formats);
    if (preedit_.isEmpty()) {
        preeditCursor_ = 0;
        preeditHidesCaret_ = false;
    }
    ensureCaretVisible();
    update();
    event->accept();
}

QVariant XbmTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto *self = const_cast<XbmTextBox *>(this);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return QRectF(self->characterRect(caret_)).adjusted(0, 0, 0, 0);
    case Qt::ImSurroundingText:
        // The caret's piece is the context: a bounded text, however large
        // the whole is.
        return self->layout_.laid(self->layout_.pieceAt(caret_)).layout.text();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
        const XbmTextLayout::Laid &laid = self->layout_.laid(self->layout_.pieceAt(caret_));
        return laid.indexOf(query == Qt::ImCursorPosition ? caret_ : anchor_);
    }
    case Qt::ImCurrentSelection: {
        const XbmTextLayout::Piece piece = self->layout_.pieceAt(caret_);
        return plainText(std::clamp(std::min(caret_, anchor_), piece.start, piece.end),
                         std::clamp(std::max(caret_, anchor_), piece.start, piece.end));
    }
    case Qt::ImAbsolutePosition:
        return static_cast<qlonglong>(caret_);
    default:
        return QFrame::inputMethodQuery(query);
    }
}
