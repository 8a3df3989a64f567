#include "memoryreturn.h"

#include "core/memory/freedmemory.h"

#include <algorithm>

MemoryReturn::MemoryReturn(QObject *parent) : QObject(parent) {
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
