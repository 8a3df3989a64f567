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
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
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

// Sends _NET_WM_PING to the window from a connection of its own and times
// the answers, as a window manager does.
class Pinger {
public:
    explicit Pinger(unsigned long window) : window_(window) {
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
                        std::fprintf(stderr, "soak: ping %ld answered after %lld ms%s\n", serial,
                                     static_cast<long long>(waited), answered ? "" : " (never)");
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
    std::atomic<long long> pings_{0}, late_{0}, slowestMs_{0};
    std::atomic<bool> connected_{false};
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
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::mt19937 random(seed);

    frmMain window;
    window.show();
    Pinger pinger(window.winId());
    auto *box = window.findChild<XbmTextBox *>("Text1");
    const auto button = [&](const char *name) { return window.findChild<QPushButton *>(name); };
    const auto action = [&](const char *name) { return window.findChild<QAction *>(name); };

    // Modal boxes ("Missing XBM File", a file error) are closed, and the
    // save dialog is given a name, as a user would.
    QTimer modalCloser;
    QObject::connect(&modalCloser, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(folder.filePath(random() % 2 ? "saved.png" : "saved.pbm"));
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            std::fprintf(stderr, "soak: closing %s\n", qPrintable(dialog->objectName()));
            dialog->reject();
        }
    });
    modalCloser.start(20);

    std::vector<long> largeRss;
    long long actions = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer step;
    bool inStep = false; // a message box's own loop runs timers too
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (clock.elapsed() >= seconds * 1000) {
            // Every loop ends, a modal one included.
            QApplication::exit(0);
            return;
        }
        if (inStep)
            return;
        inStep = true;
        const struct Leave {
            bool &flag;
            ~Leave() { flag = false; }
        } leave{inStep};
        ++actions;
        switch (random() % 11) {
        case 0:
        case 1: { // typing
            box->setFocus();
            const std::string typed = "0x" + std::to_string(random() % 100) + ", ";
            box->insertPlainText(QString::fromStdString(typed));
            break;
        }
        case 2:
        case 3: { // a paste, over all or at the caret; every fourth the largest
            const bool large = random() % 4 == 0;
            const std::size_t size = large ? largest : random() % (largest / 8 + 1);
            QApplication::clipboard()->setText(QString::fromStdString(xbmOfSize(size, random)));
            if (large || random() % 2)
                box->selectAll();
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
            const QString path = folder.filePath("opened.xbm");
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(
                    QByteArray::fromStdString(xbmOfSize(random() % (largest / 4 + 1), random)));
            file.close();
            window.openFile(path);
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
    });
    step.start(100);
    app.exec();

    bool ok = pinger.connected() && pinger.pings() > 0 && pinger.late() == 0;
    std::printf("soak: %lld s, %lld actions, %lld pings, %lld late, slowest answer %lld ms\n",
                seconds, actions, pinger.pings(), pinger.late(), pinger.slowestMs());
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
