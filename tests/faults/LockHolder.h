// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>

// A child process that holds an exclusive lock on a file until it is killed,
// as another program holding the file open would.
class LockHolder
{
public:
    explicit LockHolder(const std::string& path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The child holds the lock.
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};
