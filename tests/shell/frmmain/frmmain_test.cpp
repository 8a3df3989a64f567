/*
 * Drives the main window in-process and checks its layout, focus order, messages, painting and
 * text handling. The tests put text in the box by paste, by key or through drawImage, press
 * Command1 or Command2, then read the results. These are the framebuffer in canvas(), the grabbed
 * window, the text remembered in lastText(), and usesPixels(), which tells whether a drawing has
 * switched the canvas from twips to pixels. That switch and the painted picture outlast a click,
 * so the tests rely on init and cleanup to give them a new window.
 */
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/messageboxes.h"
#include "tests/support/paste.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"
#include "tests/support/sampleimages.h"
#include "tests/support/twips.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace quiventa::testing;

namespace {

const QString kWorkedExampleText = QString::fromStdString(kWorkedExample.text);

} // namespace

// QObject has to stay the first base, as moc requires. ProgramWindows is inherited privately and
// supplies mainWindow, text1(), button() and drawImage().
class FrmMainTest : public QObject, ProgramWindows {
    Q_OBJECT

    void paste(const QString &text) { pasteInto(text1(), text); }

private slots:
    // QtTest runs this before each test function and again before each data row, and skips the
    // test when the QVERIFY here fails.
    void init() { QVERIFY(openMainWindow()); }
    void cleanup() { QVERIFY(closeWindows()); }

    // The expected places are given in twips, 15 to a pixel: Command1 at 120, 5160 with size 1815
    // by 495 comes to x 8, y 344, 121 by 33 pixels, which ends at row 376 of the 385 rows.
    void layoutFollowsTheDesign() {
        QCOMPARE(mainWindow->windowTitle(), QString("Quiventa"));
        QCOMPARE(mainWindow->size(), QSize(455, 385));
        const struct {
            const char *name;
            QString caption;
            QRect place;
        } buttons[] = {{"Command1", "Draw Image", fromTwips(120, 5160, 1815, 495)},
                       {"Command2", "Clear Textbox", fromTwips(2040, 5160, 1815, 495)},
                       {"Command3", "About", fromTwips(3960, 5160, 1815, 495)}};
        for (const auto &b : buttons) {
            QPushButton *control = button(b.name);
            // A missing button ends the test here, with its name, before the lines below call
            // through the pointer.
            QVERIFY2(control, b.name);
            QCOMPARE(control->text(), b.caption);
            QCOMPARE(control->geometry(), b.place);
            QVERIFY(!control->isDefault() && !control->autoDefault());
        }
        QCOMPARE(text1()->geometry(), fromTwips(120, 3480, 6615, 1575));
        // A plain white box in the desktop's font: no scroll bars, no
        // margins or line numbers, no font of its own.
        QVERIFY(text1()->findChildren<QScrollBar *>().isEmpty());
        QVERIFY(text1()->findChildren<QWidget *>().isEmpty());
        QVERIFY(!text1()->testAttribute(Qt::WA_SetFont));
        QCOMPARE(text1()->backgroundRole(), QPalette::Base);
        auto *label = mainWindow->findChild<QLabel *>("Label1");
        QCOMPARE(label->text(), QString("Paste XBM file here:"));
        QCOMPARE(label->geometry(), fromTwips(120, 3120, 2535, 255));
        // Without a fill of its own the label lets the window's painting show behind its text.
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 mainWindow->palette().color(QPalette::HighlightedText));
        QVERIFY(!mainWindow->windowIcon().isNull());
    }

    // The layout as a user sees it: every control wholly inside the client
    // area and shown there, none covering another, the picture area above
    // the label free of them, and the controls in reading order: the
    // caption, then the box, then the buttons from left to right.
    void controlsLieInsideApartAndInReadingOrder() {
        auto *label = mainWindow->findChild<QLabel *>("Label1");
        const QList<QWidget *> controls = {label, text1(), button("Command1"), button("Command2"),
                                           button("Command3")};
        const QRect client = mainWindow->rect();
        for (QWidget *control : controls) {
            const QString name = control->objectName();
            QVERIFY2(control->isVisible(), qPrintable(name));
            QVERIFY2(client.contains(control->geometry()), qPrintable(name));
            // childAt gives the innermost visible child at a point, so a control covering this
            // one's centre would be returned instead. It gives the text box itself only because
            // that box has no child widgets.
            QVERIFY2(mainWindow->childAt(control->geometry().center()) == control,
                     qPrintable(name));
            QVERIFY2(!mainWindow->pictureArea().intersects(control->geometry()), qPrintable(name));
        }
        // Starting j after i compares each pair once and no control with itself.
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(
                    !controls[i]->geometry().intersects(controls[j]->geometry()),
                    qPrintable(controls[i]->objectName() + " covers " + controls[j]->objectName()));
        // The free area above the label, across the window: 455 x 208.
        QCOMPARE(mainWindow->pictureArea(), QRect(0, 0, 455, 208));
        // QRect::bottom() is the last row inside, here 207, so one more is the label's first row,
        // 208.
        QCOMPARE(mainWindow->pictureArea().bottom() + 1, label->y());
        QVERIFY(label->geometry().bottom() < text1()->geometry().top());
        // Index 0 is the label and 1 the text box, so the buttons start at 2; the first button has
        // no button to its left to compare with.
        for (qsizetype i = 2; i < controls.size(); ++i) {
            QVERIFY(text1()->geometry().bottom() < controls[i]->geometry().top());
            if (i > 2)
                QVERIFY(controls[i - 1]->geometry().right() < controls[i]->geometry().left());
        }
    }

    void focusStartsOnDrawImageAndTabFollowsTheOrder() {
        QCOMPARE(QApplication::focusWidget(), button("Command1"));
        // The order starts after Command1, which has the focus at first, and ends on it, so the
        // last Tab also proves that the chain closes. Tab in the text box must move on rather than
        // type a tab.
        const QList<QWidget *> order = {text1(), button("Command2"), button("Command3"),
                                        button("Command1")};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void emptyTextGivesTheMessageAndKeepsTwips() {
        const QImage before = mainWindow->canvas().image();
        const QList<SeenBox> boxes = boxesShownBy([&] { button("Command1")->click(); });
        // QCOMPARE leaves the test on a mismatch, so boxes[0] below is read only when there is a
        // box.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Missing XBM File"));
        QCOMPARE(boxes[0].text, QString("Please paste the XBM file into textbox!"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(boxes[0].modality, Qt::ApplicationModal);
        // The window's focus child; offscreen, closing the box does not
        // activate the window again, so the application's focus is empty.
        QCOMPARE(mainWindow->focusWidget(), text1());
        QVERIFY(!mainWindow->canvas().usesPixels());
        QCOMPARE(mainWindow->canvas().image(), before);
    }

    void spaceOnDrawImageAfterStartGivesTheMessage() {
        QCOMPARE(boxesShownBy([&] { QTest::keyClick(button("Command1"), Qt::Key_Space); }).size(),
                 1);
    }

    // Text of blanks and line ends is not empty, so no message comes. It counts as a drawing that
    // sets no pixel: the units switch and lastText() records it.
    void blanksOnlyPaintNothingButSwitchToPixels() {
        paste("   \r\n \r\n");
        const QImage before = mainWindow->canvas().image();
        button("Command1")->click();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(mainWindow->canvas().usesPixels());
        QCOMPARE(mainWindow->canvas().image(), before);
        QCOMPARE(mainWindow->lastText(), std::string("   \r\n \r\n"));
    }

    // The window has no default button: Enter in Text1 is a new line.
    void enterInTheTextBoxStartsALineAndPressesNoButton() {
        text1()->setFocus();
        QTest::keyClicks(text1(), "0x01,");
        // Return and the keypad's Enter are separate keys in Qt; each must add one line end, hence
        // the two CR LF pairs expected.
        QTest::keyClick(text1(), Qt::Key_Return);
        QTest::keyClick(text1(), Qt::Key_Enter);
        QCOMPARE(text1()->textWithCrLf(), std::string("0x01,\r\n\r\n"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!mainWindow->canvas().usesPixels());
        QCOMPARE(QApplication::focusWidget(), text1());
    }

    // A row carries only the sample's index; the test looks up the text and the expected pixels by
    // it.
    void samplesArePaintedAtTheTopLeft_data() {
        QTest::addColumn<int>("sample");
        for (std::size_t i = 0; i < kSampleImages.size(); ++i)
            QTest::newRow(kSampleImages[i].name) << static_cast<int>(i);
    }
    void samplesArePaintedAtTheTopLeft() {
        QFETCH(int, sample);
        const SampleImage &image = kSampleImages[static_cast<std::size_t>(sample)];
        // QImage copies share data until one is written to, so this one keeps the pixels from
        // before the drawing.
        const QImage before = mainWindow->canvas().image();
        drawImage(QString::fromStdString(image.text));
        // What the screen shows once Qt has repainted: the framebuffer as
        // the window's own paint copies it.
        QTRY_VERIFY2(differenceFromPicture(mainWindow->grab().toImage(), image.pixels).isEmpty(),
                     qPrintable(differenceFromPicture(mainWindow->grab().toImage(), image.pixels)));
        const QImage shown = mainWindow->grab().toImage();
        // Nothing beyond the image changed: not the next column, not the
        // next row.
        const int right = static_cast<int>(image.pixels[0].size());
        // Counting from 0, the width and height are the first column and row outside the image:
        // one 16 pixels wide fills columns 0 to 15, and column 16 must be unchanged.
        const int below = static_cast<int>(image.pixels.size());
        QCOMPARE(shown.pixel(right, 0), before.pixel(right, 0));
        QCOMPARE(shown.pixel(0, below), before.pixel(0, below));
    }

    // The second image covers just the first 8 pixels of row 0; the other 8 and the whole of row 1
    // stay black from the first, since drawing does not clear the area beforehand.
    void smallerImageLeavesTheRestOfTheLarger() {
        drawImage(QString::fromStdString(kBlackRows.text));
        drawImage(QString::fromStdString(kWhiteByte.text));
        const QString difference = differenceFromPicture(mainWindow->canvas().image(),
                                                         {"........########", "################"});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void clearTextboxEmptiesOnlyTheTextBox() {
        drawImage(kWorkedExampleText);
        const QImage painted = mainWindow->canvas().image();
        button("Command2")->click();
        QVERIFY(text1()->toPlainText().isEmpty());
        QCOMPARE(mainWindow->canvas().image(), painted);
        // lastText() holds what was last drawn, not what the box now contains, so clearing leaves
        // it alone.
        QCOMPARE(mainWindow->lastText(), kWorkedExample.text);
    }

    void textReadsWithCrLfAndUtf8() {
        // The input mixes LF, CR LF and a lone CR, and each must read back as one CR LF. The last
        // character lies outside the 16-bit range, so QString holds it as two units that must
        // become one four-byte UTF-8 sequence.
        paste(QString::fromUtf8("a\nb\r\nc\rd \xC3\xA9\xF0\x9F\x98\x80"));
        QCOMPARE(text1()->textWithCrLf(), std::string("a\r\nb\r\nc\r\nd \xC3\xA9\xF0\x9F\x98\x80"));
    }
};

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(FrmMainTest)
#include "frmmain_test.moc"
