#include "shell/xbmtextbox.h"
#include "tests/support/paste.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <string>

namespace {

// One step that builds the document: text inserted at a position (-1: at
// the end, through the clipboard and the box's paste path), or the
// characters [from, to) removed.
struct Edit {
    int at = -1;
    QString text;
    int removeTo = -1;
};

using Edits = QList<Edit>;

// The text read the plain way: block by block, the blocks joined and line
// separators written as CR LF, each code point as UTF-8 and every broken
// surrogate as U+FFFD.
std::string readBlockByBlock(const QTextDocument *doc) {
    std::string text;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            text += "\r\n";
        for (const char32_t c : block.text().toUcs4()) {
            if (c == 0x2028) {
                text += "\r\n";
            } else if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                text += static_cast<char>(0xE0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text += static_cast<char>(0xF0 | (c >> 18));
                text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return text;
}

QString lines(int count, int longest) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(1 + i * 7 % longest, QChar('a' + i % 26)) + "\n";
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Edits)

class XbmTextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheBlocksHold_data() {
        QTest::addColumn<Edits>("edits");
        const QString high(QChar(0xD83D)), low(QChar(0xDE00));
        QTest::newRow("empty") << Edits{};
        QTest::newRow("lines of every length") << Edits{{-1, lines(200, 90)}};
        QTest::newRow("ends with a line break") << Edits{{-1, "0x01,\n0x02 };\n"}};
        QTest::newRow("every kind of line break")
            << Edits{{-1, QString("a\nb\r\nc\rd") + QChar(0x2029) + "e" + QChar(0x2028) + "f"}};
        QTest::newRow("no-break space and tab stay")
            << Edits{{-1, QString("0x01,") + QChar(0xA0) + "0x02,\t0x03"}};
        QTest::newRow("beyond ASCII")
            << Edits{{-1, QString::fromUtf8("d \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 0x01,")}};
        QTest::newRow("lone surrogates") << Edits{{-1, "a" + high + "b" + low + "c" + high}};
        QTest::newRow("surrogate pair cut by a line break") << Edits{{-1, "a" + high + "\n" + low}};
        // Inserting inside the text splits Qt's storage into pieces; here
        // the two halves of a pair end up in different pieces.
        QTest::newRow("surrogate pair across pieces") << Edits{{-1, "A" + high + "B"}, {2, low}};
        // Lines longer than the reader's slices of the text, with a pair
        // across the end of the first slice, and with nothing but
        // characters of three UTF-8 bytes, more than ASCII needs.
        QTest::newRow("pair across slices")
            << Edits{{-1, QString(4095, 'a') + high + low + QString(9000, 'b')}};
        QTest::newRow("three bytes a character")
            << Edits{{-1, QString(20000, QChar(0x20AC)) + "\n" + QString(5000, QChar(0xE9))}};
        QTest::newRow("edits in the middle") << Edits{{-1, lines(50, 40)},
                                                      {10, "0xab,\n0x"},
                                                      {300, QString(70, 'x')},
                                                      {5, {}, 120},
                                                      {0, "#define"}};
    }

    void readsWhatTheBlocksHold() {
        QFETCH(Edits, edits);
        XbmTextBox box;
        for (const Edit &edit : edits) {
            QTextCursor cursor(box.document());
            if (edit.removeTo >= 0) {
                cursor.setPosition(edit.at);
                cursor.setPosition(edit.removeTo, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else if (edit.at >= 0) {
                cursor.setPosition(edit.at);
                cursor.insertText(edit.text);
            } else {
                box.moveCursor(QTextCursor::End);
                quiventa::testing::pasteInto(&box, edit.text,
                                             quiventa::testing::PasteOver::Nothing);
            }
        }
        const std::string want = readBlockByBlock(box.document());
        QCOMPARE(box.textWithCrLf(), want);
        // Read again into storage that held a longer and then a shorter text.
        std::string reused(want.size() + 1000, '#');
        box.readTextWithCrLf(reused);
        QCOMPARE(reused, want);
        reused.assign(1, '#'); // not = "#": a false -Wrestrict of GCC 12
        box.readTextWithCrLf(reused);
        QCOMPARE(reused, want);
    }
};

QTEST_MAIN(XbmTextBoxTest)
#include "xbmtextbox_test.moc"
