// Gives the memory of large texts and pictures back to the system once the
// program has let them go, so that pasting, opening and checking large
// texts again and again keeps the resident size flat instead of at its
// highest (see core/memory/freedmemory.h).
#pragma once

#include <QObject>
#include <QTimer>

#include <cstddef>

class MemoryReturn : public QObject {
    Q_OBJECT
public:
    // A text of this size or more, or a change of it, is large.
    static constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

    // How long after the last large change the memory is returned. Pages
    // given back are faulted in again by the next large text (6 ms for
    // 13 MB), so large changes in quick succession (pastes one after the
    // other) share one return once they stop.
    static constexpr int kQuietMs = 500;

    explicit MemoryReturn(QObject *parent = nullptr);

    // A text of `before` bytes became one of `after` bytes: when either is
    // large, the freed memory is returned once no large change has come
    // for the quiet time (once however many changes came in between).
    void textChanged(std::size_t before, std::size_t after);
    // Something large may have been let go (a picture, a check, a long
    // work's result): the same.
    void soon();
    // The quiet time; 0 returns the memory when the event loop next runs.
    void setQuietTime(int ms) { timer_.setInterval(ms); }

    // How often memory has been returned, for tests.
    int returns() const { return returns_; }

private:
    void returnNow();
    QTimer timer_;
    int returns_ = 0;
};
