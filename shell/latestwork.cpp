/*
 * Each job runs on a thread of its own under a generation number. Its outcome comes back as a
 * queued call to jobEnded(), which joins the thread and hands the result over only if that number
 * is still the current one. The worker touches neither the list, the counter nor pending_, so they
 * need no lock.
 */
#include "latestwork.h"

#include <new>

LatestWork::LatestWork(QObject *parent) : QObject(parent) {}

LatestWork::~LatestWork() {
    for (auto &[generation, thread] : threads_)
        thread.request_stop();
    // Each jthread joins as the list goes.
}

void LatestWork::startJob(Job job) {
    for (auto &[generation, thread] : threads_)
        thread.request_stop();
    const unsigned generation = ++generation_;
    pending_ = true;
    threads_.emplace_back(
        generation, std::jthread([this, generation, job = std::move(job)](std::stop_token stop) {
            const quiventa::WorkProgress progress(std::move(stop));
            Delivery delivery;
            try {
                delivery = job(progress);
            } catch (const quiventa::WorkCancelled &) {
            } catch (const std::bad_alloc &) {
                // Not enough memory for the check: the window keeps what it shows.
            }
            // Posted with an empty delivery too when the job was cancelled or ran out of memory,
            // since jobEnded() is what takes the thread off the list.
            QMetaObject::invokeMethod(
                this,
                [this, generation, delivery = std::move(delivery)] {
                    jobEnded(generation, delivery);
                },
                Qt::QueuedConnection);
        }));
}

void LatestWork::stop() {
    if (!threads_.empty() && threads_.back().first == generation_)
        threads_.back().second.request_stop();
    // Moving the number on also refuses a result that is already queued, which a stop request
    // comes too late for.
    ++generation_;
    pending_ = false;
}

void LatestWork::jobEnded(unsigned generation, const Delivery &delivery) {
    // Its thread has as good as ended: joining it costs no wait.
    for (auto it = threads_.begin(); it != threads_.end(); ++it)
        if (it->first == generation) {
            it->second.join();
            threads_.erase(it);
            break;
        }
    if (generation != generation_ || !delivery) {
        if (generation == generation_)
            pending_ = false;
        emit dropped();
        return;
    }
    // Cleared before the delivery, so that one which starts another job leaves pending_ true.
    pending_ = false;
    delivery();
    emit finished();
}
