// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace quelmor {

bool takeShareLock(int fd, ShareMode share)
{
    // LOCK_NB makes a contended lock fail at once, and any other flock() error also counts as not
    // had. The lock goes when the descriptor is closed.
    switch (share) {
    case ShareMode::Exclusive:
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case ShareMode::DenyWrite:
        return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    case ShareMode::DenyNone:
        return true;
    }
    return false;
}

FileFailure notAFile(const struct stat& st)
{
    return {FileFailure::Kind::NotAFile,
            S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"};
}

FileFailure heldElsewhere()
{
    return {FileFailure::Kind::NoAccess, "another program is using it"};
}

bool readUpTo(int fd, std::uint64_t size, std::uint64_t limit, std::string& bytes)
{
    if (size > limit)
        return false;
    // The spare byte lets a single read show the end: an unchanged 10-byte file fills 10 of 11
    // bytes, so the loop stops.
    bytes.resize(std::size_t(size) + 1);
    std::size_t read = 0;
    for (;;) {
        const auto n = ::read(fd, bytes.data() + read, bytes.size() - read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += std::size_t(n);
        if (read < bytes.size())
            break;
        if (read > limit)
            return false;
        // Growing to one byte past the limit is enough to prove an overrun. With size 10 and limit
        // 15, the buffer goes from 11 to 16 bytes, and filling it returns false. The largest limit
        // is left alone, as adding one would wrap to 0.
        const std::uint64_t past = limit < UINT64_MAX ? limit + 1 : limit;
        bytes.resize(std::size_t(std::min<std::uint64_t>(bytes.size() * 2, past)));
    }
    bytes.resize(read);
    return true;
}

} // namespace quelmor
