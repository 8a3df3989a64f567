// The pieces that Text1 lays its text out in: on random texts with long
// lines, line breaks and multi-byte characters at every place near the
// pieces' limits, walking forward and back gives the same pieces, they
// cover every character once, and each position finds its own piece. On
// long lines with a word or a grapheme cluster across every place where a
// cut may fall, no piece and no row starts inside a cluster or a word.
#include "core/text/pastedtext.h"
#include "shell/xbmtextlayout.h"

#include <QRandomGenerator>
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
};

QTEST_MAIN(XbmTextLayoutTest)
#include "xbmtextlayout_test.moc"
