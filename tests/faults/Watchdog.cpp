// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/Watchdog.h"

#include <cstdio>
#include <cstdlib>

// Two clocks start here: a Qt timer that reports the hang from the event loop, and a thread that
// aborts at patience plus grace, counted from construction.
HangWatchdog::HangWatchdog(std::chrono::milliseconds patience, std::function<void()> onHang,
                           std::chrono::milliseconds grace)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, onHang = std::move(onHang)] {
        fired_ = true;
        onHang();
    });
    timer_.start(patience);
    last_ = std::thread([this, deadline = patience + grace] {
        std::unique_lock lock(mutex_);
        if (!disarmed_.wait_for(lock, deadline, [this] { return done_; })) {
            std::fputs("a fault test hung even after it was asked to end\n", stderr);
            std::abort();
        }
    });
}

// Releases the mutex before joining, since the waiting thread must retake it to see done_ and
// return.
HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    disarmed_.notify_one();
    last_.join();
}
