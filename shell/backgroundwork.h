// Long work around the windows (Check..., opening a large file, saving a
// large picture) done on a thread of its own, so that the window keeps
// answering, repainting and taking input meanwhile.
//
// While a work runs the busy pointer shows; after a short while a progress
// dialog beside the window (not modal: the window stays usable) shows how
// far the work has got, and its Cancel button (or Escape) stops it.
// Cancelling gives the window back at once: the work's result, if it still
// comes, is thrown away, so the window and its text box stay exactly as
// they were before the request.
//
// One work at a time: a request while another runs (or still winds down
// after a cancel) is refused.
#pragma once

#include "core/work/workprogress.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

class QWidget;

class BackgroundWork : public QObject {
    Q_OBJECT
public:
    // Texts, files and pictures of at least this many bytes are worked on
    // here; smaller ones take less than about 100 ms on the window's thread.
    static constexpr std::size_t kLargeBytes = std::size_t{2} << 20;
    // How long a work runs before its progress dialog shows.
    static constexpr int kDialogDelayMs = 300;

    explicit BackgroundWork(QWidget *window);
    ~BackgroundWork() override;

    // Runs `work` off the window's thread; then `done` runs with its result
    // on the window's thread, unless the work was cancelled. Returns false,
    // and runs nothing, while another work runs.
    template <typename Result>
    bool start(const QString &label, std::function<Result(const quiventa::WorkProgress &)> work,
               std::function<void(Result &&)> done) {
        return startJob(label,
                        [work = std::move(work), done = std::move(done)](
                            const quiventa::WorkProgress &progress) -> Delivery {
                            auto result = std::make_shared<Result>(work(progress));
                            return [done, result] { done(std::move(*result)); };
                        });
    }

    // A request is being waited for: busy pointer, progress dialog.
    bool waiting() const { return waiting_; }
    // The work's thread has not ended yet (also shortly after a cancel).
    bool running() const { return thread_.joinable(); }
    // Stops the work that is waited for and gives the window back.
    void cancel();

    // The progress dialog, once a work has been started; for tests.
    QProgressDialog *progressDialog() const { return dialog_; }

signals:
    // The result has been handed over (`done` has run).
    void finished();
    // The work was cancelled; its result will not be handed over.
    void cancelled();

private:
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery(const quiventa::WorkProgress &)>;
    bool startJob(const QString &label, Job job);
    void jobEnded(unsigned generation, const Delivery &delivery, const QString &failure);
    void stopWaiting();
    void showProgress();

    QWidget *window_;
    QPointer<QProgressDialog> dialog_;
    QTimer poll_;
    std::atomic<int> permille_{0};
    unsigned generation_ = 0;
    bool waiting_ = false;
    // Last, so that it is stopped and joined before the members its work
    // still writes to are gone.
    std::jthread thread_;
};
