// textAsPasted against the real Text1: random byte strings are put on the
// clipboard as text/plain (which the box reads through Qt's QString) and
// as text/plain;charset=utf-8 (whose bytes the box converts itself) and
// pasted into the main window's text box, and what the box reads back for
// "Draw Image" must be exactly what textAsPasted gives for the same bytes.
// Only the box's public interface is used, so the test holds whatever
// widget stands behind it.
#include "core/text/pastedtext.h"
#include "shell/frmmain.h"
#include "shell/pastedbytes.h"
#include "shell/xbmtextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

#include <random>
#include <string>

namespace {

// Pieces the random strings are made of: XBM text, every kind of line
// break and the characters the box turns into one, a byte-order mark,
// control characters and NUL, valid UTF-8 of each length, and the broken
// forms that Qt's decoder replaces (lone continuation bytes, overlong
// forms, surrogates, cut-off sequences, bytes above F4).
const std::string kPieces[] = {
    "#define t_width 8",
    "0x01, ",
    "0xAB",
    " };",
    "a",
    "1",
    "\r\n",
    "\r",
    "\n",
    "\n\r",
    "\r\r\n",
    "\xE2\x80\xA8",
    "\xE2\x80\xA9",
    "\xEF\xB7\x90",
    "\xEF\xB7\x91",
    "\xEF\xBB\xBF",
    std::string(1, '\0'),
    "\t",
    "\x01",
    "\x0B",
    "\x0C",
    "\x1B",
    "\x7F",
    "\xC3\xA9",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\xEF\xBF\xBE",
    "\xEF\xBF\xBD",
    "\xC2\x85",
    "\x80",
    "\xBF",
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\x80",
    "\xED\xA0\x80",
    "\xED\xBF\xBF",
    "\xF4\x90\x80\x80",
    "\xF5\x80",
    "\xFF",
    "\xE2\x82",
    "\xF0\x9F\x98",
    "\xC3",
};

class PastedTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        window.show();
        box = window.findChild<XbmTextBox *>("Text1");
        QVERIFY(box);
    }

    void pasteMatchesTextAsPasted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        std::mt19937 random(20261222);
        for (int i = 0; i < 400; ++i) {
            std::string bytes;
            const int pieces = static_cast<int>(random() % 24);
            for (int p = 0; p < pieces; ++p) {
                if (random() % 5 == 0)
                    bytes += static_cast<char>(random() % 256); // any byte at all
                else
                    bytes += kPieces[random() % std::size(kPieces)];
            }
            addRows(QByteArray("random ") + QByteArray::number(i),
                    QByteArray(bytes.data(), qsizetype(bytes.size())));
        }
        // Texts of several of textAsPasted's pieces of 64 KiB, so that its
        // cuts between pieces fall inside sequences and line breaks.
        for (int i = 0; i < 4; ++i) {
            std::string bytes;
            while (bytes.size() < 200000)
                bytes += kPieces[random() % std::size(kPieces)];
            addRows(QByteArray("long random ") + QByteArray::number(i),
                    QByteArray(bytes.data(), qsizetype(bytes.size())));
        }
        // A mark at the very start, which Qt drops, and one after it.
        addRows("two marks", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                        "a"));
        addRows("mark then ascii", QByteArray("\xEF\xBB\xBF#define"));
        addRows("ascii then mark", QByteArray("#\xEF\xBB\xBF"));
        // Already the box's own form (CR LF only, valid UTF-8), which the
        // box takes as it is.
        addRows("own form", QByteArray("#define t_width 8\r\n0x01, \xC3\xA9\r\n"));
        // Long runs, so that any stretch-wise path of the box or of
        // textAsPasted is crossed by every kind of break.
        addRows("long", QByteArray(std::string(5000, 'x')
                                       .append("\r")
                                       .append(std::string(3000, 'y'))
                                       .append("\xC3")
                                       .c_str()));
    }

    void pasteMatchesTextAsPasted() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        box->clear();
        auto *mime = new QMimeData;
        mime->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        box->setFocus();
        box->paste();
        std::string fromBox;
        box->readTextWithCrLf(fromBox);
        const std::string expected =
            quiventa::textAsPasted(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (fromBox != expected) {
            const auto hex = [](const std::string &s) {
                return QByteArray(s.data(), qsizetype(s.size())).toHex(' ');
            };
            QFAIL(qPrintable("bytes " + bytes.toHex(' ') + "\nbox   " + hex(fromBox) + "\nours  " +
                             hex(expected)));
        }
    }

    // The bytes are taken as they are only where they are offered as
    // UTF-8; any other text comes through text().
    void utf8BytesWhereOffered() {
        QMimeData utf8;
        utf8.setData("text/plain;charset=utf-8", "a\xC3\xA9\n");
        QCOMPARE(pastedbytes::utf8Text(utf8), std::optional<QByteArray>("a\xC3\xA9\n"));
        QMimeData plain;
        plain.setText("a\u00e9");
        QCOMPARE(pastedbytes::utf8Text(plain), std::nullopt);
        QMimeData none;
        QCOMPARE(pastedbytes::utf8Text(none), std::nullopt);
        QVERIFY(pastedbytes::offersText(utf8));
        QVERIFY(pastedbytes::offersText(plain));
        QVERIFY(!pastedbytes::offersText(none));
    }

private:
    static void addRows(const QByteArray &name, const QByteArray &bytes) {
        for (const char *format : {"text/plain", "text/plain;charset=utf-8"})
            QTest::newRow((name + ", " + format).constData()) << bytes << QString(format);
    }

    frmMain window;
    XbmTextBox *box = nullptr;
};

} // namespace

QTEST_MAIN(PastedTextTest)
#include "pastedtext_test.moc"
