// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

// While it lives, no file of this process grows beyond a size: a write past
// it falls short as on a full disk (with SIGXFSZ ignored, it fails instead of
// ending the process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return set_; }

private:
    rlimit previous_{};
    struct sigaction previousAction_
    {};
    bool set_ = false;
};
