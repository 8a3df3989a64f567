// What a screen reader learns from both windows through Qt's accessibility
// interfaces: the text box is named by its caption label, the picture
// areas have names and descriptions (the main window's tells the size of
// the image last drawn), and every control can take the keyboard focus.
#include "atspireader.h"
#include "windowtexts.h"

#include "shell/canvas.h"
#include "shell/checkwindow.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/messageboxes.h"
#include "tests/support/paste.h"
#include "tests/support/sampleimages.h"
#include "tests/support/viewerfiles.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using namespace quiventa::testing;

// The picture menu's actions by their accessible names, and their keys.
const std::pair<QString, QString> kPictureActions[] = {
    {"Open...", "Ctrl+O"},          {"Save Image As...", "Ctrl+Shift+S"},
    {"Copy Image", "Ctrl+Shift+C"}, {"Check...", "Ctrl+Shift+K"},
    {"Fix Text", "Ctrl+Shift+F"},
};

QAccessibleInterface *accessibleOf(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The window's accessible child with the given role; null when there is
// not exactly one.
QAccessibleInterface *onlyChildWithRole(QAccessibleInterface *window, QAccessible::Role role) {
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child && child->role() == role) {
            if (found)
                return nullptr;
            found = child;
        }
    }
    return found;
}

// The descriptions announced while a test watches.
QStringList descriptionChanges;
void recordEvent(QAccessibleEvent *event) {
    if (event->type() == QAccessible::DescriptionChanged && event->accessibleInterface())
        descriptionChanges << event->accessibleInterface()->text(QAccessible::Description);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenWindows> windows;

    frmMain *main() { return windows->mainWindow; }
    template <class T = QWidget> T *control(QWidget *window, const char *name) {
        return window->findChild<T *>(name);
    }

private slots:
    void init() {
        windows = std::make_unique<OpenWindows>(QLocale::c());
        QVERIFY(windows->ok());
    }
    void cleanup() { windows.reset(); }

    void textBoxIsNamedByItsLabel() {
        QWidget *text1 = control(main(), "Text1");
        auto *label1 = control<QLabel>(main(), "Label1");
        QVERIFY(text1 && label1);
        QAccessibleInterface *box = accessibleOf(text1);
        QVERIFY(box && box->isValid());
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Name), QString("Paste XBM file here:"));
        QCOMPARE(label1->buddy(), text1);

        QAccessibleInterface *label = accessibleOf(label1);
        // Qt's relations read "the returned object is ... of this one".
        const auto labelledBy = box->relations(QAccessible::Label);
        QCOMPARE(labelledBy.size(), 1);
        QCOMPARE(labelledBy.first().first->object(), label1);
        const auto labels = label->relations(QAccessible::Labelled);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), text1);
    }

    void mainPictureAreaTellsTheLastImageSize() {
        QAccessibleInterface *window = accessibleOf(main());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Quiventa"));
        QAccessibleInterface *area = onlyChildWithRole(window, QAccessible::Graphic);
        QVERIFY2(area, "the main window has not exactly one picture");
        QCOMPARE(area->text(QAccessible::Name), QString("Picture area"));
        QCOMPARE(area->text(QAccessible::Description),
                 QString("No image drawn yet. Paste XBM text below and press Draw Image."));
        QVERIFY(!area->state().focusable && !area->state().invisible);
        // The area above the controls, where images start; the window's
        // point lookup finds it there.
        QCOMPARE(area->rect(), QRect(main()->mapToGlobal(QPoint(0, 0)), QSize(455, 208)));
        const QPoint inside = main()->mapToGlobal(QPoint(100, 100));
        QCOMPARE(window->childAt(inside.x(), inside.y()), area);
        // Navigation both ways, as a screen reader walks the tree.
        QCOMPARE(area->parent(), window);
        QCOMPARE(window->child(window->indexOfChild(area)), area);
        QCOMPARE(accessibleOf(&main()->canvas()), area);

        struct Case {
            QString text;
            QString size;
        } cases[] = {
            {QString::fromStdString(kWorkedExample.text), "12 x 2 pixels"},
            // A partial last row counts; the declared width is the width.
            {"#define t_width 8\r\n#define t_height 9\r\n{\r\n0x01, 0x02, 0x03 };", "8 x 3 pixels"},
            {"#define t_width 20\r\n\r\n\r\n0x01, 0x02, 0x03 };", "20 x 1 pixels"},
            // Blanks only: drawn, with nothing in it.
            {"  ", "0 x 0 pixels"}};
        for (const Case &c : cases) {
            pasteInto(control<XbmTextBox>(main(), "Text1"), c.text);
            control<QPushButton>(main(), "Command1")->click();
            QCOMPARE(area->text(QAccessible::Description), c.size);
        }

        // The message for an empty box draws nothing and keeps the size.
        control<XbmTextBox>(main(), "Text1")->clear();
        QCOMPARE(boxesShownBy([&] { control<QPushButton>(main(), "Command1")->click(); }).size(),
                 1);
        QCOMPARE(area->text(QAccessible::Description), QString("0 x 0 pixels"));
    }

    // With assistive technology listening (the run under with-atspi.sh),
    // each Draw Image announces the picture area's new description.
    void drawingAnnouncesTheNewSize() {
        if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QSKIP("no assistive technology is listening (run under "
                  "tests/shell/desktop/with-atspi.sh)");
        // Qt's bridge switches itself on once it has reached the bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        descriptionChanges.clear();
        QAccessible::installUpdateHandler(recordEvent);
        auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        auto *text1 = control<XbmTextBox>(main(), "Text1");
        auto *draw = control<QPushButton>(main(), "Command1");
        pasteInto(text1, QString::fromStdString(kWorkedExample.text));
        draw->click();
        pasteInto(text1, QString::fromStdString(kBlackRows.text));
        draw->click();
        QCOMPARE(descriptionChanges, QStringList({"12 x 2 pixels", "16 x 2 pixels"}));
    }

    // A screen reader's view over AT-SPI: the main window's frame holds an
    // image named "Picture area" that tells the size drawn, and the text box
    // is named by its label.
    void screenReaderReadsTheWindowOverAtSpi() {
        if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QSKIP("no accessibility bus (run under tests/shell/desktop/with-atspi.sh)");
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        pasteInto(control<XbmTextBox>(main(), "Text1"),
                  QString::fromStdString(kWorkedExample.text));
        control<QPushButton>(main(), "Command1")->click();

        AtSpiReader reader;
        QVERIFY2(reader.connect(), qPrintable(reader.lastError));
        std::optional<AtSpiObject> frame;
        for (const AtSpiObject &application : reader.applications())
            for (const AtSpiObject &window : reader.children(application))
                if (reader.name(window) == "Quiventa")
                    frame = window;
        QVERIFY2(frame, qPrintable("no frame named Quiventa on the bus " + reader.lastError));
        QMap<QString, QString> described; // name -> description, of the images
        QStringList names;
        for (const AtSpiObject &child : reader.children(*frame)) {
            names << reader.name(child);
            if (reader.role(child) == 27u) // ATSPI_ROLE_IMAGE
                described[reader.name(child)] = reader.description(child);
        }
        QCOMPARE(described, (QMap<QString, QString>{{"Picture area", "12 x 2 pixels"}}));
        QVERIFY2(names.contains("Paste XBM file here:"), qPrintable(names.join(", ")));

        // The picture menu's actions, with their keys, on the picture area.
        std::optional<AtSpiObject> area;
        for (const AtSpiObject &child : reader.children(*frame))
            if (reader.name(child) == "Picture area")
                area = child;
        QVERIFY(area);
        QMap<QString, QString> keys;
        for (const AtSpiReader::Action &action : reader.actions(*area))
            keys[action.name] = action.keyBinding;
        for (const auto &[name, key] : kPictureActions)
            QVERIFY2(keys.value(name).contains(key),
                     qPrintable(name + ": " + keys.value(name) + " " + reader.lastError));
    }

    // Each of the picture menu's actions has a shortcut and is one of the
    // picture area's accessible actions, which does what the menu does; the
    // menu itself is one too.
    void pictureMenuActionsAreAccessible() {
        QAccessibleInterface *area = accessibleOf(&main()->canvas());
        QAccessibleActionInterface *actions = area->actionInterface();
        QVERIFY(actions);
        const QStringList names = actions->actionNames();
        QVERIFY(names.contains(QAccessibleActionInterface::showMenuAction()));
        for (const auto &[name, key] : kPictureActions) {
            QVERIFY2(names.contains(name), qPrintable(names.join(", ")));
            QCOMPARE(actions->keyBindingsForAction(name), QStringList{key});
        }
        int checks = 0;
        connect(main()->findChild<QAction *>("checkAction"), &QAction::triggered, this,
                [&] { ++checks; });
        actions->doAction("Check...");
        QTRY_COMPARE(checks, 1);
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(main()->pictureMenu().isVisible());
        main()->pictureMenu().close();
        viewertest::closeCheckWindows();
    }

    // The Menu key and Shift+F10 open the picture menu while the focus is
    // on a button or on the window itself; in Text1 they open its own menu.
    void keysOpenThePictureMenu_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("shiftF10");
        for (const char *focus : {"Command1", "Command3", "frmMain", "Text1"}) {
            QTest::addRow("%s, Menu", focus) << QString(focus) << false;
            QTest::addRow("%s, Shift+F10", focus) << QString(focus) << true;
        }
    }
    void keysOpenThePictureMenu() {
        QFETCH(QString, focus);
        QFETCH(bool, shiftF10);
        if (!shiftF10 && QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("X11's platform makes the Menu key's event from the X server's key only "
                  "(frmmain_x11_test presses it)");
        main()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), main());
        if (focus == "frmMain") {
            // With no control able to take it, the window takes the focus.
            for (QWidget *control : main()->findChildren<QWidget *>())
                control->setEnabled(false);
            main()->setFocusPolicy(Qt::StrongFocus);
            main()->setFocus();
        } else {
            control(main(), qPrintable(focus))->setFocus();
        }
        QWidget *const focused = focus == "frmMain" ? main() : control(main(), qPrintable(focus));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), focused, 30000);
        QMenu *opened = nullptr;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = menu;
                poll.stop();
                menu->close();
            }
        });
        poll.start();
        QWindow *window = main()->windowHandle();
        if (shiftF10)
            QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(window, Qt::Key_Menu);
        QTRY_VERIFY_WITH_TIMEOUT(opened, 30000);
        QCOMPARE(opened == &main()->pictureMenu(), focus != "Text1");
    }

    // The Check window's controls as a screen reader names them: the
    // pictures are images named by their labels, the findings and the
    // report have names, and so has each colour of the legend.
    void checkWindowIsNamed() {
        pasteInto(control<XbmTextBox>(main(), "Text1"),
                  QString::fromStdString(kWorkedExample.text));
        main()->findChild<QAction *>("checkAction")->trigger();
        CheckWindow *check = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<CheckWindow *>(w); found && found->isVisible())
                check = found;
        QVERIFY(check);
        const auto closeCheck = qScopeGuard([&] { check->close(); });
        for (const char *name : {"printedPicture", "standardPicture", "differencePicture"}) {
            QAccessibleInterface *pane = accessibleOf(check->findChild<QWidget *>(name));
            QCOMPARE(pane->role(), QAccessible::Graphic);
            QVERIFY2(!pane->text(QAccessible::Name).isEmpty(), name);
            // The rectangle holding both pictures: the printed one is 16 wide.
            QCOMPARE(pane->text(QAccessible::Description), QString("16 x 2 pixels"));
        }
        QCOMPARE(accessibleOf(check->findChild<QListWidget *>("findings"))->text(QAccessible::Name),
                 QString("Findings"));
        QCOMPARE(
            accessibleOf(check->findChild<QPlainTextEdit *>("report"))->text(QAccessible::Name),
            QString("Report"));
        QStringList swatches;
        for (QLabel *label : check->findChild<QWidget *>("legend")->findChildren<QLabel *>())
            if (!label->pixmap().isNull())
                swatches << accessibleOf(label)->text(QAccessible::Name);
        QCOMPARE(swatches.size(), 5);
        QVERIFY2(swatches.contains("Colour: no pixel"), qPrintable(swatches.join(", ")));
        for (const QString &name : swatches)
            QVERIFY2(name.size() > 10, qPrintable(name));
    }

    void aboutPictureHasANameAndDescription() {
        auto *picIcon = control<QLabel>(windows->about, "picIcon");
        QVERIFY(picIcon);
        QAccessibleInterface *picture = accessibleOf(picIcon);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QString("Picture"));
        QVERIFY(picture->text(QAccessible::Description).contains("printer"));
        QVERIFY(picture->state().focusable);
        QCOMPARE(onlyChildWithRole(accessibleOf(windows->about), QAccessible::Graphic), picture);
    }

    // Every control of both windows is in the keyboard's reach, as before.
    void everyControlTakesTheFocus_data() {
        QTest::addColumn<bool>("about");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("Command1") << false << "Command1"
                                  << "Draw Image" << QAccessible::Button;
        QTest::newRow("Text1") << false << "Text1"
                               << "Paste XBM file here:" << QAccessible::EditableText;
        QTest::newRow("Command2") << false << "Command2"
                                  << "Clear Textbox" << QAccessible::Button;
        QTest::newRow("Command3") << false << "Command3"
                                  << "About" << QAccessible::Button;
        QTest::newRow("cmdOK") << true << "cmdOK"
                               << "OK" << QAccessible::Button;
        QTest::newRow("picIcon") << true << "picIcon"
                                 << "Picture" << QAccessible::Graphic;
        QTest::newRow("cmdSysInfo") << true << "cmdSysInfo"
                                    << "System Info..." << QAccessible::Button;
    }
    void everyControlTakesTheFocus() {
        QFETCH(bool, about);
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        QFETCH(QAccessible::Role, role);
        QWidget *window = about ? static_cast<QWidget *>(windows->about) : main();
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QWidget *widget = control(window, qPrintable(name));
        QVERIFY(widget);
        QAccessibleInterface *iface = accessibleOf(widget);
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), accessibleName);
        QVERIFY(iface->state().focusable);
        QCOMPARE(iface->parent(), accessibleOf(window));
        // Reached from the previous control by Tab.
        widget->previousInFocusChain()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget);
        QVERIFY(iface->state().focused);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
