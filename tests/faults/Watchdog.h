// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Turns a hang into a test failure. After `patience` it calls `onHang`, which
// fails the test and asks the program to end; that only helps while the event
// loop runs, so a test still stuck `grace` later stops the whole process
// rather than hang the test run.
class HangWatchdog
{
public:
    HangWatchdog(std::chrono::milliseconds patience, std::function<void()> onHang,
                 std::chrono::milliseconds grace = std::chrono::seconds(15));
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread last_;
};
