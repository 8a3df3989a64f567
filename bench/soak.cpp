// The soak: random actions on the real main window for a given time, under
// an X server with a window manager, while a second X connection sends the
// window _NET_WM_PING every 250 ms and times each answer. Prints what it
// did and exits 1 when a ping went unanswered for more than a second or
// the resident size after one of the last ten largest pastes was more than
// 10 % above that after the first of them; ends a stuck run itself.
//
//   quiventa_soak SECONDS [LARGEST_PASTE_BYTES [SEED [LARGE_PERCENT]]]
//
// LARGE_PERCENT (default 25) of the pastes are of the largest size.
// scripts/soak.sh builds it with the sanitizers and runs it.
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
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUIVENTA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIVENTA_SOAK_ASAN 1
#endif
#endif
#if QUIVENTA_SOAK_ASAN
// The sanitizer run-time's own; g++ ships no header that declares it.
extern "C" void __sanitizer_purge_allocator();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#else
#include <malloc.h>
#endif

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

// The resident size in kB. A sanitizer build keeps freed memory aside for a
// while (AddressSanitizer's quarantine, 256 MB by default) to catch late
// uses of it; that memory is given back first, so that the figure is what
// the program holds, as in an ordinary build.
long residentKb() {
#if QUIVENTA_SOAK_ASAN
    __sanitizer_purge_allocator();
#endif
    return quiventa::bench::statusKb("VmRSS");
}

// What the allocator holds for the program (kB): the bytes of the blocks
// still allocated, and what it has taken from the system for them. A
// resident size that grows while the first stays flat is memory that the
// allocator keeps, not objects that the program keeps.
std::pair<long, long> heapKb() {
#if QUIVENTA_SOAK_ASAN
    return {static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024),
            static_cast<long>(__sanitizer_get_heap_size() / 1024)};
#else
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<long>((info.uordblks + info.hblkhd) / 1024),
            static_cast<long>((info.arena + info.hblkhd) / 1024)};
#endif
}

// Texts and files made ahead on a thread of their own: making 50 MB of
// random digits is the driver's work, not the program's, and done on the
// window's thread it would itself hold up the answers to the pings. Each
// text has its own seed drawn from the run's (which texts are ready when
// still depends on timing). Given a folder, each text is written to a file
// of its own there (the program may still be reading an earlier one) and
// the file's path is handed out.
class Prepared {
public:
    // Texts of `bytes` bytes, or of any size up to it.
    Prepared(std::size_t bytes, bool anySize, unsigned long seed, QString folder = {})
        : bytes_(bytes), anySize_(anySize), folder_(std::move(folder)) {
        next(seed);
    }
    bool ready() {
        if (!made_ && ready_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            made_ = ready_.get();
        return made_.has_value();
    }
    // The text or path, when it is ready (then the next one is begun), or
    // nothing.
    std::optional<QString> take(unsigned long nextSeed) {
        if (!ready())
            return std::nullopt;
        std::optional<QString> text = std::exchange(made_, std::nullopt);
        next(nextSeed);
        return text;
    }
    // The memory that the ready text holds (when it is ready).
    std::size_t heldBytes() const {
        return made_ ? static_cast<std::size_t>(made_->capacity()) * sizeof(QChar) : 0;
    }

private:
    void next(unsigned long seed) {
        ready_ = std::async(std::launch::async, [=, this] {
            std::mt19937 random(static_cast<unsigned>(seed));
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
    std::optional<QString> made_;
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
    // The action the window's thread was on when the slowest answer came.
    const char *slowestDuring() const { return slowestDuring_; }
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
                    if (waited > slowestMs_) {
                        slowestMs_ = waited;
                        slowestDuring_ = doing_.load();
                    }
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
    std::atomic<const char *> slowestDuring_{"-"};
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
        std::fprintf(stderr, "usage: %s SECONDS [LARGEST_PASTE_BYTES [SEED [LARGE_PERCENT]]]\n",
                     argv[0]);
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
    // The dialogs' answers draw from a generator of their own: how often
    // the closer looks depends on timing, the actions must not.
    std::mt19937 answers(seed + 1);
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
            // selectFile() leaves the name field alone while it has the
            // focus, as it has once the window manager has activated the
            // dialog: the name is typed into the field instead.
            const QString name = answers() % 2 ? "saved.png" : "saved.pbm";
            dialog->setDirectory(folder.path());
            if (auto *field = dialog->findChild<QLineEdit *>("fileNameEdit"))
                field->setText(name);
            else
                dialog->selectFile(folder.filePath(name));
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Yes now and then No (the save dialog then asks again).
            QAbstractButton *answer =
                box->button(answers() % 4 ? QMessageBox::Yes : QMessageBox::No);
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
    std::vector<std::pair<long, long>> largeHeap;
    long long actions = 0, notReady = 0;
    bool measureSoon = false;
    // The largest pastes are of the largest size, the others of any size up
    // to an eighth of it, the files up to a quarter.
    const auto seedOf = [&] { return static_cast<unsigned>(random()); };
    Prepared largeTexts[2] = {{largest, false, seedOf()}, {largest, false, seedOf()}};
    Prepared smallTexts(largest / 8, true, random()),
        files(largest / 4, true, random(), folder.path());
    QStringList opened;
    QElapsedTimer clock;
    clock.start();
    // A line a minute, so that a long run shows how it goes.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        std::printf("soak: %lld s, %lld actions, %lld pings, %lld late, slowest %lld ms, "
                    "resident %ld kB; now on %s, modal: %s\n",
                    static_cast<long long>(clock.elapsed() / 1000), actions, pinger.pings(),
                    pinger.late(), pinger.slowestMs(), residentKb(), doing.load(),
                    modal ? modal->metaObject()->className() : "none");
        std::fflush(stdout);
    });
    report.start(qEnvironmentVariableIsSet("QUIVENTA_SOAK_REPORT_MS")
                     ? qEnvironmentVariableIntValue("QUIVENTA_SOAK_REPORT_MS")
                     : 60000);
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
        // The resident size after a largest paste is taken once the texts
        // made meanwhile are ready (the driver's own memory, subtracted)
        // and no long work runs; until then nothing else is done.
        if (measureSoon) {
            std::size_t held = smallTexts.heldBytes() + files.heldBytes();
            bool ready = !window.backgroundWork().running() && smallTexts.ready() && files.ready();
            for (Prepared &texts : largeTexts) {
                ready = texts.ready() && ready;
                held += texts.heldBytes();
            }
            if (ready) {
                largeRss.push_back(residentKb() - static_cast<long>(held / 1024));
                const auto [used, taken] = heapKb();
                largeHeap.emplace_back(used - static_cast<long>(held / 1024),
                                       taken - static_cast<long>(held / 1024));
                measureSoon = false;
            }
            return;
        }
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
        case 3: { // a paste, over all or at the caret
            const bool large = random() % 100 < largePercent;
            const auto paste = [&](Prepared &texts, bool overAll) {
                std::optional<QString> text = texts.take(random());
                if (!text)
                    return false;
                QApplication::clipboard()->setText(*text);
                text.reset();
                if (overAll)
                    box->selectAll();
                box->paste();
                QApplication::clipboard()->clear();
                return true;
            };
            if (!large) {
                if (!paste(smallTexts, random() % 2))
                    ++notReady;
                break;
            }
            // The largest pastes: two over the whole text, then "Draw Image",
            // at a moment without long work. After it the box holds the
            // second text, the undo history the first (the most it keeps,
            // 64 MB, leaves room for little else), the image is decoded
            // from the second: so every such moment holds about the same,
            // and memory that grows from one to the next is kept by the
            // program.
            if (window.backgroundWork().running() || !largeTexts[0].ready() ||
                !largeTexts[1].ready()) {
                ++notReady;
                break;
            }
            doing = "the largest paste";
            // The event loop runs between them, as it does between a user's
            // actions.
            paste(largeTexts[0], true);
            QCoreApplication::processEvents();
            paste(largeTexts[1], true);
            QCoreApplication::processEvents();
            button("Command1")->click();
            measureSoon = true;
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
                "pings, %lld late, slowest answer %lld ms (during %s)\n",
                seconds, actions, notReady, pinger.pings(), pinger.late(), pinger.slowestMs(),
                pinger.slowestDuring());
    std::printf("soak: resident size after the largest pastes, less the driver's own texts (kB):");
    for (long kb : largeRss)
        std::printf(" %ld", kb);
    std::printf("\n");
    std::printf("soak: the allocator's blocks in use / taken from the system then (kB):");
    for (const auto &[used, taken] : largeHeap)
        std::printf(" %ld/%ld", used, taken);
    std::printf("\n");
    // QUIVENTA_SOAK_MEMORY_RULE=off leaves the memory rule out, for a run
    // that looks only for crashes, reports and late answers.
    if (qEnvironmentVariable("QUIVENTA_SOAK_MEMORY_RULE") == "off") {
        std::printf("soak: the memory rule is off for this run\n");
    } else if (largeRss.size() >= 10) {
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
