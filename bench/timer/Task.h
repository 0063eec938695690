// SPDX-License-Identifier: GPL-3.0-or-later
// What launch_timer waits for, or does, while the program it timed runs.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace timer {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Ends launch_timer with the reason on stderr and status 1.
[[noreturn]] void fail(const std::string& why);

// One thing launch_timer waits for, or does, while the program runs. It gets a
// turn whenever its descriptor has something to read or its wake time has
// come, and reads what has come and does what is due in that turn.
class Task
{
public:
    virtual ~Task() = default;
    // Told once the program is started, before the first turn.
    virtual void follow(pid_t pid, Clock::time_point started)
    {
        static_cast<void>(pid);
        static_cast<void>(started);
    }
    // The descriptor to poll, or -1 for none.
    virtual int fd() const { return -1; }
    // When it wants a turn though nothing has come to read.
    virtual Clock::time_point wakeAt() const { return Clock::time_point::max(); }
    virtual void turn(Clock::time_point now) = 0;
    // For a watch: whether what it waits for has been seen.
    virtual bool finished() const { return false; }
};

} // namespace timer
