// SPDX-License-Identifier: GPL-3.0-or-later
// The program launch_timer times, seen from outside: its start, its end, and
// what /proc says of it.
#pragma once

#include "Task.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace timer {

class Program
{
public:
    // Starts the command; the clock starts just before.
    explicit Program(std::vector<std::string> command);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }
    // Readable once the program has ended (a pidfd).
    int endFd() const { return endFd_; }
    // Whether it has ended; the first call to see it reaps it and notes when.
    bool ended();
    Clock::time_point endedAt() const { return endedAt_; }
    // Its peak resident memory (VmHWM) so far, or at its end once ended.
    long peakResidentKiB() const;
    // Its processor time so far, user and system, in clock ticks.
    long cpuTicks() const;
    // Asks it to end (SIGTERM), and kills it if it does not within two seconds.
    void end();

private:
    pid_t pid_ = -1;
    int endFd_ = -1;
    Clock::time_point started_;
    Clock::time_point endedAt_;
    bool ended_ = false;
    long endPeakKiB_ = -1;
};

} // namespace timer
