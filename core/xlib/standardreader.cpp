/*
 * Sends a reading to the reader chosen for the whole process, and can run it beside the caller.
 * begin starts a thread or a helper process where that is possible, and finish waits for it and
 * hands over the result. Where nothing was started, finish makes the reading itself, so the caller
 * gets one either way.
 */
#include "standardreader.h"

#include "core/xlib/xlibreading.h"
#if QUIVENTA_HAVE_LIBX11
#include "core/xlib/libx11reader.h"
#endif

#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace quiventa {
namespace {

// Relaxed order is enough, as no other data is published through this value.
std::atomic<StandardReaderKind> chosenKind{StandardReaderKind::Own};

// Below this the reading takes less time than starting a thread for it.
constexpr std::size_t kThreadFrom = std::size_t{1} << 20;

} // namespace

// The macro is used as a value here, so the build has to define it, as 0 where libX11 is absent.
bool libX11ReaderBuiltIn() { return QUIVENTA_HAVE_LIBX11 != 0; }

bool setStandardReaderKind(StandardReaderKind kind) {
    if (kind == StandardReaderKind::Xlib && !libX11ReaderBuiltIn())
        return false;
    chosenKind.store(kind, std::memory_order_relaxed);
    return true;
}

StandardReaderKind standardReaderKind() { return chosenKind.load(std::memory_order_relaxed); }

StandardReading readStandardXbm(std::string_view bytes, const WorkProgress &progress) {
#if QUIVENTA_HAVE_LIBX11
    if (standardReaderKind() == StandardReaderKind::Xlib)
        return readXbmWithLibX11(bytes, progress);
#endif
    return readXbmAsXlib(bytes, nullptr, progress);
}

// The thread holds a reference to this, so it lives on the heap at a fixed address. The thread
// writes reading and failure, and finish looks at them only after the join, so they need no lock.
struct StandardReader::State {
    std::string_view bytes;
    const memory::ReadPages *pages = nullptr;
    std::optional<StandardReading> reading;
    std::exception_ptr failure;
    std::thread thread;
#if QUIVENTA_HAVE_LIBX11
    std::optional<LibX11Reader> libX11;
#endif
};

StandardReader::StandardReader() : state_(std::make_unique<State>()) {}

// Destroying a joinable std::thread would end the program. The join waits for the whole reading,
// so without a finish the bytes must stay valid until here.
StandardReader::~StandardReader() {
    if (state_->thread.joinable())
        state_->thread.join();
}

bool StandardReader::begin(std::string_view bytes, int file, const memory::ReadPages *pages) {
    State &s = *state_;
    s.bytes = bytes;
    s.pages = pages;
#if QUIVENTA_HAVE_LIBX11
    // Even when this returns false the optional stays filled, which sends finish to the same
    // object.
    if (standardReaderKind() == StandardReaderKind::Xlib)
        return s.libX11.emplace().begin(bytes, file);
#endif
    (void)file;
    // A text of 1048575 bytes is left to finish; one of 1048576 gets a thread.
    if (bytes.size() < kThreadFrom)
        return false;
    try {
        s.thread = std::thread([&s] {
            // An exception leaving the thread's function would end the program, so it is kept for
            // finish to throw again in the caller.
            try {
                // The reading's progress is the share of the bytes it has
                // passed, which it reports every few megabytes.
                const WorkProgress passing(std::stop_token(), [&s](double done) {
                    // The share is turned back into a byte count: 0.5 of 4000000 bytes reports the
                    // first 2000000 as passed.
                    memory::passedPages(
                        s.pages, s.bytes,
                        static_cast<std::size_t>(done * static_cast<double>(s.bytes.size())));
                });
                s.reading =
                    readXbmAsXlib(s.bytes, nullptr, s.pages ? passing : WorkProgress::none());
            } catch (...) {
                s.failure = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        return false; // read in finish()
    }
    return true;
}

StandardReading StandardReader::finish() {
    State &s = *state_;
#if QUIVENTA_HAVE_LIBX11
    if (s.libX11)
        return s.libX11->finish();
#endif
    if (s.thread.joinable()) {
        s.thread.join();
        if (s.failure)
            std::rethrow_exception(s.failure);
        if (s.reading)
            return std::move(*s.reading);
    }
    // Serves a small text or a thread that could not start; the chosen kind is asked again at this
    // point.
    return readStandardXbm(s.bytes);
}

} // namespace quiventa
