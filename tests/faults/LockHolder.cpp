// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/LockHolder.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks a child that tries to take the lock, reports 'y' or 'n' as one byte through a pipe and
// sleeps until the destructor kills it. The constructor waits for that byte.
LockHolder::LockHolder(const std::string& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only calls that are safe after fork() in a threaded process.
        ::close(ready[0]);
        const int fd = ::open(path.c_str(), O_RDWR);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        [[maybe_unused]] const auto n = ::write(ready[1], &held, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    // After a failed pipe() or fork() pid_ is -1, and kill() with -1 would signal every process it
    // may reach.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}
