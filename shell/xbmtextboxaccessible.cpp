/*
 * Answers a screen reader's questions about the box by turning Qt's UTF-16 offsets into byte
 * positions on the way in and back into offsets on the way out; all searching in between is done
 * on bytes. The boundary queries share one path: the offset is checked, unitAt finds the unit
 * around it, unitAfter or a step back finds a neighbour, and answer turns the span into text and
 * offsets. Caret, selection and edits go straight to the box's own methods, so no text state is
 * kept here. Queries that are const here can still make the box's layout lay out a piece.
 */
#include "xbmtextboxaccessible.h"

#include "shell/xbmtextbox.h"

#include <QTextLayout>

#include <algorithm>
#include <string>

namespace {

// Qt asks with the object's class name and then with those of its base classes, so a subclass of
// XbmTextBox is served here too. Null leaves the object to the other factories.
QAccessibleInterface *create(const QString &className, QObject *object) {
    if (className == QLatin1String("XbmTextBox"))
        if (auto *box = qobject_cast<XbmTextBox *>(object))
            return new XbmTextBoxAccessible(box);
    return nullptr;
}

} // namespace

XbmTextBoxAccessible::XbmTextBoxAccessible(XbmTextBox *box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

void XbmTextBoxAccessible::install() {
    // installFactory returns nothing, so the comma expression supplies a value for the static,
    // whose initialization runs once however often install() is called.
    static const bool installed = (QAccessible::installFactory(create), true);
    (void)installed;
}

XbmTextBox *XbmTextBoxAccessible::box() const { return static_cast<XbmTextBox *>(widget()); }

QAccessible::State XbmTextBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.focusable = true;
    state.selectableText = true;
    return state;
}

QString XbmTextBoxAccessible::text(QAccessible::Text t) const {
    // Builds the whole text as UTF-16, so unlike a query for one unit it costs in proportion to
    // the text.
    if (t == QAccessible::Value)
        return box()->toPlainText();
    return QAccessibleWidget::text(t);
}

// The casts matter: the two interfaces are separate bases at addresses of their own, and the
// caller turns the untyped pointer straight back into the interface it asked for.
void *XbmTextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void XbmTextBoxAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
    // There is one selection at most, with index 0; for other indexes, or none selected, both
    // offsets stay 0.
    if (selectionIndex != 0 || !box()->hasSelection())
        return;
    const std::size_t caret = box()->cursorPosition(), anchor = box()->anchorPosition();
    *startOffset = box()->plainOffset(std::min(caret, anchor));
    *endOffset = box()->plainOffset(std::max(caret, anchor));
}

int XbmTextBoxAccessible::selectionCount() const { return box()->hasSelection() ? 1 : 0; }

void XbmTextBoxAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void XbmTextBoxAccessible::removeSelection(int selectionIndex) {
    // Setting the caret where it already stands, without keeping the anchor, empties the selection
    // and leaves the caret in place.
    if (selectionIndex == 0)
        box()->setCursorPosition(box()->cursorPosition());
}

void XbmTextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    // The first call puts caret and anchor at the start, the second moves the caret alone. A start
    // after the end therefore selects backwards, with the caret in front.
    box()->setCursorPosition(box()->positionOfPlainOffset(startOffset));
    box()->setCursorPosition(box()->positionOfPlainOffset(endOffset), true);
}

int XbmTextBoxAccessible::cursorPosition() const {
    return box()->plainOffset(box()->cursorPosition());
}

void XbmTextBoxAccessible::setCursorPosition(int position) {
    box()->setCursorPosition(box()->positionOfPlainOffset(position));
}

QString XbmTextBoxAccessible::text(int startOffset, int endOffset) const {
    return box()->plainText(box()->positionOfPlainOffset(startOffset),
                            box()->positionOfPlainOffset(endOffset));
}

int XbmTextBoxAccessible::characterCount() const {
    // A line break counts once here though it is two bytes: "a\r\nb" has 4 bytes and 3 characters.
    return box()->plainOffset(box()->textView().size());
}

QRect XbmTextBoxAccessible::characterRect(int offset) const {
    const QRect local = box()->characterRect(box()->positionOfPlainOffset(offset));
    // The box answers in its own coordinates and screen readers expect the screen's; a null
    // rectangle is passed on as it is.
    return local.isNull() ? local : QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

int XbmTextBoxAccessible::offsetAtPoint(const QPoint &point) const {
    return box()->plainOffset(box()->positionAt(box()->mapFromGlobal(point)));
}

void XbmTextBoxAccessible::scrollToSubstring(int startIndex, int) {
    // The box is scrolled by way of its caret, which therefore moves, and a selection ends.
    box()->setCursorPosition(box()->positionOfPlainOffset(startIndex));
}

QString XbmTextBoxAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    // One plain text: the same (no) attributes everywhere.
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
}

// The unit of `type` that holds `pos`, found within the piece at `pos`.
XbmTextBoxAccessible::Span XbmTextBoxAccessible::unitAt(std::size_t pos,
                                                        QAccessible::TextBoundaryType type) const {
    XbmTextBox &b = *box();
    const std::string_view t = b.buffer_.text();
    pos = std::min(pos, t.size());
    switch (type) {
    case QAccessible::CharBoundary:
        if (pos == t.size())
            return {pos, pos};
        // A line break is a unit of its own and needs no search. For "e" followed by a combining
        // accent (bytes 0 and 1 to 2), position 1 is no valid cursor position, so pos goes back to
        // 0 and the unit covers both.
        if (t[pos] != '\r') {
            // The whole cluster, also from inside it.
            const XbmTextLayout::Laid &laid = b.layout_.laid(b.layout_.pieceAt(pos));
            if (!laid.layout.isValidCursorPosition(laid.indexOf(pos)))
                pos = b.previousPosition(pos, QTextLayout::SkipCharacters);
        }
        return {pos, b.nextPosition(pos, QTextLayout::SkipCharacters)};
    case QAccessible::WordBoundary: {
        // As a double-click selects it; nothing after white space at a
        // line's end.
        const auto word = b.wordAt(pos);
        // No word gives an empty span at pos, which answer reports as empty text at that offset,
        // not as -1.
        return word ? Span{word->first, word->second} : Span{pos, pos};
    }
    case QAccessible::LineBoundary: {
        // The row shown, without the space it was wrapped at, as End
        // finds its end.
        const XbmTextLayout::Row row = b.layout_.rowOf(pos);
        const XbmTextLayout::Laid &laid = b.layout_.laid(row.piece);
        const QTextLine line = laid.layout.lineAt(row.line);
        if (!line.isValid())
            return {row.piece.start, row.piece.end};
        // An index into the piece's UTF-16 text. For a row "abc " wrapped before "def", end is 4,
        // the character before it is a space, and end goes back to 3. The last row of a piece is
        // left whole.
        int end = line.textStart() + line.textLength();
        if (row.line + 1 < laid.layout.lineCount() && end > line.textStart() &&
            laid.layout.text().at(end - 1).isSpace())
            end = laid.layout.previousCursorPosition(end);
        return {laid.posOf(line.textStart()), laid.posOf(end)};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary: {
        const XbmTextLayout::Piece piece = b.layout_.pieceAt(pos);
        return {piece.start, piece.end};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, t.size()};
}

// The first unit of `type` that starts at or after the end of `unit`, none
// at the end of the text.
std::optional<XbmTextBoxAccessible::Span>
XbmTextBoxAccessible::unitAfter(const Span &unit, QAccessible::TextBoundaryType type) const {
    XbmTextBox &b = *box();
    const std::string_view t = b.buffer_.text();
    switch (type) {
    case QAccessible::CharBoundary:
        // A character unit is empty at the end of the text alone. After the last character comes
        // that empty unit: in "ab", {1, 2} is followed by {2, 2}.
        if (unit.from == unit.to)
            return std::nullopt;
        return unitAt(unit.to, type);
    case QAccessible::LineBoundary: {
        // Looked up from the unit's start, because its end can already belong to the next row (a
        // word broken across rows), and next would then skip one. The same holds for pieces below.
        const auto next = b.layout_.next(b.layout_.rowOf(unit.from));
        if (!next)
            return std::nullopt;
        return unitAt(b.layout_.rowStart(*next), type);
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary: {
        const auto next = b.layout_.next(b.layout_.pieceAt(unit.from));
        if (!next)
            return std::nullopt;
        return Span{next->start, next->end};
    }
    case QAccessible::WordBoundary: {
        // A position in white space belongs to the word before it: white
        // space is skipped at once, other characters one at a time.
        std::size_t pos = unit.to;
        for (;;) {
            const Span found = unitAt(pos, type);
            // In "ab  cd" after {0, 2}, position 2 still yields the word starting at 0, which is
            // passed over; the skip over the spaces then leads to 4. Comparing with the unit
            // itself keeps an empty unit from being its own successor.
            if (found.from >= unit.to && found != unit)
                return found;
            if (pos >= t.size())
                return std::nullopt;
            const bool space = t[pos] == ' ' || t[pos] == '\t';
            pos = b.nextPosition(pos, space ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
        }
    }
    case QAccessible::NoBoundary:
        break;
    }
    return std::nullopt;
}

QString XbmTextBoxAccessible::answer(std::optional<Span> span, int *startOffset,
                                     int *endOffset) const {
    // Offsets of -1 with empty text say that there is no such unit, unlike an empty unit, which
    // has a real offset.
    if (!span) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // plainText and plainOffset both count a line break as one unit, so the length of the text
    // gives the end without a second count.
    const QString text = box()->plainText(span->from, span->to);
    *startOffset = box()->plainOffset(span->from);
    *endOffset = *startOffset + static_cast<int>(text.size());
    return text;
}

QString XbmTextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const {
    // An offset equal to the count is accepted, since the caret can stand after the last
    // character.
    if (offset < 0 || offset > characterCount())
        return answer(std::nullopt, startOffset, endOffset);
    return answer(unitAt(box()->positionOfPlainOffset(offset), boundaryType), startOffset,
                  endOffset);
}

QString XbmTextBoxAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const {
    if (offset < 0 || offset > characterCount())
        return answer(std::nullopt, startOffset, endOffset);
    const Span unit = unitAt(box()->positionOfPlainOffset(offset), boundaryType);
    // Nothing lies before a unit at the start of the text, and the whole text has no neighbour;
    // this also keeps the step back below from starting at 0.
    if (unit.from == 0 || boundaryType == QAccessible::NoBoundary)
        return answer(std::nullopt, startOffset, endOffset);
    // One step back from the unit's start lands in the unit before it, which unitAt then finds
    // from the inside.
    const std::size_t before = box()->buffer_.previousBoundary(unit.from);
    return answer(unitAt(before, boundaryType), startOffset, endOffset);
}

QString XbmTextBoxAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const {
    if (offset < 0 || offset > characterCount())
        return answer(std::nullopt, startOffset, endOffset);
    const Span unit = unitAt(box()->positionOfPlainOffset(offset), boundaryType);
    return answer(unitAfter(unit, boundaryType), startOffset, endOffset);
}

void XbmTextBoxAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void XbmTextBoxAccessible::insertText(int offset, const QString &text) {
    // Equal offsets make an empty range, so nothing is removed.
    replaceText(offset, offset, text);
}

void XbmTextBoxAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    // Both offsets are converted before the edit, as they refer to the text as it was.
    box()->replaceRange(box()->positionOfPlainOffset(startOffset),
                        box()->positionOfPlainOffset(endOffset), text);
}
