// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/FileOpens.h"

#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

FileOpens::FileOpens(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch " + folder);
}

FileOpens::~FileOpens()
{
    ::close(fd_);
}

const std::map<std::string, int>& FileOpens::counts()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        for (const char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->mask & IN_Q_OVERFLOW)
                throw std::runtime_error("opens were missed: inotify's queue overflowed");
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                ++counts_[event->name];
            p += sizeof(inotify_event) + event->len;
        }
    }
    return counts_;
}
