// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/NoHardLinks.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool linksRefused = false;

} // namespace

NoHardLinks::NoHardLinks()
{
    linksRefused = true;
}

NoHardLinks::~NoHardLinks()
{
    linksRefused = false;
}

// Defined in the executable, this link() is the one every part of the test
// binary calls; it passes on to the system's linkat() unless links are refused.
extern "C" int link(const char* from, const char* to) noexcept
{
    if (linksRefused) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
