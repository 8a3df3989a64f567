/*
 * Runs one job on a std::jthread and carries its result back to the window's thread as a queued
 * call. While it runs, the worker shares only permille_, which the poll timer copies to the
 * dialog. waiting_ means the pointer and dialog are in use, and a joinable thread_ blocks the next
 * job; after cancel() the second outlasts the first until jobEnded() joins.
 */
#include "backgroundwork.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <new>

BackgroundWork::BackgroundWork(QWidget *window) : QObject(window), window_(window) {
    setObjectName("backgroundWork");
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &BackgroundWork::showProgress);
}

BackgroundWork::~BackgroundWork() {
    // The override pointer belongs to the application, so it would stay busy after this object is
    // gone.
    if (waiting_)
        QGuiApplication::restoreOverrideCursor();
    // The jthread asks the work to stop and waits for it.
}

bool BackgroundWork::startJob(const QString &label, Job job) {
    if (waiting_ || running())
        return false;
    const unsigned generation = ++generation_;
    waiting_ = true;
    permille_.store(0, std::memory_order_relaxed);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    if (!dialog_) {
        dialog_ = new QProgressDialog(window_);
        dialog_->setObjectName("progressDialog");
        dialog_->setRange(0, 1000);
        dialog_->setMinimumDuration(kDialogDelayMs);
        // Otherwise reaching 1000 would hide the dialog while the result is still on its way;
        // stopWaiting() hides it.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // Cancel button, Escape and the title bar's close button.
        connect(dialog_, &QProgressDialog::canceled, this, &BackgroundWork::cancel);
        connect(dialog_, &QDialog::rejected, this, &BackgroundWork::cancel);
    }
    dialog_->setWindowTitle(label);
    dialog_->setLabelText(label);
    dialog_->setCancelButtonText(tr("Cancel"));
    dialog_->reset();
    // A first value of the minimum shows the dialog after its delay.
    dialog_->setValue(0);
    poll_.start();

    thread_ = std::jthread([this, generation, job = std::move(job)](std::stop_token stop) {
        const quiventa::WorkProgress progress(std::move(stop), [this](double fraction) {
            // A fraction of 0.25 is stored as 250. Relaxed order is enough, as no other data
            // depends on this number.
            permille_.store(static_cast<int>(fraction * 1000), std::memory_order_relaxed);
        });
        Delivery delivery;
        QString failure;
        try {
            delivery = job(progress);
        } catch (const quiventa::WorkCancelled &) {
        } catch (const std::bad_alloc &) {
            failure = tr("There is not enough memory for this.");
        }
        // Posted after a cancel or failure too, because only jobEnded() joins the thread and so
        // lets another job start.
        QMetaObject::invokeMethod(
            this,
            [this, generation, delivery = std::move(delivery), failure] {
                jobEnded(generation, delivery, failure);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void BackgroundWork::jobEnded(unsigned generation, const Delivery &delivery,
                              const QString &failure) {
    if (thread_.joinable())
        thread_.join();
    if (generation != generation_ || !waiting_)
        return; // cancelled: the window has been given back already
    // Done before the box or the delivery, so neither runs under the busy pointer.
    stopWaiting();
    if (!failure.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), failure,
                        QMessageBox::Ok, window_);
        box.exec();
    } else if (delivery) {
        delivery();
    }
    emit finished();
}

void BackgroundWork::cancel() {
    if (!waiting_)
        return;
    // Only asks; joining here would block the window until the job notices.
    thread_.request_stop();
    stopWaiting();
    emit cancelled();
}

void BackgroundWork::stopWaiting() {
    waiting_ = false;
    poll_.stop();
    if (dialog_) {
        // reset() would emit canceled() again through the dialog's own
        // cancel handling; hide it quietly.
        const QSignalBlocker quiet(dialog_);
        dialog_->reset();
        dialog_->hide();
    }
    QGuiApplication::restoreOverrideCursor();
}

void BackgroundWork::showProgress() {
    // Stays above 0, the minimum with which startJob() begins the delay.
    if (dialog_ && waiting_)
        dialog_->setValue(std::max(1, permille_.load(std::memory_order_relaxed)));
}
