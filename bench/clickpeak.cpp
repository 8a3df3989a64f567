// Peak memory of the "Draw Image" click on a large paste, for measuring
// with /usr/bin/time -v: clickpeak CLICKS [SIDE] pastes a SIDE x SIDE image
// (4096 unless given) into a main window's text box, then clicks
// "Draw Image" CLICKS times. Run once with 0 clicks and once with some, the
// difference of the two maximum resident sizes is what the clicks need.
//
// The text reaches the text box in pieces through the clipboard and the
// box's paste path, so that setting up never holds the whole text twice and
// the process's peak is the click's, not the set-up's. On Linux the program
// also prints the peak above the resting size that it measures itself.
#include "memorystats.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "tests/support/programwindows.h"
#include "xbminput.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using quiventa::bench::resetPeak;
using quiventa::bench::statusKb;

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s CLICKS [SIDE]\n", argv[0]);
        return 2;
    }
    const int clicks = std::atoi(argv[1]);
    quiventa::bench::XbmTextShape shape;
    if (argc == 3)
        shape.width = shape.height = std::atoi(argv[2]);

    const std::unique_ptr<frmMain> shown = quiventa::testing::shownMainWindow();
    frmMain &window = *shown;
    XbmTextBox *box = quiventa::testing::text1(window);
    std::size_t textBytes = 0;
    quiventa::bench::forEachXbmPiece(shape, 1 << 20, [&](std::string_view piece) {
        QApplication::clipboard()->setText(
            QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
        box->paste();
        textBytes += piece.size();
    });
    QApplication::clipboard()->clear();
    QApplication::processEvents();

    QPushButton *draw = quiventa::testing::button(window, "Command1");
    for (int i = 0; i < clicks; ++i) {
        const long resting = statusKb("VmRSS");
        const bool measured = resetPeak();
        draw->click();
        const long peak = statusKb("VmHWM");
        QApplication::processEvents();
        if (window.lastTextSize() != textBytes) {
            std::fprintf(stderr, "click %d read %zu bytes instead of %zu\n", i + 1,
                         window.lastTextSize(), textBytes);
            return 1;
        }
        if (measured && resting > 0 && peak > 0)
            std::printf("click %d: peak %.1f MB above the resting %.1f MB, %.2f x the text\n",
                        i + 1, (peak - resting) / 1024.0, resting / 1024.0,
                        (peak - resting) * 1024.0 / static_cast<double>(textBytes));
    }
    std::printf("text %.1f MB in the text box, %d clicks\n", textBytes / 1e6, clicks);
    return 0;
}
