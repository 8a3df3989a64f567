/*
 * Checks documents on one background thread, keeping only the newest waiting text of each.
 * schedule and forget change the shared state and ask a running check of the same document to
 * stop; run takes the entry that is due first, flattens and checks it with the mutex released, and
 * hands a finished check to done_. The maps, the counters, running_ and runningStop_ are used only
 * with mutex_ held.
 */
#include "checkworker.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace quiventa::lsp {

// The thread may enter run before this constructor returns, which works because thread_ is the
// last member and the others are already built.
CheckWorker::CheckWorker(Done done, std::chrono::milliseconds debounce,
                         std::function<void(std::int64_t)> started)
    : done_(std::move(done)), started_(std::move(started)), debounce_(debounce),
      thread_([this](std::stop_token stop) { run(stop); }) {}

CheckWorker::~CheckWorker() {
    {
        std::lock_guard lock(mutex_);
        runningStop_.request_stop();
    }
    thread_.request_stop();
    wake_.notify_all();
}

void CheckWorker::schedule(const std::string &uri, std::int64_t version, DocumentText text) {
    Waiting replaced; // let go of outside the lock
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        const auto last = lastChange_.find(uri);
        // With a debounce of 200 ms, changes at 0, 150 and 300 ms are due at 0, 350 and 500 ms:
        // each is measured from the change before it.
        const bool burst = last != lastChange_.end() && now - last->second < debounce_;
        lastChange_[uri] = now;
        ++changes_;
        Waiting &slot = waiting_[uri];
        replaced =
            std::exchange(slot, Waiting{version, std::move(text), burst ? now + debounce_ : now});
        if (running_ == uri)
            runningStop_.request_stop();
    }
    wake_.notify_all();
}

void CheckWorker::forget(const std::string &uri) {
    std::lock_guard lock(mutex_);
    // Nobody is notified: a worker waiting for this entry wakes at the old due time at the latest
    // and looks again.
    waiting_.erase(uri);
    lastChange_.erase(uri);
    ++changes_;
    if (running_ == uri)
        runningStop_.request_stop();
}

std::uint64_t CheckWorker::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void CheckWorker::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (waiting_.empty()) {
            wake_.wait(lock, stop, [&] { return !waiting_.empty(); });
            continue;
        }
        const auto next =
            std::min_element(waiting_.begin(), waiting_.end(), [](const auto &a, const auto &b) {
                return a.second.due < b.second.due;
            });
        if (next->second.due > Clock::now()) {
            const Clock::time_point due = next->second.due;
            // A change meanwhile may move the due time: look again then.
            const std::uint64_t seen = changes_;
            wake_.wait_until(lock, stop, due, [&] { return changes_ != seen; });
            continue;
        }
        const std::string uri = next->first;
        Waiting job = std::move(next->second);
        waiting_.erase(next);
        running_ = uri;
        // A stop request cannot be taken back, so each check needs a fresh source; the old one
        // could cancel it at once.
        runningStop_ = std::stop_source();
        const std::stop_token token = runningStop_.get_token();
        lock.unlock();

        std::shared_ptr<const FlatText> flat;
        std::shared_ptr<const DocumentCheck> check;
        try {
            // Gives null when stopped midway; check then stays empty and the job is dropped below.
            flat = job.text.flattened(token);
            job.text = DocumentText(); // its pieces are let go of here, not under the lock
            if (flat) {
                if (started_)
                    started_(job.version);
                // The aliasing pointer refers to the bytes but shares ownership of the whole
                // FlatText, so nothing is copied.
                check = std::make_shared<const DocumentCheck>(
                    checkDocument(uri, std::shared_ptr<const std::string>(flat, &flat->bytes),
                                  WorkProgress(token)));
            }
        } catch (const WorkCancelled &) {
        } catch (const std::exception &) {
            // Out of memory for a huge text: no diagnostics for this one.
        }
        // A check that ran to its end is dropped too if a newer change asked it to stop meanwhile.
        if (!check || token.stop_requested()) {
            check.reset();
            flat.reset();
            lock.lock();
            running_.reset();
            ++stopped_;
            continue;
        }
        lock.lock();
        // done_ runs without the mutex, so it may call schedule or forget. A change from here on
        // no longer holds this result back.
        running_.reset();
        lock.unlock();
        done_(uri, job.version, std::move(check), std::move(flat));
        lock.lock();
    }
}

} // namespace quiventa::lsp
