// The program's two message boxes as the screen shows them: a screenshot of
// the root window (xwd -root, what screenshot tools take) must hold the
// box's text, icon and button inside its client area, the same pixels as
// the X server's framebuffer. Runs under Xvfb with openbox.
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/programwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <array>
#include <cstdio>
#include <functional>
#include <set>

using namespace quiventa::testing;

namespace {

// A screen dump in xwd's format (ZPixmap, 24 or 32 bits a pixel, true or
// direct colour) turned into an image, pixel by pixel as a viewer shows it.
QImage decodeXwd(const QByteArray &dump, QString &error) {
    constexpr int kFields = 25;
    if (dump.size() < kFields * 4) {
        error = "short dump";
        return {};
    }
    std::array<quint32, kFields> field{};
    for (int i = 0; i < kFields; ++i)
        field[i] = qFromBigEndian<quint32>(dump.constData() + 4 * i);
    const quint32 headerSize = field[0], format = field[2], width = field[4], height = field[5],
                  byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12],
                  visualClass = field[13], colours = field[19];
    const std::array<quint32, 3> masks{field[14], field[15], field[16]};
    const qint64 start = qint64(headerSize) + 12 * qint64(colours);
    constexpr quint32 kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
    if (format != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        (visualClass != kTrueColor && visualClass != kDirectColor) ||
        start + qint64(bytesPerLine) * height > dump.size()) {
        error = QStringLiteral("unexpected dump: format %1, %2 bits, visual class %3")
                    .arg(format)
                    .arg(bitsPerPixel)
                    .arg(visualClass);
        return {};
    }
    std::array<int, 3> shifts{};
    for (int c = 0; c < 3; ++c)
        shifts[c] = masks[c] ? qCountTrailingZeroBits(masks[c]) : 0;
    // Direct colour goes through the dump's colormap, channel by channel.
    std::array<std::array<int, 256>, 3> lookup{};
    for (auto &channel : lookup)
        for (int i = 0; i < 256; ++i)
            channel[i] = i;
    if (visualClass == kDirectColor) {
        for (quint32 i = 0; i < colours; ++i) {
            const char *entry = dump.constData() + headerSize + 12 * i;
            const quint32 pixel = qFromBigEndian<quint32>(entry);
            for (int c = 0; c < 3; ++c) {
                const quint32 index = (pixel & masks[c]) >> shifts[c];
                if (index < 256)
                    lookup[c][index] = qFromBigEndian<quint16>(entry + 4 + 2 * c) >> 8;
            }
        }
    }
    const int step = int(bitsPerPixel / 8);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto *line =
            reinterpret_cast<const uchar *>(dump.constData() + start + qint64(y) * bytesPerLine);
        for (quint32 x = 0; x < width; ++x) {
            quint32 pixel = 0;
            for (int b = 0; b < step; ++b) {
                const quint32 byte = line[x * step + b];
                pixel |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (step - 1 - b));
            }
            std::array<int, 3> rgb{};
            for (int c = 0; c < 3; ++c)
                rgb[c] = lookup[c][((pixel & masks[c]) >> shifts[c]) & 0xFF];
            image.setPixel(int(x), int(y), qRgb(rgb[0], rgb[1], rgb[2]));
        }
    }
    return image;
}

int colourCount(const QImage &image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Runs `inspect` on the modal message box that `action` opens, while it is
// open, then closes it with its OK button. False when no box appeared.
bool whileBoxIsOpen(const std::function<void()> &action,
                    const std::function<void(QMessageBox *)> &inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        inspect(box);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    // A box that stays open past the checks is closed, so the test ends.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    deadline.start(20000);
    action();
    return seen;
}

} // namespace

class MessageBoxX11Test : public QObject, ProgramWindows {
    Q_OBJECT

    QString xwd;

    // Checks the open box `box` on the screen: its client area in a root
    // window screenshot equals the framebuffer there and shows the box's
    // content, the OK button's caption included.
    void checkOnScreen(QMessageBox *box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QRect client(box->mapToGlobal(QPoint(0, 0)), box->size());
        QScreen *screen = box->screen();
        // The box has drawn itself once the framebuffer holds its button.
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        const QRect button(ok->mapTo(box, QPoint(0, 0)), ok->size());
        QTRY_VERIFY(
            colourCount(
                screen->grabWindow(0, client.x(), client.y(), client.width(), client.height())
                    .toImage()
                    .copy(button)) > 2);
        const QImage held =
            screen->grabWindow(0, client.x(), client.y(), client.width(), client.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);

        QProcess dumper;
        dumper.start(xwd, {"-root", "-silent"});
        QVERIFY(dumper.waitForFinished(10000));
        QCOMPARE(dumper.exitCode(), 0);
        QString error;
        const QImage root = decodeXwd(dumper.readAllStandardOutput(), error);
        QVERIFY2(!root.isNull(), qPrintable(error));
        const QImage shown = root.copy(client);

        const int colours = colourCount(shown);
        QVERIFY2(colours > 1,
                 qPrintable(QStringLiteral("the box's client area shows one colour, %1")
                                .arg(rgbText(shown.pixel(0, 0)))));
        QVERIFY2(colourCount(shown.copy(button)) > 2,
                 qPrintable(QStringLiteral("the OK button shows %1 colours")
                                .arg(colourCount(shown.copy(button)))));
        QVERIFY2(shown == held, qPrintable("from the screen's pixels to the screenshot's: " +
                                           firstDifference(held, shown)));
    }

    void expectBox(const std::function<void()> &action, const QString &title) {
        bool checked = false;
        const bool seen = whileBoxIsOpen(action, [&](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), title);
            checkOnScreen(box);
            checked = true;
        });
        QVERIFY2(seen, "no message box appeared");
        QVERIFY(checked);
    }

private slots:
    void initTestCase() { xwd = QStandardPaths::findExecutable("xwd"); }

    void init() { QVERIFY(openMainWindow(WaitFor::Active, QPoint(100, 100))); }
    void cleanup() { QVERIFY(closeWindows()); }

    // "Draw Image" with the text box empty; the box opens over the main
    // window, wholly inside it.
    void missingXbmFileBoxIsOnScreen() {
        expectBox([&] { button("Command1")->click(); }, "Missing XBM File");
    }

    // "System Info..." with no tool to be found: the lookup searches PATH,
    // here an empty folder.
    void systemInformationBoxIsOnScreen() {
        QVERIFY(pressAbout());
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QDir::toNativeSeparators(empty.path()).toLocal8Bit());
        expectBox([&] { about->findChild<QPushButton *>("cmdSysInfo")->click(); }, "Quiventa");
        qputenv("PATH", path);
    }
};

// Without xwd there is no screenshot to check: the test is skipped (77).
int main(int argc, char *argv[]) {
    if (QStandardPaths::findExecutable("xwd").isEmpty()) {
        std::fprintf(stderr, "SKIP: xwd (package x11-apps) is not installed\n");
        return 77;
    }
    QApplication app(argc, argv);
    MessageBoxX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "messagebox_x11_test.moc"
