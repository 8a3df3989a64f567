// Text1's own text box: what pastes and settings become in its stored form,
// its edits and undo against a plain model of the same edits, and what a
// user and a screen reader do with it.
#include "core/text/pastedtext.h"
#include "shell/xbmtextbox.h"
#include "tests/support/paste.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <string>
#include <vector>

namespace {

const QChar kHigh(0xD83D), kLow(0xDE00); // the two halves of U+1F600

// The stored form the rules give for UTF-16 text, written out plainly: code
// point by code point, each line break as CR LF.
std::string crLfUtf8(const QString &text) {
    std::string out;
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        if (c == '\r' && i + 1 < points.size() && points[i + 1] == '\n')
            continue; // the LF that follows writes the break
        if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1) {
            out += "\r\n";
            continue;
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        out += QString::fromUcs4(&c, 1).toStdString();
    }
    return out;
}

// Pastes at the caret, over the selection, as Ctrl+V does.
void pasteInto(XbmTextBox &box, const QString &text) {
    quiventa::testing::pasteInto(&box, text, quiventa::testing::PasteOver::Nothing);
}

// A random text of the characters that matter to the box: ASCII, line
// breaks of every kind, characters of two, three and four UTF-8 bytes, and
// sometimes a line longer than the box's pieces.
QString randomText(QRandomGenerator &random) {
    static const QString kinds[] = {"a",
                                    "0x",
                                    " ",
                                    "\n",
                                    "\r",
                                    "\r\n",
                                    QString(QChar(0x2029)),
                                    QString(QChar(0xE9)),
                                    QString(QChar(0x20AC)),
                                    QString(kHigh) + kLow};
    QString text;
    const int length = random.bounded(12);
    for (int i = 0; i < length; ++i)
        text += kinds[random.bounded(int(std::size(kinds)))];
    if (random.bounded(8) == 0)
        text += QString(4090 + random.bounded(20), QChar('b'));
    return text;
}

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(int &paints) : paints_(paints) {}
    bool eventFilter(QObject *, QEvent *event) override {
        paints_ += event->type() == QEvent::Paint;
        return false;
    }

private:
    int &paints_;
};

} // namespace

class XbmTextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void pasteStoresCrLfUtf8_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("CR LF stays") << "a\r\nb" << QByteArray("a\r\nb");
        QTest::newRow("lone LF") << "a\nb\n" << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR, also before CR LF") << "a\rb\r\r\n" << QByteArray("a\r\nb\r\n\r\n");
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QByteArray("a\r\n\r\nb");
        QTest::newRow("U+2028 and U+2029")
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << QByteArray("a\r\nb\r\n");
        QTest::newRow("U+FDD0 and U+FDD1")
            << QString("a") + QChar(0xFDD0) + "b" + QChar(0xFDD1) << QByteArray("a\r\nb\r\n");
        QTest::newRow("tab, no-break space and NUL stay")
            << QString("0x01,\t") + QChar(0xA0) + QChar(0) + "x"
            << QByteArray("0x01,\t\xC2\xA0\0x", 10);
        QTest::newRow("two, three and four bytes")
            << QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")
            << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
        QTest::newRow("unpaired surrogates") << QString("a") + kLow + "b" + kHigh + "\n" + kHigh
                                             << QByteArray("a\xEF\xBF\xBD"
                                                           "b\xEF\xBF\xBD\r\n\xEF\xBF\xBD");
        // Long enough for the conversion's blocks, with a pair and a CR LF
        // across the end of the first block.
        QTest::newRow("across blocks")
            << QString(4095, 'a') + kHigh + kLow + QString(4094, 'b') + "\r\n" + "c"
            << QByteArray(4095, 'a') + "\xF0\x9F\x98\x80" + QByteArray(4094, 'b') + "\r\nc";
    }

    void pasteStoresCrLfUtf8() {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, stored);
        XbmTextBox box;
        pasteInto(box, pasted);
        QCOMPARE(QByteArray::fromStdString(box.textWithCrLf()), stored);
        QCOMPARE(QByteArray::fromStdString(*box.sharedText()), stored);
        QCOMPARE(box.cursorPosition(), std::size_t(stored.size()));
        // What the box shows: each break one "\n", the rest as pasted.
        QCOMPARE(box.toPlainText().toUtf8(), QByteArray(stored).replace("\r\n", "\n"));
        // Read into storage that held a longer and then a shorter text.
        std::string reused(stored.size() + 1000, '#');
        box.readTextWithCrLf(reused);
        QCOMPARE(QByteArray::fromStdString(reused), stored);
        box.setPlainText(pasted);
        QCOMPARE(QByteArray::fromStdString(box.textWithCrLf()), stored);
    }

    // A file's bytes go in as Qt reads UTF-8: the same line breaks as a
    // paste, and each byte of an ill-formed sequence as one U+FFFD.
    void setXbmTextReadsUtf8AsQtDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII with LF") << QByteArray("#define a_width 8\n{ 0x01 };\n");
        QTest::newRow("CR, CR LF, U+2028, U+FDD1") << QByteArray("a\rb\r\nc\xE2\x80\xA8"
                                                                 "d\xEF\xB7\x91");
        QTest::newRow("well-formed beyond ASCII")
            << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
        QTest::newRow("lone continuation bytes") << QByteArray("a\x80\xBF"
                                                               "b");
        QTest::newRow("overlong and surrogate forms")
            << QByteArray("\xC0\x80 \xE0\x80\x80 \xED\xA0\x80 \xF0\x80\x80\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80 \xF5\x80 \xFF");
        QTest::newRow("truncated at the end") << QByteArray("x\xE2\x82");
        QTest::newRow("truncated before ASCII") << QByteArray("\xF0\x9F\x98"
                                                              "a\xE2"
                                                              "b");
    }

    void setXbmTextReadsUtf8AsQtDoes() {
        QFETCH(QByteArray, bytes);
        XbmTextBox box;
        pasteInto(box, "something to undo");
        box.setXbmText(bytes.toStdString());
        QCOMPARE(box.textWithCrLf(), crLfUtf8(QString::fromUtf8(bytes)));
        // A whole-box replace keeps no undo record.
        QVERIFY(!box.isUndoAvailable());
        QCOMPARE(box.cursorPosition(), std::size_t(0));
    }

    // Bytes set as the whole text read as a paste of them (textAsPasted,
    // checked against the real paste in pastedtext_test), a byte-order
    // mark at the start included, which QString::fromUtf8 keeps but a
    // paste drops; text already in the stored form is taken over as it is.
    void setXbmTextReadsAsAPaste() {
        const std::string bytes = "\xEF\xBB\xBF\xEF\xBB\xBF"
                                  "a\rb\n\xFF";
        XbmTextBox box;
        box.setXbmText(bytes);
        QCOMPARE(box.textWithCrLf(), quiventa::textAsPasted(bytes));
        QCOMPARE(box.textWithCrLf(), std::string("\xEF\xBB\xBF"
                                                 "a\r\nb\r\n\xEF\xBF\xBD"));
        // Set once more as stored text, nothing is read again: the mark
        // that is now the text's first character stays.
        box.setStoredText(box.textWithCrLf());
        QCOMPARE(box.textWithCrLf(), std::string("\xEF\xBB\xBF"
                                                 "a\r\nb\r\n\xEF\xBF\xBD"));
        QVERIFY(!box.isUndoAvailable());
    }

    // Random edits of every kind, each checked against a model: a list of
    // the texts that undo goes back through.
    void editsAndUndoFollowTheModel() {
        QRandomGenerator random(20261222);
        for (int round = 0; round < 40; ++round) {
            XbmTextBox box;
            std::vector<std::string> history{""};
            std::size_t now = 0;
            for (int step = 0; step < 30; ++step) {
                const std::string before = box.textWithCrLf();
                const std::shared_ptr<const std::string> kept = box.sharedText();
                const int op = random.bounded(6);
                if (op <= 2) {
                    // Insert (or replace a range) at a random boundary.
                    std::size_t from = random.bounded(int(before.size()) + 1);
                    std::size_t to = from + random.bounded(8);
                    box.setCursorPosition(from);
                    box.setCursorPosition(to, true);
                    from = std::min(box.cursorPosition(), box.anchorPosition());
                    to = std::max(box.cursorPosition(), box.anchorPosition());
                    // (An empty clipboard holds no text to paste.)
                    const QString text = randomText(random) + (op == 0 ? "" : "z");
                    op == 0 ? box.insertPlainText(text) : pasteInto(box, text);
                    const std::string want =
                        before.substr(0, from) + crLfUtf8(text) + before.substr(to);
                    // Every edit is a step, also one that gives the same text.
                    if (to > from || !text.isEmpty()) {
                        history.resize(++now);
                        history.push_back(want);
                    }
                } else if (op == 3 && now > 0) {
                    box.undo();
                    --now;
                } else if (op == 4 && now + 1 < history.size()) {
                    box.redo();
                    ++now;
                } else if (op == 5) {
                    box.selectAll();
                    QTest::keyClick(&box, Qt::Key_Delete);
                    if (!before.empty()) {
                        history.resize(++now);
                        history.push_back("");
                    }
                }
                QCOMPARE(box.textWithCrLf(), history[now]);
                QVERIFY(box.cursorPosition() <= history[now].size());
                // A text read earlier is not changed by the edits after it.
                QCOMPARE(*kept, before);
            }
        }
    }

    void typingUndoesInStepsAsQtsBoxesDo() {
        XbmTextBox box;
        box.show();
        box.setFocus();
        QTest::keyClicks(&box, "0x01,");
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, "0x");
        QCOMPARE(box.textWithCrLf(), std::string("0x01,\r\n0x"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace); // the line break is one character
        QCOMPARE(box.textWithCrLf(), std::string("0x01,"));
        // As in Qt's own boxes: the typed and the deleted line break are
        // steps of their own, the characters around them one step each way.
        const char *const undone[] = {"0x01,\r\n", "0x01,\r\n0x", "0x01,\r\n", "0x01,", ""};
        for (const char *text : undone) {
            QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(box.textWithCrLf(), std::string(text));
        }
        QVERIFY(!box.isUndoAvailable());
        for (const char *text : {"0x01,", "0x01,\r\n", "0x01,\r\n0x"}) {
            QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(box.textWithCrLf(), std::string(text));
        }
        // Typing elsewhere starts a new step.
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClicks(&box, "ab");
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClicks(&box, "cd");
        QCOMPARE(box.textWithCrLf(), std::string("0x01,\r\nab0xcd"));
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.textWithCrLf(), std::string("0x01,\r\nab0x"));
    }

    void keysMoveSelectCopyAndCut() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        box.setPlainText(QString::fromUtf8("abc\ndef\n\xC3\xA9g"));
        QTest::keyClick(&box, Qt::Key_Right);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.cursorPosition(), std::size_t(6)); // "de|f"
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Right); // over the line break
        QCOMPARE(box.cursorPosition(), std::size_t(10));
        QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier); // over the two-byte character
        QCOMPARE(box.cursorPosition(), std::size_t(12));
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(box.selectedText(), QString("f\n"));
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("f\n"));
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box.toPlainText(), QString::fromUtf8("abc\nde\xC3\xA9g"));
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.textWithCrLf(), std::string("abc\r\nde\xC3\xA9gf\r\n"));
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box.selectedText(), box.toPlainText());
        // Keys that are not the box's go on to its window.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
        QVERIFY(!escape.isAccepted());
    }

    // Walking a text with the arrow keys visits every character once, also
    // across the pieces that the box lays long lines out in.
    void arrowsVisitEveryCharacter() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        QString text = "ab\n\n";
        for (int i = 0; i < 3000; ++i)
            text += i % 3 == 0 ? QString(QChar(0x20AC)) : i % 3 == 1 ? "x" : "yz";
        text += QString(kHigh) + kLow + "\r\nend";
        box.setPlainText(text);
        const std::string stored = box.textWithCrLf();
        std::vector<std::size_t> boundaries;
        for (std::size_t i = 0; i <= stored.size(); ++i)
            if (i == stored.size() || ((stored[i] & 0xC0) != 0x80 && stored[i] != '\n'))
                boundaries.push_back(i);
        box.setFocus();
        for (std::size_t i = 1; i < boundaries.size(); ++i) {
            QTest::keyClick(&box, Qt::Key_Right);
            QCOMPARE(box.cursorPosition(), boundaries[i]);
        }
        for (std::size_t i = boundaries.size() - 1; i-- > 0;) {
            QTest::keyClick(&box, Qt::Key_Left);
            QCOMPARE(box.cursorPosition(), boundaries[i]);
        }
    }

    // A cluster across a place where a long line is cut into pieces stays
    // whole: the caret never stands inside it, and typing or Delete next to
    // it keeps it (the report's case: an e and its accent at byte 4096).
    void clustersAtTheCutsStayWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lefts");
        QTest::addColumn<bool>("typeZ"); // else Delete
        QTest::addColumn<QString>("expected");
        const QString xs(4095, 'x');
        const QString accent = QString("e") + QChar(0x301);
        const QString coder = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB");
        QTest::newRow("Z before an accent at 4 KB")
            << xs + accent + "yz" << 3 << true << xs + "Z" + accent + "yz";
        QTest::newRow("Delete of an accented e at 4 KB")
            << xs + accent + "yz" << 3 << false << xs + "yz";
        QTest::newRow("Z before a ZWJ emoji at 4 KB")
            << QString(4090, 'x') + coder + "yz" << 3 << true
            << QString(4090, 'x') + "Z" + coder + "yz";
        QTest::newRow("Delete of a ZWJ emoji at 4 KB")
            << QString(4090, 'x') + coder + "yz" << 3 << false << QString(4090, 'x') + "yz";
        QTest::newRow("Z after an accent at 2 KB") << QString(2046, 'x') + accent + "yz" << 2
                                                   << true << QString(2046, 'x') + accent + "Zyz";
    }

    void clustersAtTheCutsStayWhole() {
        QFETCH(QString, text);
        QFETCH(int, lefts);
        QFETCH(bool, typeZ);
        QFETCH(QString, expected);
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        pasteInto(box, text);
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < lefts; ++i)
            QTest::keyClick(&box, Qt::Key_Left);
        typeZ ? QTest::keyClicks(&box, "Z") : QTest::keyClick(&box, Qt::Key_Delete);
        QCOMPARE(box.toPlainText(), expected);
        // From the end to the start, the caret stops only between clusters.
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        const QString shown = box.toPlainText();
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, shown);
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(&box, Qt::Key_Left);
            clusters.setPosition(box.plainOffset(box.cursorPosition()));
            QVERIFY(clusters.isAtBoundary());
        }
    }

    // With no scroll bars, the caret, the keys and the wheel decide what
    // is shown: the caret's row always, the end at most at the bottom.
    void theCaretAndTheWheelScroll() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QString("line %1\n").arg(i);
        pasteInto(box, text);
        const std::size_t end = box.cursorPosition();
        QVERIFY(box.characterRect(end).isValid());
        QVERIFY(!box.characterRect(0).isValid());
        QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(box.characterRect(0).isValid());
        QVERIFY(!box.characterRect(end).isValid());
        QTest::keyClick(&box, Qt::Key_PageDown);
        QVERIFY(box.cursorPosition() > 0);
        QVERIFY(box.characterRect(box.cursorPosition()).isValid());
        // The wheel moves the view, not the caret, and stops at the end.
        const std::size_t caret = box.cursorPosition();
        QWheelEvent down(QPointF(20, 20), box.mapToGlobal(QPointF(20, 20)), {}, {0, -120 * 100},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &down);
        QCOMPARE(box.cursorPosition(), caret);
        QVERIFY(box.characterRect(end).isValid());
        QVERIFY(!box.characterRect(caret).isValid());
        QWheelEvent up(QPointF(20, 20), box.mapToGlobal(QPointF(20, 20)), {}, {0, 120 * 100},
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &up);
        QVERIFY(box.characterRect(0).isValid());
    }

    // PageDown and PageUp move by the rows shown and keep the caret's place
    // on the screen; Up on the first row and Down on the last keep the
    // caret, with Shift they select to the start or the end.
    void pagesMoveByTheRowsShown() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        QString text;
        std::vector<std::size_t> starts;
        for (int i = 0; i < 100; ++i) {
            starts.push_back(std::size_t(text.size()) + std::size_t(i)); // one more for each CR
            text += QString("line %1\n").arg(i, 2, 10, QChar('0'));
        }
        box.setPlainText(text + "end");
        const auto lineOfCaret = [&] {
            return int(std::upper_bound(starts.begin(), starts.end(), box.cursorPosition()) -
                       starts.begin()) -
                   1;
        };
        // The rows shown whole, the last of them down in the bottom margin.
        int shown = 0;
        while (box.characterRect(starts[shown]).isValid() &&
               box.characterRect(starts[shown]).bottom() <= box.contentsRect().bottom())
            ++shown;
        QVERIFY(shown >= 4);
        QVERIFY(box.characterRect(starts[shown - 1]).bottom() > box.contentsRect().bottom() - 4);
        QTest::keyClick(&box, Qt::Key_Right);
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.cursorPosition(), std::size_t(1));
        const int top = box.characterRect(1).y();
        for (const int line : {shown, 2 * shown}) {
            QTest::keyClick(&box, Qt::Key_PageDown);
            QCOMPARE(lineOfCaret(), line);
            QCOMPARE(box.cursorPosition(), starts[line] + 1);
            QCOMPARE(box.characterRect(box.cursorPosition()).y(), top);
        }
        QTest::keyClick(&box, Qt::Key_PageUp);
        QCOMPARE(lineOfCaret(), shown);
        QTest::keyClick(&box, Qt::Key_PageUp);
        QCOMPARE(box.cursorPosition(), std::size_t(1));
        QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(box.cursorPosition(), std::size_t(0));
        QCOMPARE(box.anchorPosition(), std::size_t(1));
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Left);
        const std::size_t last = box.cursorPosition();
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.cursorPosition(), last);
        QTest::keyClick(&box, Qt::Key_PageDown);
        QCOMPARE(box.cursorPosition(), last);
        QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(box.cursorPosition(), box.textWithCrLf().size());
    }

    // The selection dropped elsewhere in the box moves there as one undo
    // step; dropped onto itself nothing changes. A press on the selection
    // that does not drag puts the caret there.
    void theSelectionMovesWithinTheBox() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText("alpha beta gamma");
        const struct {
            std::size_t from, to, drop;
            const char *moved;
            std::size_t caret;
        } cases[] = {{6, 10, 16, "alpha  gammabeta", 16},
                     {11, 16, 0, "gammaalpha beta ", 5},
                     {6, 10, 8, "alpha beta gamma", 10}};
        for (const auto &c : cases) {
            box.setCursorPosition(c.from);
            box.setCursorPosition(c.to, true);
            box.moveSelection(c.drop);
            QCOMPARE(box.textWithCrLf(), std::string(c.moved));
            QCOMPARE(box.cursorPosition(), c.caret);
            if (std::string(c.moved) != "alpha beta gamma") {
                box.undo();
                QCOMPARE(box.textWithCrLf(), std::string("alpha beta gamma"));
            }
        }
        box.setCursorPosition(6);
        box.setCursorPosition(10, true);
        const QPoint inside = box.characterRect(8).center();
        QTest::mouseClick(&box, Qt::LeftButton, {}, inside);
        QVERIFY(!box.hasSelection());
        QCOMPARE(box.cursorPosition(), box.positionAt(inside));
    }

    // Held below the box during a drag-selection, the pointer scrolls it on
    // a timer, extending the selection row by row.
    void holdingThePointerBelowScrolls() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QString text;
        for (int i = 0; i < 60; ++i)
            text += QString("line %1\n").arg(i, 2, 10, QChar('0'));
        box.setPlainText(text);
        const QPoint start = box.characterRect(2).center();
        QTest::mousePress(&box, Qt::LeftButton, {}, start);
        const QPoint below(start.x(), box.height() + 40);
        QMouseEvent move(QEvent::MouseMove, below, box.mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        const std::size_t end = box.textWithCrLf().size();
        QTRY_VERIFY_WITH_TIMEOUT(box.cursorPosition() > end / 2, 10000);
        QCOMPARE(box.anchorPosition(), std::size_t(2));
        QVERIFY(box.characterRect(box.cursorPosition()).isValid());
        QTest::mouseRelease(&box, Qt::LeftButton, {}, below);
    }

    void clickPlacesTheCaretAndDragSelects() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText("first line\nsecond line");
        const QRect second = box.characterRect(12);
        QVERIFY(second.isValid());
        QTest::mouseClick(&box, Qt::LeftButton, {},
                          second.center() + QPoint(-second.width() / 2 + 1, 0));
        QCOMPARE(box.cursorPosition(), std::size_t(12));
        QCOMPARE(QApplication::focusWidget(), &box);
        QTest::mouseDClick(&box, Qt::LeftButton, {}, box.characterRect(14).center());
        QCOMPARE(box.selectedText(), QString("second"));
    }

    // A word longer than a piece of a long line is cut between pieces; a
    // double-click anywhere in it, on either side of a cut, selects it
    // whole, as the standard box does.
    void doubleClickSelectsAWordAcrossPieces() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QString word = QString(5000, 'x') + QString("e") + QChar(0x301) + QString(4000, 'y');
        box.setPlainText("ab " + word + " cd\nnext");
        const std::size_t start = 3, end = start + box.textWithCrLf().find(' ', start) - start;
        QVERIFY(end - start > 2 * XbmTextLayout::kGridBytes);
        for (const std::size_t at : {start + 10, std::size_t(XbmTextLayout::kGridBytes) - 2,
                                     std::size_t(XbmTextLayout::kGridBytes) + 3, end - 8}) {
            box.setCursorPosition(at);
            const QRect r = box.characterRect(at);
            QVERIFY2(r.isValid(), qPrintable(QString::number(at)));
            QTest::mouseDClick(&box, Qt::LeftButton, {}, r.center());
            QCOMPARE(std::min(box.anchorPosition(), box.cursorPosition()), start);
            QCOMPARE(std::max(box.anchorPosition(), box.cursorPosition()), end);
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(1, 1));
        }
    }

    // Undoing a paste that scrolled the box leaves a text that fits: it is
    // shown from its first row again, as the standard box shows it.
    void undoOfALongPasteShowsTheTextFromTheTop() {
        XbmTextBox box;
        box.resize(300, 150);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.insertPlainText("a\nb");
        const std::size_t b = box.positionOfPlainOffset(2);
        box.setCursorPosition(b);
        box.insertPlainText(QString("line\n").repeated(40));
        QVERIFY(box.characterRect(0).isNull()); // scrolled away
        box.undo();
        QCOMPARE(box.toPlainText(), QString("a\nb"));
        QCOMPARE(box.cursorPosition(), b);
        const QRect first = box.characterRect(0);
        QVERIFY(first.isValid());
        QVERIFY(first.top() < box.characterRect(b).top());
    }

    // The context menu offers what applies, and its actions do it.
    void contextMenuEditsTheText() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setPlainText("0x01");
        box.selectAll();
        QApplication::clipboard()->setText("something to paste");
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *cut = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                offered << action->text() + (action->isEnabled() ? "" : " (off)");
                if (action->text() == "Cu&t")
                    cut = action;
            }
            menu->close();
            QVERIFY(cut);
            cut->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                box.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&box, &event);
        QCOMPARE(offered, QStringList({"&Undo (off)", "&Redo (off)", "Cu&t", "&Copy", "&Paste",
                                       "Delete", "Select All"}));
        QVERIFY(box.isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), QString("0x01"));
        QVERIFY(box.isUndoAvailable());
    }

    // The preedit is drawn with the formats the input method gives (here a
    // highlight); without any it is only underlined.
    void preeditIsDrawnAsTheInputMethodAsks() {
        XbmTextBox box;
        box.resize(200, 60);
        box.show();
        box.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto highlighted = [&] {
            const QImage image = box.grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == QColor(Qt::red);
            return count;
        };
        QTextCharFormat format;
        format.setBackground(Qt::red);
        QInputMethodEvent marked("abc", {{QInputMethodEvent::TextFormat, 0, 3, format}});
        QApplication::sendEvent(&box, &marked);
        QVERIFY(highlighted() > 20);
        QInputMethodEvent plain("abc", {});
        QApplication::sendEvent(&box, &plain);
        QCOMPARE(highlighted(), 0);
        QVERIFY(box.isEmpty());
    }

    // A click during a composition keeps what was composed, at its place,
    // and then puts the caret where the click was.
    void clickDuringPreeditCommitsIt() {
        XbmTextBox box;
        box.resize(300, 60);
        box.show();
        box.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText("abcdefgh");
        box.setCursorPosition(2);
        QInputMethodEvent compose(QString::fromUtf8("\xE6\xBC\xA2"), {});
        QApplication::sendEvent(&box, &compose);
        const QRect last = box.characterRect(box.textWithCrLf().size() - 1);
        QVERIFY(last.isValid());
        QTest::mouseClick(&box, Qt::LeftButton, {}, last.center() + QPoint(last.width(), 0));
        QCOMPARE(box.textWithCrLf(), std::string("ab\xE6\xBC\xA2"
                                                 "cdefgh"));
        QCOMPARE(box.cursorPosition(), box.textWithCrLf().size());
        // The commit is one undo step of its own.
        box.undo();
        QCOMPARE(box.textWithCrLf(), std::string("abcdefgh"));
    }

    void inputMethodComposesAndCommits() {
        XbmTextBox box;
        box.show();
        box.setFocus();
        box.setPlainText("ab");
        box.setCursorPosition(1);
        QVERIFY(box.inputMethodQuery(Qt::ImEnabled).toBool());
        QVERIFY(box.testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent compose("\xE3\x81\x8B", {});
        QApplication::sendEvent(&box, &compose);
        QCOMPARE(box.textWithCrLf(), std::string("ab")); // a preedit is not text yet
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xE6\xBC\xA2"));
        QApplication::sendEvent(&box, &commit);
        QCOMPARE(box.textWithCrLf(), std::string("a\xE6\xBC\xA2"
                                                 "b"));
        QCOMPARE(box.inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QString::fromUtf8("a\xE6\xBC\xA2"
                                   "b"));
        QCOMPARE(box.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
        QVERIFY(box.inputMethodQuery(Qt::ImCursorRectangle).toRectF().height() > 0);
    }

    void screenReadersSeeAnEditableTextNamedByItsLabel() {
        QWidget window;
        auto *label = new QLabel("Paste XBM file here:", &window);
        auto *box = new XbmTextBox(&window);
        label->setBuddy(box);
        window.show();
        box->setPlainText(QString("0x01,\n0x") + kHigh + kLow);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), QString("Paste XBM file here:"));
        QVERIFY(accessible->state().editable && accessible->state().multiLine);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 10);
        QCOMPARE(text->text(0, 10), QString("0x01,\n0x") + kHigh + kLow);
        QCOMPARE(text->text(5, 7), QString("\n0"));
        text->setCursorPosition(6);
        QCOMPARE(box->cursorPosition(), std::size_t(7));
        QCOMPARE(text->cursorPosition(), 6);
        text->setSelection(0, 2, 4);
        QCOMPARE(box->selectedText(), QString("01"));
        QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(6, "\n");
        QCOMPARE(box->textWithCrLf(), std::string("0x01,\r\n\r\n0x\xF0\x9F\x98\x80"));
    }

    // The offsets a screen reader uses (Qt's UTF-16, one "\n" a line break)
    // and the box's positions convert both ways, on a text of many blocks
    // of counts, also after edits before and after the place asked for.
    void plainOffsetsFollowEdits() {
        XbmTextBox box;
        QRandomGenerator random(11);
        QString text;
        while (text.size() < 300000)
            text += randomText(random) + QString(random.bounded(3000), QChar('w'));
        box.setPlainText(text);
        for (int round = 0; round < 12; ++round) {
            const std::string stored = box.textWithCrLf();
            const QString shown = box.toPlainText();
            for (int probe = 0; probe < 40; ++probe) {
                std::size_t pos = random.bounded(quint64(stored.size() + 1));
                box.setCursorPosition(pos);
                pos = box.cursorPosition();
                const int offset = box.plainOffset(pos);
                // The same count straight from the text.
                QCOMPARE(offset, int(box.plainText(0, pos).size()));
                QCOMPARE(box.positionOfPlainOffset(offset), pos);
                QCOMPARE(shown.left(offset), box.plainText(0, pos));
            }
            QCOMPARE(box.plainOffset(stored.size()), int(shown.size()));
            // An edit somewhere: the counts after it are taken again.
            box.setCursorPosition(random.bounded(quint64(stored.size())));
            box.insertPlainText(random.bounded(2) ? QString("\n") + kHigh + kLow : QString("ab"));
        }
    }

    void clearEmptiesWithoutUndo() {
        XbmTextBox box;
        pasteInto(box, "0x01");
        box.clear();
        QVERIFY(box.isEmpty());
        QCOMPARE(box.textWithCrLf(), std::string());
        QVERIFY(!box.isUndoAvailable());
    }

    // One line far longer than anything shown: after the paste, the moves
    // to its ends and many caret blinks, the box has laid out a few pieces
    // of it, not the line.
    void aLongLineIsLaidOutOnlyWhereShown() {
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        box.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QString line;
        for (int i = 0; i < 400000; ++i)
            line += "0x5a, ";
        pasteInto(box, line);
        QCOMPARE(box.cursorPosition(), std::size_t(line.size()));
        QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Up);
        // Let the caret blink a few times: each blink paints the box again.
        int paints = 0;
        PaintCounter counter(paints);
        box.installEventFilter(&counter);
        QTRY_VERIFY_WITH_TIMEOUT(paints >= 4, 10000);
        QVERIFY2(box.laidOutBytes() < 20 * XbmTextLayout::kPieceBytes,
                 qPrintable(QString::number(box.laidOutBytes())));
    }
};

QTEST_MAIN(XbmTextBoxTest)
#include "xbmtextbox_test.moc"
