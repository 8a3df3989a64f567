// `quiventa FILE` under a real X server with a window manager: once the
// window is shown and active, it shows the file's image exactly as pasting
// the text and pressing "Draw Image" paints it, and the start-up repaints
// do not cover it.
#include "tests/support/viewerfiles.h"

#include "tests/support/pixelchecks.h"
#include "tests/support/xdotool.h"

#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

using namespace viewertest;

namespace {

// The part of the client area above the controls: the image's place.
constexpr QRect kPictureArea(0, 0, 455, 200);

} // namespace

class StartFileX11Test : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // `quiventa FILE`, stopped when the test function ends however it ends.
    struct Started : QProcess {
        explicit Started(const QString &file) { start(QUIVENTA_PROGRAM, {file}); }
        ~Started() override {
            kill();
            waitForFinished(5000);
        }
    };

    static QImage onScreen(WId window) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window, kPictureArea.x(), kPictureArea.y(), kPictureArea.width(),
                         kPictureArea.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void fileOnTheCommandLineIsDrawnOnceTheWindowIsActive_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const Sample &sample : samples())
            QTest::newRow(sample.name) << sample.bytes;
    }
    void fileOnTheCommandLineIsDrawnOnceTheWindowIsActive() {
        QFETCH(QByteArray, bytes);
        // What pasting the text and pressing "Draw Image" paints here.
        const QImage pasted =
            pasteAndDraw(bytes).canvas.copy(kPictureArea).convertToFormat(QImage::Format_RGB32);
        const QString file = writeFile(folder.filePath("start.xbm"), bytes);

        Started program(file);
        QVERIFY(program.waitForStarted(5000));
        WId window = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = quiventa::testing::visibleWindowOf(program.processId(), "Quiventa")) != 0,
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(window), pasted, 10000);
        QCOMPARE(program.state(), QProcess::Running);
    }

    // `quiventa 'bad\xff\xfename.xbm'`: the name's bytes as a shell passes
    // them (QProcess would pass them through a lossy conversion).
    void fileNameThatIsNotUtf8IsDrawn() {
        const QByteArray bytes = samples().constFirst().bytes;
        const QImage pasted =
            pasteAndDraw(bytes).canvas.copy(kPictureArea).convertToFormat(QImage::Format_RGB32);
        const QByteArray native = QFile::encodeName(folder.path()) + "/bad\xff\xfename.xbm";
        {
            std::FILE *f = std::fopen(native.constData(), "wb");
            QVERIFY(f);
            QCOMPARE(std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f),
                     static_cast<size_t>(bytes.size()));
            std::fclose(f);
        }
        const auto removeFile = qScopeGuard([&] { std::remove(native.constData()); });
        QProcess program;
        program.start("/bin/sh", {"-c", R"sh(exec "$0" "$1/$(printf 'bad\377\376name.xbm')")sh",
                                  QUIVENTA_PROGRAM, folder.path()});
        QVERIFY(program.waitForStarted(5000));
        const auto stop = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(5000);
        });
        WId window = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = quiventa::testing::visibleWindowOf(program.processId(), "Quiventa")) != 0,
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(window), pasted, 10000);
    }

    // A file that cannot be opened: the window shows, then the message
    // naming the file; the window keeps its background and an empty box.
    void unopenableFileOnTheCommandLineGivesTheMessage() {
        const QString file = folder.filePath("no-such.xbm");
        Started program(file);
        QVERIFY(program.waitForStarted(5000));
        using quiventa::testing::visibleWindowOf;
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindowOf(program.processId(), "Cannot Open File") != 0,
                                 10000);
        const WId window = visibleWindowOf(program.processId(), "Quiventa");
        QVERIFY(window != 0);
        const QImage shown = onScreen(window);
        QCOMPARE(shown.pixel(0, 0), quiventa::testing::kTopBand);
    }
};

QTEST_MAIN(StartFileX11Test)
#include "startfile_x11_test.moc"
