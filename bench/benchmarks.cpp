// Speed of the paths that a very large paste goes through: decoding,
// painting onto the main window's canvas, the whole "Draw Image" click,
// and the text box taking the paste and giving it back; beside Qt's own
// XBM decoder on the same image.
//
// QUIVENTA_BENCH_SIDE=64 (any side) shrinks the large image, so that a smoke
// run of every benchmark takes moments.
#include "core/check/checkedtext.h"
#include "core/memory/freedmemory.h"
#include "core/picture/renderpicture.h"
#include "core/text/textstorage.h"
#include "core/xbm/bitmappainter.h"
#include "core/xbm/xbmreader.h"
#include "memorystats.h"
#include "shell/backgroundwork.h"
#include "shell/canvas.h"
#include "shell/checkpicturepane.h"
#include "shell/checkwindow.h"
#include "shell/frmmain.h"
#include "shell/latestwork.h"
#include "shell/xbmtextbox.h"
#include "tests/support/countingsurface.h"
#include "tests/support/paste.h"
#include "tests/support/programwindows.h"
#include "xbminput.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#if defined(__linux__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using quiventa::bench::XbmTextShape;
using quiventa::testing::button;
using quiventa::testing::pasteInto;
using quiventa::testing::shownMainWindow;
using quiventa::testing::text1;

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

using quiventa::bench::resetPeak;
using quiventa::bench::statusKb;

// Runs the window's events until none is left to handle (a zero timer
// fires once the queue is empty).
void runToIdle() {
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    while (!idle)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The milliseconds from a gesture until the window is idle again.
template <typename Gesture> double msToIdle(Gesture gesture) {
    QElapsedTimer timer;
    timer.start();
    gesture();
    runToIdle();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The processor time the process has used, in seconds.
double processorSeconds() {
#if defined(__linux__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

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

// The 212 MB text (16384 x 16384; QUIVENTA_BENCH_SIDE x 4 on a side).
const std::string &hugeText() {
    static const std::string text = [] {
        quiventa::bench::XbmTextShape shape = largeShape();
        shape.width *= 4;
        shape.height *= 4;
        return quiventa::bench::makeXbmText(shape);
    }();
    return text;
}

// parseXbmText on one core (its threshold out of reach) or as by default.
quiventa::XbmDigits parseOnOneCore(const std::string &input) {
    quiventa::setParallelReadingThreshold(SIZE_MAX);
    quiventa::XbmDigits digits = quiventa::parseXbmText(input);
    quiventa::setParallelReadingThreshold(quiventa::kParallelReadingBytes);
    return digits;
}

// The huge text read as parseXbmText does by default (several cores), and
// on one core as before, as separate benchmarks.
void BM_ParseHugeText(benchmark::State &state) {
    const std::string &input = hugeText();
    const bool oneCore = state.range(0) == 1;
    for (auto _ : state) {
        quiventa::XbmDigits image = oneCore ? parseOnOneCore(input) : quiventa::parseXbmText(input);
        benchmark::DoNotOptimize(image.digits.data());
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_ParseHugeText)
    ->ArgName("one_core")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One core against several on the same text, alternating in every
// iteration so that both see the same state of the loaded machine: the
// iteration time is the several cores' (`parts` of them, 0 for one a core),
// from `threshold` bytes of data on (kParallelReadingBytes: the default);
// the counters give the one core's time and the ratio of the two.
void parseSideBySide(benchmark::State &state, const std::string &input, std::size_t threshold) {
    using Clock = std::chrono::steady_clock;
    const auto parts = static_cast<unsigned>(state.range(0));
    double oneSeconds = 0, severalSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            const quiventa::XbmDigits one = parseOnOneCore(input);
            benchmark::DoNotOptimize(one.digits.data());
        }
        const auto t1 = Clock::now();
        quiventa::setParallelReadingThreshold(threshold);
        quiventa::setParallelReadingParts(parts);
        {
            const quiventa::XbmDigits several = quiventa::parseXbmText(input);
            benchmark::DoNotOptimize(several.digits.data());
        }
        quiventa::setParallelReadingParts(0);
        quiventa::setParallelReadingThreshold(quiventa::kParallelReadingBytes);
        const auto t2 = Clock::now();
        oneSeconds += std::chrono::duration<double>(t1 - t0).count();
        const double several = std::chrono::duration<double>(t2 - t1).count();
        severalSeconds += several;
        state.SetIterationTime(several);
    }
    setBytes(state, input.size());
    const double n = static_cast<double>(state.iterations());
    state.counters["one_core_ms"] = 1e3 * oneSeconds / n;
    state.counters["times_faster"] = oneSeconds / severalSeconds;
}
// The 212 MB text as by default, against one core.
void BM_ParseHugeTextSideBySide(benchmark::State &state) {
    parseSideBySide(state, hugeText(), quiventa::kParallelReadingBytes);
}
BENCHMARK(BM_ParseHugeTextSideBySide)
    ->ArgName("parts")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// The 13 MB text read on several cores all the same, against one core
// (which it is read on by default: below the threshold).
void BM_ParseLargeTextSideBySide(benchmark::State &state) {
    parseSideBySide(state, largeText(), 0);
}
BENCHMARK(BM_ParseLargeTextSideBySide)
    ->ArgName("parts")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The 13 MB text on one core, beside the default above.
void BM_ParseLargeTextOneCore(benchmark::State &state) {
    const std::string &input = largeText();
    for (auto _ : state) {
        quiventa::XbmDigits image = parseOnOneCore(input);
        benchmark::DoNotOptimize(image.digits.data());
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_ParseLargeTextOneCore)->Unit(benchmark::kMillisecond);

// The renderer on the same text: decoding straight to the picture's rows,
// as quiventa-check --render and the check do.
void BM_RenderXbmText(benchmark::State &state) {
    const std::string &input = largeText();
    for (auto _ : state) {
        quiventa::Picture picture = quiventa::renderXbmText(input);
        benchmark::DoNotOptimize(picture.height());
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_RenderXbmText)->Unit(benchmark::kMillisecond);

// The floor for any reader: one memchr pass over the same text, for a byte
// that it does not hold, so that every byte is looked at once.
void BM_MemchrFloor(benchmark::State &state) {
    const std::string &input = largeText();
    for (auto _ : state) {
        const void *found = std::memchr(input.data(), '\0', input.size());
        benchmark::DoNotOptimize(found);
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond);

// The 13 MB text fits in the caches of a large processor, where memchr runs
// at cache speed, not memory speed. The same two with the caches emptied
// (by writing a buffer far larger than them) before every iteration, so
// that the text comes from memory as after a paste of a larger one.
void evictCaches() {
    static std::vector<char> sweep(128u << 20);
    static char value = 0;
    std::memset(sweep.data(), ++value, sweep.size());
    benchmark::ClobberMemory();
}

void BM_ParseXbmTextFromMemory(benchmark::State &state) {
    const std::string &input = largeText();
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        quiventa::XbmDigits image = quiventa::parseXbmText(input);
        benchmark::DoNotOptimize(image.digits.data());
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_ParseXbmTextFromMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemchrFloorFromMemory(benchmark::State &state) {
    const std::string &input = largeText();
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        const void *found = std::memchr(input.data(), '\0', input.size());
        benchmark::DoNotOptimize(found);
    }
    setBytes(state, input.size());
}
BENCHMARK(BM_MemchrFloorFromMemory)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ParseXbmText, window_455x208, windowText)->Unit(benchmark::kMicrosecond);

// Qt's reader against ours on the same image, alternating in every
// iteration so that both see the same machine state. The iteration time is
// Qt's; the counters give our time and the ratio of the two.
// Times one of Qt's ways of reading the image (`readWithQt`, the manual time
// of each iteration) against parseXbmText on `ours` in the same iteration,
// and gives our time and both ratios as counters.
template <typename ReadWithQt>
void timeAgainstQt(benchmark::State &state, const std::string &ours, std::size_t bytes,
                   ReadWithQt readWithQt) {
    using Clock = std::chrono::steady_clock;
    double qtSeconds = 0, ourSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QImage image = readWithQt();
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
    setBytes(state, bytes);
    const double n = static_cast<double>(state.iterations());
    state.counters["quiventa_ms"] = 1e3 * ourSeconds / n;
    state.counters["quiventa_per_qt"] = ourSeconds / qtSeconds;
    state.counters["times_faster"] = qtSeconds / ourSeconds;
}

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
    timeAgainstQt(state, ours, static_cast<std::size_t>(data.size()), [&] {
        QImage image;
        image.loadFromData(data, "XBM");
        return image;
    });
}
BENCHMARK(BM_QtXbmReader)->UseManualTime()->Unit(benchmark::kMillisecond);

// Qt's other path: QImage reading the same image from a file (its reader
// then reads the device line by line, which is much faster than
// loadFromData's), against our reader on the text in memory.
void BM_QtXbmReaderFromFile(benchmark::State &state) {
    QTemporaryFile file(QDir::tempPath() + "/quiventa-bench-XXXXXX.xbm");
    if (!file.open() || file.write(QByteArray::fromStdString(largeTextLf())) !=
                            static_cast<qint64>(largeTextLf().size())) {
        state.SkipWithError("could not write the benchmark image to a file");
        return;
    }
    file.close();
    const QString path = file.fileName();
    if (QImage(path, "XBM").width() != largeSide()) {
        state.SkipWithError("Qt did not read the benchmark image from the file");
        return;
    }
    const std::string &ours = largeText();
    timeAgainstQt(state, ours, largeTextLf().size(), [&] { return QImage(path, "XBM"); });
}
BENCHMARK(BM_QtXbmReaderFromFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// Painting ------------------------------------------------------------------

// The decoded large image painted onto a real main window's canvas: at the
// window's own size, where most of the image falls outside the client area
// and the painter leaves it out (the counters give the image's runs per
// second, painted or passed over), and on a window large enough to show all of it (a 64 MB
// framebuffer, far beyond the caches, so that one bounds the pixel stores).
void BM_DrawDigits(benchmark::State &state, bool wholeImageVisible) {
    const quiventa::XbmDigits &image = largeImage();
    const std::int64_t lines = countLines(image);
    auto window = shownMainWindow([&](frmMain &w) {
        if (wholeImageVisible)
            w.resize(largeSide(), largeSide());
    });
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

// Pasting the large text into an empty Text1 through its paste path, with
// Qt's repaint of the box afterwards; `rss_x` is the most the resident size
// grew in one paste, over the text's size. The clipboard already holds the
// text (in this process), as it does when another program owns it.
void BM_PasteIntoText1(benchmark::State &state) {
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    const QString text = QString::fromStdString(largeText());
    long growthKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        QApplication::clipboard()->setText(text);
        QApplication::processEvents();
        // The last paste's memory goes back to the system, so that each
        // paste shows its own growth.
        quiventa::memory::returnFreedMemory();
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        box->paste();
        QApplication::processEvents();
        state.PauseTiming();
        growthKb = std::max(growthKb, statusKb("VmRSS") - before);
        state.ResumeTiming();
    }
    if (box->textWithCrLf() != largeText())
        state.SkipWithError("the paste did not arrive whole");
    setBytes(state, largeText().size());
    state.counters["rss_x"] = growthKb * 1024.0 / static_cast<double>(largeText().size());
}
BENCHMARK(BM_PasteIntoText1)->Unit(benchmark::kMillisecond);

// Filling Text1 from a file's bytes: the whole-box replace that opening a
// file uses (one conversion, no undo record), with the repaint.
void BM_SetXbmText(benchmark::State &state) {
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    const std::string &text = largeTextLf();
    for (auto _ : state) {
        box->setXbmText(text);
        QApplication::processEvents();
    }
    if (box->textWithCrLf() != largeText())
        state.SkipWithError("the box holds another text");
    setBytes(state, text.size());
}
BENCHMARK(BM_SetXbmText)->Unit(benchmark::kMillisecond);

// Text1's storage growing: a text whose rooms have run out takes one byte
// more at its start and moves into a new block with room at both ends (an
// edit that can wait for it, see TextStorage). The argument multiplies the
// large text's size (1: 13 MB, 16: 212 MB). The same copy, into a string,
// is what the Check window's text costs when a check starts.
void BM_TextStorageRegrow(benchmark::State &state) {
    const std::string text(largeText().size() * static_cast<std::size_t>(state.range(0)), '0');
    for (auto _ : state) {
        state.PauseTiming();
        auto storage = std::make_unique<quiventa::TextStorage>(text);
        state.ResumeTiming();
        storage->prepend("x");
        benchmark::DoNotOptimize(storage->view().data());
        state.PauseTiming();
        storage.reset();
        state.ResumeTiming();
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_TextStorageRegrow)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(5);

// Typing one character at the start of the large paste, through the key
// events, then taking it back with Backspace: the text before the caret
// moves into the room at the front of the box's storage, so nothing moves.
void BM_TypeAtStartOfText1(benchmark::State &state) {
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    pasteInto(box, QString::fromStdString(largeText()));
    box->setFocus();
    box->setCursorPosition(0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &backspace);
    }
    if (box->textWithCrLf() != largeText())
        state.SkipWithError("typing changed the text");
    state.counters["keys"] = benchmark::Counter(static_cast<double>(2 * state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypeAtStartOfText1)->Unit(benchmark::kMillisecond);

// The same with the Check window open on the large text, which follows
// each key: the key moves the findings' places and restarts the pause
// before the re-check, on the window's thread. Counters: the slowest key
// (`key_max_ms`), the re-check's start after the pause (`recheck_start_ms`:
// the shared copy of the text is made there) and the handing over of its
// result to the window (`followed_ms`), all on the window's thread.
void BM_TypeWithCheckWindowOpen(benchmark::State &state) {
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    pasteInto(box, QString::fromStdString(largeText()));
    window->findChild<QAction *>("checkAction")->trigger();
    CheckWindow *check = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<CheckWindow *>(w); c && c->isVisible())
                    check = c;
            return check && !window->backgroundWork().running();
        },
        120'000);
    if (!shown) {
        state.SkipWithError("the Check window did not show");
        return;
    }
    auto *timer = window->findChild<QTimer *>("recheckTimer");
    auto *work = window->findChild<LatestWork *>("recheckWork");
    box->setFocus();
    box->setCursorPosition(0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    double slowest = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (QKeyEvent *key : {&press, &backspace}) {
            clock.start();
            QApplication::sendEvent(box, key);
            slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
        }
    }
    if (box->textWithCrLf() != largeText())
        state.SkipWithError("typing changed the text");
    // The pause ends: the re-check starts, then its result is shown.
    timer->stop();
    clock.start();
    QMetaObject::invokeMethod(timer, "timeout");
    const double start = clock.nsecsElapsed() / 1e6;
    // Spun here rather than in qWaitFor, which would deliver the result
    // inside its own event processing, out of the clock's sight.
    double followed = 0;
    QElapsedTimer deadline;
    deadline.start();
    while (work->pending() && deadline.elapsed() < 120'000) {
        clock.start();
        QApplication::processEvents();
        if (!work->pending())
            followed = clock.nsecsElapsed() / 1e6;
    }
    const bool ended = !work->pending();
    if (!ended)
        state.SkipWithError("the re-check did not end");
    state.counters["key_max_ms"] = slowest;
    state.counters["recheck_start_ms"] = start;
    state.counters["followed_ms"] = followed;
    state.counters["keys"] = benchmark::Counter(static_cast<double>(2 * state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypeWithCheckWindowOpen)->Unit(benchmark::kMillisecond);

// A paste of about 200 MB (a 16384 x 16384 image) and a "Draw Image" click
// on it, to the end of Qt's repaint; `peak_x` is the peak resident size
// above the size before, over the text's size. One iteration: the text is
// large enough to time alone.
void BM_PasteAndDrawHuge(benchmark::State &state) {
    XbmTextShape shape;
    shape.width = shape.height = 4 * largeSide();
    std::size_t bytes = 0;
    QString text;
    {
        const std::string utf8 = quiventa::bench::makeXbmText(shape);
        bytes = utf8.size();
        text = QString::fromStdString(utf8);
    }
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    auto *draw = button(*window, "Command1");
    QApplication::clipboard()->setText(text);
    text.clear();
    QApplication::processEvents();
    const long before = statusKb("VmRSS");
    const bool peakReset = resetPeak();
    for (auto _ : state) {
        box->paste();
        QApplication::processEvents();
        draw->click();
        QApplication::processEvents();
    }
    const long peak = statusKb("VmHWM");
    if (window->lastTextSize() != bytes)
        state.SkipWithError("the click did not read the whole paste");
    setBytes(state, bytes);
    if (peakReset)
        state.counters["peak_x"] = (peak - before) * 1024.0 / static_cast<double>(bytes);
}
BENCHMARK(BM_PasteAndDrawHuge)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// Every gesture of a session on a large text, each timed from its event to
// the moment the program is idle (a zero timer runs): the text put into
// Text1, a "Draw Image" click, the first key after it (at the end), a key
// in the middle of the text, a key at its start, Ctrl+A, Delete of
// everything and Ctrl+Z. The argument
// multiplies the side of the large image (1: 13 MB, 4: 212 MB). `max_ms`
// is the slowest gesture, `rss_x` the resident size at the end above the
// size before the text was made, over the text's size. Run under X11
// (bench/run.sh does) so that Ctrl+A offers the primary selection.
void BM_GesturesAfterDrawImage(benchmark::State &state) {
    XbmTextShape shape = largeShape();
    shape.width = shape.height = largeSide() * static_cast<int>(state.range(0));
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    auto *draw = button(*window, "Command1");
    box->setFocus();
    QApplication::processEvents();
    const auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers, const QString &text) {
        return msToIdle([&] {
            QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
            QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        });
    };
    std::size_t bytes = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        quiventa::memory::returnFreedMemory();
        const long before = statusKb("VmRSS");
        std::string text = quiventa::bench::makeXbmText(shape);
        bytes = text.size();
        state.ResumeTiming();
        const double fill = msToIdle([&] { box->setStoredText(std::move(text)); });
        const double click = msToIdle([&] { draw->click(); });
        box->setCursorPosition(box->textView().size());
        const double firstKey = key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        box->setCursorPosition(box->textView().size() / 2);
        const double middleKey = key(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
        box->setCursorPosition(0);
        const double startKey = key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        const double selectAll = key(Qt::Key_A, Qt::ControlModifier, {});
        const double deleteAll = key(Qt::Key_Delete, Qt::NoModifier, {});
        const double undo = key(Qt::Key_Z, Qt::ControlModifier, {});
        state.PauseTiming();
        const long after = statusKb("VmRSS");
        worst = std::max({firstKey, middleKey, startKey, selectAll, deleteAll, undo});
        state.counters["fill_ms"] = fill;
        state.counters["click_ms"] = click;
        state.counters["first_key_ms"] = firstKey;
        state.counters["middle_key_ms"] = middleKey;
        state.counters["start_key_ms"] = startKey;
        state.counters["select_all_ms"] = selectAll;
        state.counters["delete_all_ms"] = deleteAll;
        state.counters["undo_ms"] = undo;
        state.counters["rss_x"] = (after - before) * 1024.0 / static_cast<double>(bytes);
        state.ResumeTiming();
    }
    if (window->lastTextSize() != bytes)
        state.SkipWithError("the click did not read the whole text");
    state.counters["max_ms"] = worst;
    state.counters["text_mb"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_GesturesAfterDrawImage)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// One line of the usual entries, 50 MB (50 kB in a quick run): the long
// line of the text box's benchmarks.
std::string longEntryLine() {
    const std::size_t bytes = largeSide() == quiventa::bench::kLargeSide ? 50'000'000 : 50'000;
    std::string line;
    line.reserve(bytes);
    while (line.size() + 6 <= bytes)
        line += "0x5a, ";
    return line;
}

// One line of 50 MB pasted while Text1 has the focus: the iteration is the
// paste to the moment the program is idle (a zero timer runs); `busy_ms`
// is the processor time the program then uses in the next second (the
// caret blinks), `click_ms` how long a click on "About" takes to show its
// window.
void BM_PasteLongLine(benchmark::State &state) {
    const QString line = QString::fromLatin1(longEntryLine());
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    box->setFocus();
    QApplication::clipboard()->setText(line);
    QApplication::processEvents();
    double busyMs = 0, clickMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        box->paste();
        runToIdle();
        state.PauseTiming();
        const double cpu0 = processorSeconds();
        {
            QEventLoop second;
            QTimer::singleShot(1000, &second, &QEventLoop::quit);
            second.exec();
        }
        busyMs = 1e3 * (processorSeconds() - cpu0);
        auto *about = button(*window, "Command3");
        QElapsedTimer click;
        click.start();
        const QPointF centre = QRectF(about->rect()).center();
        QApplication::postEvent(about, new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                       about->mapToGlobal(centre), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(about, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                       about->mapToGlobal(centre), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
        QWidget *shown = nullptr;
        {
            QEventLoop answered;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == "frmAbout" && w->isVisible())
                        shown = w;
                if (shown || click.elapsed() > 10000)
                    answered.quit();
            });
            poll.start(1);
            answered.exec();
        }
        clickMs = static_cast<double>(click.nsecsElapsed()) / 1e6;
        if (!shown)
            state.SkipWithError("the About window did not open");
        else
            shown->close();
        QApplication::processEvents();
        window->activateWindow();
        box->setFocus();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (box->textView().size() != static_cast<std::size_t>(line.size()))
        state.SkipWithError("the paste did not arrive whole");
    setBytes(state, static_cast<std::size_t>(line.size()));
    state.counters["busy_ms"] = busyMs;
    state.counters["click_ms"] = clickMs;
}
BENCHMARK(BM_PasteLongLine)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1);

// Keys in the middle of one 50 MB line, each followed by the repaint: a
// character typed and taken back, the caret moved a character and a word
// each way and a row down and up. Each key lays out the pieces around the
// caret again (typing moves the text behind it), never the line.
void BM_KeysInLongLine(benchmark::State &state) {
    const std::string line = longEntryLine();
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    box->setXbmText(line);
    box->setFocus();
    box->setCursorPosition(line.size() / 2 + 3);
    QApplication::processEvents();
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_A, Qt::NoModifier},          {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier},      {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier},
        {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_Up, Qt::NoModifier}};
    for (auto _ : state) {
        for (const auto &[key, modifiers] : keys) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers,
                            key == Qt::Key_A ? QStringLiteral("a") : QString());
            QApplication::sendEvent(box, &press);
            QApplication::processEvents();
        }
    }
    if (box->textWithCrLf() != line)
        state.SkipWithError("the keys changed the text");
    state.counters["keys"] = benchmark::Counter(
        static_cast<double>(std::size(keys) * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeysInLongLine)->Unit(benchmark::kMillisecond);

// Keys that move by rows on one 50 MB line of entries of varied values
// (laid out at its own rows, as the standard box would): from a place the
// box has not shown yet, Down, End, Up, Home, PageDown and PageUp, and a
// character typed and taken back, each timed from its event to the moment
// the program is idle. `max_ms` is the slowest key, `jump_ms` the caret put
// at the new place (its cuts are found then), `<key>_ms` each key's slowest.
void BM_RowKeysInLongLine(benchmark::State &state) {
    const std::size_t bytes = largeSide() == quiventa::bench::kLargeSide ? 50'000'000 : 50'000;
    std::string line;
    line.reserve(bytes);
    std::uint32_t seed = 7;
    static const char digits[] = "0123456789abcdef";
    // Argument 1: one entry repeated, as one-line.txt of x11paste.sh, where
    // the rows are walked from the line's start.
    const bool repeated = state.range(0) == 1;
    while (line.size() + 6 <= bytes) {
        seed = seed * 1103515245u + 12345u;
        line += " 0x";
        line += repeated ? '5' : digits[(seed >> 16) & 15];
        line += repeated ? 'a' : digits[(seed >> 20) & 15];
        line += ',';
    }
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    box->setXbmText(line);
    box->setFocus();
    QApplication::processEvents();
    const std::pair<int, QString> keys[] = {
        {Qt::Key_Down, {}},     {Qt::Key_End, {}},    {Qt::Key_Up, {}}, {Qt::Key_Home, {}},
        {Qt::Key_PageDown, {}}, {Qt::Key_PageUp, {}}, {Qt::Key_A, "a"}, {Qt::Key_Backspace, {}}};
    double worst = 0, jump = 0;
    double perKey[std::size(keys)] = {};
    std::size_t place = 0;
    for (auto _ : state) {
        // A new place each round, far from the last.
        place = (place + bytes / 7 + 1) % line.size();
        jump = std::max(jump, msToIdle([&] { box->setCursorPosition(place); }));
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            const double ms = msToIdle([&] {
                QKeyEvent press(QEvent::KeyPress, keys[i].first, Qt::NoModifier, keys[i].second);
                QApplication::sendEvent(box, &press);
            });
            worst = std::max(worst, ms);
            perKey[i] = std::max(perKey[i], ms);
        }
    }
    if (box->textWithCrLf() != line)
        state.SkipWithError("the keys changed the text");
    state.counters["max_ms"] = worst;
    state.counters["jump_ms"] = jump;
    const char *const names[] = {"down",     "end",    "up",   "home",
                                 "pagedown", "pageup", "type", "backspace"};
    for (std::size_t i = 0; i < std::size(keys); ++i)
        state.counters[std::string(names[i]) + "_ms"] = perKey[i];
}
BENCHMARK(BM_RowKeysInLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// A screen reader's queries in the middle of one 50 MB line of Text1: the
// character, word, row and paragraph at an offset, the row before and after
// it, its place on screen. Each query reads one row or piece, never the
// line; the target is under 10 ms a query (`query_s` below 0.01).
void BM_AccessibleQueriesInLongLine(benchmark::State &state) {
    const std::string line = longEntryLine();
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    box->setXbmText(line);
    box->setCursorPosition(line.size() / 2);
    QApplication::processEvents();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    if (!text) {
        state.SkipWithError("Text1 has no accessible text");
        return;
    }
    int offset = text->characterCount() / 2;
    std::size_t answered = 0, queries = 0;
    for (auto _ : state) {
        int start = 0, end = 0;
        for (const auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
            answered +=
                static_cast<std::size_t>(text->textAtOffset(offset, type, &start, &end).size());
            ++queries;
        }
        answered += static_cast<std::size_t>(
            text->textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end).size());
        answered += static_cast<std::size_t>(
            text->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end).size());
        benchmark::DoNotOptimize(text->characterRect(offset));
        queries += 3;
        // The next offset a row on, as a reader going down the line asks.
        offset = end > offset ? end : offset + 1;
    }
    if (answered == 0)
        state.SkipWithError("the queries answered nothing");
    // Seconds a query.
    state.counters["query_s"] = benchmark::Counter(
        static_cast<double>(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AccessibleQueriesInLongLine)->Unit(benchmark::kMillisecond);

// An edit near the start of a 50 MB text (50 kB in a quick run), then a
// screen reader's query at its end: a character typed at the start (and
// taken out again in the next iteration), then the character and the row
// at the last offset. The counts of the blocks after the edit are kept, so
// the query counts one block, not the 50 MB before it; the target is under
// 10 ms for the edit and the query together. `counted_kb` is what the
// queries and edits counted in each iteration.
void BM_AccessibleQueryAfterEditAtStart(benchmark::State &state, bool lines) {
    std::string text = longEntryLine();
    if (lines)
        for (std::size_t at = 76; at + 2 < text.size(); at += 78) // after every 13th entry
            text.replace(at, 2, "\r\n");
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    box->setStoredText(text);
    QApplication::processEvents();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface *reader = accessible ? accessible->textInterface() : nullptr;
    if (!reader) {
        state.SkipWithError("Text1 has no accessible text");
        return;
    }
    // The first query counts the whole text once, outside the timing
    // (`first_query_ms`).
    QElapsedTimer first;
    first.start();
    benchmark::DoNotOptimize(reader->characterCount());
    const double firstMs = static_cast<double>(first.nsecsElapsed()) / 1e6;
    const std::size_t countedBefore = box->countedOffsetBytes();
    bool typed = false;
    std::size_t answered = 0;
    for (auto _ : state) {
        box->setCursorPosition(2);
        if (typed)
            box->setCursorPosition(3, true);
        box->insertPlainText(typed ? QString() : QStringLiteral("x"));
        typed = !typed;
        const int last = reader->characterCount() - 1;
        int start = 0, end = 0;
        answered += static_cast<std::size_t>(
            reader->textAtOffset(last, QAccessible::CharBoundary, &start, &end).size());
        answered += static_cast<std::size_t>(
            reader->textAtOffset(last, QAccessible::LineBoundary, &start, &end).size());
    }
    if (answered == 0 || box->textView().size() < text.size())
        state.SkipWithError("the queries answered nothing");
    state.counters["counted_kb"] =
        benchmark::Counter(static_cast<double>(box->countedOffsetBytes() - countedBefore) / 1024.0,
                           benchmark::Counter::kAvgIterations);
    state.counters["first_query_ms"] = firstMs;
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_AccessibleQueryAfterEditAtStart, one_line, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AccessibleQueryAfterEditAtStart, lines, true)->Unit(benchmark::kMillisecond);

// Reading the pasted text back as the reader's input: into a new string,
// and into the storage of the last reading as "Draw Image" does.
void BM_TextWithCrLf(benchmark::State &state, bool reuse) {
    auto window = shownMainWindow();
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
    auto window = shownMainWindow();
    pasteInto(text1(*window), QString::fromStdString(largeText()));
    QApplication::processEvents();
    auto *draw = button(*window, "Command1");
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

// The click's own work once the text is in hand, as "Draw Image" does it
// after reading Text1: decoding, then painting onto the window's canvas in
// pixels from the pen (0, 0). Reading the text box is measured apart
// (BM_TextWithCrLf).
void BM_DrawImageDecodeAndPaint(benchmark::State &state) {
    auto window = shownMainWindow();
    Canvas &canvas = window->canvas();
    const std::string &text = largeText();
    for (auto _ : state) {
        const quiventa::XbmDigits image = quiventa::parseXbmText(text);
        canvas.usePixels();
        std::int16_t penX = 0, penY = 0;
        quiventa::drawDigits(image, canvas, penX, penY);
        benchmark::DoNotOptimize(penY);
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_DrawImageDecodeAndPaint)->Unit(benchmark::kMillisecond);

// Check... against the command line's check of the same text: each
// iteration runs `quiventa-check FILE` on a file of Text1's text as a whole
// process (its time and peak resident size from wait4), then chooses
// Check... on the main window and waits until the Check window shows the
// findings and its pictures have been painted. The argument multiplies the
// large image's side (1: 13 MB, 4: 212 MB). Counters: `window_ms` and
// `cli_ms` (medians of the iterations), `ratio` (their quotient, target
// <= 1.2), `window_peak_x` (the window's peak resident growth over the
// text's size) and `cli_peak_x` (the command line's peak resident size
// over the same, under GNU time).
#if defined(__linux__) && defined(QUIVENTA_CHECK_PROGRAM)
struct ProcessRun {
    double ms = 0;
    long peakKb = 0;
    bool ok = false;
};

// Under GNU time where it is installed, for the peak: the spawning process
// is large, and a child's own peak would count it until the exec.
ProcessRun runCheckProgram(const std::string &file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QString peakFile = QDir::tempPath() + "/quiventa-bench-peak.txt";
    std::string time = "/usr/bin/time", format = "-f", percentM = "%M", output = "-o";
    std::string peakPath = peakFile.toStdString();
    std::string program = QUIVENTA_CHECK_PROGRAM;
    std::string path = file;
    const bool timed = ::access(time.c_str(), X_OK) == 0;
    char *timedArgv[] = {time.data(),     format.data(),  percentM.data(), output.data(),
                         peakPath.data(), program.data(), path.data(),     nullptr};
    char *plainArgv[] = {program.data(), path.data(), nullptr};
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, timed ? time.c_str() : program.c_str(), &actions, nullptr,
                    timed ? timedArgv : plainArgv, environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            run.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            // 0: prints right; 1: findings. Anything else is a failure.
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
            if (timed) {
                std::ifstream peak(peakPath);
                peak >> run.peakKb;
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

void BM_CheckWindowBesideCli(benchmark::State &state) {
    XbmTextShape shape = largeShape();
    shape.width = shape.height = largeSide() * static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    QTemporaryFile file(QDir::tempPath() + "/quiventa-bench-XXXXXX.xbm");
    auto window = shownMainWindow();
    XbmTextBox *box = text1(*window);
    {
        std::string text = quiventa::bench::makeXbmText(shape);
        bytes = text.size();
        if (!file.open() ||
            file.write(text.data(), static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
            state.SkipWithError("cannot write the text to a file");
            return;
        }
        file.flush();
        box->setStoredText(std::move(text));
    }
    QApplication::processEvents();
    QAction *check = window->findChild<QAction *>("checkAction");
    const auto checkWindow = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<CheckWindow *>(w); c && c->isVisible())
                return c;
        return static_cast<CheckWindow *>(nullptr);
    };
    std::vector<double> windowMs, cliMs;
    long cliPeakKb = 0, windowPeakKb = 0;
    const long before = statusKb("VmRSS");
    const bool peakReset = resetPeak();
    for (auto _ : state) {
        const ProcessRun cli = runCheckProgram(file.fileName().toStdString());
        if (!cli.ok) {
            state.SkipWithError("quiventa-check did not run");
            return;
        }
        cliMs.push_back(cli.ms);
        cliPeakKb = std::max(cliPeakKb, cli.peakKb);
        QElapsedTimer clock;
        clock.start();
        check->trigger();
        // Until the findings are listed and the background work is over,
        // then one more turn of the event loop paints the pictures.
        while ((!checkWindow() || window->backgroundWork().running() ||
                window->backgroundWork().waiting()) &&
               clock.elapsed() < 600'000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        CheckWindow *shown = checkWindow();
        if (!shown || shown->reportText().isEmpty()) {
            state.SkipWithError("the Check window did not show a report");
            return;
        }
        QApplication::processEvents();
        windowMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        windowPeakKb = std::max(windowPeakKb, statusKb("VmHWM"));
        state.PauseTiming();
        shown->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    setBytes(state, bytes);
    const double windowMedian = medianOf(windowMs), cliMedian = medianOf(cliMs);
    state.counters["window_ms"] = windowMedian;
    state.counters["cli_ms"] = cliMedian;
    state.counters["ratio"] = cliMedian > 0 ? windowMedian / cliMedian : 0;
    state.counters["cli_peak_x"] =
        static_cast<double>(cliPeakKb) * 1024.0 / static_cast<double>(bytes);
    if (peakReset)
        state.counters["window_peak_x"] =
            static_cast<double>(windowPeakKb - before) * 1024.0 / static_cast<double>(bytes);
}
BENCHMARK(BM_CheckWindowBesideCli)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(1);
#endif

// The Check... window on a 16384 x 16384 image (200 MB of text; the side is
// four times QUIVENTA_BENCH_SIDE): a repaint of each picture at Fit and at
// 16x samples only the pixels seen, and the entry under the mouse is found
// from the index's nearest kept place. Targets: a repaint of an 800 x 600
// view within 20 ms at any zoom, a hover within 1 ms.
const quiventa::CheckedText &hugeChecked() {
    static const quiventa::CheckedText checked = [] {
        XbmTextShape shape;
        shape.width = shape.height = 4 * largeSide();
        quiventa::CheckedText c;
        c.text = std::make_shared<const std::string>(quiventa::bench::makeXbmText(shape));
        c.printed = quiventa::renderXbmText(*c.text);
        c.entries = quiventa::EntryIndex(*c.text);
        // The standard reading of this text is its picture itself (the
        // check's tests hold that for such texts); reading 200 MB through
        // Xlib would only slow the set-up.
        quiventa::StandardReading &standard = c.report.standard;
        standard.ok = true;
        standard.width = c.printed.width();
        standard.height = c.printed.height();
        const std::size_t rowBytes = static_cast<std::size_t>(standard.width + 7) / 8;
        standard.data.resize(rowBytes * static_cast<std::size_t>(standard.height));
        for (int y = 0; y < standard.height; ++y)
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const std::uint8_t b = c.printed.blackRow(y)[i];
                std::uint8_t r = 0;
                for (int bit = 0; bit < 8; ++bit)
                    r = static_cast<std::uint8_t>(r | ((b >> bit) & 1) << (7 - bit));
                standard.data[static_cast<std::size_t>(y) * rowBytes + i] = r;
            }
        return c;
    }();
    return checked;
}

void BM_CheckWindowRepaint(benchmark::State &state) {
    const quiventa::CheckedText &checked = hugeChecked();
    CheckPicturePane pane(static_cast<CheckPicturePane::Layer>(state.range(0)));
    pane.resize(800, 600);
    pane.setChecked(&checked);
    const bool fit = state.range(1) == 0;
    pane.setScale(fit ? pane.fitScale() : 16.0);
    if (!fit) {
        pane.horizontalScrollBar()->setValue(pane.horizontalScrollBar()->maximum() / 2);
        pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() / 2);
    }
    for (auto _ : state) {
        const QImage image = pane.visibleImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Layers: printed, standard, difference; zoom: Fit, 16x.
BENCHMARK(BM_CheckWindowRepaint)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"layer", "zoom16"})
    ->Unit(benchmark::kMillisecond);

void BM_CheckWindowHover(benchmark::State &state) {
    const quiventa::CheckedText &checked = hugeChecked();
    const int side = checked.printed.height();
    unsigned seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>(seed % static_cast<unsigned>(side));
        const int y = static_cast<int>((seed >> 8) % static_cast<unsigned>(side));
        benchmark::DoNotOptimize(checked.entries.entryOfPixel(x, y));
    }
}
BENCHMARK(BM_CheckWindowHover)->Unit(benchmark::kMicrosecond);

// What the window adds to the check of the 200 MB text: Check... keeps
// the picture the check paints and indexes the entries on the check's own
// walk (keeps:1), against the check alone (keeps:0); both from the same
// standard reading. Target: keeping costs at most 10 % more.
void BM_CheckKeeps(benchmark::State &state) {
    const quiventa::CheckedText &huge = hugeChecked();
    for (auto _ : state) {
        quiventa::Picture printed;
        quiventa::EntryIndex entries;
        quiventa::CheckKeeps keep;
        if (state.range(0) != 0)
            keep = {&printed, &entries};
        const quiventa::CheckReport report =
            quiventa::checkXbmText("huge", *huge.text, huge.report.standard,
                                   quiventa::WorkProgress::none(), std::nullopt, keep);
        benchmark::DoNotOptimize(report.verdict);
    }
    setBytes(state, huge.text->size());
}
BENCHMARK(BM_CheckKeeps)
    ->ArgName("keeps")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
