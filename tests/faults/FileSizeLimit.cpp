// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/FileSizeLimit.h"

// Lowers the process's file size limit on construction and restores the saved limit and signal
// action on destruction.
FileSizeLimit::FileSizeLimit(std::size_t bytes)
{
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Keeping the hard limit lets the destructor raise the soft one again without privileges.
    const rlimit limit{rlim_t(bytes), previous_.rlim_max};
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}
