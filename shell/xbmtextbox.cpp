#include "xbmtextbox.h"

#include "core/text/pastedtext.h"
#include "shell/pastedbytes.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>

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

// What the control asks of the box's layout, answered with the pieces'
// QTextLayouts, and what the box hears of the control's work.
class XbmTextBox::ControlView final : public quiventa::TextLayoutQueries,
                                      public quiventa::TextControlObserver {
public:
    explicit ControlView(XbmTextBox &box) : box_(box), layout_(box.layout_) {}

    Piece pieceAt(std::size_t pos) override {
        const XbmTextLayout::Piece piece = layout_.pieceAt(pos);
        return {piece.start, piece.end};
    }
    std::size_t nextStop(std::size_t pos, Stop stop) override {
        const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(pos));
        const int index = laid.indexOf(pos);
        const int next = laid.layout.nextCursorPosition(index, mode(stop));
        return next > index ? laid.posOf(next) : pos;
    }
    std::size_t previousStop(std::size_t pos, Stop stop) override {
        if (pos == 0)
            return 0;
        const XbmTextLayout::Laid &laid =
            layout_.laid(layout_.pieceAt(box_.buffer_.previousBoundary(pos)));
        const int index = laid.indexOf(pos);
        const int previous = laid.layout.previousCursorPosition(index, mode(stop));
        return previous < index ? laid.posOf(previous) : pos;
    }
    bool rightToLeft(std::size_t pos) override {
        return layout_.laid(layout_.pieceAt(pos)).rightToLeft;
    }
    double xOf(std::size_t pos) override {
        const XbmTextLayout::Row row = layout_.rowOf(pos);
        const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
        return laid.layout.lineAt(row.line).cursorToX(laid.indexOf(pos));
    }
    std::optional<std::size_t> rowMove(std::size_t pos, int rows, double x) override {
        XbmTextLayout::Row row = layout_.rowOf(pos);
        bool moved = false;
        for (; rows != 0; rows += rows > 0 ? -1 : 1) {
            const auto next = rows > 0 ? layout_.next(row) : layout_.previous(row);
            if (!next)
                break;
            row = *next;
            moved = true;
        }
        if (!moved)
            return std::nullopt;
        return layout_.positionAt(row, x);
    }
    std::optional<std::size_t> pageMove(std::size_t pos, bool down, double x) override {
        return box_.pageMove(pos, down, x);
    }
    std::size_t rowStart(std::size_t pos) override { return layout_.rowStart(layout_.rowOf(pos)); }
    std::size_t rowEnd(std::size_t pos) override { return box_.rowEnd(pos); }
    std::optional<std::pair<double, double>> onOneRow(std::size_t from, std::size_t to) override {
        const XbmTextLayout::Row row = layout_.rowOf(from);
        if (!(layout_.rowOf(to) == row) &&
            layout_.rowStart(layout_.rowOf(to)) != layout_.rowStart(row))
            return std::nullopt;
        const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
        const QTextLine line = laid.layout.lineAt(row.line);
        return std::pair{line.cursorToX(laid.indexOf(from)), line.cursorToX(laid.indexOf(to))};
    }

    void aboutToEdit(std::size_t from, std::size_t to) override {
        box_.announcement_ = box_.beforeEdit(from, to);
    }
    void edited(std::size_t from, std::size_t removed, std::size_t inserted) override {
        box_.edited(from, removed, inserted);
        box_.announce(box_.announcement_, from, inserted);
        box_.announcement_ = {};
    }
    void caretMoved(std::size_t caretBefore, bool selectionBefore) override {
        box_.caretMoved(caretBefore, selectionBefore);
    }
    void caretKept() override {
        box_.ensureCaretVisible();
        box_.update();
    }
    void selectionShown() override { box_.update(); }

    static QTextLayout::CursorMode mode(Stop stop) {
        return stop == Stop::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    }

private:
    XbmTextBox &box_;
    XbmTextLayout &layout_;
};

XbmTextBox::~XbmTextBox() = default;

XbmTextBox::XbmTextBox(QWidget *parent)
    : QFrame(parent), view_(std::make_unique<ControlView>(*this)),
      control_(buffer_, *view_, view_.get()) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setCursor(Qt::IBeamCursor);
    layout_.setText(buffer_.text());
    layout_.setUnitsBefore(
        [this](std::size_t pos) { return offsets_.unitsBefore(buffer_.text(), pos); });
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
    return plainText(control_.selectionStart(), control_.selectionEnd());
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
    const std::size_t removed = buffer_.size();
    buffer_.reset(std::move(text));
    offsets_.reset(buffer_.size());
    control_.textReset();
    topPos_ = 0;
    layout_.setText(buffer_.text());
    restartBlink();
    notifySelection();
    update();
    announce(before, 0, buffer_.size());
    emit textEdited(0, removed, buffer_.size());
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
    control_.replaceRange(from, to, stored(text));
}

void XbmTextBox::replaceStoredRange(std::size_t from, std::size_t to, std::string stored) {
    control_.replaceRange(from, to, std::move(stored));
}

void XbmTextBox::replaceSelection(std::string text, XbmTextBuffer::Merge merge) {
    control_.replaceSelection(std::move(text), merge);
}

// After every edit the control makes (the screen reader is told after this).
void XbmTextBox::edited(std::size_t from, std::size_t removed, std::size_t inserted) {
    offsets_.replaced(buffer_.text(), from, removed);
    layout_.setText(buffer_.text(), from);
    // The top row keeps showing the same text where the edit lies below it.
    if (topPos_ > from)
        topPos_ = topPos_ >= from + removed ? topPos_ - removed + inserted : from;
    topPos_ = std::min(topPos_, buffer_.size());
    if (!buffer_.isBoundary(topPos_))
        topPos_ = buffer_.previousBoundary(topPos_);
    topPos_ = layout_.rowStart(layout_.rowOf(topPos_));
    ensureCaretVisible();
    restartBlink();
    notifySelection();
    update();
    emit textEdited(from, removed, inserted);
    emit textChanged();
    emit cursorPositionChanged();
}

void XbmTextBox::undo() { control_.undo(); }

void XbmTextBox::redo() { control_.redo(); }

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

void XbmTextBox::deleteSelection() { control_.deleteSelection(); }

void XbmTextBox::paste() { pasteFrom(QApplication::clipboard()->mimeData()); }

// The clipboard's UTF-8 bytes go into the box's form directly where its
// owner offers them: a large paste then never exists as a QString.
void XbmTextBox::pasteFrom(const QMimeData *data) {
    if (!data)
        return;
    // Also where UTF-8 text is all that is offered (see offersText).
    if (std::optional<QByteArray> bytes = pastedbytes::utf8Text(*data)) {
        std::string stored = pastedbytes::storedText(*bytes);
        bytes.reset(); // released before the box takes the text over
        replaceSelection(std::move(stored), XbmTextBuffer::Merge::Paste);
        return;
    }
    if (!data->hasText())
        return;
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
        control_.moveCaret(positionAt(event->position()), false);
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
    control_.moveCaret(positionAt(event->position()), false);
    insertPasted(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void XbmTextBox::selectAll() { control_.selectAll(); }

// The caret ----------------------------------------------------------------

void XbmTextBox::setCursorPosition(std::size_t pos, bool keepAnchor) {
    control_.setCaret(pos, keepAnchor);
}

// After every move of the caret or the anchor the control makes.
void XbmTextBox::caretMoved(std::size_t caretBefore, bool selectionBefore) {
    ensureCaretVisible();
    restartBlink();
    update();
    if (caretBefore != control_.caret()) {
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
    QApplication::clipboard()->setMimeData(
        new SelectionData(buffer_.snapshot(), control_.selectionStart(), control_.selectionEnd()),
        QClipboard::Selection);
}

void XbmTextBox::notifySelection() {
    const std::pair selection{control_.selectionStart(), control_.selectionEnd()};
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
    QAccessibleTextCursorEvent event(this, plainOffset(control_.caret()));
    QAccessible::updateAccessibility(&event);
}

std::size_t XbmTextBox::nextPosition(std::size_t pos, QTextLayout::CursorMode mode) {
    return control_.nextPosition(pos, mode == QTextLayout::SkipWords
                                          ? quiventa::TextControl::Stop::Word
                                          : quiventa::TextControl::Stop::Character);
}

std::size_t XbmTextBox::previousPosition(std::size_t pos, QTextLayout::CursorMode mode) {
    return control_.previousPosition(pos, mode == QTextLayout::SkipWords
                                              ? quiventa::TextControl::Stop::Word
                                              : quiventa::TextControl::Stop::Character);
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
std::optional<std::size_t> XbmTextBox::pageMove(std::size_t pos, bool down, qreal x) {
    ensureCaretVisible();
    // The rows shown whole: painted down into the bottom margin too.
    const qreal page = QRectF(contentsRect()).bottom() - textArea().top();
    qreal lastY = offsetFromTop(layout_.rowOf(pos));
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
    XbmTextLayout::Row row = layout_.rowOf(pos);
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
        return std::nullopt;
    return layout_.positionAt(row, x);
}

// Where End puts the caret on the row of `pos`.
std::size_t XbmTextBox::rowEnd(std::size_t pos) {
    const XbmTextLayout::Row row = layout_.rowOf(pos);
    const XbmTextLayout::Laid &laid = layout_.laid(row.piece);
    const QTextLine line = laid.layout.lineAt(row.line);
    int index = line.textStart() + line.textLength();
    // A row wrapped at a space ends before it; the position after it is the
    // next row's start. A row wrapped inside a word ends where the next
    // begins, as in Qt's boxes. (A piece that does not end its line ends
    // where a row of the line wraps.)
    const bool wrapped = row.line + 1 < laid.layout.lineCount() || !row.piece.endsLine;
    if (wrapped && index > line.textStart() && laid.layout.text().at(index - 1).isSpace())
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
    if (const auto command = commandOf(event)) {
        switch (*command) {
        case quiventa::TextCommand::Copy:
            copy();
            break;
        case quiventa::TextCommand::Cut:
            cut();
            break;
        case quiventa::TextCommand::Paste:
            paste();
            break;
        default:
            control_.execute(*command);
            break;
        }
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

// The key table is the control's (commandForKeyEvent); the box matches the
// event against each standard key as Qt names it on this platform.
std::optional<quiventa::TextCommand> XbmTextBox::commandOf(const QKeyEvent *event) const {
    using S = quiventa::StandardKey;
    using Key = QKeySequence;
    const auto qtKey = [](S key) {
        switch (key) {
        case S::Copy:
            return Key::Copy;
        case S::Cut:
            return Key::Cut;
        case S::Paste:
            return Key::Paste;
        case S::Undo:
            return Key::Undo;
        case S::Redo:
            return Key::Redo;
        case S::SelectAll:
            return Key::SelectAll;
        case S::InsertParagraphSeparator:
            return Key::InsertParagraphSeparator;
        case S::InsertLineSeparator:
            return Key::InsertLineSeparator;
        case S::DeleteStartOfWord:
            return Key::DeleteStartOfWord;
        case S::Delete:
            return Key::Delete;
        case S::DeleteEndOfWord:
            return Key::DeleteEndOfWord;
        case S::DeleteEndOfLine:
            return Key::DeleteEndOfLine;
        case S::SelectNextChar:
            return Key::SelectNextChar;
        case S::MoveToNextChar:
            return Key::MoveToNextChar;
        case S::SelectPreviousChar:
            return Key::SelectPreviousChar;
        case S::MoveToPreviousChar:
            return Key::MoveToPreviousChar;
        case S::SelectNextWord:
            return Key::SelectNextWord;
        case S::MoveToNextWord:
            return Key::MoveToNextWord;
        case S::SelectPreviousWord:
            return Key::SelectPreviousWord;
        case S::MoveToPreviousWord:
            return Key::MoveToPreviousWord;
        case S::SelectNextLine:
            return Key::SelectNextLine;
        case S::MoveToNextLine:
            return Key::MoveToNextLine;
        case S::SelectPreviousLine:
            return Key::SelectPreviousLine;
        case S::MoveToPreviousLine:
            return Key::MoveToPreviousLine;
        case S::SelectStartOfLine:
            return Key::SelectStartOfLine;
        case S::MoveToStartOfLine:
            return Key::MoveToStartOfLine;
        case S::SelectEndOfLine:
            return Key::SelectEndOfLine;
        case S::MoveToEndOfLine:
            return Key::MoveToEndOfLine;
        case S::SelectStartOfBlock:
            return Key::SelectStartOfBlock;
        case S::MoveToStartOfBlock:
            return Key::MoveToStartOfBlock;
        case S::SelectEndOfBlock:
            return Key::SelectEndOfBlock;
        case S::MoveToEndOfBlock:
            return Key::MoveToEndOfBlock;
        case S::SelectStartOfDocument:
            return Key::SelectStartOfDocument;
        case S::MoveToStartOfDocument:
            return Key::MoveToStartOfDocument;
        case S::SelectEndOfDocument:
            return Key::SelectEndOfDocument;
        case S::MoveToEndOfDocument:
            return Key::MoveToEndOfDocument;
        case S::SelectNextPage:
            return Key::SelectNextPage;
        case S::MoveToNextPage:
            return Key::MoveToNextPage;
        case S::SelectPreviousPage:
            return Key::SelectPreviousPage;
        case S::MoveToPreviousPage:
            return Key::MoveToPreviousPage;
        }
        return Key::UnknownKey;
    };
    unsigned modifiers = 0;
    const Qt::KeyboardModifiers m = event->modifiers();
    namespace mod = quiventa::textmodifier;
    modifiers |= m & Qt::ShiftModifier ? mod::kShift : 0;
    modifiers |= m & Qt::ControlModifier ? mod::kControl : 0;
    modifiers |= m & Qt::AltModifier ? mod::kAlt : 0;
    modifiers |= m & Qt::MetaModifier ? mod::kMeta : 0;
    modifiers |= m & Qt::KeypadModifier ? mod::kKeypad : 0;
    modifiers |= m & Qt::GroupSwitchModifier ? mod::kGroupSwitch : 0;
    const quiventa::TextKey key =
        event->key() == Qt::Key_Backspace ? quiventa::TextKey::Backspace : quiventa::TextKey::Other;
    return quiventa::commandForKeyEvent([&](S standard) { return event->matches(qtKey(standard)); },
                                        key, modifiers);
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
    return layout_.positionAt(row, point.x() - area.left());
}

// Where the pointer is, held inside the rows shown while a selection is
// dragged (the timer scrolls when it is outside).
std::size_t XbmTextBox::selectionPointAt(QPointF point) {
    const QRectF area = textArea();
    point.setY(std::clamp(point.y(), area.top(), std::max(area.top(), area.bottom() - 1)));
    return positionAt(point);
}

// Extends a drag-selection from the pointer: by characters, or after a
// double-click by words and after a triple-click by lines (the control's
// decision).
void XbmTextBox::extendSelection(QPointF point) {
    control_.extendSelection(selectionPointAt(point), point.x() - textArea().left());
}

void XbmTextBox::commitPreedit() {
    if (preedit_.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty())
        return; // the method sent its commit
    QInputMethodEvent commit;
    commit.setCommitString(preedit_);
    inputMethodEvent(&commit);
}

void XbmTextBox::mousePressEvent(QMouseEvent *event) {
    commitPreedit();
    if (event->button() == Qt::LeftButton) {
        const QPointF point = event->position();
        // A third click soon after a double-click, where it was.
        const bool tripleClick =
            tripleClick_.isActive() &&
            (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance();
        if (tripleClick)
            tripleClick_.stop();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const std::size_t pos = tripleClick || shift ? 0 : positionAt(point);
        const std::size_t held = shift ? selectionPointAt(point) : pos;
        if (control_.press(pos, held, point.x() - textArea().left(), shift, tripleClick) ==
            quiventa::TextControl::Press::MayDrag)
            dragStart_ = point;
        event->accept();
        return;
    }
    // The middle button pastes X11's primary selection where it is pressed.
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        control_.moveCaret(positionAt(event->position()), false);
        pasteFrom(clipboard->mimeData(QClipboard::Selection));
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void XbmTextBox::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    const bool far = (point - dragStart_).manhattanLength() > QApplication::startDragDistance();
    switch (control_.pointerMoved(selectionPointAt(point), point.x() - textArea().left(), far)) {
    case quiventa::TextControl::Move::Nothing:
        return;
    case quiventa::TextControl::Move::StartDrag:
        startDrag();
        return;
    case quiventa::TextControl::Move::Extends:
        break;
    }
    lastMouse_ = point;
    // Held above or below the rows shown, a timer scrolls (faster the
    // farther the pointer is), as in Qt's boxes.
    const QRectF area = textArea();
    if (lastMouse_.y() >= area.top() && lastMouse_.y() < area.bottom())
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(100, this);
}

void XbmTextBox::autoScrollStep() {
    const QRectF area = textArea();
    const qreal distance =
        lastMouse_.y() < area.top() ? area.top() - lastMouse_.y() : lastMouse_.y() - area.bottom();
    if (!control_.selecting() || distance < 0) {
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
        autoScroll_.stop();
        control_.release(positionAt(event->position()));
    }
    QFrame::mouseReleaseEvent(event);
}

void XbmTextBox::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    control_.doubleClickPress(positionAt(event->position()));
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
    const std::size_t caret = control_.caret(), anchor = control_.anchor();
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    const bool here = drag && drag->target() == this;
    if (action == Qt::MoveAction && !here && control_.caret() == caret &&
        control_.anchor() == anchor)
        control_.deleteSelection();
}

void XbmTextBox::moveSelection(std::size_t pos) { control_.moveSelection(pos); }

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
    const bool clipboardText = QApplication::clipboard()->mimeData() &&
                               pastedbytes::offersText(*QApplication::clipboard()->mimeData());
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

// Also after an edit that left fewer rows below the top than fit (an undo
// of a long paste): the rows before come back into view, as in Qt's boxes,
// which cannot scroll further than the last row at the bottom.
void XbmTextBox::ensureCaretVisible() {
    const XbmTextLayout::Row caret = layout_.rowOf(control_.caret());
    const XbmTextLayout::Row top = layout_.rowOf(topPos_);
    const qreal height = textArea().height();
    if (caret < top) {
        topPos_ = layout_.rowStart(caret);
        clampTop();
        return;
    }
    if (const auto y = rowTop(caret); y && (*y + layout_.height(caret) <= height || caret == top)) {
        clampTop();
        return;
    }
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
    const std::size_t selFrom = control_.selectionStart();
    const std::size_t selTo = control_.selectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const std::size_t caret = control_.caret();
    const XbmTextLayout::Piece caretPiece = layout_.pieceAt(caret);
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
            int index = laid.indexOf(caret) + preeditCursor_;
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
    update(characterRect(control_.caret()).adjusted(-2, 0, 2, 0));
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
    control_.cancelGesture();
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
            const std::size_t caret = control_.caret();
            const XbmTextLayout::Laid &laid = layout_.laid(layout_.pieceAt(caret));
            const int index = laid.indexOf(caret);
            control_.replaceRange(
                laid.posOf(index + event->replacementStart()),
                laid.posOf(index + event->replacementStart() + event->replacementLength()),
                stored(event->commitString()));
        } else {
            replaceSelection(stored(event->commitString()), XbmTextBuffer::Merge::None);
        }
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
    layout_.setPreedit(control_.caret(), preedit_, formats);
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
    const std::size_t caret = control_.caret(), anchor = control_.anchor();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return QRectF(self->characterRect(caret)).adjusted(0, 0, 0, 0);
    case Qt::ImSurroundingText:
        // The caret's piece is the context: a bounded text, however large
        // the whole is.
        return self->layout_.laid(self->layout_.pieceAt(caret)).layout.text();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
        const XbmTextLayout::Laid &laid = self->layout_.laid(self->layout_.pieceAt(caret));
        return laid.indexOf(query == Qt::ImCursorPosition ? caret : anchor);
    }
    case Qt::ImCurrentSelection: {
        const XbmTextLayout::Piece piece = self->layout_.pieceAt(caret);
        return plainText(std::clamp(std::min(caret, anchor), piece.start, piece.end),
                         std::clamp(std::max(caret, anchor), piece.start, piece.end));
    }
    case Qt::ImAbsolutePosition:
        return static_cast<qlonglong>(caret);
    default:
        return QFrame::inputMethodQuery(query);
    }
}
