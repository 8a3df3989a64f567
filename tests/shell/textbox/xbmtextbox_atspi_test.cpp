// What a screen reader is told of Text1's edits, with Qt's AT-SPI bridge on
// (tests/shell/desktop/with-atspi.sh): each edit as the insert, remove or update
// event that the bridge reads, with the offset and the texts as Qt shows
// them ("\n" for a line break), and the caret's new place.
#include "shell/xbmtextbox.h"
#include "tests/shell/desktop/atspireader.h"
#include "tests/support/paste.h"

#include <QAccessible>
#include <QtTest>

namespace {

QStringList told;

void record(QAccessibleEvent *event) {
    if (auto *e = dynamic_cast<QAccessibleTextInsertEvent *>(event))
        told << QString("insert %1 %2").arg(e->changePosition()).arg(e->textInserted());
    else if (auto *e = dynamic_cast<QAccessibleTextRemoveEvent *>(event))
        told << QString("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved());
    else if (auto *e = dynamic_cast<QAccessibleTextUpdateEvent *>(event))
        told << QString("update %1 %2>%3")
                    .arg(e->changePosition())
                    .arg(e->textRemoved(), e->textInserted());
    else if (auto *e = dynamic_cast<QAccessibleTextSelectionEvent *>(event))
        told << QString("selection %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
    else if (auto *e = dynamic_cast<QAccessibleTextCursorEvent *>(event))
        told << QString("caret %1").arg(e->cursorPosition());
}

} // namespace

class XbmTextBoxAtSpiTest : public QObject {
    Q_OBJECT

private slots:
    void editsAreToldAsTheBridgeReadsThem() {
        XbmTextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (!QAccessible::isActive())
            QSKIP("Qt's accessibility bridge did not come on");
        QAccessible::installUpdateHandler(record);
        box.setFocus();
        box.setPlainText("ab\ncd");
        box.setCursorPosition(6);
        QTest::keyClick(&box, Qt::Key_X);
        QTest::keyClick(&box, Qt::Key_Backspace);
        box.setCursorPosition(1);
        box.setCursorPosition(5, true); // "b", the line break, "c"
        quiventa::testing::pasteInto(&box, "Z", quiventa::testing::PasteOver::Nothing);
        box.undo();
        box.clear();
        QAccessible::installUpdateHandler(nullptr);
        QCOMPARE(told, QStringList({"insert 0 ab\ncd", "caret 0", "caret 5", "insert 5 x",
                                    "caret 6", "remove 5 x", "caret 5", "caret 1", "caret 4",
                                    "selection 1 4", "selection 2 2", "update 1 b\nc>Z", "caret 2",
                                    "update 1 Z>b\nc", "caret 4", "remove 0 ab\ncd", "caret 0"}));
    }

    // Each change of the selection is told once, with its offsets as Qt
    // shows the text; moving the caret without a selection tells none.
    void selectionChangesAreTold() {
        XbmTextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (!QAccessible::isActive())
            QSKIP("Qt's accessibility bridge did not come on");
        box.setFocus();
        box.setPlainText(QString("one two\nthree"));
        told.clear();
        QAccessible::installUpdateHandler(record);
        QTest::keyClick(&box, Qt::Key_Right);
        QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        QAccessible::installUpdateHandler(nullptr);
        told.removeIf([](const QString &line) { return !line.startsWith("selection"); });
        QCOMPARE(told, QStringList({"selection 1 2", "selection 1 7", "selection 1 13",
                                    "selection 0 13", "selection 0 0"}));
    }

    // Over the accessibility bus, as a screen reader asks: a line is the
    // row shown, here the rows of one line wrapped in a narrow box.
    void linesOverTheBusAreRows() {
        QWidget window;
        window.setWindowTitle("Rows over AT-SPI");
        auto *box = new XbmTextBox(&window);
        box->resize(130, 120);
        window.resize(140, 130);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!QAccessible::isActive())
            QSKIP("Qt's accessibility bridge did not come on");
        box->setPlainText("alpha beta gamma delta epsilon\nzeta");
        AtSpiReader reader;
        QVERIFY2(reader.connect(), qPrintable(reader.lastError));
        std::optional<AtSpiObject> text;
        for (const AtSpiObject &application : reader.applications())
            for (const AtSpiObject &frame : reader.children(application))
                if (reader.name(frame) == "Rows over AT-SPI")
                    for (const AtSpiObject &child : reader.children(frame))
                        text = child;
        QVERIFY2(text, qPrintable("no text box on the bus " + reader.lastError));
        constexpr uint kLine = 5; // ATSPI_TEXT_BOUNDARY_LINE_START
        // The rows as the box itself gives them in-process.
        QAccessibleTextInterface *own = QAccessible::queryAccessibleInterface(box)->textInterface();
        QStringList rows, shown;
        for (const int offset : {0, 12, 25, 31}) {
            const auto unit = reader.textAtOffset(*text, offset, kLine);
            QVERIFY2(unit, qPrintable(reader.lastError));
            QVERIFY(unit->start <= offset && offset <= unit->end);
            rows << unit->text.trimmed();
            int start = 0, end = 0;
            shown << own->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        }
        QCOMPARE(rows, shown);
        // The first line is wrapped: its first row is not the whole line.
        QVERIFY2(rows.first().startsWith("alpha") && !rows.first().contains("epsilon"),
                 qPrintable(rows.join("|")));
        QCOMPARE(rows.last(), QString("zeta"));
    }
};

QTEST_MAIN(XbmTextBoxAtSpiTest)
#include "xbmtextbox_atspi_test.moc"
