// The soak: random actions on the real main window for a given time, under
// an X server with a window manager, while a second X connection sends the
// window _NET_WM_PING every 250 ms and times each answer. Prints what it
// did and exits 1 when a ping went unanswered for more than a second or
// the resident size after the last ten largest pastes was not flat.
//
//   quiventa_soak SECONDS [LARGEST_PASTE_BYTES [SEED]]
#include "bench/memorystats.h"
#include "shell/backgroundwork.h"
#include "shell/frmmain.h"
#include "shell/xbmtextbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An XBM text of about `bytes` bytes: a 64-pixel-wide image of as many rows.
std::string xbmOfSize(std::size_t bytes, std::mt19937 &random) {
    const std::size_t rows = std::max<std::size_t>(1, bytes / 50);
    std::string text = "#define s_width 64\n#define s_height " + std::to_string(rows) +
                       "\nstatic char s_bits[] = {\n";
    text.reserve(bytes + 100);
    static const char hex[] = "0123456789abcdef";
    for (std::size_t r = 0; r < rows; ++r) {
        text += "  ";
        for (int i = 0; i < 8; ++i) {
            const unsigned v = random() & 0xFF;
            text += "0x";
            text += hex[v >> 4];
            text += hex[v & 15];
            text += r + 1 == rows && i == 7 ? " };\n" : ", ";
        }
        text += '\n';
    }
    return text;
}

// Texts and files made ahead on a thread of their own: making 50 MB of
// random digits is the driver's work, not the program's, and done on the
// window's thread it would itself hold up the answers to the pings. Each
// text has its own seed, so a run is the same for the same seed. Given a
// folder, each text is written to a file of its own there (the program may
// still be reading an earlier one) and the file's path is handed out.
class Prepared {
public:
    // Texts of `bytes` bytes, or of any size up to it.
    Prepared(std::size_t bytes, bool anySize, unsigned seed, QString folder = {})
        : bytes_(bytes), anySize_(anySize), folder_(std::move(folder)) {
        next(seed);
    }
    // The text or path, when it is ready (then the next one is begun), or
    // nothing.
    std::optional<QString> take(unsigned nextSeed) {
        if (ready_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return std::nullopt;
        QString text = ready_.get();
        next(nextSeed);
        return text;
    }

private:
    void next(unsigned seed) {
        ready_ = std::async(std::launch::async, [=, this] {
            std::mt19937 random(seed);
            const std::size_t size = anySize_ ? random() % (bytes_ + 1) : bytes_;
            const QString &folder = folder_;
            if (folder.isEmpty())
                return QString::fromStdString(xbmOfSize(size, random));
            const QString path = QDir(folder).filePath(QString("opened-%1.xbm").arg(seed));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::fromStdString(xbmOfSize(size, random)));
            return path;
        });
    }
    std::size_t bytes_;
    bool anySize_;
    QString folder_;
    std::future<QString> ready_;
};

// Sends _NET_WM_PING to the window from a connection of its own and times
// the answers, as a window manager does.
class Pinger {
public:
    // `doing` names the action the window's thread is on, for the message
    // about a late answer.
    Pinger(unsigned long window, const std::atomic<const char *> &doing)
        : window_(window), doing_(doing) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    long long pings() const { return pings_; }
    long long late() const { return late_; }
    long long slowestMs() const { return slowestMs_; }
    bool connected() const { return connected_; }

private:
    void run(std::stop_token stop) {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return;
        connected_ = true;
        const Window root = DefaultRootWindow(display);
        // Qt sends the answer to the root window for StructureNotify listeners.
        XSelectInput(display, root, StructureNotifyMask);
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        long serial = 1;
        while (!stop.stop_requested()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window_;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = ++serial;
            event.xclient.data.l[2] = static_cast<long>(window_);
            XSendEvent(display, window_, False, NoEventMask, &event);
            XFlush(display);
            const auto sent = std::chrono::steady_clock::now();
            bool answered = false;
            while (!answered && !stop.stop_requested()) {
                while (XPending(display)) {
                    XEvent reply;
                    XNextEvent(display, &reply);
                    if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                        reply.xclient.data.l[1] == serial)
                        answered = true;
                }
                const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - sent)
                                        .count();
                if (answered || waited > 5000) {
                    slowestMs_ = std::max<long long>(slowestMs_, waited);
                    if (waited > 1000) {
                        ++late_;
                        std::fprintf(stderr,
                                     "soak: ping %ld answered after %lld ms%s (during %s)\n",
                                     serial, static_cast<long long>(waited),
                                     answered ? "" : " (never)", doing_.load());
                    }
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ++pings_;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        XCloseDisplay(display);
    }

    unsigned long window_;
    const std::atomic<const char *> &doing_;
    std::atomic<long long> pings_{0}, late_{0}, slowestMs_{0};
    std::atomic<bool> connected_{false};
    std::jthread thread_;
};

// Ends the process with a message when the run has not ended by its
// deadline: the window's thread is then stuck, and a silent hang would only
// be noticed by an outer time limit.
class Watchdog {
public:
    explicit Watchdog(long long seconds) {
        thread_ = std::jthread([seconds](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            if (wake.wait_for(lock, stop, std::chrono::seconds(seconds),
                              [&] { return stop.stop_requested(); }))
                return;
            std::fprintf(stderr,
                         "soak: FAILED: the run did not end %lld s after it began; the "
                         "window's thread is stuck\n",
                         seconds);
            std::abort();
        });
    }

private:
    std::jthread thread_;
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SECONDS [LARGEST_PASTE_BYTES [SEED]]\n", argv[0]);
        return 2;
    }
    const long long seconds = std::atoll(argv[1]);
    const std::size_t largest = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50u << 20;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u;
    // How many pastes in a hundred are of the largest size.
    const unsigned largePercent = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 25u;
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::mt19937 random(seed);
    // Should the window's thread stop answering altogether (or the window
    // not close), the run still ends, with a message, instead of waiting
    // for an outer time limit.
    Watchdog watchdog(seconds + 120);

    frmMain window;
    window.show();
    std::atomic<const char *> doing{"start"};
    Pinger pinger(window.winId(), doing);
    auto *box = window.findChild<XbmTextBox *>("Text1");
    const auto button = [&](const char *name) { return window.findChild<QPushButton *>(name); };
    const auto action = [&](const char *name) { return window.findChild<QAction *>(name); };

    // Modal boxes ("Missing XBM File", a file error, the question whether to
    // replace a file) are answered, and the save dialog is given a name, as
    // a user would. Qt never fires a timer again while its own slot still
    // runs, and answering a dialog can open another one inside it (the save
    // dialog asks before it replaces a file): so each look is a fresh
    // single-shot timer, armed before the dialog is answered, and a nested
    // dialog is answered by the next one.
    std::function<void()> closeModals;
    closeModals = [&] {
        QTimer::singleShot(20, closeModals);
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(folder.filePath(random() % 2 ? "saved.png" : "saved.pbm"));
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Yes now and then No (the save dialog then asks again).
            QAbstractButton *answer =
                box->button(random() % 4 ? QMessageBox::Yes : QMessageBox::No);
            if (answer)
                answer->click();
            else
                box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            std::fprintf(stderr, "soak: closing %s\n", qPrintable(dialog->objectName()));
            dialog->reject();
        }
    };
    QTimer::singleShot(20, closeModals);

    // The end comes from a timer of its own, which no action can hold up:
    // exit() ends every running loop, a modal one included, and any loop
    // begun afterwards returns at once.
    QTimer::singleShot(seconds * 1000, [] { QApplication::exit(0); });
    std::vector<long> largeRss;
    long long actions = 0, notReady = 0;
    // The largest pastes are of the largest size, the others of any size up
    // to an eighth of it, the files up to a quarter.
    Prepared largeTexts(largest, false, random()), smallTexts(largest / 8, true, random()),
        files(largest / 4, true, random(), folder.path());
    QStringList opened;
    QElapsedTimer clock;
    clock.start();
    // A line a minute, so that a long run shows how it goes.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::printf("soak: %lld s, %lld actions, %lld pings, %lld late, slowest %lld ms, "
                    "resident %ld kB\n",
                    static_cast<long long>(clock.elapsed() / 1000), actions, pinger.pings(),
                    pinger.late(), pinger.slowestMs(), quiventa::bench::statusKb("VmRSS"));
        std::fflush(stdout);
    });
    report.start(60000);
    QTimer step;
    bool inStep = false; // a message box's own loop runs timers too
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (inStep)
            return;
        inStep = true;
        const struct Leave {
            bool &flag;
            ~Leave() { flag = false; }
        } leave{inStep};
        ++actions;
        const unsigned kind = random() % 11;
        static const char *const names[] = {"typing",     "typing",        "a paste", "a paste",
                                            "Draw Image", "Clear Textbox", "About",   "Check...",
                                            "Open",       "Save Image As", "Undo"};
        doing = names[kind];
        switch (kind) {
        case 0:
        case 1: { // typing
            box->setFocus();
            const std::string typed = "0x" + std::to_string(random() % 100) + ", ";
            box->insertPlainText(QString::fromStdString(typed));
            break;
        }
        case 2:
        case 3: { // a paste, over all or at the caret; some of the largest size
            const bool large = random() % 100 < largePercent;
            std::optional<QString> text = (large ? largeTexts : smallTexts).take(random());
            if (!text) {
                ++notReady;
                break;
            }
            QApplication::clipboard()->setText(*text);
            text.reset();
            if (large || random() % 2)
                box->selectAll();
            doing = large ? "the largest paste" : "a paste";
            box->paste();
            QApplication::clipboard()->clear();
            if (large) {
                QCoreApplication::processEvents();
                largeRss.push_back(quiventa::bench::statusKb("VmRSS"));
            }
            break;
        }
        case 4:
            button("Command1")->click();
            break;
        case 5:
            button("Command2")->click();
            break;
        case 6: {
            button("Command3")->click();
            // The About window is closed again a little later.
            QTimer::singleShot(200, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == "frmAbout" && w->isVisible())
                        w->close();
            });
            break;
        }
        case 7:
            action("checkAction")->trigger();
            break;
        case 8: {
            const std::optional<QString> path = files.take(random());
            if (!path) {
                ++notReady;
                break;
            }
            // Files of earlier opens go once no work may still read them.
            if (!window.backgroundWork().running())
                for (const QString &old : std::exchange(opened, {}))
                    QFile::remove(old);
            opened.push_back(*path);
            window.openFile(*path);
            break;
        }
        case 9:
            action("saveImageAction")->trigger();
            break;
        case 10:
            box->undo();
            break;
        }
        // Now and then a long work is cancelled.
        if (window.backgroundWork().waiting() && random() % 3 == 0)
            window.backgroundWork().cancel();
        doing = "nothing (between actions)";
    });
    step.start(100);
    app.exec();

    bool ok = pinger.connected() && pinger.pings() > 0 && pinger.late() == 0;
    std::printf("soak: %lld s, %lld actions (%lld skipped: their text was not made yet), %lld "
                "pings, %lld late, slowest answer %lld ms\n",
                seconds, actions, notReady, pinger.pings(), pinger.late(), pinger.slowestMs());
    std::printf("soak: resident size after the largest pastes (kB):");
    for (long kb : largeRss)
        std::printf(" %ld", kb);
    std::printf("\n");
    if (largeRss.size() >= 10) {
        const std::vector<long> last(largeRss.end() - 10, largeRss.end());
        for (long kb : last)
            if (kb > last.front() * 11 / 10) {
                std::printf("soak: resident size %ld kB is more than 10 %% above %ld kB\n", kb,
                            last.front());
                ok = false;
            }
    } else {
        std::printf("soak: fewer than ten largest pastes; the memory rule was not checked\n");
    }
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
