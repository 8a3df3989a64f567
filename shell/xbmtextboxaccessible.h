// What screen readers see of Text1: an editable multi-line text with its
// caret, selection and characters, named by its label (the QLabel whose
// buddy it is), as for Qt's own text boxes.
//
// Offsets are those of the text as Qt shows it: UTF-16 code units, one
// "\n" for each line break. Converting them walks the text from its start,
// which only happens while an assistive tool is listening.
#pragma once

#include <QAccessibleWidget>

class XbmTextBox;

class XbmTextBoxAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit XbmTextBoxAccessible(XbmTextBox *box);

    // Makes Qt ask this class for every XbmTextBox; once per program.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    XbmTextBox *box() const;
};
