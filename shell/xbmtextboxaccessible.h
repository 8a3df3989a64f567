// What screen readers see of Text1: an editable multi-line text with its
// caret, selection and characters, named by its label (the QLabel whose
// buddy it is), as for Qt's own text boxes.
//
// Offsets are those of the text as Qt shows it: UTF-16 code units, one
// "\n" for each line break, converted through the box's counts of its
// blocks (a query counts within one block).
//
// A "line" is a row as the box shows it, a word and a character are found
// as the box's keys and double-click find them, and a sentence or a
// paragraph is the line of text, or on a line laid out in pieces the piece
// asked about: so every query lays out at most one piece and reads at most
// one row or piece, whatever the length of the line or of the text. Only
// NoBoundary (the whole text, which is what it asks for) reads more.
#pragma once

#include <QAccessibleWidget>

#include <cstddef>
#include <optional>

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
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    // Bytes [from, to) of the box's text.
    struct Span {
        std::size_t from = 0;
        std::size_t to = 0;
        friend bool operator==(const Span &, const Span &) = default;
    };
    XbmTextBox *box() const;
    Span unitAt(std::size_t pos, QAccessible::TextBoundaryType type) const;
    std::optional<Span> unitAfter(const Span &unit, QAccessible::TextBoundaryType type) const;
    QString answer(std::optional<Span> span, int *startOffset, int *endOffset) const;
};
