/*
 * Each large change restarts one single-shot timer, whose timeout returns the freed memory.
 */
#include "memoryreturn.h"

#include "core/memory/freedmemory.h"

#include <algorithm>

MemoryReturn::MemoryReturn(QObject *parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kQuietMs);
    connect(&timer_, &QTimer::timeout, this, &MemoryReturn::returnNow);
}

void MemoryReturn::textChanged(std::size_t before, std::size_t after) {
    // The larger size decides, so clearing a large text counts as well as pasting one.
    if (std::max(before, after) >= kLargeBytes)
        soon();
}

void MemoryReturn::soon() { timer_.start(); }

void MemoryReturn::returnNow() {
    quiventa::memory::returnFreedMemory();
    ++returns_;
}
