// What a screen reader reads of Text1 through QAccessibleTextInterface:
// characters, words and lines (the rows shown) around an offset, against
// Qt's own QPlainTextEdit of the same size and font, and on lines far
// longer than a piece, where every answer stays within a row or a piece.
//
// Meant differences from QPlainTextEdit:
// - Before the first unit and after the last there is no text, offsets -1
//   (the standard box answers with the first unit again), and the unit after
//   an offset is the first one that starts at or after its unit's end (the
//   standard box answers some word and line queries with the same unit).
// - Inside a cluster of several characters the standard box answers with
//   its rest; Text1 with the whole cluster (checked in its own test).
// - A sentence or a paragraph is the text line, but on a line laid out in
//   pieces only the piece asked about.
#include "shell/xbmtextbox.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <optional>

namespace {

struct Unit {
    QString text;
    int start = -1;
    int end = -1;
    friend bool operator==(const Unit &, const Unit &) = default;
};

QString show(const Unit &unit) {
    return QString("%1-%2 \"%3\"").arg(unit.start).arg(unit.end).arg(unit.text);
}

enum class Query { At, Before, After };

Unit ask(QAccessibleTextInterface *text, Query query, int offset,
         QAccessible::TextBoundaryType type) {
    Unit unit;
    switch (query) {
    case Query::At:
        unit.text = text->textAtOffset(offset, type, &unit.start, &unit.end);
        break;
    case Query::Before:
        unit.text = text->textBeforeOffset(offset, type, &unit.start, &unit.end);
        break;
    case Query::After:
        unit.text = text->textAfterOffset(offset, type, &unit.start, &unit.end);
        break;
    }
    return unit;
}

QAccessibleTextInterface *textOf(QWidget *widget) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

const QString kAccent = QString("e") + QChar(0x301);
const QString kCoder = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB");

} // namespace

class XbmTextBoxAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void unitsAreTheStandardBoxs_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("wrapped words, two spaces, an empty line")
            << "alpha beta gamma delta epsilon\nzeta  eta\n\ntheta";
        QTest::newRow("accents and emoji") << QString("caf") + kAccent + " " + kCoder + " t" +
                                                  kAccent + kAccent + "te\n" + kCoder + kCoder;
        QTest::newRow("XBM text") << "#define x_width 16\nstatic char x_bits[] = {\n"
                                     "0x01, 0x02,0x03, 0xff };\n\n  lead";
        QTest::newRow("a word longer than a row")
            << QString(60, 'w') + " ab\n" + QString(3, ' ') + "\n";
        QTest::newRow("right to left") << QString::fromUtf8("שלום עולם טוב\nabc שלום");
    }

    // Every offset, every query, each unit a screen reader reads by.
    void unitsAreTheStandardBoxs() {
        QFETCH(QString, text);
        XbmTextBox box;
        QPlainTextEdit edit;
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (QWidget *w : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&edit)}) {
            w->setFont(QApplication::font());
            w->resize(130, 200);
            w->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&box) && QTest::qWaitForWindowExposed(&edit));
        box.setPlainText(text);
        edit.setPlainText(text);
        QAccessibleTextInterface *mine = textOf(&box);
        QAccessibleTextInterface *standard = textOf(&edit);
        QVERIFY(mine && standard);
        const int count = standard->characterCount();
        QCOMPARE(mine->characterCount(), count);
        const auto standardAt = [&](int offset, QAccessible::TextBoundaryType type) {
            return ask(standard, Query::At, offset, type);
        };
        const QList<QAccessible::TextBoundaryType> types = {
            QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
            QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary};
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        for (const QAccessible::TextBoundaryType type : types) {
            for (int offset = 0; offset <= count; ++offset) {
                // (Between the halves of a surrogate pair is no place in
                // the text.)
                if (offset < count && text.at(offset).isLowSurrogate())
                    continue;
                clusters.setPosition(offset);
                if (type == QAccessible::CharBoundary && !clusters.isAtBoundary()) {
                    const Unit cluster = ask(mine, Query::At, offset, type);
                    clusters.toPreviousBoundary();
                    QCOMPARE(cluster.start, int(clusters.position()));
                    clusters.toNextBoundary();
                    QCOMPARE(cluster.end, int(clusters.position()));
                    continue;
                }
                const Unit at = standardAt(offset, type);
                // Before: the unit of the place before this one's start.
                // (From the cluster's start: inside one the standard box
                // answers with its rest.)
                Unit before;
                if (at.start > 0) {
                    clusters.setPosition(at.start);
                    before = standardAt(int(clusters.toPreviousBoundary()), type);
                }
                // After: the first unit starting at or after this one's end.
                Unit after;
                for (int q = at.end; q <= count; ++q) {
                    const Unit u = standardAt(q, type);
                    if (u.start >= at.end && u != at) {
                        after = u;
                        break;
                    }
                }
                const QString where = QString("type %1 offset %2").arg(int(type)).arg(offset);
                const Unit myAt = ask(mine, Query::At, offset, type);
                QVERIFY2(myAt == at,
                         qPrintable(where + ": at " + show(myAt) + ", standard " + show(at)));
                const Unit myBefore = ask(mine, Query::Before, offset, type);
                QVERIFY2(myBefore == before, qPrintable(where + ": before " + show(myBefore) +
                                                        ", expected " + show(before)));
                const Unit myAfter = ask(mine, Query::After, offset, type);
                QVERIFY2(myAfter == after, qPrintable(where + ": after " + show(myAfter) +
                                                      ", expected " + show(after)));
            }
        }
        // Out of the text: nothing.
        for (const int offset : {-1, count + 1})
            for (const Query query : {Query::At, Query::Before, Query::After})
                QCOMPARE(ask(mine, query, offset, QAccessible::LineBoundary), Unit{});
        QCOMPARE(ask(mine, Query::At, 1, QAccessible::NoBoundary).text, edit.toPlainText());
    }

    // A long line laid out in pieces: walking it row by row reads every
    // character once, each row is what the box shows (no longer than a
    // piece, no line break in it), each offset in a row answers that row,
    // and the walk lays out only the pieces it reads.
    void rowsOfALongLineCoverItPieceByPiece() {
        XbmTextBox box;
        box.resize(300, 120);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QString line;
        while (line.size() < 5 * int(XbmTextLayout::kPieceBytes))
            line += "0x5a, " + kAccent + "0x" + kCoder + " ";
        const QString text = "a b\n" + line + "\nend";
        box.setPlainText(text);
        QAccessibleTextInterface *mine = textOf(&box);
        QVERIFY(mine);
        const int count = mine->characterCount();
        QCOMPARE(count, int(text.size()));
        int start = 0, end = 0, rows = 0, read = 0;
        QString row = mine->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(row, QString("a b"));
        while (start >= 0) {
            ++rows;
            QCOMPARE(row, text.mid(start, end - start));
            QVERIFY2(!row.contains('\n') && row.size() < int(XbmTextLayout::kPieceBytes),
                     qPrintable(QString("row at %1").arg(start)));
            // Between two rows only the space a row wrapped at or a line break.
            QVERIFY2(start - read <= 1, qPrintable(QString("gap before %1").arg(start)));
            for (const int offset : {start, (start + end) / 2, std::max(start, end - 1)}) {
                int s = 0, e = 0;
                QCOMPARE(mine->textAtOffset(offset, QAccessible::LineBoundary, &s, &e), row);
                QCOMPARE(s, start);
            }
            read = end;
            const int at = start;
            row = mine->textAfterOffset(at, QAccessible::LineBoundary, &start, &end);
            if (start >= 0) {
                int s = 0, e = 0;
                mine->textBeforeOffset(start, QAccessible::LineBoundary, &s, &e);
                QCOMPARE(s, at);
            }
        }
        QCOMPARE(read, count);
        QVERIFY(rows > 5 * int(XbmTextLayout::kPieceBytes) / 60);
        // A paragraph on such a line is the piece asked about.
        const int middle = 4 + line.size() / 2;
        QString piece = mine->textAtOffset(middle, QAccessible::ParagraphBoundary, &start, &end);
        QVERIFY(start <= middle && middle < end);
        QVERIFY(piece.size() <= int(2 * XbmTextLayout::kPieceBytes) && piece.size() > 0);
        QCOMPARE(piece, text.mid(start, end - start));
    }

    // Queries in the middle of a line of 8 MB lay out a few pieces, not the
    // line: their cost follows a row and a piece.
    void queriesOnAHugeLineLayOutOnlyTheirPiece() {
        XbmTextBox box;
        box.resize(300, 120);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        std::string stored;
        while (stored.size() < (std::size_t{8} << 20))
            stored += "0x5a, 0xe9, ";
        box.setStoredText(stored);
        QAccessibleTextInterface *mine = textOf(&box);
        QVERIFY(mine);
        const int count = mine->characterCount();
        QCOMPARE(count, int(stored.size()));
        const std::uint64_t before = box.laidOutBytes();
        for (const int offset : {count / 3, count / 2, count - 5}) {
            for (const auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                    QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
                int s = 0, e = 0;
                const QString at = mine->textAtOffset(offset, type, &s, &e);
                QVERIFY(s <= offset && offset <= e && at.size() == e - s);
                QVERIFY(at.size() <= int(2 * XbmTextLayout::kPieceBytes));
                mine->textBeforeOffset(offset, type, &s, &e);
                mine->textAfterOffset(offset, type, &s, &e);
            }
            int s = 0, e = 0;
            const QString word = mine->textAtOffset(offset, QAccessible::WordBoundary, &s, &e);
            QVERIFY2(!word.isEmpty() && QString("0x5a, 0xe9, ").contains(word), qPrintable(word));
        }
        QVERIFY2(box.laidOutBytes() - before < 24 * XbmTextLayout::kPieceBytes,
                 qPrintable(QString::number(box.laidOutBytes() - before)));
    }

    // Offsets through edits of a text of several blocks of counts: the same
    // edits through the editable interface to Text1 and to QPlainTextEdit
    // (typing at the start, a paste of several blocks in the middle, a cut
    // across a block boundary, a replacement at the end, an undo), and
    // after each the same characters, texts and caret at offsets all over
    // the text and around each block boundary, and the box's counting only
    // what the edit touched.
    void offsetsFollowEditsAsInTheStandardBox() {
        XbmTextBox box;
        QPlainTextEdit edit;
        for (QWidget *w : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&edit)}) {
            w->resize(300, 120);
            w->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&box) && QTest::qWaitForWindowExposed(&edit));
        const auto makeText = [](int units, int seed) {
            const QStringList alphabet = {"0x5a",
                                          ", ",
                                          QString::fromUtf8("Ã©"),
                                          QString::fromUtf8("â¬"),
                                          QString::fromUtf8("ð"),
                                          QString::fromUtf8("ä¸­"),
                                          "\n"};
            QString text;
            for (int i = 0; text.size() < units; ++i)
                text += alphabet[(i * 7 + seed + i / 5) % alphabet.size()];
            return text;
        };
        constexpr int kBlock = int(quiventa::Utf16Offsets::kBlockBytes);
        const QString text = makeText(3 * kBlock, 0);
        box.setPlainText(text);
        edit.setPlainText(text);
        QAccessibleTextInterface *mine = textOf(&box);
        QAccessibleTextInterface *standard = textOf(&edit);
        auto *myEdits = static_cast<QAccessibleEditableTextInterface *>(
            QAccessible::queryAccessibleInterface(&box)->interface_cast(
                QAccessible::EditableTextInterface));
        auto *standardEdits = static_cast<QAccessibleEditableTextInterface *>(
            QAccessible::queryAccessibleInterface(&edit)->interface_cast(
                QAccessible::EditableTextInterface));
        QVERIFY(mine && standard && myEdits && standardEdits);
        const auto agree = [&](const QString &step) {
            const int count = standard->characterCount();
            QVERIFY2(mine->characterCount() == count,
                     qPrintable(step + QString(": %1 characters, standard %2")
                                           .arg(mine->characterCount())
                                           .arg(count)));
            QVERIFY2(box.toPlainText() == edit.toPlainText(), qPrintable(step));
            const QString plain = edit.toPlainText();
            QList<int> offsets = {0, 1, count - 1, count};
            for (int offset = 0; offset < count; offset += 997)
                offsets << offset;
            for (std::size_t b = kBlock; b < box.textView().size(); b += kBlock)
                for (int d = -3; d <= 3; ++d)
                    offsets << box.plainOffset(b) + d;
            for (const int offset : offsets) {
                if (offset < 0 || offset > count ||
                    (offset < count && plain.at(offset).isLowSurrogate()))
                    continue;
                const QString where = step + QString(" offset %1").arg(offset);
                QVERIFY2(mine->text(offset, std::min(count, offset + 3)) ==
                             standard->text(offset, std::min(count, offset + 3)),
                         qPrintable(where));
                QVERIFY2(ask(mine, Query::At, offset, QAccessible::CharBoundary) ==
                             ask(standard, Query::At, offset, QAccessible::CharBoundary),
                         qPrintable(where));
                mine->setCursorPosition(offset);
                standard->setCursorPosition(offset);
                QVERIFY2(mine->cursorPosition() == standard->cursorPosition(), qPrintable(where));
            }
        };
        agree("as set");
        if (QTest::currentTestFailed())
            return;
        const auto both = [&](auto change) {
            change(myEdits);
            change(standardEdits);
        };
        const std::uint64_t counted = box.countedOffsetBytes();
        both([](QAccessibleEditableTextInterface *e) { e->insertText(0, "Z"); });
        // The edit and a query at the end count a few blocks, not the text.
        QCOMPARE(mine->characterCount(), standard->characterCount());
        QVERIFY2(box.countedOffsetBytes() - counted < 4 * std::uint64_t(kBlock),
                 qPrintable(QString::number(box.countedOffsetBytes() - counted)));
        agree("typed at the start");
        const QString paste = makeText(2 * kBlock + 500, 3);
        both([&](QAccessibleEditableTextInterface *e) { e->insertText(kBlock / 2 + 11, paste); });
        agree("pasted in the middle");
        const int cutAt = box.plainOffset(2 * std::size_t(kBlock)) - 40;
        both([&](QAccessibleEditableTextInterface *e) { e->deleteText(cutAt, cutAt + 100); });
        agree("cut across a block boundary");
        const int end = standard->characterCount();
        const QString beforeReplace = edit.toPlainText();
        both([&](QAccessibleEditableTextInterface *e) {
            e->replaceText(end - 30, end - 2, QString::fromUtf8("ð\nÃ©"));
        });
        agree("replaced at the end");
        // (The standard box undoes a replacement through its accessible
        // interface in two steps: it gets the text the box's one step
        // gives back.)
        box.undo();
        QCOMPARE(box.toPlainText(), beforeReplace);
        edit.setPlainText(beforeReplace);
        agree("undone");
    }
};

QTEST_MAIN(XbmTextBoxAccessibleTest)
#include "xbmtextbox_accessible_test.moc"
