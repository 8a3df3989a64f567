// How long work in the core tells whoever waits for it how far it has got,
// and learns that it should stop: a stop token and a callback, no window
// toolkit. The work calls checkpoint() every few megabytes; when a stop
// has been requested, checkpoint() throws WorkCancelled, which unwinds the
// work (freeing what it holds) up to whoever started it.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <utility>

namespace quiventa {

// Thrown by WorkProgress::checkpoint() once a stop has been requested.
struct WorkCancelled {};

class WorkProgress {
public:
    // Called with a fraction in [0, 1] of the whole work; from the thread
    // that does the work, so it must only pass the value on.
    using Report = std::function<void(double)>;

    // Work that nobody watches: it never stops early and reports nothing.
    WorkProgress() = default;
    explicit WorkProgress(std::stop_token stop, Report report = {})
        : stop_(std::move(stop)), report_(std::move(report)) {}

    // The part [from, to) of the whole work (fractions) that `done` of
    // `total` units of a step stand for: a step of several reports its
    // own progress as if it were the whole work.
    WorkProgress part(double from, double to) const;

    bool stopRequested() const { return stop_.stop_requested(); }
    // For work that waits in a call of its own (a library's reader) and is
    // stopped from outside it, with a std::stop_callback.
    const std::stop_token &stopToken() const { return stop_; }
    // Throws WorkCancelled when a stop was requested, and otherwise
    // reports `done` of `total` units of this (part of the) work.
    void checkpoint(std::uint64_t done, std::uint64_t total) const;

    // Work that nobody watches, for the callers that pass none.
    static const WorkProgress &none();

private:
    std::stop_token stop_;
    Report report_;
    double from_ = 0.0;
    double to_ = 1.0;
};

} // namespace quiventa
