// `quiventa FILE` on a real desktop shows the file's image exactly as
// pasting the text and pressing "Draw Image" paints it, whatever the window
// manager does: under Xvfb with openbox (the window is activated), under
// Xvfb without a window manager and under weston's headless compositor
// (nothing ever activates it). The name may be relative, hold spaces or be
// a file:// URL.
//
// On Wayland this test itself runs offscreen (-platform offscreen) and
// only the program is a Wayland client: the screen is read with
// weston-screenshooter and the picture found in it.
#include "tests/support/viewerfiles.h"

#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "shell/programwindow.h"
#include "tests/support/desktopscreen.h"
#include "tests/support/pixelchecks.h"
#include "tests/support/xdotool.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>

using namespace viewertest;
using quiventa::testing::kScreenTimeout;

namespace {

// The part of the client area above the controls: the image's place.
constexpr QRect kPictureArea(0, 0, 455, 200);

// How the desktop treats a new window.
enum class Desktop { X11WithWindowManager, X11Alone, Wayland };

Desktop desktop() {
    if (quiventa::testing::onWayland())
        return Desktop::Wayland;
    return qEnvironmentVariableIsSet("QUIVENTA_NO_WINDOW_MANAGER") ? Desktop::X11Alone
                                                                   : Desktop::X11WithWindowManager;
}

// What the picture area shows once "Draw Image" has drawn the bytes, a
// repaint event has covered the image and "Draw Image" drew it again: the
// background is then drawn in pixels, not in the twips of the start. Made
// the way the window makes it, on a canvas of the window's size.
QImage drawnAgainAfterARepaint(const QByteArray &bytes) {
    const std::string text = pasteAndDraw(bytes).text;
    QWidget host;
    host.resize(455, 385);
    Canvas canvas(&host);
    canvas.usePixels();
    programwindow::paintBackground(canvas);
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    quiventa::drawDigits(quiventa::parseXbmText(text), canvas, penX, penY);
    return canvas.image().copy(kPictureArea).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class StartFileDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // `quiventa ARGUMENT` in the test's folder, stopped when the test
    // function ends however it ends.
    struct Started : QProcess {
        Started(const QString &argument, const QString &folder)
            : Started(QUIVENTA_PROGRAM, {argument}, folder) {}
        Started(const QString &program, const QStringList &arguments, const QString &folder) {
            setWorkingDirectory(folder);
            start(program, arguments);
        }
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

    // Starts the program with `argument` in `folder`, waits until its window
    // shows one of `pictures` and the program still runs.
    void expectShown(const QString &argument, const QList<QImage> &pictures) {
        Started program(argument, folder.path());
        expectShown(program, pictures);
    }
    void expectShown(Started &program, const QList<QImage> &pictures) {
        QVERIFY(program.waitForStarted(5000));
        if (desktop() == Desktop::Wayland) {
            // Where the compositor put the window is found in its screen.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QImage screen = quiventa::testing::screenshot();
                    return std::any_of(pictures.begin(), pictures.end(), [&](const QImage &p) {
                        return quiventa::testing::placeOf(screen, p).has_value();
                    });
                },
                kScreenTimeout));
        } else {
            WId window = 0;
            QTRY_VERIFY_WITH_TIMEOUT(
                (window = quiventa::testing::visibleWindowOf(program.processId(), "Quiventa")) != 0,
                kScreenTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(pictures.contains(onScreen(window)), kScreenTimeout);
        }
        QCOMPARE(program.state(), QProcess::Running);
    }

    // What the window may show at the end of its start: the picture over
    // the start's background, or the picture drawn again after a later
    // repaint of the start (a second exposure, the first activation),
    // whose background is drawn in pixels.
    static QList<QImage> startPictures(const QByteArray &bytes) {
        return {pasteAndDraw(bytes).canvas.copy(kPictureArea).convertToFormat(QImage::Format_RGB32),
                drawnAgainAfterARepaint(bytes)};
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        qInfo("desktop: %s", desktop() == Desktop::Wayland    ? "Wayland"
                             : desktop() == Desktop::X11Alone ? "X11 without a window manager"
                                                              : "X11 with openbox");
    }

    void fileOnTheCommandLineIsShownWithoutWaitingForActivation_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const Sample &sample : samples())
            QTest::newRow(sample.name) << sample.bytes;
    }
    void fileOnTheCommandLineIsShownWithoutWaitingForActivation() {
        QFETCH(QByteArray, bytes);
        const QString file = writeFile(folder.filePath("start.xbm"), bytes);
        expectShown(file, startPictures(bytes));
    }

    // The ways a terminal or a file manager names the file.
    void everyWayOfNamingTheFileOpensIt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argument");
        const QString spaced = "with two  spaces.xbm";
        const QString absolute = QDir(folder.path()).filePath(spaced);
        QTest::newRow("relative") << "plain.xbm"
                                  << "plain.xbm";
        QTest::newRow("relative in a folder") << "sub/in folder"
                                              << "./sub/in folder";
        QTest::newRow("spaces") << spaced << absolute;
        QTest::newRow("file URL, percent-encoded")
            << spaced << QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded());
        QTest::newRow("file URL with localhost")
            << "100% sure.xbm"
            << "file://localhost" + QString::fromLatin1(QUrl::toPercentEncoding(
                                        QDir(folder.path()).filePath("100% sure.xbm"), "/"));
    }
    void everyWayOfNamingTheFileOpensIt() {
        QFETCH(QString, name);
        QFETCH(QString, argument);
        QVERIFY(QDir(folder.path()).mkpath("sub"));
        const QByteArray bytes = samples().constFirst().bytes;
        writeFile(QDir(folder.path()).filePath(name), bytes);
        expectShown(argument, startPictures(bytes));
    }

    // `quiventa 'bad\xff\xfename.xbm'`: the name's bytes as a shell passes
    // them (QProcess would pass them through a lossy conversion).
    void fileNameThatIsNotUtf8IsDrawn() {
        const QByteArray bytes = samples().constFirst().bytes;
        const QByteArray native = QFile::encodeName(folder.path()) + "/bad\xff\xfename.xbm";
        {
            std::FILE *f = std::fopen(native.constData(), "wb");
            QVERIFY(f);
            QCOMPARE(std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f),
                     static_cast<size_t>(bytes.size()));
            std::fclose(f);
        }
        const auto removeFile = qScopeGuard([&] { std::remove(native.constData()); });
        Started program("/bin/sh",
                        {"-c", R"sh(exec "$0" "$1/$(printf 'bad\377\376name.xbm')")sh",
                         QUIVENTA_PROGRAM, folder.path()},
                        folder.path());
        expectShown(program, startPictures(bytes));
    }

    // A file that cannot be opened: the window shows, then the message
    // naming the file; the window keeps its background and an empty box.
    void unopenableFileOnTheCommandLineGivesTheMessage() {
        if (desktop() == Desktop::Wayland)
            QSKIP("a Wayland client cannot find another program's windows");
        const QString file = folder.filePath("no-such.xbm");
        Started program(file, folder.path());
        QVERIFY(program.waitForStarted(5000));
        using quiventa::testing::visibleWindowOf;
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindowOf(program.processId(), "Cannot Open File") != 0,
                                 kScreenTimeout);
        const WId window = visibleWindowOf(program.processId(), "Quiventa");
        QVERIFY(window != 0);
        // The background reaches the screen in its own time (a sanitizer
        // build is slow): wait for it rather than take the first look.
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(window).pixel(0, 0), quiventa::testing::kTopBand,
                                  kScreenTimeout);
    }
};

QTEST_MAIN(StartFileDesktopTest)
#include "startfile_desktop_test.moc"
