// Text1 against Qt's own QPlainTextEdit: the same keys, pastes and mouse
// gestures go to both boxes, of the same size and font, and after every
// step their text, caret and selection agree.
//
// The differences that are meant (and that the comparison allows for):
// - Text1 reads every line break as one "\n" (it stores CR LF); a lone CR,
//   U+2028, U+2029, U+FDD0 and U+FDD1 are line breaks in it, so pasted text
//   is compared after the same mapping.
//   QPlainTextEdit keeps a pasted U+2028 and Shift+Enter's line separator
//   inside the line (what depends on whole lines, such as the direction
//   of a right-to-left line or a triple-click, then differs), so the
//   random steps paste only LF, CR LF and U+2029 and press Enter alone.
// - The word or line of the last double or triple click follows the edits
//   after it in both boxes, but not in every case alike: undoing a deletion
//   next to it, the standard box keeps or moves it by how the text was
//   deleted. So Shift+clicks and drags are not sent after an edit that
//   follows a double or triple click (until a plain click).
// - Dragging the selection itself runs the platform's drag loop, which the
//   offscreen platform ends at once without a drop: such drags are not
//   sent (xbmtextbox_test moves a selection within Text1 instead).
// - After a double-click, a Shift+click on a right-to-left word extends
//   the selection by words in Text1 as on a left-to-right one; the
//   standard box compares the click's x with the word's start and end as
//   if every word ran from left to right, so there it never extends the
//   selection. Text1 keeps the useful behaviour: such Shift+clicks are
//   not sent (on a line with right-to-left letters in it).
// - Text1 has no scroll bars; the standard box is made without them too.
// - QPlainTextEdit records an undo step that changes nothing when Enter is
//   pressed on an empty line (undoing it may move the caret, to where it
//   stood after that Enter); Text1 does not, so such empty steps of the
//   standard box are undone (and redone) together with the step next to them.
// - QPlainTextEdit's top margin scrolls away with its text, so its first
//   PageDown from the top takes the caret one row further than the rows
//   shown; PageUp and PageDown are checked in xbmtextbox_test instead.
// - Text1 lays a line longer than XbmTextLayout::kGridBytes out in pieces,
//   cut where the line's rows start, so the rows are the standard box's;
//   but a line longer than kExactLineBytes of one unit repeated (or with no
//   spaces) is cut near fixed places, so in the random steps keys and
//   clicks that depend on rows (Up, Down, Home, End, clicks) are not sent
//   while the caret is on such a line or next to one (the table's long
//   lines send them on lines whose rows can be told). Each
//   piece also takes its direction from its own first strongly directed
//   character, so on a line of several pieces with right-to-left text in
//   it neither those nor Left and Right are sent; and the word keys (Ctrl
//   with an arrow, Backspace or Delete) are not sent on a line of several
//   pieces or next to one, where their ends are judged within a piece.
#include "shell/xbmtextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

const QString kAccent = QString("e") + QChar(0x301);
const QString kCoder = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB");

// The text as Text1 shows it: every kind of line break one "\n".
QString mapped(QString text) {
    text.replace("\r\n", "\n");
    for (const QChar c : {QChar('\r'), QChar(0x2028), QChar(0x2029), QChar(0xFDD0), QChar(0xFDD1)})
        text.replace(c, QChar('\n'));
    return text;
}

// One step sent to both boxes.
struct Step {
    enum Kind { Type, Key, Paste, Click, DoubleClick, TripleClick, Drag, ShiftClick };
    Kind kind = Type;
    QString text;                    // Type, Paste
    int key = 0;                     // Key
    Qt::KeyboardModifiers modifiers; // Key
    double at = 0, to = 0;           // mouse: where, as a share of the text
    QString describe() const {
        static const char *const names[] = {"type",   "key",    "paste", "click",
                                            "dclick", "tclick", "drag",  "shift-click"};
        QString d = names[kind];
        if (kind == Type || kind == Paste)
            d += " \"" + QString(text).left(20).toHtmlEscaped() + "\"";
        if (kind == Key)
            d += " " + QKeySequence(key | modifiers).toString();
        if (kind >= Click)
            d += QString(" %1 %2").arg(at).arg(to);
        return d;
    }
};

Step textStep(Step::Kind kind, const QString &text) {
    Step s;
    s.kind = kind;
    s.text = text;
    return s;
}
Step type(const QString &text) { return textStep(Step::Type, text); }
Step paste(const QString &text) { return textStep(Step::Paste, text); }
Step key(int k, Qt::KeyboardModifiers m = {}) {
    Step s;
    s.kind = Step::Key;
    s.key = k;
    s.modifiers = m;
    return s;
}
Step mouse(Step::Kind kind, double at, double to = 0) {
    Step s;
    s.kind = kind;
    s.at = at;
    s.to = to;
    return s;
}

class Pair {
public:
    Pair() {
        const QFont font = QApplication::font();
        for (QWidget *w : {static_cast<QWidget *>(&box_), static_cast<QWidget *>(&edit_)}) {
            w->setFont(font);
            w->resize(300, 150);
        }
        edit_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box_.show();
        edit_.show();
        box_.move(0, 0);
        edit_.move(400, 0);
    }

    XbmTextBox &box() { return box_; }
    void noteEdit() { editedSinceUnit_ = true; }
    QPlainTextEdit &edit() { return edit_; }

    // Whether the caret is on a line that Text1 lays out in one piece.
    bool onePiece() {
        const QTextBlock block = edit_.textCursor().block();
        return block.length() < int(XbmTextLayout::kGridBytes) / 4;
    }
    // Whether the caret's line breaks into the same rows in both boxes, and
    // reads the same way: each piece of a longer line takes its direction
    // from its own first strongly directed character.
    // A key or click that depends on rows may reach the lines next to the
    // caret's, so those must agree too.
    bool rowsAgree() {
        const QTextBlock block = edit_.textCursor().block();
        const auto agrees = [&](const QTextBlock &b) {
            return !b.isValid() || b.length() < int(XbmTextLayout::kGridBytes) / 4 ||
                   (b.length() < int(XbmTextLayout::kExactLineBytes) / 4 &&
                    !rightToLeftLine(b.position()));
        };
        return agrees(block) && agrees(block.previous()) && agrees(block.next());
    }

    // Whether Left and Right may be sent: the caret's line reads one way
    // in both boxes.
    bool directionAgrees() { return onePiece() || !rightToLeftLine(edit_.textCursor().position()); }

    // Whether the line at `offset` has right-to-left letters.
    bool rightToLeftLine(int offset) {
        const QString text = edit_.document()->findBlock(offset).text();
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        });
    }

    // Whether a word key may be sent: no long line at or next to the caret.
    bool wordsAgree() {
        const QTextBlock block = edit_.textCursor().block();
        const int limit = int(XbmTextLayout::kGridBytes) / 4;
        return block.length() < limit && block.previous().length() < limit &&
               block.next().length() < limit;
    }

    void send(const Step &step) {
        switch (step.kind) {
        case Step::Type:
            for (QWidget *w : widgets()) {
                w->setFocus();
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, step.text);
                QApplication::sendEvent(w, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, step.text);
                QApplication::sendEvent(w, &release);
            }
            break;
        case Step::Key: {
            const bool undoKey = step.key == Qt::Key_Z && (step.modifiers & Qt::ControlModifier);
            const QString before = edit_.toPlainText();
            for (QWidget *w : widgets()) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key(step.key), step.modifiers);
            }
            // The standard box's empty undo steps go with the next one:
            // they change no text, though undoing one may move the caret
            // (to where it stood after the Enter). (A step that puts back
            // the same text is no empty step: Text1 then agrees already.)
            while (undoKey && edit_.toPlainText() == before && !difference().isEmpty() &&
                   (step.modifiers & Qt::ShiftModifier ? edit_.document()->isRedoAvailable()
                                                       : edit_.document()->isUndoAvailable()))
                QTest::keyClick(&edit_, Qt::Key(step.key), step.modifiers);
            break;
        }
        case Step::Paste:
            QApplication::clipboard()->setText(step.text);
            for (QWidget *w : widgets()) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            }
            break;
        default:
            sendMouse(step);
            break;
        }
    }

    // Both boxes' text, caret and anchor, for tracing a sequence.
    QString state() {
        const QTextCursor c = edit_.textCursor();
        return QString("Text1 \"%1\" %2/%3, standard \"%4\" %5/%6")
            .arg(shorten(box_.toPlainText()))
            .arg(box_.plainOffset(box_.cursorPosition()))
            .arg(box_.plainOffset(box_.anchorPosition()))
            .arg(shorten(mapped(edit_.toPlainText())))
            .arg(c.position())
            .arg(c.anchor());
    }

    // The difference between the two boxes, or nothing.
    QString difference() {
        const QString boxText = box_.toPlainText();
        const QString editText = mapped(edit_.toPlainText());
        if (boxText != editText)
            return QString("text: Text1 \"%1\" (%2), standard \"%3\" (%4)")
                .arg(shorten(boxText))
                .arg(boxText.size())
                .arg(shorten(editText))
                .arg(editText.size());
        const QTextCursor c = edit_.textCursor();
        const int caret = box_.plainOffset(box_.cursorPosition());
        const int anchor = box_.plainOffset(box_.anchorPosition());
        if (caret != c.position() || anchor != c.anchor())
            return QString("caret/anchor: Text1 %1/%2, standard %3/%4 in \"%5\"")
                .arg(caret)
                .arg(anchor)
                .arg(c.position())
                .arg(c.anchor())
                .arg(shorten(boxText));
        return {};
    }

private:
    std::vector<QWidget *> widgets() { return {&box_, &edit_}; }

    static QString shorten(const QString &text) {
        QString s = text.size() > 60 ? text.left(30) + "…" + text.right(30) : text;
        return s.replace('\n', "⏎");
    }

    // Where the character at `offset` is drawn, in each box.
    QPoint boxPoint(int offset) {
        const QRect r = box_.characterRect(box_.positionOfPlainOffset(offset));
        return r.isNull() ? QPoint(-1, -1) : QPoint(r.left() + 1, r.center().y());
    }
    QPoint editPoint(int offset) {
        QTextCursor c(edit_.document());
        c.setPosition(offset);
        const QRect r = edit_.cursorRect(c);
        return QPoint(r.left() + 1, r.center().y());
    }

    void sendMouse(const Step &step) {
        const int length = edit_.document()->characterCount() - 1;
        const int at = int(step.at * length), to = int(step.to * length);
        const QPoint b = boxPoint(at), e = editPoint(at);
        if (b.x() < 0 || !edit_.viewport()->rect().contains(e))
            return; // not shown: no click
        const QTextCursor selection = edit_.textCursor();
        const bool onSelection = selection.hasSelection() && at >= selection.selectionStart() &&
                                 at <= selection.selectionEnd();
        if ((step.kind == Step::ShiftClick || step.kind == Step::Drag) && unitClicked_ &&
            editedSinceUnit_)
            return;
        // The standard box extends a double-click's word by words only
        // where the word clicked reads from left to right.
        if (step.kind == Step::ShiftClick && unitClicked_ && wordClicked_ && rightToLeftLine(at))
            return;
        QWidget *view = edit_.viewport();
        // Whether a click counts as the third of a triple-click depends on
        // its distance to the double-click; the two boxes round the places
        // of characters apart by a pixel, so no click is sent at a distance
        // that one box might take as near and the other as far.
        const int distance = (e - lastDoubleClick_).manhattanLength();
        if (std::abs(distance - QApplication::startDragDistance()) <= 2)
            return;
        // A press near the last double-click, the first there since, is
        // the third click of a triple-click in both boxes: a plain click
        // then selects the line (other gestures are not sent there).
        const bool third = tripleClickDue_ && distance < QApplication::startDragDistance();
        if (third && step.kind != Step::Click)
            return;
        // What the click leaves, now that it is sent. A click on the
        // selection keeps the standard box's word or line.
        if (third) {
            unitClicked_ = true;
            wordClicked_ = false;
            editedSinceUnit_ = false;
            tripleClickDue_ = false;
        } else if (step.kind == Step::Click && !onSelection) {
            unitClicked_ = false;
        }
        if (step.kind == Step::DoubleClick || step.kind == Step::TripleClick) {
            unitClicked_ = true;
            wordClicked_ = step.kind == Step::DoubleClick;
            editedSinceUnit_ = false;
            lastDoubleClick_ = e;
            tripleClickDue_ = step.kind == Step::DoubleClick;
        }
        if (qEnvironmentVariableIsSet("QUIVENTA_DIFF_TRACE"))
            qDebug() << "points" << at << b << e;
        switch (step.kind) {
        case Step::Click:
            QTest::mouseClick(&box_, Qt::LeftButton, {}, b);
            QTest::mouseClick(view, Qt::LeftButton, {}, e);
            break;
        case Step::ShiftClick:
            QTest::mouseClick(&box_, Qt::LeftButton, Qt::ShiftModifier, b);
            QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, e);
            break;
        case Step::DoubleClick:
            QTest::mouseDClick(&box_, Qt::LeftButton, {}, b);
            QTest::mouseDClick(view, Qt::LeftButton, {}, e);
            break;
        case Step::TripleClick:
            for (auto [w, p] : {std::pair<QWidget *, QPoint>{&box_, b}, {view, e}}) {
                QTest::mouseDClick(w, Qt::LeftButton, {}, p);
                QTest::mouseClick(w, Qt::LeftButton, {}, p);
            }
            break;
        case Step::Drag: {
            // (On the selection in either box: where the point lies on a
            // character of no width, the two may judge it apart.)
            const std::size_t boxAt = box_.positionAt(b);
            if (onSelection || (box_.hasSelection() &&
                                boxAt >= std::min(box_.cursorPosition(), box_.anchorPosition()) &&
                                boxAt <= std::max(box_.cursorPosition(), box_.anchorPosition())))
                return;
            const QPoint b2 = boxPoint(to), e2 = editPoint(to);
            if (b2.x() < 0 || !edit_.viewport()->rect().contains(e2))
                return;
            for (auto [w, p, q] :
                 {std::tuple<QWidget *, QPoint, QPoint>{&box_, b, b2}, {view, e, e2}}) {
                QTest::mousePress(w, Qt::LeftButton, {}, p);
                // Far enough to start a selection, then to the end.
                QMouseEvent move(QEvent::MouseMove, (p + q) / 2, w->mapToGlobal((p + q) / 2),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w, &move);
                QMouseEvent end(QEvent::MouseMove, q, w->mapToGlobal(q), Qt::NoButton,
                                Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w, &end);
                QTest::mouseRelease(w, Qt::LeftButton, {}, q);
            }
            break;
        }
        default:
            break;
        }
    }

    XbmTextBox box_;
    QPlainTextEdit edit_;
    QPoint lastDoubleClick_{-1000, -1000};
    // Whether the last double or triple click still counts for Shift+click
    // and drags, and whether the text was edited since.
    bool unitClicked_ = false;
    bool wordClicked_ = false; // the last was a double-click
    // Whether a press near lastDoubleClick_ would still be a triple-click.
    bool tripleClickDue_ = false;
    bool editedSinceUnit_ = false;
};

bool rowWise(const Step &step) {
    if (step.kind >= Step::Click)
        return true;
    if (step.kind != Step::Key)
        return false;
    switch (step.key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        return !(step.modifiers & Qt::ControlModifier);
    default:
        return false;
    }
}

bool edits(const Step &step) {
    if (step.kind == Step::Type || step.kind == Step::Paste)
        return true;
    if (step.kind != Step::Key)
        return false;
    return step.key == Qt::Key_Backspace || step.key == Qt::Key_Delete ||
           step.key == Qt::Key_Return || step.key == Qt::Key_Z || step.key == Qt::Key_X;
}

// Runs the steps, checking after each; returns the first difference.
QString run(const std::vector<Step> &steps, QString *log = nullptr) {
    Pair pair;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (edits(steps[i]))
            pair.noteEdit();
        if (rowWise(steps[i]) && !pair.rowsAgree())
            continue;
        const bool arrow = steps[i].kind == Step::Key &&
                           (steps[i].key == Qt::Key_Left || steps[i].key == Qt::Key_Right);
        if (arrow && !pair.directionAgrees())
            continue;
        const bool wordKey =
            steps[i].kind == Step::Key && (steps[i].modifiers & Qt::ControlModifier) &&
            (arrow || steps[i].key == Qt::Key_Backspace || steps[i].key == Qt::Key_Delete);
        if (wordKey && !pair.wordsAgree())
            continue;
        pair.send(steps[i]);
        if (log)
            *log += steps[i].describe() + "; ";
        if (qEnvironmentVariableIsSet("QUIVENTA_DIFF_TRACE"))
            qDebug().noquote() << steps[i].describe() << "->" << pair.state();
        const QString difference = pair.difference();
        if (!difference.isEmpty())
            return QString("after step %1 (%2): %3").arg(i).arg(steps[i].describe(), difference);
    }
    return {};
}

using Steps = std::vector<Step>;

// The random steps of one seed: typing, keys, undo and redo, pastes,
// cuts and mouse gestures, over an alphabet of ASCII, line breaks,
// combining marks, a ZWJ emoji, CJK, Hebrew, Arabic, ZWNJ and lines longer
// than two pieces.
Steps randomSteps(int seed) {
    const QString pieces[] = {"a",
                              "b",
                              "x",
                              " ",
                              "word",
                              QString(QChar(0xE9)),
                              kAccent,
                              kCoder,
                              QString::fromUtf8("\xE6\xBC\xA2"),
                              QString::fromUtf8("\xD7\xA9"),
                              QString::fromUtf8("\xD8\xA8"),
                              QString(QChar(0x200C))};
    const QString pastes[] = {"one\ntwo", "a\r\nb", QString("e") + QChar(0x2029) + "f",
                              QString("lorem ipsum ").repeated(800),
                              QString(5000, 'x') + kAccent + QString(4000, 'y')};
    const int keys[] = {Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,
                        Qt::Key_Down,      Qt::Key_Home,   Qt::Key_End,
                        Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
    QRandomGenerator random(seed);
    Steps steps;
    for (int i = 0; i < 40; ++i) {
        const int r = random.bounded(100);
        if (r < 35) {
            steps.push_back(type(pieces[random.bounded(int(std::size(pieces)))]));
        } else if (r < 70) {
            Qt::KeyboardModifiers m;
            if (random.bounded(4) == 0)
                m |= Qt::ShiftModifier;
            if (random.bounded(5) == 0)
                m |= Qt::ControlModifier;
            const int k = keys[random.bounded(int(std::size(keys)))];
            steps.push_back(key(k, k == Qt::Key_Return ? Qt::KeyboardModifiers() : m));
        } else if (r < 78) {
            steps.push_back(key(Qt::Key_Z, random.bounded(3) == 0
                                               ? Qt::ControlModifier | Qt::ShiftModifier
                                               : Qt::ControlModifier));
        } else if (r < 82) {
            steps.push_back(paste(pastes[random.bounded(int(std::size(pastes)))]));
        } else if (r < 85) {
            steps.push_back(key(random.bounded(2) ? Qt::Key_X : Qt::Key_A, Qt::ControlModifier));
        } else {
            const Step::Kind kinds[] = {Step::Click, Step::DoubleClick, Step::TripleClick,
                                        Step::Drag, Step::ShiftClick};
            steps.push_back(
                mouse(kinds[random.bounded(5)], random.generateDouble(), random.generateDouble()));
        }
    }
    return steps;
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class StandardBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Both boxes take a click soon after a double-click, where it was,
        // as a triple-click, timed by the clock: with an hour for it, no
        // step's own duration decides.
        QApplication::setDoubleClickInterval(3600 * 1000);
    }

    void sequences_data() {
        QTest::addColumn<Steps>("steps");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const QString xs(4095, 'x');
        // Clusters across the places where long lines are cut.
        QTest::newRow("Z before an accent at 4 KB")
            << Steps{paste(xs + kAccent + "yz"), key(Qt::Key_End, ctrl), key(Qt::Key_Left),
                     key(Qt::Key_Left),          key(Qt::Key_Left),      type("Z"),
                     key(Qt::Key_Delete)};
        QTest::newRow("ZWJ emoji at 4 KB") << Steps{paste(QString(4090, 'x') + kCoder + "yz"),
                                                    key(Qt::Key_End, ctrl),
                                                    key(Qt::Key_Left),
                                                    key(Qt::Key_Left),
                                                    key(Qt::Key_Left),
                                                    key(Qt::Key_Left),
                                                    key(Qt::Key_Backspace),
                                                    key(Qt::Key_Right),
                                                    key(Qt::Key_Delete)};
        QTest::newRow("words across the cuts")
            << Steps{paste(QString("lorem ipsum ").repeated(800)),
                     key(Qt::Key_Home, ctrl),
                     key(Qt::Key_Right, ctrl),
                     key(Qt::Key_Right, ctrl | shift),
                     key(Qt::Key_End, ctrl),
                     key(Qt::Key_Left, ctrl),
                     key(Qt::Key_Left, ctrl),
                     key(Qt::Key_Backspace, ctrl)};
        QTest::newRow("line breaks of every kind pasted")
            << Steps{paste(QString("a\rb\nc\r\nd") + QChar(0x2028) + "e" + QChar(0x2029) + "f" +
                           QChar(0xFDD0) + "g" + QChar(0xFDD1) + "h"),
                     key(Qt::Key_Left), key(Qt::Key_Left, Qt::ShiftModifier),
                     key(Qt::Key_Home, ctrl), key(Qt::Key_Right, shift)};
        // Undo steps.
        QTest::newRow("undo after Enter") << Steps{
            type("one two three"),        key(Qt::Key_Return),         type("four"),
            key(Qt::Key_Z, ctrl),         key(Qt::Key_Z, ctrl),        key(Qt::Key_Z, ctrl),
            key(Qt::Key_Z, ctrl | shift), key(Qt::Key_Z, ctrl | shift)};
        QTest::newRow("undo of deletions")
            << Steps{type("0x01,"),          key(Qt::Key_Return),    type("0x"),
                     key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
                     key(Qt::Key_Backspace), key(Qt::Key_Z, ctrl),   key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl),   key(Qt::Key_Z, ctrl)};
        QTest::newRow("undo of typing over a selection and a paste")
            << Steps{type("abcd"),
                     key(Qt::Key_Left, shift),
                     key(Qt::Key_Left, shift),
                     type("x"),
                     type("y"),
                     paste("PP"),
                     type("q"),
                     key(Qt::Key_Home),
                     key(Qt::Key_Delete),
                     key(Qt::Key_Delete),
                     key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl)};
        QTest::newRow("undo across moves and empty lines")
            << Steps{type("ab"),           key(Qt::Key_Left),
                     key(Qt::Key_Right),   type("c"),
                     key(Qt::Key_Home),    type("d"),
                     key(Qt::Key_Return),  key(Qt::Key_Return),
                     key(Qt::Key_Z, ctrl), key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl), key(Qt::Key_Z, ctrl),
                     key(Qt::Key_Z, ctrl)};
        // Rows and pages.
        QString lines;
        for (int i = 0; i < 30; ++i)
            lines += QString("line %1\n").arg(i);
        QTest::newRow("the first and last rows")
            << Steps{paste(lines + "end"),     key(Qt::Key_Home, ctrl), key(Qt::Key_Right),
                     key(Qt::Key_Up),          key(Qt::Key_Up, shift),  key(Qt::Key_Down),
                     key(Qt::Key_End, ctrl),   key(Qt::Key_Left),       key(Qt::Key_Down),
                     key(Qt::Key_Down, shift), key(Qt::Key_Up, shift),  key(Qt::Key_Up)};
        // Format characters and the mouse.
        QTest::newRow("format characters typed") << Steps{type("a"),
                                                          type(QString(QChar(0x200C))),
                                                          type("b"),
                                                          type(QString(QChar(0x200D))),
                                                          type(QString(QChar(0x200E))),
                                                          type(QString(QChar(0x200F))),
                                                          type("c"),
                                                          key(Qt::Key_Left),
                                                          key(Qt::Key_Left)};
        QTest::newRow("double and triple clicks")
            << Steps{paste("alpha beta  gamma\ndelta"), mouse(Step::DoubleClick, 0.2),
                     mouse(Step::DoubleClick, 0.59),    mouse(Step::TripleClick, 0.3),
                     mouse(Step::Click, 0.5),           mouse(Step::ShiftClick, 0.9)};
        QTest::newRow("drag selects")
            << Steps{paste("alpha beta gamma delta"), mouse(Step::Drag, 0.1, 0.6),
                     mouse(Step::Drag, 0.8, 0.3)};
        // Found by the random sequences (seed 299): a triple-click's line
        // outlives a double-click on it and follows the edits after it, so
        // that the last Shift+click lands in it and selects what it became
        // (the trailing space), as in the standard box.
        const QString shin = QString::fromUtf8("\xD7\xA9");
        QTest::newRow("seed 299: double-click, Up, Shift+click")
            << Steps{mouse(Step::Drag, 0.556737, 0.125066),
                     mouse(Step::Click, 0.251128, 0.0782225),
                     mouse(Step::Click, 0.455687, 0.966754),
                     type("x"),
                     type("a"),
                     key(Qt::Key_Left, ctrl),
                     mouse(Step::TripleClick, 0.874278, 0.800967),
                     type(" "),
                     key(Qt::Key_Delete),
                     type(shin),
                     key(Qt::Key_Up),
                     type("b"),
                     type(shin),
                     key(Qt::Key_Left),
                     mouse(Step::TripleClick, 0.497112, 0.279629),
                     mouse(Step::DoubleClick, 0.826065, 0.773312),
                     key(Qt::Key_Z, ctrl | shift),
                     type(" "),
                     mouse(Step::Drag, 0.722891, 0.22832),
                     mouse(Step::Click, 0.453896, 0.16831),
                     key(Qt::Key_Down),
                     key(Qt::Key_Left),
                     key(Qt::Key_Up),
                     type(" "),
                     key(Qt::Key_Up),
                     key(Qt::Key_Backspace, ctrl),
                     key(Qt::Key_Left),
                     type("word"),
                     type("word"),
                     mouse(Step::DoubleClick, 0.15362, 0.0965567),
                     key(Qt::Key_Up),
                     mouse(Step::ShiftClick, 0.990176, 0.987467)};
        // Extending a double-click's word to the very start of a line moves
        // nothing in the standard box (to the start of a word further on
        // it does: seed 8911 below).
        QTest::newRow("Shift+click at the start of a word after a double-click")
            << Steps{type("ab wordword xy"), mouse(Step::DoubleClick, 0.5), key(Qt::Key_Down),
                     mouse(Step::ShiftClick, 0.05)};
        QTest::newRow("right-to-left line")
            << Steps{paste(QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95"
                                             "\xD7\x9C\xD7\x9D\nabc")),
                     key(Qt::Key_Home, ctrl),
                     key(Qt::Key_Left),
                     key(Qt::Key_Left),
                     key(Qt::Key_Left),
                     key(Qt::Key_Right),
                     key(Qt::Key_Left, shift)};
        // Random sequences that once differed. Single deletions join one
        // undo step only where the deleted characters had been put in one
        // after the other (1615: an accent typed apart from its letter,
        // which Delete takes part by part).
        for (const int seed : {950, 1459, 1615})
            QTest::addRow("seed %d: deletions joined as they were put in", seed)
                << randomSteps(seed);
        QTest::newRow("seed 2537: a double-click on a word longer than a piece")
            << randomSteps(2537);
        QTest::newRow("seed 2719: undoing Enter pressed on an empty line") << randomSteps(2719);
        // A click left out (too close to the double-click's distance to
        // call) changes nothing of what the boxes recall; a plain click
        // near a double-click is its triple-click.
        QTest::newRow("seed 4635: a click not sent, then a Shift+click") << randomSteps(4635);
        // A Shift+click at the start of a word that is not at the start of
        // its line extends a double-click's word to it.
        QTest::newRow("seed 8911: Shift+click at the start of a word mid-line")
            << randomSteps(8911);
        // Undoing a long paste leaves a text that fits, shown from the top.
        QTest::newRow("seed 5428: a click after undoing a long paste") << randomSteps(5428);
        QTest::newRow("a plain click near a double-click selects the line")
            << Steps{paste("alpha beta\ngamma"),  mouse(Step::DoubleClick, 0.3),
                     mouse(Step::Click, 0.3),     type("x"),
                     key(Qt::Key_Left, shift),    mouse(Step::Click, 0.1),
                     mouse(Step::ShiftClick, 0.9)};
    }

    void sequences() {
        QFETCH(Steps, steps);
        const QString difference = run(steps);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Lines of many pieces, with clusters of several bytes (an accent, the
    // euro sign, a ZWJ emoji) across every 2 KB and 4 KB of the text: the
    // rows break where the standard box breaks them, as Down, End and Home
    // from every row show, and as a click on a row does.
    void longLinesBreakWhereTheStandardBoxBreaksThem_data() {
        QTest::addColumn<QString>("text");
        const QString clusters[] = {kAccent, QString(QChar(0x20AC)), kCoder};
        // Entries as XBM data has them, a cluster at each 2 KB of bytes.
        QString entries = "#define t_width 8\n#define t_height 900\n{\n";
        qsizetype bytes = entries.toUtf8().size();
        for (int i = 0; bytes < 30000; ++i) {
            QString entry = "0x5a, ";
            if (bytes % 2048 > 2048 - 12)
                entry = "0x" + clusters[i % 3] + "a, ";
            entries += entry;
            bytes += entry.toUtf8().size();
        }
        QTest::newRow("entries") << entries + "\n0x00 };\nend";
        // One word of 20 KB (no break but anywhere), then words again.
        QString word;
        for (int i = 0; word.toUtf8().size() < 20000; ++i)
            word += i % 700 == 699 ? clusters[i % 3] : QString("x");
        QTest::newRow("one long word") << "start\n" + word + " tail words after it\nend";
        // Lines longer than those laid out from their start: XBM entries of
        // varied values, and words of varied length, with clusters across
        // the 2 KB and 4 KB multiples (walked at a few places only).
        QRandomGenerator random(3);
        QString longEntries = "#define t_width 8\n{\n";
        for (bytes = longEntries.size(); bytes < 300 * 1024; bytes += 6) {
            if (bytes % 2048 > 2048 - 12) {
                longEntries += " 0x" + kAccent + "a,";
                bytes += 2;
            } else {
                longEntries += QString::asprintf(" 0x%02x,", random.bounded(256));
            }
        }
        QTest::newRow("entries, 300 KB") << longEntries + "\n};";
        QString longWords;
        while (longWords.size() < 400 * 1024)
            longWords +=
                (random.bounded(40) == 0 ? kCoder : QString(1 + random.bounded(9), 'w')) + " ";
        QTest::newRow("words, 400 KB") << "start\n" + longWords + "\nend";
    }
    void longLinesBreakWhereTheStandardBoxBreaksThem() {
        QFETCH(QString, text);
        Pair pair;
        pair.send(paste(text));
        pair.send(key(Qt::Key_Home, Qt::ControlModifier));
        QString difference = pair.difference();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        if (text.size() > int(XbmTextLayout::kExactLineBytes) / 4) {
            // At places spread over the text, rows down and up, a page
            // down and up, and the row's ends.
            for (const double share : {0.3, 0.55, 0.8, 0.97}) {
                const int offset = int(share * text.size());
                pair.box().setCursorPosition(pair.box().positionOfPlainOffset(offset));
                QTextCursor cursor(pair.edit().document());
                cursor.setPosition(offset);
                pair.edit().setTextCursor(cursor);
                Steps steps;
                for (int i = 0; i < 30; ++i)
                    steps.push_back(key(i % 3 == 0 ? Qt::Key_End : Qt::Key_Down));
                steps.push_back(key(Qt::Key_Home));
                for (int i = 0; i < 30; ++i)
                    steps.push_back(key(i % 3 == 0 ? Qt::Key_End : Qt::Key_Up));
                for (const int k : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Home,
                                    Qt::Key_PageUp, Qt::Key_End})
                    steps.push_back(key(k));
                for (const Step &s : steps) {
                    pair.send(s);
                    difference = pair.difference();
                    QVERIFY2(
                        difference.isEmpty(),
                        qPrintable(
                            QString("from %1: %2: %3").arg(offset).arg(s.describe(), difference)));
                }
            }
            return;
        }
        int rows = 0;
        for (int step = 0;
             step < 2000 && pair.box().cursorPosition() < pair.box().textWithCrLf().size();
             ++step) {
            const std::size_t before = pair.box().cursorPosition();
            for (const Step &s : {key(Qt::Key_End), key(Qt::Key_Home), key(Qt::Key_Down)}) {
                pair.send(s);
                difference = pair.difference();
                QVERIFY2(
                    difference.isEmpty(),
                    qPrintable(QString("row %1, %2: %3").arg(rows).arg(s.describe(), difference)));
            }
            if (pair.box().cursorPosition() == before)
                break;
            ++rows;
        }
        QVERIFY2(rows > 40, qPrintable(QString::number(rows)));
        // Back up through the rows.
        for (int step = 0; step < rows; ++step) {
            pair.send(key(Qt::Key_Up));
            difference = pair.difference();
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    void randomSequences() {
        const int seeds = qEnvironmentVariableIntValue("QUIVENTA_DIFF_SEEDS") > 0
                              ? qEnvironmentVariableIntValue("QUIVENTA_DIFF_SEEDS")
                              : 1500;
        // (QUIVENTA_DIFF_FIRST_SEED starts further on, to look into one.)
        const int first = std::max(1, qEnvironmentVariableIntValue("QUIVENTA_DIFF_FIRST_SEED"));
        for (int seed = first; seed <= seeds; ++seed) {
            const Steps steps = randomSteps(seed);
            QString log;
            const QString difference = run(steps, &log);
            QVERIFY2(
                difference.isEmpty(),
                qPrintable(QString("seed %1: %2\n  steps: %3").arg(seed).arg(difference, log)));
        }
    }
};

QTEST_MAIN(StandardBoxTest)
#include "xbmtextbox_vs_plaintextedit_test.moc"
