// Peak memory of opening a file in the main window: openpeak PATH opens
// PATH as File > Open does (on the work thread for a large file, then
// painted as "Draw Image" paints) and prints the process's peak resident
// size (VmHWM) before and after, their difference, and that difference as
// a multiple of the file's size. The peak before the open is the empty
// program's: shown window, no text.
//
// bench/openpeak.sh makes a file of about 1 GiB and runs this on it.
#include "memorystats.h"
#include "shell/backgroundwork.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

using quiventa::bench::statusKb;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto fileBytes = static_cast<double>(QFileInfo(path).size());

    const std::unique_ptr<frmMain> shown = quiventa::testing::shownMainWindow();
    frmMain &window = *shown;
    QApplication::processEvents();
    const long emptyKb = statusKb("VmHWM");

    // A message box (a file error) would wait for an answer: it is closed
    // and the run fails.
    bool failed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "openpeak: %s\n", qPrintable(box->text()));
            failed = true;
            box->reject();
        }
    });
    closer.start(50);

    QElapsedTimer clock;
    clock.start();
    if (!window.openFile(path)) {
        std::fprintf(stderr, "openpeak: %s was not opened\n", argv[1]);
        return 1;
    }
    BackgroundWork &work = window.backgroundWork();
    while (work.waiting() || work.running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QApplication::processEvents();
    const double seconds = clock.elapsed() / 1000.0;
    const long peakKb = statusKb("VmHWM");
    const std::size_t textBytes = quiventa::testing::text1(window)->textView().size();
    if (failed || textBytes == 0) {
        std::fprintf(stderr, "openpeak: the file's text did not reach Text1\n");
        return 1;
    }
    std::printf("file %.1f MB opened in %.2f s; Text1 holds %.1f MB\n", fileBytes / 1e6, seconds,
                textBytes / 1e6);
    std::printf("peak resident: empty program %.1f MB, after the open %.1f MB\n", emptyKb / 1024.0,
                peakKb / 1024.0);
    std::printf("the open's peak: %.1f MB, %.2f x the file\n", (peakKb - emptyKb) / 1024.0,
                (peakKb - emptyKb) * 1024.0 / fileBytes);
    return 0;
}
