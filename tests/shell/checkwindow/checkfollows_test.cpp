// The Check window follows Text1 while it is open: an edit moves the
// findings' places at once and, after a pause, the check of the new text
// replaces the one shown (keeping the zoom); a finding's own edit is put
// into Text1 as one step that Undo takes back; a newer request stops the
// work of an older one and drops its result.
#include "tests/support/viewerfiles.h"

#include "app/programtranslations.h"
#include "core/check/checkedtext.h"
#include "core/check/xbmcheck.h"
#include "core/text/pastedtext.h"
#include "shell/checkwindow.h"
#include "shell/latestwork.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

using namespace viewertest;

namespace {

// 0XAB keeps its X, so the rules read it differently from the standard
// reader: one warning at line 4, column 8, with an edit.
const QString kDiffering = "#define t_width 8\n#define t_height 2\n"
                           "static char t_bits[] = {\n 0x01, 0XAB};\n";

int rowStartingWith(const QListWidget *list, const QString &start) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start))
            return i;
    return -1;
}

// The text with the finding's edits made, as the check states them (the
// text is its own bytes: no file was opened).
std::string withEditsOf(const std::string &text, const QString &findingStart) {
    const quiventa::CheckedText checked =
        quiventa::checkText("Text1", std::make_shared<const std::string>(text));
    for (const quiventa::Finding &f : checked.report.findings) {
        const QString line = QStringLiteral("%1:%2: ").arg(f.line).arg(f.column);
        if (!findingStart.startsWith(line) || f.edits.empty())
            continue;
        std::string edited = text;
        for (auto e = f.edits.rbegin(); e != f.edits.rend(); ++e)
            edited.replace(e->begin, e->end - e->begin, e->text);
        return edited;
    }
    return {};
}

} // namespace

class CheckFollowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> window;

    CheckWindow *check(const QString &text) {
        quiventa::testing::pasteInto(text1(*window), text);
        action(*window, "checkAction")->trigger();
        return shownCheckWindow();
    }

private slots:
    void init() { window = shownWindow(); }
    void cleanup() {
        closeCheckWindows();
        window.reset();
    }

    // Typing follows: the finding goes once the text no longer has it, the
    // chosen zoom stays, and nothing is checked before the pause.
    void typingUpdatesTheFindings() {
        CheckWindow *w = check(kDiffering);
        QVERIFY(w);
        auto *list = w->findChild<QListWidget *>("findings");
        QVERIFY(rowStartingWith(list, "4:8: warning: ") >= 0);
        w->zoomTo(4);
        XbmTextBox *box = text1(*window);
        auto *timer = window->findChild<QTimer *>("recheckTimer");
        QVERIFY(timer);
        const std::size_t x = box->textWithCrLf().find("0XAB") + 2;
        box->setCursorPosition(x);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(timer->isActive());
        // Before the pause ends the old findings stand, their place stale.
        QVERIFY(w->findingStale(rowStartingWith(list, "4:8: warning: ")));
        QTest::keyClicks(box, "x");
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") < 0, 5000);
        QVERIFY(!w->fits());
        QCOMPARE(w->scale(), 4.0);
        QVERIFY(!w->reportText().contains("0XAB"));
        QCOMPARE(w->checkedText()->find("0xAB") != std::string::npos, true);

        // Undo brings the finding back, at the place it names.
        box->undo();
        box->undo();
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") >= 0, 5000);
        QVERIFY(!w->findingStale(rowStartingWith(list, "4:8: warning: ")));

        // A closed window follows no more.
        w->close();
        QTest::keyClicks(box, "y");
        QVERIFY(!timer->isActive());
    }

    // The report of a check that follows an edit is in the user's
    // language, as the first one is.
    void aFollowingReportIsInTheUsersLanguage() {
        const ProgramTranslations german(QLocale(QLocale::German, QLocale::Germany));
        CheckWindow *w = check(kDiffering);
        QVERIFY(w);
        QVERIFY2(w->reportText().contains(": Urteil: "), qPrintable(w->reportText()));
        XbmTextBox *box = text1(*window);
        box->setCursorPosition(box->textWithCrLf().find("0XAB") + 2);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(box->sharesText(w->checkedText()), 5000);
        const QString report = w->reportText();
        QVERIFY2(report.contains(": Urteil: ") && !report.contains("verdict"), qPrintable(report));

        // So is the standard reader's refusal, after an edit as before it.
        const QString refusal("Der Standardleser lehnt den Text ab: der Standard-XBM-Leser "
                              "erwartet 2 Werte für 8 x 2, aber die Daten enden nach 1");
        w = check("#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n 0x01};\n");
        auto *note = w->findChild<QLabel *>("standardNote");
        QCOMPARE(note->text(), refusal);
        box->setCursorPosition(box->textWithCrLf().size());
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(box->sharesText(w->checkedText()), 5000);
        QCOMPARE(note->text(), refusal);
    }

    // An edit after a finding leaves its place, one before it moves it;
    // a whole-box replace leaves none.
    void placesFollowTheEdits() {
        CheckWindow *w = check(kDiffering);
        auto *list = w->findChild<QListWidget *>("findings");
        XbmTextBox *box = text1(*window);
        const int row = rowStartingWith(list, "4:8: warning: ");
        QVERIFY(row >= 0);
        const auto chosenStart = [&] {
            box->setCursorPosition(0);
            list->setCurrentRow(row);
            emit list->itemClicked(list->item(row));
            return box->hasSelection() ? std::min(box->anchorPosition(), box->cursorPosition())
                                       : std::string::npos;
        };
        const std::size_t start = box->textWithCrLf().find("0XAB");
        QCOMPARE(chosenStart(), start);
        box->setCursorPosition(box->textWithCrLf().size());
        QTest::keyClicks(box, "//");
        QCOMPARE(chosenStart(), start);
        box->setCursorPosition(start - 1);
        QTest::keyClicks(box, "  ");
        QCOMPARE(chosenStart(), start + 2);
        QCOMPARE(box->selectedText(), QString("0XAB"));
        box->setPlainText(kDiffering);
        QCOMPARE(chosenStart(), std::string::npos);
    }

    // Apply this edit changes Text1 as the finding's edit says, in one
    // step that Undo takes back; the check follows. The same from the
    // finding's context menu.
    void applyThisEditIsOneUndoableStep() {
        CheckWindow *w = check(kDiffering);
        auto *list = w->findChild<QListWidget *>("findings");
        auto *apply = w->findChild<QPushButton *>("applyEdit");
        QVERIFY(apply);
        XbmTextBox *box = text1(*window);
        const std::string before = box->textWithCrLf();
        int row = rowStartingWith(list, "4:8: warning: ");
        QVERIFY(row >= 0);
        const std::string expected = withEditsOf(before, list->item(row)->text());
        QVERIFY(!expected.empty() && expected != before);

        list->setCurrentRow(row);
        QVERIFY(apply->isEnabled());
        apply->click();
        QCOMPARE(box->textWithCrLf(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") < 0, 5000);
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") >= 0, 5000);

        // Its text edited, the finding's edit is not offered.
        row = rowStartingWith(list, "4:8: warning: ");
        list->setCurrentRow(row);
        QVERIFY(apply->isEnabled());
        box->setCursorPosition(before.find("0XAB") + 1);
        QTest::keyClicks(box, "1");
        QVERIFY(!apply->isEnabled());
        box->undo();
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") >= 0 &&
                                     !w->findingStale(rowStartingWith(list, "4:8: warning: ")),
                                 5000);

        // The context menu of the finding.
        row = rowStartingWith(list, "4:8: warning: ");
        bool offered = false;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->text().remove('&') == "Apply this edit" && a->isEnabled()) {
                    offered = true;
                    menu->close();
                    a->trigger();
                    return;
                }
            menu->close();
        });
        emit list->customContextMenuRequested(list->visualItemRect(list->item(row)).center());
        QVERIFY(offered);
        QCOMPARE(box->textWithCrLf(), expected);
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
    }

    // An opened file is checked by its bytes (LF line ends, a byte that is
    // not UTF-8 in the entry the finding's edit rewrites): the edit of the
    // bytes lands at its place in Text1's text.
    void applyThisEditOnAFilesBytes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes = "#define t_width 8\n#define t_height 2\n"
                                 "static char t_bits[] = {\n /* \xff */ 0x01, 0XAB};\n";
        QVERIFY(window->openFile(writeFile(dir.filePath("odd.xbm"), bytes)));
        action(*window, "checkAction")->trigger();
        CheckWindow *w = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<CheckWindow *>(t); found && found->isVisible())
                w = found;
        QVERIFY(w);
        auto *list = w->findChild<QListWidget *>("findings");
        const int row = rowStartingWith(list, "4:2: warning: ");
        QVERIFY2(row >= 0, qPrintable(list->item(0)->text()));
        // The edit as the check makes it on the file's bytes.
        const std::string file = bytes.toStdString();
        const std::string text = quiventa::textAsPasted(file);
        const quiventa::CheckReport report = quiventa::checkXbm("odd.xbm", {file, text});
        std::vector<quiventa::Finding> those;
        for (const quiventa::Finding &f : report.findings)
            if (f.line == 4 && f.column == 2 && !f.edits.empty())
                those.push_back(f);
        QCOMPARE(those.size(), std::size_t(1));
        const std::optional<std::string> made = quiventa::withEditsMade(file, those);
        QVERIFY(made);
        XbmTextBox *box = text1(*window);
        const std::string before = box->textWithCrLf();
        list->setCurrentRow(row);
        w->findChild<QPushButton *>("applyEdit")->click();
        QCOMPARE(box->textWithCrLf(), quiventa::textAsPasted(*made));
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
    }

    // Fix Text with the window open: one step that Undo takes back, and
    // the window follows both.
    void fixTextIsOneStepTheWindowFollows() {
        CheckWindow *w = check(kDiffering);
        auto *list = w->findChild<QListWidget *>("findings");
        XbmTextBox *box = text1(*window);
        const std::string before = box->textWithCrLf();
        action(*window, "fixTextAction")->trigger();
        QVERIFY(box->textWithCrLf() != before);
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") < 0 &&
                                     text1(*window)->sharesText(w->checkedText()),
                                 5000);
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
        QTRY_VERIFY_WITH_TIMEOUT(rowStartingWith(list, "4:8: warning: ") >= 0, 5000);
    }

    // A newer request stops the older work and only its own result comes.
    void newerWorkDropsTheOlder() {
        LatestWork work;
        std::atomic<bool> olderStopped{false};
        std::vector<int> delivered;
        int dropped = 0;
        connect(&work, &LatestWork::dropped, this, [&] { ++dropped; });
        work.start<int>(
            [&](const quiventa::WorkProgress &progress) {
                // Runs until it is stopped.
                while (!progress.stopRequested())
                    std::this_thread::yield();
                olderStopped = true;
                progress.checkpoint(0, 1);
                return 1;
            },
            [&](int &&r) { delivered.push_back(r); });
        work.start<int>([](const quiventa::WorkProgress &) { return 2; },
                        [&](int &&r) { delivered.push_back(r); });
        QTRY_COMPARE_WITH_TIMEOUT(work.threads(), 0, 5000);
        QVERIFY(olderStopped);
        QCOMPARE(delivered, std::vector<int>{2});
        QCOMPARE(dropped, 1);
        QVERIFY(!work.pending());

        // Stopped, a work that ends with a result still gives none.
        work.start<int>([](const quiventa::WorkProgress &) { return 3; },
                        [&](int &&r) { delivered.push_back(r); });
        work.stop();
        QTRY_COMPARE_WITH_TIMEOUT(work.threads(), 0, 5000);
        QCOMPARE(delivered, std::vector<int>{2});
    }

    // In the window: a re-check of an older text is not shown for a newer
    // one, even when it has ended before the edit.
    void recheckOfAnOlderTextIsDropped() {
        CheckWindow *w = check(kDiffering);
        auto *list = w->findChild<QListWidget *>("findings");
        auto *timer = window->findChild<QTimer *>("recheckTimer");
        auto *work = window->findChild<LatestWork *>("recheckWork");
        QVERIFY(timer && work);
        XbmTextBox *box = text1(*window);
        const std::size_t x = box->textWithCrLf().find("0XAB") + 1;
        box->setCursorPosition(x + 1);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "x");
        // The check of "0xAB" starts; an edit back to "0XAB" follows at once.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(work->pending());
        box->setCursorPosition(x + 1);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(!work->pending());
        QTest::keyClicks(box, "X");
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive() && !work->pending() && work->threads() == 0,
                                 5000);
        QVERIFY(rowStartingWith(list, "4:8: warning: ") >= 0);
        QVERIFY(text1(*window)->sharesText(w->checkedText()));
    }
};

QTEST_MAIN(CheckFollowsTest)
#include "checkfollows_test.moc"
