// The pieces that Text1 lays its text out in: on random texts with long
// lines, line breaks and multi-byte characters at every place near the
// pieces' limits, walking forward and back gives the same pieces, they
// cover every character once, and each position finds its own piece.
#include "core/text/pastedtext.h"
#include "shell/xbmtextlayout.h"

#include <QRandomGenerator>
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
};

QTEST_MAIN(XbmTextLayoutTest)
#include "xbmtextlayout_test.moc"
