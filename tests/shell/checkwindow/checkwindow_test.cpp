// The Check... window: its three pictures, pixel for pixel and zoomed
// nearest-neighbour, the zoom's steps, the pixel under the mouse with the
// entry that painted it, and the findings selecting their place in Text1.
#include "tests/support/viewerfiles.h"

#include "app/programtranslations.h"
#include "core/check/checkedtext.h"
#include "core/check/picturediff.h"
#include "shell/checkwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

using namespace viewertest;
using Layer = CheckPicturePane::Layer;
using D = quiventa::DifferenceColour;

namespace {

// Two rows of 8; 0XAB keeps its X, so the rules read its digits "0B" and
// the top four pixels of row 1 print white where the standard reader
// shows 0xAB. The entry 0XAB starts at line 4, column 8.
const QString kDiffering = "#define t_width 8\n#define t_height 2\n"
                           "static char t_bits[] = {\n 0x01, 0XAB};\n";

QRgb rgb(D d) {
    const quiventa::Rgba c = quiventa::kDifferenceColours[static_cast<std::size_t>(d)];
    return qRgb(c.r, c.g, c.b);
}
constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// A text of `rows` rows of 8 pixels, an entry a line, with one 0X entry
// in row `odd`.
QString tallText(int rows, int odd) {
    QString s = QStringLiteral("#define t_width 8\n#define t_height %1\n"
                               "static char t_bits[] = {\n")
                    .arg(rows);
    for (int i = 0; i < rows; ++i)
        s += i == odd ? QStringLiteral(" 0X0F,\n")
                      : QStringLiteral(" 0x%1,\n").arg(i % 256, 2, 16, QLatin1Char('0'));
    return s + "};\n";
}

// A picture wider and taller than the panes: 800 x `rows`, a row a line.
QString wideText(int rows) {
    QString s = QStringLiteral("#define t_width 800\n#define t_height %1\n"
                               "static char t_bits[] = {\n")
                    .arg(rows);
    for (int i = 0; i < rows; ++i)
        s += QStringLiteral(" 0x%1,").arg(i % 256, 2, 16, QLatin1Char('0')).repeated(100) + "\n";
    return s + "};\n";
}

} // namespace

class CheckWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> window;

    CheckWindow *check(const QString &text) {
        quiventa::testing::pasteInto(text1(*window), text);
        action(*window, "checkAction")->trigger();
        return shownCheckWindow();
    }

    static void hover(CheckPicturePane *pane, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, pane->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane->viewport(), &move);
    }

    static void ctrlWheel(CheckPicturePane *pane, QPoint at, int delta) {
        QWheelEvent wheel(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &wheel);
    }

    // The view pixel at the centre of image pixel (x, y).
    static QPoint viewOf(const CheckPicturePane *pane, int x, int y) {
        const double s = pane->scale();
        return QPoint(int((x + 0.5) * s) - pane->horizontalScrollBar()->value(),
                      int((y + 0.5) * s) - pane->verticalScrollBar()->value());
    }

private slots:
    void init() { window = shownWindow(); }
    void cleanup() {
        closeCheckWindows();
        window.reset();
    }

    // Each pane at 4x: every image pixel is a 4 x 4 block of its colour,
    // as painted on the screen, and nothing in between (no smoothing).
    void picturesArePixelBlocks() {
        CheckWindow *w = check(kDiffering);
        QVERIFY(w);
        w->zoomTo(4);
        QCOMPARE(w->scale(), 4.0);
        const struct {
            Layer layer;
            int x, y;
            QRgb colour;
        } cases[] = {
            {Layer::Printed, 0, 0, kBlack},
            {Layer::Printed, 1, 0, kWhite},
            {Layer::Printed, 5, 1, kWhite},
            {Layer::Standard, 5, 1, kBlack},
            {Layer::Standard, 1, 0, kWhite},
            {Layer::Difference, 0, 0, kBlack},
            {Layer::Difference, 5, 1, rgb(D::MissingBlack)},
            {Layer::Difference, 7, 1, rgb(D::MissingBlack)},
            {Layer::Difference, 4, 1, kWhite},
            {Layer::Difference, 8, 0, CheckPicturePane::backgroundColour().rgb()},
        };
        QSet<QRgb> allowed = {kBlack, kWhite, CheckPicturePane::backgroundColour().rgb()};
        for (int k = 0; k < quiventa::kDifferenceKinds; ++k)
            allowed.insert(rgb(static_cast<D>(k)));
        for (const auto &c : cases) {
            CheckPicturePane *pane = w->pane(c.layer);
            QCOMPARE(pane->colourOf(c.x, c.y), c.colour);
            const QImage shown =
                pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    QCOMPARE(shown.pixel(4 * c.x + dx, 4 * c.y + dy), c.colour);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    QVERIFY2(allowed.contains(shown.pixel(x, y)),
                             qPrintable(QString::number(shown.pixel(x, y), 16)));
        }
        // The standard picture's refusal is said, and it shows nothing.
        w = check("#define t_width 8\n#define t_height 3\nstatic char t_bits[] = {\n 0x01};\n");
        QVERIFY(w->findChild<QLabel *>("standardNote")->isVisible());
        QVERIFY(w->findChild<QLabel *>("standardNote")->text().contains("refuses"));
        QCOMPARE(w->pane(Layer::Standard)->colourOf(0, 0),
                 CheckPicturePane::backgroundColour().rgb());
        QCOMPARE(w->pane(Layer::Printed)->colourOf(0, 0), kBlack);
        QCOMPARE(w->pane(Layer::Difference)->colourOf(0, 0),
                 CheckPicturePane::backgroundColour().rgb());
    }

    // Fit, the levels' steps with Ctrl+plus and Ctrl+minus, Ctrl+wheel
    // keeping the pixel under the mouse, the bounds.
    void zoomSteps() {
        CheckWindow *w = check(kDiffering);
        QVERIFY(w->fits());
        CheckPicturePane *pane = w->pane(Layer::Difference);
        const double fit = w->fitScale();
        QCOMPARE(w->scale(), fit);
        QVERIFY(fit >= 1 && fit == std::floor(fit));
        w->zoomTo(1);
        // The keys reach the window once it is active.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(w->scale(), 2.0);
        QTest::keyClick(w, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(w->scale(), 3.0);
        QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(w->scale(), 2.0);
        QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(w->scale(), 1.0); // a small picture is never smaller than 1x
        w->zoomTo(16);
        w->zoomIn();
        QCOMPARE(w->scale(), 16.0);
        QVERIFY(!w->fits());
        for (CheckPicturePane *p : {w->pane(Layer::Printed), w->pane(Layer::Standard)})
            QCOMPARE(p->scale(), 16.0);

        // A tall picture: Fit is below 1x, the wheel steps from it to 1x
        // and on, the pixel under the mouse stays, all panes follow.
        w = check(tallText(2000, 1500));
        // The zoom chosen stays for the next check.
        QCOMPARE(w->scale(), 16.0);
        auto *zoomBox = w->findChild<QComboBox *>("zoom");
        QCOMPARE(zoomBox->currentText(), QString("16x"));
        zoomBox->setFocus();
        QTest::keyClick(zoomBox, Qt::Key_Home);
        QCOMPARE(zoomBox->currentText(), QString("Fit"));
        QVERIFY(w->fits());
        QVERIFY(w->fitScale() < 1.0);
        QCOMPARE(pane->scale(), w->fitScale());
        const QPoint at(pane->viewport()->width() / 2, pane->viewport()->height() / 2);
        ctrlWheel(pane, at, 120);
        QCOMPARE(w->scale(), 1.0);
        const QPoint under = pane->pixelAt(at);
        ctrlWheel(pane, at, 240);
        QCOMPARE(w->scale(), 3.0);
        QCOMPARE(pane->pixelAt(at), under);
        QCOMPARE(w->pane(Layer::Printed)->pixelAt(at), under);
        ctrlWheel(pane, at, -120 * 4);
        QVERIFY(w->fits());
        QCOMPARE(w->scale(), w->fitScale());
        // At Fit the whole picture is in view, sampled: each view pixel is
        // one image pixel's colour, never a blend of several.
        QCOMPARE(pane->verticalScrollBar()->maximum(), 0);
        const QImage shown = pane->visibleImage();
        QCOMPARE(shown.size(), pane->viewport()->size());
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                colours.insert(shown.pixel(x, y));
        const QSet<QRgb> allowed = {kBlack, kWhite, rgb(D::MissingBlack), rgb(D::ExtraBlack),
                                    CheckPicturePane::backgroundColour().rgb()};
        QVERIFY(colours.contains(kBlack) && colours.contains(kWhite));
        QVERIFY((colours - allowed).isEmpty());
    }

    // Ctrl+wheel over any pane keeps the pixel under the mouse, and the key
    // zoom the pixel at the view's centre, in every pane alike, at each
    // step in and out.
    void zoomKeepsItsPixelInEveryPane() {
        CheckWindow *w = check(wideText(400));
        w->zoomTo(2);
        CheckPicturePane *pane = w->pane(Layer::Standard);
        pane->verticalScrollBar()->setValue(2 * 200);
        pane->horizontalScrollBar()->setValue(2 * 300);
        const QPoint at(7, 23);
        const QPoint under = pane->pixelAt(at);
        QCOMPARE(under, QPoint(303, 211));
        for (int delta : {120, 120, 240, -120, 120, -360, -120}) {
            ctrlWheel(pane, at, delta);
            for (Layer layer : {Layer::Printed, Layer::Standard, Layer::Difference})
                QCOMPARE(w->pane(layer)->pixelAt(at), under);
        }
        QCOMPARE(w->scale(), 2.0);
        const QPoint centre = w->pane(Layer::Printed)->viewport()->rect().center();
        const QPoint middle = w->pane(Layer::Printed)->pixelAt(centre);
        for (auto zoom : {&CheckWindow::zoomIn, &CheckWindow::zoomIn, &CheckWindow::zoomOut,
                          &CheckWindow::zoomIn}) {
            (w->*zoom)();
            for (Layer layer : {Layer::Printed, Layer::Standard, Layer::Difference})
                QCOMPARE(w->pane(layer)->pixelAt(centre), middle);
        }
    }

    // Beside the main window where there is room; where there is not (the
    // main window centred on the screen, as openbox places it), still wide
    // enough to read, within the screen, and below the main window's
    // picture area, which it never covers.
    void placeBesideTheMainWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("room");
        QTest::addColumn<bool>("covers");
        // The main window's frame: 455 x 385 and a 5 px border, 25 px title.
        QTest::newRow("left of a wide screen")
            << QRect(10, 40, 465, 415) << QRect(0, 0, 1920, 1050) << false;
        QTest::newRow("right of a wide screen")
            << QRect(1400, 40, 465, 415) << QRect(0, 0, 1920, 1050) << false;
        QTest::newRow("centred on 1280")
            << QRect(407, 304, 465, 415) << QRect(0, 0, 1280, 1024) << true;
        QTest::newRow("small screen") << QRect(0, 0, 465, 415) << QRect(0, 0, 800, 600) << true;
    }
    void placeBesideTheMainWindow() {
        QFETCH(QRect, main);
        QFETCH(QRect, room);
        QFETCH(bool, covers);
        const QRect client(main.topLeft() + QPoint(5, 25), QSize(455, 385));
        const QRect picture(client.topLeft(), QSize(455, 208));
        const QRect place = CheckWindow::placeBeside(main, client, picture.bottom(), room);
        const QRect frame = place.adjusted(-5, -25, 5, 5);
        QVERIFY2(place.width() >= 560, qPrintable(QString::number(place.width())));
        QVERIFY(place.height() >= (covers ? 300 : client.height()));
        QVERIFY(room.contains(frame));
        QCOMPARE(frame.intersects(main), covers);
        QVERIFY(!frame.intersects(picture));
        if (covers) // at the screen's edge on the roomier side
            QVERIFY(frame.left() == room.left() || frame.right() == room.right());
        else
            QCOMPARE(frame.top(), main.top());
    }

    // The pixel under the mouse and the entry that painted it.
    void hoverNamesTheEntry() {
        CheckWindow *w = check(kDiffering);
        w->zoomTo(4);
        CheckPicturePane *pane = w->pane(Layer::Printed);
        hover(pane, viewOf(pane, 5, 1));
        QCOMPARE(w->hoverText(), QString("x 5, y 1: printed white, standard black; painted by the "
                                         "entry at line 4, column 8"));
        hover(w->pane(Layer::Difference), viewOf(pane, 0, 0));
        QVERIFY2(w->hoverText().endsWith("line 4, column 2"), qPrintable(w->hoverText()));
        hover(pane, QPoint(pane->viewport()->width() - 1, pane->viewport()->height() - 1));
        QCOMPARE(w->hoverText(), QString());

        // Far into a tall text: row 1500's entry is on line 1504.
        w = check(tallText(2000, 1500));
        w->zoomTo(2);
        pane->verticalScrollBar()->setValue(2 * 1500 - 10);
        hover(pane, viewOf(pane, 3, 1500));
        QVERIFY2(w->hoverText().startsWith("x 3, y 1500: printed black"),
                 qPrintable(w->hoverText()));
        QVERIFY2(w->hoverText().endsWith("line 1504, column 2"), qPrintable(w->hoverText()));
    }

    // A click on a finding selects its place in Text1 and scrolls it into
    // view; a second Check... shows the new text's findings.
    void findingSelectsItsPlace() {
        CheckWindow *w = check(tallText(2000, 1500));
        auto *list = w->findChild<QListWidget *>("findings");
        XbmTextBox *box = text1(*window);
        QListWidgetItem *item = nullptr;
        for (int i = 0; i < list->count() && !item; ++i)
            if (list->item(i)->text().startsWith("1504:2: "))
                item = list->item(i);
        QVERIFY(item);
        box->setCursorPosition(0);
        const std::size_t start = box->textWithCrLf().find("0X0F");
        // The box gives no rectangle for a place it does not show.
        const auto shown = [&] {
            const QRect r = box->characterRect(start);
            return !r.isNull() && box->rect().contains(r.center());
        };
        QVERIFY(!shown());
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
        QCOMPARE(box->selectedText(), QString("0X0F"));
        QCOMPARE(std::min(box->anchorPosition(), box->cursorPosition()), start);
        QVERIFY(shown());

        // An edit before the finding moves its place with the text.
        box->setCursorPosition(0);
        QTest::keyClicks(box, "xy");
        QVERIFY(!box->hasSelection());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
        QCOMPARE(box->selectedText(), QString("0X0F"));
        QCOMPARE(std::min(box->anchorPosition(), box->cursorPosition()), start + 2);

        // An edit inside it: the click selects nothing and the window says
        // why, until the check of the new text comes.
        box->setCursorPosition(start + 4);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(w->findingStale(list->row(item)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
        QVERIFY(!box->hasSelection());
        QVERIFY2(w->hoverText().contains("changed"), qPrintable(w->hoverText()));

        // A finding about the whole text selects nothing.
        w = check("#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n 0x01, "
                  "0x02};\n");
        QVERIFY(list->count() > 0);
        box->setCursorPosition(3);
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->text().contains(QRegularExpression("^\\d+:\\d+: "))) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(i)).center());
                QVERIFY(!box->hasSelection());
            }
        QCOMPARE(w->pane(Layer::Printed)->imageSize(), QSize(8, 2));
        w = check(kDiffering);
        bool zeroX = false;
        for (int i = 0; i < list->count(); ++i)
            zeroX |= list->item(i)->text().startsWith("4:8: warning: ");
        QVERIFY(zeroX);
    }

    // Each finding selects from exactly the place it names: its line, and
    // its column counted in bytes as the report counts them, also after
    // characters of several bytes; Enter on it does the same and keeps the
    // window open, with the focus in its list.
    void findingSelectsFromThePlaceItNames_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("multi-byte comment") << QString::fromUtf8(
            "#define t_width 12\n#define t_height 2\nstatic unsigned char t_bits[] = {\n"
            "   /* \u00fcn\u00efc\u00f8d\u00e9 */ 0x01, 0x08 0x09,\n   0xab, 0x0f };\n");
        QTest::newRow("hot spot, wrong case") << QString::fromUtf8(
            "#define h_width 16 /* \u00e4 */\n#define h_height 2\n#define h_x_hot 1\n"
            "#define h_y_hot 1\nstatic unsigned char h_bits[] = {\n"
            "   0xff, /* \u20ac */ 0XAB, 0x80 0x55 };\n");
        QTest::newRow("0X entry") << kDiffering;
    }
    void findingSelectsFromThePlaceItNames() {
        QFETCH(QString, text);
        CheckWindow *w = check(text);
        QVERIFY(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        auto *list = w->findChild<QListWidget *>("findings");
        XbmTextBox *box = text1(*window);
        const std::string stored = box->textWithCrLf();
        const QRegularExpression place("^(\\d+):(\\d+): ");
        int placed = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRegularExpressionMatch m = place.match(list->item(i)->text());
            if (!m.hasMatch())
                continue;
            std::size_t lineStart = 0;
            for (int line = 1; line < m.captured(1).toInt(); ++line)
                lineStart = stored.find("\r\n", lineStart) + 2;
            const std::size_t expected = lineStart + std::size_t(m.captured(2).toInt()) - 1;
            box->setCursorPosition(0);
            list->setFocus();
            list->setCurrentRow(i);
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY2(w->isVisible(), "Enter closed the window");
            QCOMPARE(QApplication::focusWidget(), list);
            QVERIFY2(box->hasSelection(), qPrintable(list->item(i)->text()));
            QCOMPARE(std::min(box->anchorPosition(), box->cursorPosition()), expected);
            ++placed;
        }
        QVERIFY(placed >= 2);
    }

    // With the German catalogue installed, the findings, the standard
    // reader's refusal and the report are German, the words that are
    // arguments of others (what lines hold, the refusal) included, and no
    // English is left in the report. Without it they are the core's own
    // English, as quiventa-check writes it.
    void findingsAndReportInGerman() {
        const QString hotSpot = "#define t_width 8\n#define t_height 2\n#define t_x_hot 1\n"
                                "/* c */\nstatic char t_bits[] = {\n 0x01, 0x02};\n";
        const QString refused =
            "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x01};\n";
        const auto lines = [](CheckWindow *w) {
            QStringList out;
            auto *list = w->findChild<QListWidget *>("findings");
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
            return out;
        };
        {
            const ProgramTranslations german(QLocale(QLocale::German, QLocale::Germany));
            CheckWindow *w = check(hotSpot);
            QVERIFY(w);
            QCOMPARE(lines(w).value(0),
                     QString("3:1: Warnung: Zeilen 3-4 löschen (ein #define des Hotspots und ein "
                             "Kommentar): die Regeln lesen Daten ab Zeile 4"));
            QVERIFY2(lines(w).value(1).endsWith("; die Änderungen oben beseitigen sie"),
                     qPrintable(lines(w).value(1)));
            const QString report = w->reportText();
            for (const QString &expected :
                 {QString("\n  deklarierte Breite x Höhe: 8 x 2\n"),
                  QString("\n  decodierte Bytes: 2, sie füllen 2 Reihen\n"),
                  QString("\n  Standardleser: 8 x 2, Hotspot (1, -1)\n"),
                  QString(":3:1: Warnung: Zeilen 3-4 löschen (ein #define des Hotspots und ein "
                          "Kommentar): die Regeln lesen Daten ab Zeile 4\n"),
                  QString(": Urteil: wird anders gedruckt, als ein Standard-XBM-Leser sie zeigt "
                          "(mit den Änderungen oben wird sie so gedruckt, wie ein Standardleser "
                          "sie zeigt)\n")})
                QVERIFY2(report.contains(expected), qPrintable(report));
            for (const char *english : {"the ", "declared", "verdict", "warning", "reader"})
                QVERIFY2(!report.contains(english), qPrintable(report));

            w = check(refused);
            QCOMPARE(w->findChild<QLabel *>("standardNote")->text(),
                     QString("Der Standardleser lehnt den Text ab: der Standard-XBM-Leser "
                             "erwartet 2 Werte für 8 x 2, aber die Daten enden nach 1"));
            QVERIFY2(
                lines(w).contains(
                    "Warnung: 1 Byte füllt 1 Reihe zu 1 Byte, aber die deklarierte Höhe ist 2"),
                qPrintable(lines(w).join('\n')));
            QVERIFY2(w->reportText().contains(
                         "(keine Änderungen können bewirken, dass sie so gedruckt wird, wie ein "
                         "Standardleser sie zeigt: der Standardleser lehnt sie ab, es gibt also "
                         "kein Bild, das zu erhalten wäre)\n"),
                     qPrintable(w->reportText()));
        }
        CheckWindow *w = check(hotSpot);
        QCOMPARE(lines(w).value(0),
                 QString("3:1: warning: delete lines 3-4 (a hot-spot #define and a comment): the "
                         "rules read data from line 4 on"));
        QVERIFY2(w->reportText().contains(": verdict: prints differently"),
                 qPrintable(w->reportText()));
    }
};

QTEST_MAIN(CheckWindowTest)
#include "checkwindow_test.moc"
