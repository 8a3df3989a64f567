// What a screen reader is told of Text1's edits, with Qt's AT-SPI bridge on
// (tests/shell/desktop/with-atspi.sh): each edit as the insert, remove or update
// event that the bridge reads, with the offset and the texts as Qt shows
// them ("\n" for a line break), and the caret's new place.
#include "shell/xbmtextbox.h"
#include "tests/shell/desktop/atspireader.h"
#include "tests/support/paste.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// Qt's bridge comes on once it has reached the accessibility bus, which may
// be after the first window is shown.
bool bridgeIsOn() {
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
}

// AT-SPI's text boundary types (AtspiTextBoundaryType).
constexpr uint kAtSpiLine = 5; // ATSPI_TEXT_BOUNDARY_LINE_START

// The accessible object of the first control of the window titled `title`,
// as the registry lists it.
std::optional<AtSpiObject> controlOfWindow(AtSpiReader &reader, const QString &title) {
    for (const AtSpiObject &application : reader.applications())
        for (const AtSpiObject &frame : reader.children(application))
            if (reader.name(frame) == title)
                for (const AtSpiObject &child : reader.children(frame))
                    return child;
    return std::nullopt;
}

// A screen reader in a process of its own (tests/support/screenreader.py,
// through pyatspi, the client library of Orca): what it heard, one entry for
// each event ("caret 6", "selection"), with the source of each.
class ScreenReader {
public:
    struct Heard {
        QString event;
        QJsonObject line;
    };

    ~ScreenReader() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    // Starts it, listening for `events`, and waits until the registry has
    // its listener. Gives the reason when it cannot; `skipped` when its
    // library is missing.
    QString start(const QStringList &events, bool *skipped) {
        *skipped = false;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(QUIVENTA_SCREENREADER)} + events);
        if (!process_.waitForStarted(10000))
            return "the screen reader did not start: " + process_.errorString();
        const bool ready = QTest::qWaitFor(
            [&] { return read(), ready_ || process_.state() == QProcess::NotRunning; }, 30000);
        if (ready_)
            return {};
        *skipped = process_.exitCode() == 77;
        return ready ? "the screen reader ended: " + unparsed_.join('|')
                     : QStringLiteral("the screen reader did not get ready");
    }

    // What it heard so far.
    const QList<Heard> &heard() {
        read();
        return heard_;
    }
    QStringList eventsSince(qsizetype mark) {
        QStringList events;
        for (qsizetype i = mark; i < heard().size(); ++i)
            events << heard_[i].event;
        return events;
    }

private:
    void read() {
        while (process_.canReadLine()) {
            const QByteArray text = process_.readLine().trimmed();
            const QJsonObject line = QJsonDocument::fromJson(text).object();
            if (line.value("ready").toBool()) {
                ready_ = true;
                continue;
            }
            const QString type = line.value("type").toString();
            if (type.startsWith("object:text-caret-moved"))
                heard_.append({QString("caret %1").arg(line.value("detail1").toInt()), line});
            else if (type.startsWith("object:text-selection-changed"))
                heard_.append({QStringLiteral("selection"), line});
            else
                unparsed_ << QString::fromUtf8(text);
        }
    }

    QProcess process_;
    bool ready_ = false;
    QList<Heard> heard_;
    QStringList unparsed_;
};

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
        if (!bridgeIsOn())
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
        if (!bridgeIsOn())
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
        if (!bridgeIsOn())
            QSKIP("Qt's accessibility bridge did not come on");
        box->setPlainText("alpha beta gamma delta epsilon\nzeta");
        AtSpiReader reader;
        QVERIFY2(reader.connect(), qPrintable(reader.lastError));
        const std::optional<AtSpiObject> text = controlOfWindow(reader, "Rows over AT-SPI");
        QVERIFY2(text, qPrintable("no text box on the bus " + reader.lastError));
        // The rows as the box itself gives them in-process.
        QAccessibleTextInterface *own = QAccessible::queryAccessibleInterface(box)->textInterface();
        QStringList rows, shown;
        for (const int offset : {0, 12, 25, 31}) {
            const auto unit = reader.textAtOffset(*text, offset, kAtSpiLine);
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

    // On a line of 1 MB, laid out in pieces and wrapped into many rows, a
    // line asked for over the bus is the one row at the offset, not the
    // line: the same row as in-process, a few dozen characters.
    void aLongLineOverTheBusGivesOneRow() {
        QWidget window;
        window.setWindowTitle("A long line over AT-SPI");
        auto *box = new XbmTextBox(&window);
        box->resize(300, 150);
        window.resize(310, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!bridgeIsOn())
            QSKIP("Qt's accessibility bridge did not come on");
        std::string stored = "head\r\n";
        while (stored.size() < (std::size_t{1} << 20))
            stored += "0x5a, 0xe9, ";
        const int lineLength = int(stored.size()) - 6;
        stored += "\r\nend";
        box->setStoredText(stored);
        AtSpiReader reader;
        QVERIFY2(reader.connect(), qPrintable(reader.lastError));
        const std::optional<AtSpiObject> text = controlOfWindow(reader, "A long line over AT-SPI");
        QVERIFY2(text, qPrintable("no text box on the bus " + reader.lastError));
        QAccessibleTextInterface *own = QAccessible::queryAccessibleInterface(box)->textInterface();
        for (const int offset : {5 + 3, 5 + 5000, 5 + lineLength / 2, 5 + lineLength - 2}) {
            const auto row = reader.textAtOffset(*text, offset, kAtSpiLine);
            QVERIFY2(row, qPrintable(reader.lastError));
            const QString where = QString("offset %1: %2-%3 \"%4\"")
                                      .arg(offset)
                                      .arg(row->start)
                                      .arg(row->end)
                                      .arg(row->text.left(80));
            QVERIFY2(row->start <= offset && offset <= row->end, qPrintable(where));
            // (The line's last row holds what is left of it.)
            QVERIFY2(!row->text.contains('\n') && !row->text.isEmpty() && row->text.size() < 100,
                     qPrintable(where));
            int start = 0, end = 0;
            QCOMPARE(row->text.trimmed(),
                     own->textAtOffset(offset, QAccessible::LineBoundary, &start, &end).trimmed());
            QCOMPARE(row->start, start);
        }
    }

    // A screen reader in another process hears every change of the caret
    // and of the selection as the user makes them with the keys, from the
    // text box itself: each event over the bus, in order, once.
    void selectionEventsReachAScreenReader() {
        QWidget window;
        window.setWindowTitle("Selection over AT-SPI");
        auto *box = new XbmTextBox(&window);
        box->setAccessibleName("Bits under test");
        box->resize(300, 120);
        window.resize(310, 130);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!bridgeIsOn())
            QSKIP("Qt's accessibility bridge did not come on");
        box->setPlainText("one two\nthree");
        box->setFocus();
        ScreenReader listener;
        bool skipped = false;
        const QString failed =
            listener.start({"object:text-selection-changed", "object:text-caret-moved"}, &skipped);
        if (skipped)
            QSKIP(qPrintable(failed));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The bridge learns of the new listener from the registry in its own
        // time: the caret goes back and forth until the reader hears it.
        QDeadlineTimer deadline(30000);
        bool heard = false;
        while (!heard && !deadline.hasExpired()) {
            const qsizetype before = listener.heard().size();
            box->setCursorPosition(box->cursorPosition() == 0 ? 1 : 0);
            heard = QTest::qWaitFor([&] { return listener.heard().size() > before; }, 300);
        }
        QVERIFY2(heard, "the screen reader heard no caret move");
        // From a known place on: everything heard after it is what the keys do.
        box->setCursorPosition(5); // one t|wo
        QTRY_VERIFY_WITH_TIMEOUT(listener.eventsSince(0).contains("caret 5"), 10000);
        const qsizetype mark = listener.eventsSince(0).lastIndexOf("caret 5") + 1;
        struct Step {
            int key;
            Qt::KeyboardModifiers modifiers;
            QStringList told;
        };
        const QList<Step> steps = {
            {Qt::Key_Right, Qt::ShiftModifier, {"caret 6", "selection"}},
            {Qt::Key_End, Qt::ShiftModifier, {"caret 7", "selection"}},
            {Qt::Key_Down, Qt::ShiftModifier, {"caret 13", "selection"}},
            {Qt::Key_Left, {}, {"caret 5", "selection"}}, // back to the selection's start
            {Qt::Key_Right, {}, {"caret 6"}},             // no selection, none told
            {Qt::Key_A, Qt::ControlModifier, {"caret 13", "selection"}},
            {Qt::Key_Home, Qt::ControlModifier, {"caret 0", "selection"}},
        };
        QStringList expected;
        for (const Step &step : steps) {
            QTest::keyClick(box, Qt::Key(step.key), step.modifiers);
            expected << step.told;
            QTRY_COMPARE_WITH_TIMEOUT(listener.eventsSince(mark), expected, 10000);
        }
        // Each from the text box: this program, the box's role and name, and
        // the object the registry lists for it.
        AtSpiReader reader;
        QVERIFY2(reader.connect(), qPrintable(reader.lastError));
        const std::optional<AtSpiObject> text = controlOfWindow(reader, "Selection over AT-SPI");
        QVERIFY2(text, qPrintable("no text box on the bus " + reader.lastError));
        QCOMPARE(reader.name(*text), QString("Bits under test"));
        for (qsizetype i = mark; i < listener.heard().size(); ++i) {
            const QJsonObject &line = listener.heard()[i].line;
            const QString where =
                QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
            QVERIFY2(line.value("application").toString() == QCoreApplication::applicationName(),
                     qPrintable(where));
            QVERIFY2(line.value("name").toString() == "Bits under test", qPrintable(where));
            QVERIFY2(line.value("role").toString() == "text", qPrintable(where));
            QVERIFY2(line.value("path").toString() == text->path, qPrintable(where));
        }
    }
};

QTEST_MAIN(XbmTextBoxAtSpiTest)
#include "xbmtextbox_atspi_test.moc"
