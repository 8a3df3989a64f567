/*
 * Drives the main window through pastes, clicks and key presses, then checks what it shows, stores
 * and paints. QtTest runs init before and cleanup after each test, so tests share no window and
 * start with nothing drawn. Drawing tests put text in the box with paste, click Command1, and hand
 * the canvas image or a grab of the window to expectPicture. The message tests click or press a
 * key inside withMessageBox.
 */
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "guitestsupport.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Width 12 is padded to 16 pixels, so a row takes two bytes, and the lowest bit of a byte is its
// leftmost pixel. 0x01, 0x08 set columns 0 and 8 + 3 = 11; 0xab, 0x0f give "##.#.#.#" and
// "####....".
const QString kWorkedExample = "#define t_width 12\r\n#define t_height 2\r\n"
                               "static unsigned char t_bits[] = {\r\n"
                               "   0x01, 0x08,\r\n   0xab, 0x0f };";

// Row by row, '#' black and '.' white: the worked example with its padding.
const QStringList kWorkedPixels = {"#..........#....", "##.#.#.#####...."};

} // namespace

class FrmMainTest : public QObject {
    Q_OBJECT

    frmMain *window = nullptr;
    // Finds the child by type and object name, and gives null when either differs, so renaming it
    // in the window breaks these tests.
    XbmTextBox *text1() { return window->findChild<XbmTextBox *>("Text1"); }
    QPushButton *button(const char *name) { return window->findChild<QPushButton *>(name); }

    // Pastes through the clipboard and the text box's own paste path.
    void paste(const QString &text) {
        // The box must be emptied first: a paste goes in at the cursor, and a second one in the
        // same test would join the text of the first.
        text1()->clear();
        QApplication::clipboard()->setText(text);
        text1()->paste();
    }

    // Compares the canvas with a picture of '#' (black) and '.' (white)
    // placed at (0, 0); names the first pixel that differs.
    void expectPicture(const QImage &image, const QStringList &rows) {
        // Checks only the pixels that the rows cover. A mismatch returns from this function alone;
        // the calling test is marked failed but runs on.
        for (int y = 0; y < rows.size(); ++y)
            for (int x = 0; x < rows[y].size(); ++x) {
                const QRgb want = rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                // Alpha is taken off here and put back as opaque for the comparison, so only the
                // colour counts, whatever the image's format.
                const QRgb got = image.pixel(x, y) & 0xFFFFFF;
                QVERIFY2((got | 0xFF000000) == want,
                         qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(rgbText(got))));
            }
    }

private slots:
    void init() {
        window = new frmMain;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }

    void layoutFollowsTheDesign() {
        QCOMPARE(window->windowTitle(), QString("Quiventa"));
        QCOMPARE(window->size(), QSize(455, 385));
        const struct {
            const char *name;
            QString caption;
            QRect place;
        } buttons[] = {{"Command1", "Draw Image", {8, 344, 121, 33}},
                       {"Command2", "Clear Textbox", {136, 344, 121, 33}},
                       {"Command3", "About", {264, 344, 121, 33}}};
        for (const auto &b : buttons) {
            QPushButton *control = button(b.name);
            QVERIFY2(control, b.name);
            QCOMPARE(control->text(), b.caption);
            QCOMPARE(control->geometry(), b.place);
            QVERIFY(!control->isDefault() && !control->autoDefault());
        }
        QCOMPARE(text1()->geometry(), QRect(8, 232, 441, 105));
        // A plain white box in the desktop's font: no scroll bars, no
        // margins or line numbers, no font of its own.
        QVERIFY(text1()->findChildren<QScrollBar *>().isEmpty());
        // This also rules out a box built on Qt's scroll area, which has its viewport as a child
        // widget even when no scroll bar shows.
        QVERIFY(text1()->findChildren<QWidget *>().isEmpty());
        QVERIFY(!text1()->testAttribute(Qt::WA_SetFont));
        QCOMPARE(text1()->backgroundRole(), QPalette::Base);
        auto *label = window->findChild<QLabel *>("Label1");
        QCOMPARE(label->text(), QString("Paste XBM file here:"));
        QCOMPARE(label->geometry(), QRect(8, 208, 169, 17));
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 window->palette().color(QPalette::HighlightedText));
        QVERIFY(!window->windowIcon().isNull());
    }

    void focusStartsOnDrawImageAndTabFollowsTheOrder() {
        QCOMPARE(QApplication::focusWidget(), button("Command1"));
        const QList<QWidget *> order = {text1(), button("Command2"), button("Command3"),
                                        button("Command1")};
        for (QWidget *next : order) {
            // The key goes to whichever widget has the focus, so each step depends on the one
            // before. The text box has to pass Tab on instead of inserting it, and the fourth
            // press closes the ring at Command1.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void emptyTextGivesTheMessageAndKeepsTwips() {
        const QImage before = window->canvas().image();
        const bool shown = withMessageBox([&] { button("Command1")->click(); }, [](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), QString("Missing XBM File"));
            QCOMPARE(box->text(), QString("Please paste the XBM file into textbox!"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        });
        // Needed besides the checks in the callback, which prove nothing if no box appears.
        QVERIFY(shown);
        // The window's focus child; offscreen, closing the box does not
        // activate the window again, so the application's focus is empty.
        QCOMPARE(window->focusWidget(), text1());
        QVERIFY(!window->canvas().usesPixels());
        QCOMPARE(window->canvas().image(), before);
    }

    void spaceOnDrawImageAfterStartGivesTheMessage() {
        QVERIFY(withMessageBox([&] { QTest::keyClick(button("Command1"), Qt::Key_Space); },
                               [](QMessageBox *) {}));
    }

    void blanksOnlyPaintNothingButSwitchToPixels() {
        // Blanks count as text: unlike an empty box they bring no message, and the draw goes far
        // enough to store the text and switch units, though there is no digit for a width and no
        // entry to paint.
        paste("   \r\n \r\n");
        const QImage before = window->canvas().image();
        button("Command1")->click();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(window->canvas().usesPixels());
        QCOMPARE(window->canvas().image(), before);
        QCOMPARE(window->lastText(), std::string("   \r\n \r\n"));
    }

    void workedExampleIsPaintedAtTheTopLeft() {
        paste(kWorkedExample);
        const QImage before = window->canvas().image();
        button("Command1")->click();
        // What the screen shows once Qt has repainted: the framebuffer as
        // the window's own paint copies it.
        QTRY_VERIFY(window->grab().toImage().pixel(0, 0) == qRgb(0, 0, 0));
        const QImage shown = window->grab().toImage();
        expectPicture(shown, kWorkedPixels);
        // Nothing beyond the image changed: not the next column, not row 2.
        QCOMPARE(shown.pixel(16, 0), before.pixel(16, 0));
        QCOMPARE(shown.pixel(0, 2), before.pixel(0, 2));
    }

    void smallerImageLeavesTheRestOfTheLarger() {
        // Two bytes a row at width 16, so the four bytes paint two rows of 16 black pixels.
        paste("#define a_width 16\r\n\r\n{\r\n0xff, 0xff, 0xff, 0xff };");
        button("Command1")->click();
        // One byte at width 8 whitens columns 0 to 7 of row 0. The other 24 black pixels must
        // survive, which shows that drawing does not clear the canvas first.
        paste("#define b_width 8\r\n\r\n{\r\n0x00 };");
        button("Command1")->click();
        expectPicture(window->canvas().image(), {"........########", "################"});
    }

    void clearTextboxEmptiesOnlyTheTextBox() {
        paste(kWorkedExample);
        button("Command1")->click();
        const QImage painted = window->canvas().image();
        button("Command2")->click();
        QVERIFY(text1()->toPlainText().isEmpty());
        QCOMPARE(window->canvas().image(), painted);
        // lastText keeps the text of the last draw, not what the box holds now, so clearing the
        // box leaves it alone.
        QCOMPARE(window->lastText(), kWorkedExample.toStdString());
    }

    void textReadsWithCrLfAndUtf8() {
        // Holds a lone LF, a CR LF and a lone CR, each of which must come back as one CR LF. The
        // last character is a surrogate pair in the QString and must return as four bytes, not as
        // two broken halves.
        paste(QString::fromUtf8("a\nb\r\nc\rd \xC3\xA9\xF0\x9F\x98\x80"));
        QCOMPARE(text1()->textWithCrLf(), std::string("a\r\nb\r\nc\r\nd \xC3\xA9\xF0\x9F\x98\x80"));
    }
};

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(FrmMainTest)
#include "frmmain_test.moc"
