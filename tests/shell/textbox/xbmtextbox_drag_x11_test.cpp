// Dragging Text1's selection out to another program, under a real X server
// with a window manager, as a user does it with the mouse (xdotool: press
// on the selection, move in steps, release over the other window): the
// other program (tests/support/droptarget.cpp) gets the selected text with
// "\n" line breaks, as the clipboard gets it, and the box's text is then
// what QPlainTextEdit's is after the same drag: the text taken out by a
// move, kept by a copy. Each case runs with Text1 and with QPlainTextEdit.
//
// The offscreen platform ends a drag at once, so only a real X server and
// another process show this. The steps wait for conditions, never for a
// time: the drag is driven from a thread of its own (the window's thread
// runs the drag's own event loop meanwhile), which releases the button
// only once the other program has said the drag is over it.
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"
#include "tests/support/xdotool.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using quiventa::testing::xdotool;

namespace {

const QString kText = QStringLiteral("alpha beta\ngamma delta");
// "beta\ngamma": offsets as Qt shows the text.
constexpr int kFrom = 6;
constexpr int kTo = 16;

// What the drag from the thread of its own found.
struct Outcome {
    QString error;
    QString dropped;
    QString action;
};

// Runs the other program and the mouse: press at `press` (screen
// coordinates), move out in steps to the other program's window, release
// there once it tells that the drag is over it, read what it got. With
// `within`, the same into the source itself, released at `within`: a drop
// in the program's own window is handled in the order of the mouse's
// events, with no other program to wait for.
class MouseDrag {
public:
    MouseDrag(QPoint press, QString action, std::optional<QPoint> within = std::nullopt)
        : press_(press), action_(std::move(action)), within_(within) {}
    ~MouseDrag() {
        if (thread_.joinable())
            thread_.join();
    }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    bool done() const { return done_; }
    Outcome outcome() {
        std::lock_guard lock(mutex_);
        return outcome_;
    }

private:
    // The next line of the other program within `timeout` ms, or nothing.
    std::optional<QJsonObject> nextLine(QProcess &target, int timeout) {
        QDeadlineTimer deadline(timeout);
        for (;;) {
            if (target.canReadLine())
                return QJsonDocument::fromJson(target.readLine()).object();
            if (deadline.hasExpired() ||
                !target.waitForReadyRead(static_cast<int>(deadline.remainingTime() + 1)))
                if (!target.canReadLine())
                    return std::nullopt;
        }
    }

    void fail(const QString &why) {
        std::lock_guard lock(mutex_);
        outcome_.error = why;
    }

    bool move(QPoint to) {
        return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    }

    // Past the distance that starts a drag, then over to `to` in steps, as
    // a hand moves.
    void steps(QPoint to) {
        for (int dy = 4; dy <= 32; dy += 4)
            move(press_ + QPoint(0, dy));
        const QPoint from = press_ + QPoint(0, 32);
        for (int step = 1; step <= 10; ++step)
            move(from + (to - from) * step / 10);
    }

    void run() {
        if (within_) {
            if (!move(press_) || !xdotool({"mousedown", "1"}))
                fail("xdotool could not press the button");
            steps(*within_);
            xdotool({"mouseup", "1"});
            done_ = true;
            return;
        }
        QProcess target;
        target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        target.start(QStringLiteral(QUIVENTA_DROPTARGET),
                     {"Drop target", "700", "120", "320", "240", action_});
        drive(target);
        xdotool({"mouseup", "1"}); // never leave the button held
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(5000);
        }
        done_ = true;
    }

    void drive(QProcess &target) {
        const auto shown = nextLine(target, 30000);
        if (!shown || !shown->contains("shown"))
            return fail("the other program did not show its window");
        const QJsonArray rect = shown->value("shown").toArray();
        const QPoint over(rect.at(0).toInt() + rect.at(2).toInt() / 2,
                          rect.at(1).toInt() + rect.at(3).toInt() / 2);
        if (!move(press_) || !xdotool({"mousedown", "1"}))
            return fail("xdotool could not press the button");
        steps(over);
        // Until the other program tells that the drag is over it, the
        // pointer moves by a pixel: each move is a new position for the drag.
        QDeadlineTimer deadline(30000);
        bool isOver = false;
        for (int nudge = 0; !isOver && !deadline.hasExpired(); ++nudge) {
            const auto line = nextLine(target, 300);
            isOver = line && line->value("over").toBool();
            if (!isOver)
                move(over + QPoint(nudge % 2, 0));
        }
        if (!isOver)
            return fail("the drag never came over the other program");
        if (!xdotool({"mouseup", "1"}))
            return fail("xdotool could not release the button");
        const auto dropped = nextLine(target, 30000);
        if (!dropped || !dropped->contains("dropped"))
            return fail("the other program got no drop");
        std::lock_guard lock(mutex_);
        outcome_.dropped = dropped->value("dropped").toString();
        outcome_.action = dropped->value("action").toString();
    }

    const QPoint press_;
    const QString action_;
    const std::optional<QPoint> within_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    Outcome outcome_;
};

} // namespace

class XbmTextBoxDragX11Test : public QObject {
    Q_OBJECT

private slots:
    void draggedOutToAnotherProgram_data() {
        QTest::addColumn<bool>("standardBox");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("left");
        for (const bool standard : {false, true}) {
            const char *name = standard ? "QPlainTextEdit" : "Text1";
            QTest::addRow("%s, moved out", name) << standard << "move"
                                                 << "alpha  delta";
            QTest::addRow("%s, copied out", name) << standard << "copy" << kText;
            QTest::addRow("%s, moved within", name) << standard << "within"
                                                    << "alpha  deltabeta\ngamma";
        }
    }

    void draggedOutToAnotherProgram() {
        QFETCH(bool, standardBox);
        QFETCH(QString, action);
        QFETCH(QString, left);
        QWidget window;
        window.setWindowTitle("Drag source");
        window.setGeometry(60, 120, 420, 200);
        XbmTextBox *box = nullptr;
        QPlainTextEdit *edit = nullptr;
        QWidget *source = nullptr;
        if (standardBox)
            source = edit = new QPlainTextEdit(&window);
        else
            source = box = new XbmTextBox(&window);
        source->setGeometry(10, 10, 400, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPoint press, end;
        if (box) {
            box->setPlainText(kText);
            box->setCursorPosition(box->positionOfPlainOffset(kFrom));
            box->setCursorPosition(box->positionOfPlainOffset(kTo), true);
            press = box->characterRect(box->positionOfPlainOffset(kFrom + 1)).center();
            end = box->characterRect(box->textView().size() - 1).center() + QPoint(30, 0);
        } else {
            edit->setPlainText(kText);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(kFrom + 1);
            press = edit->viewport()->mapTo(edit, edit->cursorRect(cursor).center()) + QPoint(3, 0);
            cursor.movePosition(QTextCursor::End);
            end = edit->viewport()->mapTo(edit, edit->cursorRect(cursor).center()) + QPoint(30, 0);
            cursor.setPosition(kFrom);
            cursor.setPosition(kTo, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        const auto text = [&] { return box ? box->toPlainText() : edit->toPlainText(); };
        // What Ctrl+C puts on the clipboard is what a drop must give.
        if (box)
            box->copy();
        else
            edit->copy();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString("beta\ngamma"),
                                  quiventa::testing::kScreenTimeout);
        const bool within = action == "within";
        MouseDrag drag(source->mapToGlobal(press), action,
                       within ? std::optional(source->mapToGlobal(end)) : std::nullopt);
        drag.start();
        QVERIFY(QTest::qWaitFor([&] { return drag.done(); }, 120000));
        const Outcome outcome = drag.outcome();
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        if (!within) {
            QCOMPARE(outcome.dropped, QString("beta\ngamma"));
            QCOMPARE(outcome.action, action);
        }
        QTRY_COMPARE_WITH_TIMEOUT(text(), left, quiventa::testing::kScreenTimeout);
        if (box)
            QCOMPARE(box->textWithCrLf(), left.replace("\n", "\r\n").toStdString());
    }
};

QTEST_MAIN(XbmTextBoxDragX11Test)
#include "xbmtextbox_drag_x11_test.moc"
