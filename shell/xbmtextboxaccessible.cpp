#include "xbmtextboxaccessible.h"

#include "shell/xbmtextbox.h"

#include <algorithm>

namespace {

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
    if (t == QAccessible::Value)
        return box()->toPlainText();
    return QAccessibleWidget::text(t);
}

void *XbmTextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void XbmTextBoxAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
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
    if (selectionIndex == 0)
        box()->setCursorPosition(box()->cursorPosition());
}

void XbmTextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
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
    return box()->plainOffset(box()->sharedText()->size());
}

QRect XbmTextBoxAccessible::characterRect(int offset) const {
    const QRect local = box()->characterRect(box()->positionOfPlainOffset(offset));
    return local.isNull() ? local : QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

int XbmTextBoxAccessible::offsetAtPoint(const QPoint &point) const {
    return box()->plainOffset(box()->positionAt(box()->mapFromGlobal(point)));
}

void XbmTextBoxAccessible::scrollToSubstring(int startIndex, int) {
    box()->setCursorPosition(box()->positionOfPlainOffset(startIndex));
}

QString XbmTextBoxAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    // One plain text: the same (no) attributes everywhere.
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
}

void XbmTextBoxAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void XbmTextBoxAccessible::insertText(int offset, const QString &text) {
    replaceText(offset, offset, text);
}

void XbmTextBoxAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    box()->replaceRange(box()->positionOfPlainOffset(startOffset),
                        box()->positionOfPlainOffset(endOffset), text);
}
