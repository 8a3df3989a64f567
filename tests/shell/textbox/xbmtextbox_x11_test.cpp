// Text1 with X11's primary selection, which only a real X server has: what
// is selected is offered to other programs, and the middle button pastes
// the primary selection where it is pressed. Ctrl+K deletes to the end of
// the line as in X11's key scheme, where QPlainTextEdit does the same.
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QtTest>

class XbmTextBoxX11Test : public QObject {
    Q_OBJECT

private slots:
    void selectionIsOfferedAndMiddleButtonPastesIt() {
        QClipboard *clipboard = QApplication::clipboard();
        QVERIFY(clipboard->supportsSelection());
        XbmTextBox box;
        box.resize(441, 105);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText("0x01, 0x02,\n0x03 };");
        QTest::mouseDClick(&box, Qt::LeftButton, {}, box.characterRect(1).center());
        QCOMPARE(box.selectedText(), QString("0x01"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Selection), QString("0x01"),
                                  quiventa::testing::kScreenTimeout);
        // A selection over a line break is offered with "\n", as Qt's boxes do.
        box.setCursorPosition(6);
        box.setCursorPosition(15, true);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Selection), QString("0x02,\n0x"),
                                  quiventa::testing::kScreenTimeout);
        // The middle button pastes it at the place pressed, in CR LF.
        box.setCursorPosition(0);
        QTest::mouseClick(&box, Qt::MiddleButton, {},
                          box.characterRect(0).topLeft() + QPoint(0, 2));
        QCOMPARE(box.textWithCrLf(), std::string("0x02,\r\n0x0x01, 0x02,\r\n0x03 };"));
    }

    void ctrlKDeletesToTheEndOfTheLine_data() {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside a line") << 2 << 2 << "ab\nxyz";
        QTest::newRow("one character before the end") << 6 << 6 << "abc de\nxyz";
        QTest::newRow("at the end of a line: nothing") << 7 << 7 << "abc def\nxyz";
        QTest::newRow("from a selection's anchor") << 5 << 1 << "a\nxyz";
        QTest::newRow("on the last line") << 9 << 9 << "abc def\nx";
    }

    void ctrlKDeletesToTheEndOfTheLine() {
        QFETCH(int, caret);
        QFETCH(int, anchor);
        QFETCH(QString, expected);
        QVERIFY(!QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty());
        XbmTextBox box;
        QPlainTextEdit standard;
        box.show();
        standard.show();
        const QString text = "abc def\nxyz";
        box.setPlainText(text);
        standard.setPlainText(text);
        box.setCursorPosition(box.positionOfPlainOffset(anchor));
        box.setCursorPosition(box.positionOfPlainOffset(caret), true);
        QTextCursor cursor(standard.document());
        cursor.setPosition(anchor);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        standard.setTextCursor(cursor);
        QTest::keyClick(&box, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(&standard, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(standard.toPlainText(), expected);
        QCOMPARE(box.toPlainText(), expected);
        QCOMPARE(box.plainOffset(box.cursorPosition()), standard.textCursor().position());
    }
};

QTEST_MAIN(XbmTextBoxX11Test)
#include "xbmtextbox_x11_test.moc"
