// Speed of the paths that a very large paste goes through: decoding,
// painting onto the main window's canvas, the whole "Draw Image" click,
// and the text box taking the paste and giving it back; beside Qt's own
// XBM decoder on the same image.
//
// QUIVENTA_BENCH_SIDE=64 (any side) shrinks the large image, so that a smoke
// run of every benchmark takes moments.
#include "shell/canvas.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "tests/support/countingsurface.h"
#include "tests/support/paste.h"
#include "xbminput.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

using quiventa::bench::XbmTextShape;
using quiventa::testing::pasteInto;

namespace {

int largeSide() {
    const QByteArray side = qgetenv("QUIVENTA_BENCH_SIDE");
    const int value = side.isEmpty() ? 0 : side.toInt();
    return value > 0 ? value : quiventa::bench::kLargeSide;
}

XbmTextShape largeShape(std::string_view lineBreak = "\r\n") {
    XbmTextShape shape;
    shape.width = shape.height = largeSide();
    shape.lineBreak = lineBreak;
    return shape;
}

XbmTextShape windowShape() {
    XbmTextShape shape;
    shape.width = quiventa::bench::kWindowWidth;
    shape.height = quiventa::bench::kWindowHeight;
    return shape;
}

const std::string &largeText() {
    static const std::string text = quiventa::bench::makeXbmText(largeShape());
    return text;
}

const std::string &largeTextLf() {
    static const std::string text = quiventa::bench::makeXbmText(largeShape("\n"));
    return text;
}

const std::string &windowText() {
    static const std::string text = quiventa::bench::makeXbmText(windowShape());
    return text;
}

const quiventa::XbmDigits &largeImage() {
    static const quiventa::XbmDigits image = quiventa::parseXbmText(largeText());
    return image;
}

std::int64_t countLines(const quiventa::XbmDigits &image) {
    quiventa::testing::CountingSurface counter;
    std::int16_t x = 0, y = 0;
    quiventa::drawDigits(image, counter, x, y);
    return counter.lines;
}

std::unique_ptr<frmMain> shownWindow(QSize size = QSize()) {
    auto window = std::make_unique<frmMain>();
    if (size.isValid())
        window->resize(size);
    window->show();
    QApplication::processEvents();
    return window;
}

XbmTextBox *text1(frmMain &window) { return window.findChild<XbmTextBox *>("Text1"); }

void setBytes(benchmark::State &state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}

// Decoding ------------------------------------------------------------------

void BM_ParseXbmText(benchmark::State &state, const std::string &(*text)()) {
    const std::string &input = text();
    for (auto _ : state) {
        quiventa::XbmDigits image = quiventa::parseXbmText(input);
        benchmark::DoNotOptimize(image.digits.data());
    }
    setBytes(state, input.size());
}
BENCHMARK_CAPTURE(BM_ParseXbmText, large_4096x4096, largeText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseXbmText, window_455x208, windowText)->Unit(benchmark::kMicrosecond);

// Qt's reader against ours on the same image, alternating in every
// iteration so that both see the same machine state. The iteration time is
// Qt's; the counters give our time and the ratio of the two.
void BM_QtXbmReader(benchmark::State &state) {
    const QByteArray data = QByteArray::fromStdString(largeTextLf());
    const std::string &ours = largeText();
    {
        // Both readers must see the same picture, or the comparison means
        // nothing.
        QImage image;
        image.loadFromData(data, "XBM");
        const quiventa::XbmDigits &digits = largeImage();
        if (image.width() != largeSide() || image.height() != largeSide()) {
            state.SkipWithError("Qt did not read the benchmark image");
            return;
        }
        const int rowDigits = 2 * ((largeSide() + 7) / 8);
        for (int y : {0, largeSide() / 2, largeSide() - 1})
            for (int x = 0; x < largeSide(); ++x) {
                const char d = digits.digits[static_cast<std::size_t>(y) * rowDigits + x / 4];
                const int value = d <= '9' ? d - '0' : d - 'A' + 10;
                const bool black = (value >> (3 - x % 4)) & 1;
                if ((qGray(image.pixel(x, y)) < 128) != black) {
                    state.SkipWithError("Qt and Quiventa read different pictures");
                    return;
                }
            }
    }
    using Clock = std::chrono::steady_clock;
    double qtSeconds = 0, ourSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QImage image;
        image.loadFromData(data, "XBM");
        benchmark::DoNotOptimize(image.constBits());
        const auto t1 = Clock::now();
        quiventa::XbmDigits digits = quiventa::parseXbmText(ours);
        benchmark::DoNotOptimize(digits.digits.data());
        const auto t2 = Clock::now();
        const double qt = std::chrono::duration<double>(t1 - t0).count();
        qtSeconds += qt;
        ourSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(qt);
    }
    setBytes(state, static_cast<std::size_t>(data.size()));
    const double n = static_cast<double>(state.iterations());
    state.counters["quiventa_ms"] = 1e3 * ourSeconds / n;
    state.counters["quiventa_per_qt"] = ourSeconds / qtSeconds;
    state.counters["times_faster"] = qtSeconds / ourSeconds;
}
BENCHMARK(BM_QtXbmReader)->UseManualTime()->Unit(benchmark::kMillisecond);

// Painting ------------------------------------------------------------------

// The decoded large image painted onto a real main window's canvas: at the
// window's own size, where most of the image falls outside the client area,
// and on a window large enough to show all of it (a 64 MB framebuffer, far
// beyond the caches, so that one bounds the pixel stores).
void BM_DrawDigits(benchmark::State &state, bool wholeImageVisible) {
    const quiventa::XbmDigits &image = largeImage();
    const std::int64_t lines = countLines(image);
    auto window = shownWindow(wholeImageVisible ? QSize(largeSide(), largeSide()) : QSize());
    Canvas &canvas = window->canvas();
    canvas.usePixels();
    for (auto _ : state) {
        std::int16_t penX = 0, penY = 0;
        quiventa::drawDigits(image, canvas, penX, penY);
        benchmark::DoNotOptimize(penY);
    }
    QApplication::processEvents();
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(lines * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["canvas_px"] = canvas.image().width();
}
BENCHMARK_CAPTURE(BM_DrawDigits, window_size, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawDigits, whole_image_visible, true)->Unit(benchmark::kMillisecond);

// The text box -------------------------------------------------------------

// Pasting the large text into an empty Text1 through its paste path.
void BM_PasteIntoText1(benchmark::State &state) {
    auto window = shownWindow();
    XbmTextBox *box = text1(*window);
    const QString text = QString::fromStdString(largeText());
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        QApplication::clipboard()->setText(text);
        state.ResumeTiming();
        box->paste();
    }
    if (box->textWithCrLf() != largeText())
        state.SkipWithError("the paste did not arrive whole");
    setBytes(state, largeText().size());
}
BENCHMARK(BM_PasteIntoText1)->Unit(benchmark::kMillisecond);

// Reading the pasted text back as the reader's input: into a new string,
// and into the storage of the last reading as "Draw Image" does.
void BM_TextWithCrLf(benchmark::State &state, bool reuse) {
    auto window = shownWindow();
    XbmTextBox *box = text1(*window);
    pasteInto(box, QString::fromStdString(largeText()));
    std::string text;
    for (auto _ : state) {
        if (reuse)
            box->readTextWithCrLf(text);
        else
            text = box->textWithCrLf();
        benchmark::DoNotOptimize(text.data());
    }
    if (text != largeText())
        state.SkipWithError("the text box gave back another text");
    setBytes(state, largeText().size());
}
BENCHMARK_CAPTURE(BM_TextWithCrLf, new_string, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextWithCrLf, reused_storage, true)->Unit(benchmark::kMillisecond);

// The whole click ----------------------------------------------------------

// "Draw Image" on a main window whose text box holds the large paste:
// reading Text1, decoding, painting. Qt's repaint of the window afterwards
// runs between iterations, outside the timing.
void BM_DrawImageClick(benchmark::State &state) {
    auto window = shownWindow();
    pasteInto(text1(*window), QString::fromStdString(largeText()));
    QApplication::processEvents();
    auto *draw = window->findChild<QPushButton *>("Command1");
    for (auto _ : state) {
        draw->click();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (window->lastText() != largeText())
        state.SkipWithError("the click did not read the whole text");
    setBytes(state, largeText().size());
}
BENCHMARK(BM_DrawImageClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
