/*
 * Takes a picture of the desktop's screen and looks in it for a widget's own pixels. The picture
 * comes from weston-screenshooter on Wayland and from Qt's screen grab elsewhere. All images are
 * brought to RGB32, so that the search can compare rows as plain bytes. The wait at the end takes
 * a fresh screenshot for each try.
 */
#include "desktopscreen.h"

#include "programwindows.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstring>

namespace quiventa::testing {

// The desktop's, which a test running offscreen beside a Wayland program
// learns from the environment.
bool onWayland() {
    return QGuiApplication::platformName().startsWith("wayland") ||
           qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("wayland");
}

namespace {

// weston-screenshooter writes wayland-screenshot-DATE.png into its working
// folder; each call gets a folder of its own.
QImage westonScreenshot() {
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    // Looked up once: a test may empty PATH for the program under test.
    static const QString program = QStandardPaths::findExecutable("weston-screenshooter");
    // Declared after the folder, so destroyed before it: a shooter still running after the timeout
    // is killed before its working folder goes.
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(program, {});
    // A program that was not found or did not start ends here too, as the wait then returns false.
    if (!shooter.waitForFinished(10000) || shooter.exitStatus() != QProcess::NormalExit ||
        shooter.exitCode() != 0) {
        qWarning("weston-screenshooter failed: %s", shooter.readAllStandardError().constData());
        return {};
    }
    const QStringList shots = QDir(folder.path()).entryList({"*.png"}, QDir::Files);
    if (shots.size() != 1)
        return {};
    return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage screenshot() {
    if (onWayland())
        return westonScreenshot();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

std::optional<QPoint> placeOf(const QImage &picture, const QImage &part) {
    const QImage whole = picture.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = part.convertToFormat(QImage::Format_RGB32);
    // A null `part` has no first row to read below; a null `picture` has width 0 and so counts as
    // too small.
    if (wanted.isNull() || whole.width() < wanted.width() || whole.height() < wanted.height())
        return std::nullopt;
    // Four bytes a pixel, without any padding at the row's end.
    const std::size_t rowBytes = static_cast<std::size_t>(wanted.width()) * 4;
    const auto *first = reinterpret_cast<const QRgb *>(wanted.constScanLine(0));
    for (int y = 0; y + wanted.height() <= whole.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
        for (int x = 0; x + wanted.width() <= whole.width(); ++x) {
            // The first pixel rules out most places before a whole row is compared.
            if (row[x] != first[0] || std::memcmp(row + x, first, rowBytes) != 0)
                continue;
            bool all = true;
            for (int r = 1; r < wanted.height() && all; ++r)
                all = std::memcmp(reinterpret_cast<const QRgb *>(whole.constScanLine(y + r)) + x,
                                  wanted.constScanLine(r), rowBytes) == 0;
            if (all)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

QImage rendering(QWidget *widget, const QRect &area) {
    QImage image = widget->grab(area.isEmpty() ? widget->rect() : area).toImage();
    // Changes only the scale noted in the image; its device pixels stay as grabbed.
    image.setDevicePixelRatio(1.0);
    return image.convertToFormat(QImage::Format_RGB32);
}

bool screenShows(const QImage &part) {
    // A failed screenshot is a null image, in which nothing is found, so it just leads to another
    // try.
    return QTest::qWaitFor([&] { return placeOf(screenshot(), part).has_value(); }, kScreenTimeout);
}

} // namespace quiventa::testing
