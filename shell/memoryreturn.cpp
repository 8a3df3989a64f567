#include "memoryreturn.h"

#include "core/memory/freedmemory.h"

#include <algorithm>
#include <mutex>

MemoryReturn::MemoryReturn(QObject *parent) : QObject(parent) {
    static std::once_flag once;
    std::call_once(once, [] { quiventa::memory::keepLargeBlocksApart(); });
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &MemoryReturn::returnNow);
}

void MemoryReturn::textChanged(std::size_t before, std::size_t after) {
    if (std::max(before, after) >= kLargeBytes)
        soon();
}

void MemoryReturn::soon() {
    if (!timer_.isActive())
        timer_.start();
}

void MemoryReturn::returnNow() {
    quiventa::memory::returnFreedMemory();
    ++returns_;
}
