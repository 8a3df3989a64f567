// The checks of the open documents on a thread of their own, debounced: a
// change that follows another within the debounce time waits that long
// for more, a change on its own is checked at once; of several changes
// waiting, the newest wins; a check in progress is stopped when a newer
// change of its document comes (or the document is closed). The bytes in
// one run that the check needs are made here, on the worker's thread, from
// the version handed over; a newer change stops that too.
#pragma once

#include "core/lsp/documentcheck.h"
#include "core/lsp/documenttext.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace quiventa::lsp {

class CheckWorker {
public:
    // Called on the worker's thread with each check that ran to its end,
    // with the bytes it checked (check->bytes) and their line table.
    using Done = std::function<void(const std::string &uri, std::int64_t version,
                                    std::shared_ptr<const DocumentCheck> check,
                                    std::shared_ptr<const FlatText> flat)>;
    using Clock = std::chrono::steady_clock;

    // `started`, when given, hears of each check as it starts (for the
    // tests, which change a document while its check runs), once its
    // bytes are in one run and before they are checked.
    CheckWorker(Done done, std::chrono::milliseconds debounce,
                std::function<void(std::int64_t version)> started = {});
    ~CheckWorker();
    CheckWorker(const CheckWorker &) = delete;
    CheckWorker &operator=(const CheckWorker &) = delete;

    // The document's text after a change (a version of its own: later
    // changes do not touch it).
    void schedule(const std::string &uri, std::int64_t version, DocumentText text);
    // The document is closed: its waiting check is dropped, a running one
    // stopped.
    void forget(const std::string &uri);

    // How many checks were stopped before their end (for the tests).
    std::uint64_t stopped() const;

private:
    struct Waiting {
        std::int64_t version = 0;
        DocumentText text;
        Clock::time_point due;
    };
    void run(std::stop_token stop);

    Done done_;
    std::function<void(std::int64_t)> started_;
    std::chrono::milliseconds debounce_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::string, Waiting> waiting_;
    std::map<std::string, Clock::time_point> lastChange_;
    std::optional<std::string> running_;
    std::stop_source runningStop_;
    std::uint64_t stopped_ = 0;
    std::uint64_t changes_ = 0;
    std::jthread thread_; // last: it stops and joins before the members go
};

} // namespace quiventa::lsp
