// The pieces that Text1 lays its text out in: on random texts with long
// lines, line breaks and multi-byte characters at every place near the
// pieces' limits, walking forward and back gives the same pieces, they
// cover every character once, and each position finds its own piece. On
// long lines with a word or a grapheme cluster across every place where a
// cut may fall, no piece and no row starts inside a cluster or a word. On
// lines longer than those laid out from their start, the rows start where
// QPlainTextEdit's rows of the same line start, at several widths.
#include "core/text/pastedtext.h"
#include "shell/xbmtextlayout.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <string>
#include <vector>

namespace {

constexpr std::size_t P = XbmTextLayout::kPieceBytes;

std::string randomStoredText(QRandomGenerator &random) {
    static const char *const parts[] = {"a", "\r\n", "\xC3\xA9", "\xE2\x82\xAC",
                                        "\xF0\x9F\x98\x80"};
    std::string text;
    const std::size_t length = random.bounded(int(3 * P));
    while (text.size() < length) {
        // Mostly long runs, so that lines cross the pieces' limits.
        if (random.bounded(4) == 0)
            text += parts[random.bounded(5)];
        else
            text.append(random.bounded(int(P / 2)), 'x');
    }
    // Line breaks and wide characters right at the limits.
    for (std::size_t at = P - 3; at + 8 < text.size(); at += P)
        text.replace(at, 4, random.bounded(2) ? "\xF0\x9F\x98\x80" : "\r\n\r\n");
    return quiventa::textAsPasted(text); // keeps it well-formed
}

bool isBoundary(const std::string &t, std::size_t pos) {
    return pos == 0 || pos >= t.size() ||
           ((t[pos] & 0xC0) != 0x80 && !(t[pos] == '\n' && t[pos - 1] == '\r'));
}

// A long line made of one unit repeated, with `special` laid across every
// multiple of the grid, and the byte positions inside a grapheme cluster
// (where no caret, piece or row may stand) and inside a word (where no
// piece or row may start when `wordsStay`).
struct LongLine {
    std::string text;
    std::vector<bool> inCluster;
    std::vector<bool> forbidden;
};

LongLine makeLongLine(std::size_t bytes, const std::string &filler, const std::string &special,
                      bool wordsStay) {
    LongLine line;
    const std::size_t grid = XbmTextLayout::kGridBytes;
    while (line.text.size() < bytes) {
        // Filler up to where the special unit's middle falls on the grid.
        const std::size_t next = (line.text.size() / grid + 1) * grid - special.size() / 2;
        while (line.text.size() + filler.size() <= next)
            line.text += filler;
        line.text.append(next - std::min(next, line.text.size()), 'x');
        line.text += special;
    }
    line.forbidden.assign(line.text.size() + 1, false);
    line.inCluster.assign(line.text.size() + 1, false);
    const QString whole = QString::fromStdString(line.text);
    std::vector<std::size_t> byteOf; // the byte offset of each UTF-16 position
    for (std::size_t i = 0; i <= line.text.size(); ++i)
        if (i == line.text.size() || (line.text[i] & 0xC0) != 0x80) {
            byteOf.push_back(i);
            if (i < line.text.size() && static_cast<unsigned char>(line.text[i]) >= 0xF0)
                byteOf.push_back(i);
        }
    // Everything not at a grapheme boundary (or, for words, not at a word
    // boundary) is forbidden.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, whole);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, whole);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole.at(i).isLowSurrogate())
            continue;
        clusters.setPosition(i);
        words.setPosition(i);
        const std::size_t at = byteOf[static_cast<std::size_t>(i)];
        line.inCluster[at] = !clusters.isAtBoundary();
        line.forbidden[at] = line.inCluster[at] || (wordsStay && !words.isAtBoundary());
    }
    for (std::size_t i = 0; i < line.text.size(); ++i)
        if ((line.text[i] & 0xC0) == 0x80)
            line.forbidden[i] = line.inCluster[i] = true;
    return line;
}

// A line of about `bytes` bytes made of `make(random)` units, with
// `special` laid across every 2 KB and 4 KB multiple of its bytes.
template <typename Make>
std::string unitLine(std::size_t bytes, Make make, const std::string &special = {}) {
    QRandomGenerator random(11);
    std::string line;
    std::size_t nextSpecial = XbmTextLayout::kGridBytes;
    while (line.size() < bytes) {
        if (!special.empty() && line.size() + special.size() / 2 >= nextSpecial) {
            line += special;
            nextSpecial += XbmTextLayout::kGridBytes;
        } else {
            line += make(random);
        }
    }
    return line;
}

// The byte position of each row start of `line` as QPlainTextEdit `edit`
// lays it out (its only block), and the width of its rows.
std::vector<std::size_t> standardRowStarts(QPlainTextEdit &edit, const std::string &line,
                                           qreal *width) {
    const QString text = QString::fromStdString(line);
    edit.setPlainText(text);
    const QTextBlock block = edit.document()->firstBlock();
    edit.document()->documentLayout()->blockBoundingRect(block); // lays it out
    const QTextLayout *layout = block.layout();
    std::vector<std::size_t> starts;
    std::size_t byte = 0;
    int unit = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const int index = layout->lineAt(i).textStart();
        for (; unit < index; ++unit) {
            const QChar c = text.at(unit);
            if (c.isLowSurrogate())
                continue;
            byte += c.isHighSurrogate()    ? 4
                    : c.unicode() >= 0x800 ? 3
                    : c.unicode() >= 0x80  ? 2
                                           : 1;
        }
        starts.push_back(byte);
    }
    *width = layout->lineAt(0).width();
    return starts;
}

} // namespace

class XbmTextLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void piecesCoverTheTextOnce() {
        QRandomGenerator random(7);
        for (int round = 0; round < 60; ++round) {
            const std::string text = round == 0 ? std::string() : randomStoredText(random);
            XbmTextLayout layout;
            layout.setText(&text);
            std::vector<XbmTextLayout::Piece> pieces{layout.pieceAt(0)};
            while (const auto next = layout.next(pieces.back()))
                pieces.push_back(*next);
            QCOMPARE(pieces.front().start, std::size_t(0));
            QCOMPARE(pieces.back().end, text.size());
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const XbmTextLayout::Piece &p = pieces[i];
                QVERIFY(p.start <= p.end && p.end - p.start <= P + 4);
                QVERIFY(isBoundary(text, p.start) && isBoundary(text, p.end));
                QVERIFY(text.substr(p.start, p.end - p.start).find_first_of("\r\n") ==
                        std::string::npos);
                QCOMPARE(p.endsLine, p.end == text.size() || text[p.end] == '\r');
                if (i + 1 < pieces.size()) {
                    QCOMPARE(pieces[i + 1].start, p.endsLine ? p.end + 2 : p.end);
                    QVERIFY(!(p.start == p.end && !p.endsLine)); // no empty pieces
                    QCOMPARE(*layout.previous(pieces[i + 1]), p);
                }
            }
            QVERIFY(!layout.previous(pieces.front()));
            // Every position finds the piece it lies in (the later one at a
            // cut inside a line, the line's own at its end).
            std::size_t piece = 0;
            for (std::size_t pos = 0; pos <= text.size(); ++pos) {
                if (!isBoundary(text, pos))
                    continue;
                while (pos > pieces[piece].end ||
                       (pos == pieces[piece].end && !pieces[piece].endsLine))
                    ++piece;
                QCOMPARE(layout.pieceAt(pos), pieces[piece]);
            }
        }
    }

    void cutsKeepClustersAndWords_data() {
        QTest::addColumn<std::size_t>("bytes");
        QTest::addColumn<QString>("filler");
        QTest::addColumn<QString>("special");
        QTest::addColumn<bool>("wordsStay");
        const QString accent = QString("e") + QChar(0x301);
        const QString coder = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB");
        const QString flags = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
        for (const std::size_t bytes : {std::size_t(8 * 1024), std::size_t(1) << 20}) {
            const QByteArray size = QByteArray::number(qulonglong(bytes));
            // The case of the report: one word of x, an accent at each cut.
            QTest::newRow("accent in one long word, " + size)
                << bytes << "x" << accent + "yz" << false;
            QTest::newRow("ZWJ emoji in one long word, " + size) << bytes << "x" << coder << false;
            QTest::newRow("flags in one long word, " + size) << bytes << "x" << flags << false;
            QTest::newRow("XBM entries, " + size) << bytes << "0x5a, "
                                                  << "0x5a, " << true;
            QTest::newRow("accented words, " + size) << bytes << QString("caf") + accent + " "
                                                     << "r" + accent + "sum" + accent + " " << true;
            QTest::newRow("words and emoji, " + size) << bytes << "lorem ipsum "
                                                      << "do" + coder + "lor " << true;
        }
        QTest::newRow("XBM entries, 50 MB") << std::size_t(50'000'000) << "0x5a, "
                                            << "0x5a, " << true;
    }

    void cutsKeepClustersAndWords() {
        QFETCH(std::size_t, bytes);
        QFETCH(QString, filler);
        QFETCH(QString, special);
        QFETCH(bool, wordsStay);
        const LongLine line =
            makeLongLine(bytes, filler.toStdString(), special.toStdString(), wordsStay);
        XbmTextLayout layout;
        layout.setText(&line.text);
        layout.setWidth(300);
        // Every piece of the shorter lines; of the longest, those around a
        // few hundred places spread over it.
        std::vector<std::size_t> probes;
        if (bytes <= (std::size_t(1) << 20)) {
            probes.push_back(0);
        } else {
            QRandomGenerator random(5);
            for (int i = 0; i < 300; ++i)
                probes.push_back(random.bounded(quint64(line.text.size())));
        }
        std::size_t cuts = 0;
        for (const std::size_t probe : probes) {
            XbmTextLayout::Piece piece = layout.pieceAt(probe);
            QVERIFY(piece.start <= probe && (probe < piece.end || piece.endsLine));
            for (int count = 0;; ++count) {
                QVERIFY2(!line.forbidden[piece.start], qPrintable(QString::number(piece.start)));
                QVERIFY(piece.end - piece.start <= P);
                QCOMPARE(layout.pieceAt(piece.start), piece);
                const XbmTextLayout::Laid &laid = layout.laid(piece);
                for (int row = 1; row < laid.layout.lineCount(); ++row) {
                    const std::size_t at = laid.posOf(laid.layout.lineAt(row).textStart());
                    QVERIFY2(!line.forbidden[at], qPrintable(QString::number(at)));
                }
                // Each caret position in the piece is a cluster boundary.
                for (int i = 0; i <= laid.layout.text().size(); ++i)
                    if (laid.layout.isValidCursorPosition(i))
                        QVERIFY2(!line.inCluster[laid.posOf(i)],
                                 qPrintable(QString::number(laid.posOf(i))));
                const auto next = layout.next(piece);
                if (!next || (probes.size() > 1 && count == 2))
                    break;
                QCOMPARE(next->start, piece.end);
                piece = *next;
                ++cuts;
                layout.trim();
            }
        }
        QVERIFY(cuts >= (probes.size() > 1 ? probes.size() : bytes / P));
    }

    // Lines longer than kExactLineBytes, which are cut near fixed places and
    // still break into the standard box's rows: XBM entries of varied
    // values, words of varied length, grapheme clusters of several bytes
    // across every 2 KB and 4 KB, at widths from narrow to wide.
    void rowsAreTheStandardBoxRows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<bool>("fixedPitch");
        // Whether the rows come out the same when the layout is first asked
        // far from the line's start (lines that repeat one unit).
        QTest::addColumn<bool>("farAway");
        const std::string accent = "e\xCC\x81";
        const std::string coder = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
        const auto entry = [](QRandomGenerator &random) {
            return QString::asprintf(" 0x%02x,", random.bounded(256)).toStdString();
        };
        const auto word = [](QRandomGenerator &random) {
            return std::string(1 + random.bounded(12), char('a' + random.bounded(26))) + " ";
        };
        const std::size_t kb = 1024;
        const std::string entries = unitLine(300 * kb, entry);
        const std::string words = unitLine(300 * kb, word, "l" + accent + "ng " + coder + " ");
        for (const int width : {120, 300, 900}) {
            QTest::addRow("entries, 300 KB, %d px", width)
                << QByteArray::fromStdString(entries) << width << false << false;
            QTest::addRow("words and clusters, 300 KB, %d px", width)
                << QByteArray::fromStdString(words) << width << false << false;
        }
        // Words of one letter kerned with itself: the standard box stops
        // kerning at the edges of its shaping runs (4096 characters from
        // the line's start), which decides rows that just fit (this line
        // has such rows at these widths).
        QRandomGenerator random(3);
        for (int i = 0; i < 51203; ++i)
            random.bounded(256);
        std::string kerned;
        while (kerned.size() < 400 * kb)
            kerned +=
                (random.bounded(40) == 0 ? coder : std::string(1 + random.bounded(9), 'w')) + " ";
        for (const int width : {290, 299})
            QTest::addRow("kerned words, 400 KB, %d px", width)
                << QByteArray::fromStdString(kerned) << width << false << false;
        QTest::newRow("entries with accents, 2 MB, 300 px")
            << QByteArray::fromStdString(unitLine(2048 * kb, entry, " 0x" + accent + "a,")) << 300
            << false << false;
        QTest::newRow("words and ZWJ emoji, 1 MB, 500 px")
            << QByteArray::fromStdString(unitLine(1024 * kb, word, "do" + coder + "lor ")) << 500
            << false << false;
        // Lines where the rows laid out from different places never meet:
        // one unit repeated, entries of one length in a fixed-pitch font,
        // and a line without spaces, broken inside its one word.
        const auto repeated = [](const std::string &unit, std::size_t bytes) {
            std::string line;
            while (line.size() < bytes)
                line += unit;
            return QByteArray::fromStdString(line);
        };
        for (const int width : {120, 301, 900}) {
            QTest::addRow("0x5a repeated, 300 KB, %d px", width)
                << repeated("0x5a, ", 300 * kb) << width << false << true;
            QTest::addRow("entries in a fixed-pitch font, 300 KB, %d px", width)
                << QByteArray::fromStdString(entries) << width << true << true;
            QTest::addRow("no spaces, 300 KB, %d px", width)
                << repeated("0x5a,", 300 * kb) << width << false << true;
        }
        QTest::newRow("0x5a repeated, 3 MB, 500 px")
            << repeated("0x5a, ", 3072 * kb) << 500 << false << true;
        QTest::newRow("0x5a repeated in a fixed-pitch font, 1 MB, 700 px")
            << repeated("0x5a, ", 1024 * kb) << 700 << true << true;
        QTest::newRow("entries in a fixed-pitch font, 2 MB, 250 px")
            << QByteArray::fromStdString(unitLine(2048 * kb, entry)) << 250 << true << true;
    }

    void rowsAreTheStandardBoxRows() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, boxWidth);
        QFETCH(bool, fixedPitch);
        QFETCH(bool, farAway);
        const std::string line = bytes.toStdString();
        QPlainTextEdit edit;
        if (fixedPitch)
            edit.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.resize(boxWidth, 200);
        edit.show();
        qreal width = 0;
        const std::vector<std::size_t> standard = standardRowStarts(edit, line, &width);
        QVERIFY(line.size() > XbmTextLayout::kExactLineBytes);
        XbmTextLayout layout;
        layout.setText(&line);
        layout.setFont(edit.font());
        layout.setWidth(width);
        std::vector<std::size_t> rows;
        for (std::optional<XbmTextLayout::Row> row = layout.rowOf(0); row;
             row = layout.next(*row)) {
            rows.push_back(layout.rowStart(*row));
            layout.trim();
        }
        const auto differ =
            std::mismatch(rows.begin(), rows.end(), standard.begin(), standard.end());
        QVERIFY2(differ.first == rows.end() && differ.second == standard.end(),
                 qPrintable(QString("row %1: Text1 %2, standard %3 (of %4 rows)")
                                .arg(differ.first - rows.begin())
                                .arg(differ.first == rows.end() ? -1 : qint64(*differ.first))
                                .arg(differ.second == standard.end() ? -1 : qint64(*differ.second))
                                .arg(standard.size())));
        // From the middle, backwards, the same rows.
        std::optional<XbmTextLayout::Row> row = layout.rowOf(rows[rows.size() / 2]);
        for (std::size_t i = rows.size() / 2; i > rows.size() / 2 - 200;
             --i, row = layout.previous(*row))
            QCOMPARE(layout.rowStart(*row), rows[i]);
        // Shown first far from the line's start, with nothing found before.
        if (!farAway)
            return;
        XbmTextLayout far;
        far.setText(&line);
        far.setFont(edit.font());
        far.setWidth(width);
        const std::size_t place = standard.size() * 7 / 8;
        row = far.rowOf(standard[place] + 1);
        for (std::size_t i = place; i < place + 200 && i < standard.size();
             ++i, row = far.next(*row)) {
            QVERIFY(row);
            QCOMPARE(far.rowStart(*row), standard[i]);
        }
    }

    // An edit in a line that repeats one unit: the rows walked before it
    // are kept, and those around it and after it are the standard box's
    // rows of the new text (an entry typed in, one taken out, the first
    // byte changed).
    void rowsAfterAnEditInARepeatedLine_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("inserted");
        QTest::newRow("entry typed in") << 300 * 1024 << 0 << QByteArray("0x7f, ");
        QTest::newRow("entry taken out") << 300 * 1024 + 3 << 6 << QByteArray();
        QTest::newRow("one byte typed") << 301 * 1024 + 1 << 0 << QByteArray("a");
        QTest::newRow("first byte changed") << 0 << 1 << QByteArray("1");
    }

    void rowsAfterAnEditInARepeatedLine() {
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QByteArray, inserted);
        std::string line;
        while (line.size() < 400 * 1024)
            line += "0x5a, ";
        QPlainTextEdit edit;
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.resize(333, 200);
        edit.show();
        qreal width = 0;
        standardRowStarts(edit, line, &width);
        XbmTextLayout layout;
        layout.setText(&line);
        layout.setFont(edit.font());
        layout.setWidth(width);
        for (std::optional<XbmTextLayout::Row> row = layout.rowOf(0); row; row = layout.next(*row))
            layout.trim(); // every row found once, before the edit
        line.replace(std::size_t(at), std::size_t(removed), inserted.toStdString());
        layout.setText(line, std::size_t(at));
        const std::vector<std::size_t> standard = standardRowStarts(edit, line, &width);
        const auto first = std::lower_bound(standard.begin(), standard.end(), std::size_t(at));
        const std::size_t from = std::max<std::ptrdiff_t>(0, first - standard.begin() - 100);
        std::optional<XbmTextLayout::Row> row = layout.rowOf(standard[from]);
        for (std::size_t i = from; i < from + 400 && i < standard.size();
             ++i, row = layout.next(*row)) {
            QVERIFY(row);
            QCOMPARE(layout.rowStart(*row), standard[i]);
        }
        // The rows far before it, as found before the edit.
        row = layout.rowOf(standard[from / 2]);
        for (std::size_t i = from / 2; i < from / 2 + 50; ++i, row = layout.next(*row))
            QCOMPARE(layout.rowStart(*row), standard[i]);
    }
};

QTEST_MAIN(XbmTextLayoutTest)
#include "xbmtextlayout_test.moc"
