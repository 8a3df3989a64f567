// The text box that takes the pasted XBM text (Text1).
//
// A plain multi-line text box of the program's own, built for pastes of
// hundreds of megabytes and lines of any length: it keeps its text in the
// reader's own form (UTF-8, each line break CR LF; XbmTextBuffer) and lays
// out only what it shows (XbmTextLayout). So a paste costs one pass over the
// text and about its size in memory, "Draw Image" reads the text without
// converting or copying it, and nothing (not the caret's blink, not a key)
// costs in proportion to the text or to one line of it. Qt's own text boxes
// keep one block a line and lay a whole line out at every caret blink.
//
// It does what users expect of a text box: caret, selection with mouse and
// keyboard, copy, cut and paste (also from its context menu, and X11's
// primary selection with the middle button), undo and redo
// of typing, the usual navigation keys, input methods and screen readers
// (XbmTextBoxAccessible). Tab moves the focus on; Enter starts a new line.
// It wraps at its width, at word boundaries where it can, and has no scroll
// bars: the caret, the wheel and the navigation keys move what it shows.
//
// Positions are byte offsets into the stored text, always at a character's
// first byte and never between the CR and the LF of a line break.
//
// Every decision about the caret, the selection and the edits is made by
// its control (quiventa::TextControl, core/text/textcontrol.h), which asks
// this box's layout what it needs to know of rows and boundaries; the box
// paints, scrolls, takes the events and serves the clipboard, input
// methods and screen readers.
#pragma once

#include "core/text/textcontrol.h"
#include "core/text/utf16offsets.h"
#include "core/text/xbmtextbuffer.h"
#include "shell/xbmtextlayout.h"

#include <QBasicTimer>
#include <QFrame>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMimeData;

class XbmTextBox : public QFrame {
    Q_OBJECT
public:
    explicit XbmTextBox(QWidget *parent = nullptr);
    ~XbmTextBox() override;

    // Reading -------------------------------------------------------------

    // The whole text as UTF-8 with every line break as CR LF, the form the
    // XBM reader expects, for a reader on another thread: it stays as it is
    // when the box is edited later. One copy, handed out again while the
    // text is unchanged and someone still holds it.
    std::shared_ptr<const std::string> sharedText() const { return buffer_.share(); }
    // Whether `text` came from sharedText() and the text is unchanged since.
    bool sharesText(const std::shared_ptr<const std::string> &text) const {
        return buffer_.shares(text);
    }
    // The same for a reader on the window's thread, which the next edit
    // does not copy either: the box records what its edits take out
    // instead, until the snapshot is read or let go.
    XbmTextSnapshot textSnapshot() const { return buffer_.snapshot(); }
    // The text as it is now, valid until the next edit.
    std::string_view textView() const { return buffer_.text(); }
    // The same as a string of its own, and copied into `text` reusing its
    // storage.
    std::string textWithCrLf() const { return std::string(buffer_.text()); }
    void readTextWithCrLf(std::string &text) const { text.assign(buffer_.text()); }
    bool isEmpty() const { return buffer_.size() == 0; }
    // The text as Qt shows it, with "\n" for each line break.
    QString toPlainText() const { return plainText(0, buffer_.size()); }
    QString selectedText() const;

    // Setting: whole-box replaces --------------------------------------------

    // Replaces the whole text with the text of `bytes` as a paste of them
    // gives it (textAsPasted: line breaks to CR LF, ill-formed UTF-8 to
    // U+FFFD): one conversion pass, no undo record and no copy kept of the
    // old or the new text; the caret goes to the start.
    void setXbmText(std::string_view bytes);
    // The same with text already in that form (CR LF line breaks, valid
    // UTF-8), as readTextFile gives a file's: taken over without another
    // pass or copy. The fast way to fill the box.
    void setStoredText(std::string stored);
    // The same from UTF-16 text.
    void setPlainText(const QString &text);

    // The caret and the selection -------------------------------------------

    std::size_t cursorPosition() const { return control_.caret(); }
    std::size_t anchorPosition() const { return control_.anchor(); }
    // Moves the caret to `pos` (moved back to a character boundary),
    // extending the selection from the anchor when `keepAnchor`.
    void setCursorPosition(std::size_t pos, bool keepAnchor = false);
    bool hasSelection() const { return control_.hasSelection(); }
    bool isUndoAvailable() const { return buffer_.canUndo(); }
    bool isRedoAvailable() const { return buffer_.canRedo(); }

    // For the accessibility interface: the text as Qt shows it (UTF-16,
    // "\n" line breaks) and its offsets, the screen place of a position.
    QString plainText(std::size_t from, std::size_t to) const;
    int plainOffset(std::size_t pos) const;
    std::size_t positionOfPlainOffset(int offset) const;
    QRect characterRect(std::size_t pos);
    std::size_t positionAt(QPointF point);
    void replaceRange(std::size_t from, std::size_t to, const QString &text);
    // The same with text in the box's own form (CR LF line breaks, valid
    // UTF-8), taken over without another pass.
    void replaceStoredRange(std::size_t from, std::size_t to, std::string stored);
    // Moves the selected text to `pos`, as dropping it there does (nothing
    // when `pos` lies in it), in one undo step.
    void moveSelection(std::size_t pos);

    // How many bytes have been laid out for showing since the box was made,
    // and counted for the offsets above.
    std::uint64_t laidOutBytes() const { return layout_.laidOutBytes(); }
    std::uint64_t countedOffsetBytes() const { return offsets_.countedBytes(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void clear();
    void paste();
    void copy();
    void cut();
    void undo();
    void redo();
    void selectAll();
    // Removes the selected text, as the context menu's Delete does.
    void deleteSelection();
    // Inserts text at the caret as typing or a paste does (replacing the
    // selection), recorded for undo.
    void insertPlainText(const QString &text);

signals:
    // The bytes [from, from + removed) were replaced with `inserted` bytes
    // (the whole text for a whole-box replace); textChanged follows.
    void textEdited(qulonglong from, qulonglong removed, qulonglong inserted);
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // It finds rows, words and characters as the box's own keys do.
    friend class XbmTextBoxAccessible;
    // The control's view of the layout, and its listener.
    class ControlView;
    friend class ControlView;

    // What a screen reader is told of an edit: taken before it, sent after.
    struct Announcement {
        bool active = false;
        int offset = 0;
        QString removed;
    };
    Announcement beforeEdit(std::size_t from, std::size_t to) const;
    void announce(const Announcement &before, std::size_t from, std::size_t inserted);
    void resetText(std::string stored);
    // Inserts text pasted or dropped, recorded for undo as a paste.
    void insertPasted(const QString &text);
    // Pastes the text of a clipboard's data (nothing where it has none).
    void pasteFrom(const QMimeData *data);

    QRectF textArea() const;
    void replaceSelection(std::string stored, XbmTextBuffer::Merge merge);
    // A click during an input method's composition keeps what was composed:
    // the method is asked to commit it, and what it leaves is put in.
    void commitPreedit();
    void edited(std::size_t from, std::size_t removed, std::size_t inserted);
    void caretMoved(std::size_t caretBefore, bool selectionBefore);
    // The control's command for a key, if the box takes it as one.
    std::optional<quiventa::TextCommand> commandOf(const QKeyEvent *event) const;
    std::size_t nextPosition(std::size_t pos, QTextLayout::CursorMode mode);
    std::size_t previousPosition(std::size_t pos, QTextLayout::CursorMode mode);
    std::optional<std::size_t> pageMove(std::size_t pos, bool down, qreal x);
    qreal offsetFromTop(const XbmTextLayout::Row &row);
    std::size_t rowEnd(std::size_t pos);
    void ensureCaretVisible();
    void scrollRows(int rows);
    void clampTop();
    int visibleRows();
    std::optional<qreal> rowTop(const XbmTextLayout::Row &row);
    void restartBlink();
    void offerPrimarySelection();
    void notifyCaret();
    // Tells a screen reader of a new selection (also one made empty).
    void notifySelection();
    // The selection as last told, bytes [first, second).
    std::pair<std::size_t, std::size_t> selectionTold_;

    XbmTextBuffer buffer_;
    XbmTextLayout layout_;
    std::unique_ptr<ControlView> view_;
    quiventa::TextControl control_;
    // What a screen reader is to be told of the edit under way.
    Announcement announcement_;
    // The first character of the row shown at the top.
    std::size_t topPos_ = 0;
    std::optional<std::pair<std::size_t, std::size_t>> wordAt(std::size_t pos) {
        return control_.wordAt(pos);
    }
    std::size_t selectionPointAt(QPointF point);
    void extendSelection(QPointF point);
    void autoScrollStep();
    void startDrag();

    QBasicTimer tripleClick_;
    QPointF tripleClickPoint_;
    QBasicTimer autoScroll_;
    QPointF lastMouse_;
    // Where a press on the selection was, which may start dragging it.
    QPointF dragStart_;
    // The UTF-16 offsets (as Qt shows the text), counted as far as asked.
    mutable quiventa::Utf16Offsets offsets_;
    QBasicTimer blink_;
    QBasicTimer primarySelection_;
    bool caretShown_ = true;
    int wheelRemainder_ = 0;
    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCaret_ = false;
};
