// Every caption of both windows fits where it is shown: a label's text,
// laid out as the label lays it out, stays inside the label, keeps 3 px
// from the edges of the client area and runs under no control that covers
// it; a button's caption keeps 3 px inside the button's contents. Run once
// for each scale factor (QT_SCALE_FACTOR), in English and in German.
#include "windowtexts.h"

#include "shell/frmabout.h"
#include "shell/frmmain.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

constexpr int kRoom = 3;

QString describe(const QRect &r) {
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of the window that shows text: the client area less the room
// kept at its edges.
QRect textArea(const QWidget *window) {
    return window->rect().adjusted(kRoom, kRoom, -kRoom, -kRoom);
}

// Where the label's text is drawn, in the window's coordinates.
QRect labelTextRect(const QLabel *label) {
    int flags = int(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    if (label->buddy())
        flags |= Qt::TextShowMnemonic;
    const QRect contents = label->contentsRect();
    const QRect text = QFontMetrics(label->font()).boundingRect(contents, flags, label->text());
    return text.translated(label->pos());
}

// Where the button's caption is drawn, and the contents area it must keep
// room inside, both in the button's coordinates.
std::pair<QRect, QRect> buttonCaptionRects(const QPushButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRect caption =
        button->style()->itemTextRect(QFontMetrics(button->font()), contents,
                                      Qt::AlignCenter | Qt::TextShowMnemonic, true, button->text());
    return {caption, contents};
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

    void checkLabels(const QWidget *window) {
        const QObjectList stack = window->children(); // later children are drawn on top
        for (const QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->text().isEmpty())
                continue; // the picture box
            const QString name = label->objectName();
            const QRect text = labelTextRect(label);
            const QRect shown = label->geometry() & window->rect();
            QVERIFY2(shown.contains(text),
                     qPrintable(QStringLiteral("%1's text %2 is cut by the label %3")
                                    .arg(name, describe(text), describe(shown))));
            QVERIFY2(textArea(window).contains(text),
                     qPrintable(QStringLiteral("%1's text %2 keeps no %3 px room in the %4 "
                                               "client area")
                                    .arg(name, describe(text))
                                    .arg(kRoom)
                                    .arg(describe(window->rect()))));
            for (qsizetype i = stack.indexOf(label) + 1; i < stack.size(); ++i) {
                const auto *above = qobject_cast<const QWidget *>(stack[i]);
                if (!above || !above->isVisible() || above->geometry().height() <= 1)
                    continue; // the separator line lies between the texts
                QVERIFY2(!above->geometry().intersects(text),
                         qPrintable(QStringLiteral("%1's text %2 runs under %3 at %4")
                                        .arg(name, describe(text), above->objectName(),
                                             describe(above->geometry()))));
            }
        }
    }

    void checkButtons(const QWidget *window) {
        for (const QPushButton *button :
             window->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            const auto [caption, contents] = buttonCaptionRects(button);
            const QRect room = contents.adjusted(kRoom, kRoom, -kRoom, -kRoom);
            QVERIFY2(room.contains(caption),
                     qPrintable(QStringLiteral("%1's caption \"%2\" at %3 keeps no %4 px room "
                                               "inside the contents %5 of the %6 button")
                                    .arg(button->objectName(), button->text(), describe(caption))
                                    .arg(kRoom)
                                    .arg(describe(contents), describe(button->geometry()))));
            const QRect inWindow = caption.translated(button->pos());
            QVERIFY2(textArea(window).contains(inWindow),
                     qPrintable(QStringLiteral("%1's caption %2 is too near the window's edge")
                                    .arg(button->objectName(), describe(inWindow))));
        }
    }

private slots:
    void textsFit_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
    }
    void textsFit() {
        QFETCH(QString, locale);
        OpenWindows windows{QLocale(locale)};
        QVERIFY(windows.ok());
        qInfo("scale factor %.2f, font %s, System Info button %d px wide",
              windows.about->devicePixelRatioF(), qPrintable(windows.about->font().toString()),
              windows.about->findChild<QPushButton *>("cmdSysInfo")->width());
        checkLabels(windows.mainWindow);
        checkButtons(windows.mainWindow);
        checkLabels(windows.about);
        checkButtons(windows.about);
    }

    // The description wraps inside the client area: its label ends 3 px
    // short of the right edge (it used to reach 5 px past it).
    void descriptionLabelEndsInsideTheWindow() {
        OpenWindows windows{QLocale::c()};
        QVERIFY(windows.ok());
        auto *description = windows.about->findChild<QLabel *>("lblDescription");
        QVERIFY(description);
        QCOMPARE(description->geometry(), QRect(182, 75, 436 - 3 - 182, 78));
    }
};

QTEST_MAIN(TextFitTest)
#include "textfit_test.moc"
