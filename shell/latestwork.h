// Work done quietly off the window's thread where only the newest request
// counts, as the Check window's re-check after each pause in typing: a new
// request stops the one before (through its stop token) and throws its
// result away, and nothing waits, shows progress or changes the pointer.
// The window's thread never waits for a stopped work either: it winds down
// on its own thread, which is joined once it has ended.
#pragma once

#include "core/work/workprogress.h"

#include <QObject>

#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <utility>

class LatestWork : public QObject {
    Q_OBJECT
public:
    explicit LatestWork(QObject *parent = nullptr);
    // Stops every work and waits for them.
    ~LatestWork() override;

    // Runs `work` off the window's thread; then `done` runs with its result
    // on the window's thread, unless another request came meanwhile or
    // stop() was called.
    template <typename Result>
    void start(std::function<Result(const quiventa::WorkProgress &)> work,
               std::function<void(Result &&)> done) {
        startJob([work = std::move(work),
                  done = std::move(done)](const quiventa::WorkProgress &progress) -> Delivery {
            auto result = std::make_shared<Result>(work(progress));
            return [done, result] { done(std::move(*result)); };
        });
    }

    // Stops the work asked for last; its result is not handed over.
    void stop();
    // Whether the work asked for last has not handed its result over yet.
    bool pending() const { return pending_; }
    // How many works' threads have not ended yet (stopped ones included).
    int threads() const { return static_cast<int>(threads_.size()); }

signals:
    // The result of the work asked for last has been handed over.
    void finished();
    // A work ended without handing a result over (stopped or superseded).
    void dropped();

private:
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery(const quiventa::WorkProgress &)>;
    void startJob(Job job);
    void jobEnded(unsigned generation, const Delivery &delivery);

    unsigned generation_ = 0;
    bool pending_ = false;
    std::list<std::pair<unsigned, std::jthread>> threads_;
};
