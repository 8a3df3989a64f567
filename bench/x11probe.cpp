// Times what a user sees in the real window under an X server, by reading
// the window's pixels back:
//
//   x11probe click WINDOW FILE CLICKS
//     WINDOW is the main window (its client window) holding FILE's text in
//     Text1. Each round covers the window for a moment (its repaint shows
//     the background again), presses the mouse on "Draw Image" through the
//     XTest extension, takes the time, releases it and waits until FILE's
//     image shows in the picture area.
//   x11probe open PROGRAM FILE STARTS
//     Each round takes the time, starts PROGRAM FILE, waits until its window
//     shows FILE's image, and ends the program.
//   x11probe versus PROGRAM PEER FILE ROUNDS
//     Each round times a start of PROGRAM FILE and one of PEER FILE as
//     above, in turns; the last line gives both medians and their ratio
//     (bench/startratio.sh, with bench/qtshow.cpp as the peer).
//
// Prints one line per round and a last line with the median. "Shows the
// image" means that the picture area's top-left pixels (455 x 208, or the
// image's size where smaller) are exactly the image's bits, black on white,
// as Xlib's own XBM reader reads them from FILE.
//
// The probe's own cost: it polls one row of pixels (the last of that area)
// with XGetImage every 0.2 ms after a click and every 1 ms during a start
// (looking for the window every 1 ms before), and reads the whole area only
// once that row is the image's; it prints the mean round trip of a poll.
// It sees the image at most one interval and one round trip late. Polling
// every 2 ms instead moved the medians by no more than the noise between
// runs: under 1 ms for the click, 5 to 15 ms for a start.
//
// XTest comes from libXtst.so.6 (which xdotool's package brings), loaded at
// run time so that building needs only Xlib. Exits with 77 when it is
// missing.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAreaWidth = 455;  // the client area's width
constexpr int kAreaHeight = 208; // down to the caption label
// Polls while a click is timed, and while a start is: the start's own
// traffic with the X server is heavy, and a poll competes with it.
constexpr auto kClickPoll = std::chrono::microseconds(200);
constexpr auto kStartPoll = std::chrono::microseconds(1000);

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// The picture that the window should show: the image's bits in the
// picture area's top-left part.
struct Expected {
    int width = 0;  // of the compared area
    int height = 0; // of the compared area
    std::vector<std::uint32_t> pixels;
};

std::optional<Expected> readExpected(const char *path) {
    unsigned int width = 0, height = 0;
    unsigned char *data = nullptr;
    int hotX = 0, hotY = 0;
    if (XReadBitmapFileData(path, &width, &height, &data, &hotX, &hotY) != BitmapSuccess)
        return std::nullopt;
    Expected expected;
    expected.width = std::min<int>(static_cast<int>(width), kAreaWidth);
    expected.height = std::min<int>(static_cast<int>(height), kAreaHeight);
    const unsigned rowBytes = (width + 7) / 8;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const bool set = (data[y * rowBytes + x / 8] >> (x % 8)) & 1;
            expected.pixels.push_back(set ? 0x000000u : 0xFFFFFFu);
        }
    XFree(data);
    return expected;
}

bool ignoredError = false;
int ignoreErrors(Display *, XErrorEvent *) {
    ignoredError = true;
    return 0;
}

class Probe {
public:
    explicit Probe(Display *display) : display_(display) {}

    // One row of the area, or nothing while the window cannot be read.
    std::optional<std::vector<std::uint32_t>> read(Window window, int y, int width, int height) {
        const auto start = Clock::now();
        ignoredError = false;
        XImage *image = XGetImage(display_, window, 0, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        pollMs_ += msSince(start);
        ++polls_;
        if (!image || ignoredError) {
            if (image)
                XDestroyImage(image);
            return std::nullopt;
        }
        std::vector<std::uint32_t> pixels;
        pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }

    // Waits until the window shows the expected picture; the time of the
    // poll that saw it, in milliseconds since `start`, or nothing after
    // `limitMs`.
    std::optional<double> waitForImage(Window window, const Expected &expected,
                                       Clock::time_point start, double limitMs,
                                       std::chrono::microseconds interval) {
        const int last = expected.height - 1;
        const auto lastRow = std::vector<std::uint32_t>(expected.pixels.end() - expected.width,
                                                        expected.pixels.end());
        while (msSince(start) < limitMs) {
            const auto row = read(window, last, expected.width, 1);
            const double seen = msSince(start);
            if (row && *row == lastRow) {
                const auto all = read(window, 0, expected.width, expected.height);
                if (all && *all == expected.pixels)
                    return seen;
            }
            std::this_thread::sleep_for(interval);
        }
        return std::nullopt;
    }

    // Waits until the area's first pixel is no longer the image's (the
    // background shows again).
    bool waitForOther(Window window, const Expected &expected, double limitMs) {
        const auto start = Clock::now();
        while (msSince(start) < limitMs) {
            const auto first = read(window, 0, expected.width, 1);
            if (first && !std::equal(first->begin(), first->end(), expected.pixels.begin()))
                return true;
            std::this_thread::sleep_for(kClickPoll);
        }
        return false;
    }

    double meanPollMs() const { return polls_ ? pollMs_ / static_cast<double>(polls_) : 0; }

private:
    Display *display_;
    double pollMs_ = 0;
    long polls_ = 0;
};

void printSummary(const char *what, const std::vector<double> &times, const Probe &probe) {
    std::printf("%s: median %.1f ms of %zu (poll round trip %.3f ms)\n", what, median(times),
                times.size(), probe.meanPollMs());
}

// Covers the window with one of the probe's own for a moment: uncovered, it
// is exposed and paints its background again, over the image.
void coverAndUncover(Display *display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes set;
    set.override_redirect = True;
    set.background_pixel = 0xFF0000; // neither the image nor the background
    const Window cover =
        XCreateWindow(display, attributes.root, x, y, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XDestroyWindow(display, cover);
    XSync(display, False);
}

using FakeButton = int (*)(Display *, unsigned int, Bool, unsigned long);
using FakeMotion = int (*)(Display *, int, int, int, unsigned long);

int click(Display *display, Window window, const Expected &expected, int clicks) {
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!xtst) {
        std::puts("SKIP: libXtst.so.6 is missing (Debian's libxtst6)");
        return 77;
    }
    auto fakeButton = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    auto fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    if (!fakeButton || !fakeMotion) {
        std::puts("SKIP: libXtst.so.6 lacks XTestFakeButtonEvent");
        return 77;
    }
    // The middle of "Draw Image" (8, 344, 121 x 33 in the client area).
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 68, 360, &x, &y, &child);
    fakeMotion(display, -1, x, y, 0);
    XSync(display, False);

    Probe probe(display);
    std::vector<double> times;
    for (int i = 0; i < clicks; ++i) {
        coverAndUncover(display, window);
        if (!probe.waitForOther(window, expected, 5000)) {
            std::fprintf(stderr, "the background did not come back over the image\n");
            return 1;
        }
        // Settle, press (the button repaints itself), then time the
        // release, which is the click.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fakeButton(display, 1, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = Clock::now();
        fakeButton(display, 1, False, 0);
        XFlush(display);
        const auto shown = probe.waitForImage(window, expected, start, 10000, kClickPoll);
        if (!shown) {
            std::fprintf(stderr, "click %d: the image did not show within 10 s\n", i + 1);
            return 1;
        }
        std::printf("click %d: image shown %.2f ms after the release\n", i + 1, *shown);
        times.push_back(*shown);
    }
    printSummary("Draw Image click to image shown", times, probe);
    return 0;
}

// The viewable top-level client window of process `pid`, if any yet.
std::optional<Window> findWindowOf(Display *display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<Window> pending{DefaultRootWindow(display)};
    for (int depth = 0; depth < 2 && !pending.empty(); ++depth) {
        std::vector<Window> next;
        for (Window parent : pending) {
            Window root, up, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, parent, &root, &up, &children, &count))
                continue;
            next.insert(next.end(), children, children + count);
            if (children)
                XFree(children);
        }
        for (Window window : next) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char *value = nullptr;
            ignoredError = false;
            if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &value) == Success &&
                !ignoredError && value && items == 1) {
                const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(value));
                XFree(value);
                XWindowAttributes attributes;
                if (owner == pid && XGetWindowAttributes(display, window, &attributes) &&
                    attributes.map_state == IsViewable && attributes.width >= kAreaWidth)
                    return window;
            } else if (value) {
                XFree(value);
            }
        }
        pending = std::move(next);
    }
    return std::nullopt;
}

// One start: the times from the fork until PROGRAM FILE's window is
// viewable and until it shows the image, in milliseconds; nothing (after a
// message) when either did not happen within 20 s.
struct StartTimes {
    double mapped = 0;
    double shown = 0;
};
std::optional<StartTimes> timeStart(Display *display, Probe &probe, const char *program,
                                    const char *file, const Expected &expected) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, file, static_cast<char *>(nullptr));
        _exit(127);
    }
    std::optional<Window> window;
    double mapped = 0;
    while (!window && msSince(start) < 20000) {
        window = findWindowOf(display, pid);
        mapped = msSince(start);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto shown =
        window ? probe.waitForImage(*window, expected, start, 20000, kStartPoll) : std::nullopt;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "%s: %s\n", program,
                     window ? "the image did not show" : "no window appeared");
        return std::nullopt;
    }
    return StartTimes{mapped, *shown};
}

int startWithFile(Display *display, const char *program, const char *file, const Expected &expected,
                  int starts) {
    Probe probe(display);
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        const auto result = timeStart(display, probe, program, file, expected);
        if (!result) {
            std::fprintf(stderr, "start %d failed\n", i + 1);
            return 1;
        }
        std::printf("start %d: window viewable after %.1f ms, image shown after %.1f ms\n", i + 1,
                    result->mapped, result->shown);
        times.push_back(result->shown);
    }
    printSummary("program start to image shown", times, probe);
    return 0;
}

// PROGRAM FILE and PEER FILE in turns, each round both once (the one that
// goes first alternates, so that neither always meets the state the other
// left), and the ratio of the two medians.
int startVersus(Display *display, const char *program, const char *peer, const char *file,
                const Expected &expected, int rounds) {
    Probe probe(display);
    std::vector<double> ours, theirs, oursMapped, theirsMapped;
    for (int i = 0; i < rounds; ++i) {
        std::optional<StartTimes> first, second;
        if (i % 2 == 0) {
            first = timeStart(display, probe, program, file, expected);
            second = first ? timeStart(display, probe, peer, file, expected) : std::nullopt;
        } else {
            second = timeStart(display, probe, peer, file, expected);
            first = second ? timeStart(display, probe, program, file, expected) : std::nullopt;
        }
        if (!first || !second) {
            std::fprintf(stderr, "round %d failed\n", i + 1);
            return 1;
        }
        std::printf("round %d: program %.1f ms (viewable %.1f), peer %.1f ms (viewable %.1f)\n",
                    i + 1, first->shown, first->mapped, second->shown, second->mapped);
        ours.push_back(first->shown);
        theirs.push_back(second->shown);
        oursMapped.push_back(first->mapped);
        theirsMapped.push_back(second->mapped);
    }
    const double programMs = median(ours);
    const double peerMs = median(theirs);
    std::printf("start to image shown, median of %zu: program %.1f ms, peer %.1f ms, ratio %.2f "
                "(poll round trip %.3f ms)\n",
                ours.size(), programMs, peerMs, programMs / peerMs, probe.meanPollMs());
    std::printf("window viewable, median: program %.1f ms, peer %.1f ms\n", median(oursMapped),
                median(theirsMapped));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const bool versus = argc == 6 && std::strcmp(argv[1], "versus") == 0;
    if (!versus &&
        (argc != 5 || (std::strcmp(argv[1], "click") != 0 && std::strcmp(argv[1], "open") != 0))) {
        std::fprintf(stderr,
                     "usage: %s click WINDOW FILE CLICKS\n"
                     "       %s open PROGRAM FILE STARTS\n"
                     "       %s versus PROGRAM PEER FILE ROUNDS\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(nullptr),
                                                               XCloseDisplay);
    if (!display) {
        std::puts("SKIP: no X display");
        return 77;
    }
    XSetErrorHandler(ignoreErrors);
    const char *file = argv[versus ? 4 : 3];
    const auto expected = readExpected(file);
    if (!expected || expected->width == 0 || expected->height == 0) {
        std::fprintf(stderr, "%s: not an XBM file that Xlib reads\n", file);
        return 1;
    }
    const int rounds = std::max(1, std::atoi(argv[versus ? 5 : 4]));
    if (versus)
        return startVersus(display.get(), argv[2], argv[3], file, *expected, rounds);
    if (std::strcmp(argv[1], "click") == 0)
        return click(display.get(), static_cast<Window>(std::strtoul(argv[2], nullptr, 0)),
                     *expected, rounds);
    return startWithFile(display.get(), argv[2], file, *expected, rounds);
}
