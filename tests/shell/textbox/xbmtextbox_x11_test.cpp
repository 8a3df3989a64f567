// Text1 with X11's primary selection, which only a real X server has: what
// is selected is offered to other programs, and the middle button pastes
// the primary selection where it is pressed.
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"

#include <QApplication>
#include <QClipboard>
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
};

QTEST_MAIN(XbmTextBoxX11Test)
#include "xbmtextbox_x11_test.moc"
