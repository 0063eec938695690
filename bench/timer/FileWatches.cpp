// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileWatches.h"

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace timer {
namespace {

// A log line longer than this is no protocol message we look for (a title is
// at most a few hundred bytes); it is dropped rather than held.
constexpr std::size_t kMaxLogLine = 64 * 1024;

// The object a request is made on, or creates: "interface@N" from `from` up
// to the first of `ends`, else empty.
std::string_view objectAt(std::string_view text, std::size_t from, std::string_view ends)
{
    const auto stop = text.find_first_of(ends, from);
    if (stop == std::string_view::npos)
        return {};
    const auto object = text.substr(from, stop - from);
    return object.find('@') == std::string_view::npos ? std::string_view{} : object;
}

} // namespace

FilesWatch::FilesWatch(const std::string& folder, long count) : wanted_(count)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        fail("cannot watch " + folder);
}

void FilesWatch::turn(Clock::time_point)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const auto n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (auto* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            const std::string_view name = event->len ? event->name : "";
            if (!name.starts_with('.') && name.ends_with(".jpg"))
                ++found_;
            p += sizeof(inotify_event) + event->len;
        }
    }
}

OpenCount::OpenCount(const std::string& folder)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0)
        fail("cannot watch " + folder);
}

void OpenCount::turn(Clock::time_point)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const auto n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (auto* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // A count that missed opens would pass for one with fewer.
            if (event->mask & IN_Q_OVERFLOW)
                fail("opens were missed: more came at once than inotify queues "
                     "(/proc/sys/fs/inotify/max_queued_events)");
            const std::string_view name = event->len ? event->name : "";
            if (!(event->mask & IN_ISDIR) && !name.starts_with('.') && name.ends_with(".jpg")) {
                ++perFile_[std::string(name)];
                ++opens_;
            }
            p += sizeof(inotify_event) + event->len;
        }
    }
}

long OpenCount::most() const
{
    long most = 0;
    for (const auto& [name, opens] : perFile_)
        most = std::max(most, opens);
    return most;
}

LogTail::LogTail(const std::string& file)
{
    file_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (file_ < 0 || notify_ < 0 || ::inotify_add_watch(notify_, file.c_str(), IN_MODIFY) < 0)
        fail("cannot watch " + file);
    ::lseek(file_, 0, SEEK_END);
}

template <typename LineFunction> void LogTail::read(LineFunction line)
{
    char drain[4096];
    while (::read(notify_, drain, sizeof drain) > 0) {
    }
    char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(file_, buffer, sizeof buffer)) > 0;) {
        pending_.append(buffer, std::size_t(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos;
             start = end + 1)
            line(std::string_view(pending_).substr(start, end - start));
        pending_.erase(0, start);
        if (pending_.size() > kMaxLogLine)
            pending_.clear();
    }
}

LogWatch::LogWatch(const std::string& file, std::string text) : tail_(file), text_(std::move(text))
{}

void LogWatch::turn(Clock::time_point)
{
    tail_.read([this](std::string_view line) {
        seen_ = seen_ || line.find(text_) != std::string_view::npos;
    });
}

LogCommitWatch::LogCommitWatch(const std::string& file, std::string text)
    : tail_(file), text_(std::move(text))
{}

void LogCommitWatch::turn(Clock::time_point)
{
    tail_.read([this](std::string_view line) { take(line); });
}

// The log has no word of which client made a request, and the compositor's
// own clients (a shell's panel with its clock) commit surfaces too. So the
// surface is followed from its roles: "xdg_wm_base@1.get_xdg_surface(new id
// xdg_surface@S, wl_surface@N)" and "xdg_surface@S.get_toplevel(new id
// xdg_toplevel@T)" tie T to wl_surface@N, and the text's request made on T
// names the surface whose commit ends the watch.
//
// Why that commit, and not the title itself: a title can be set before
// anything is painted. The next commit of the window's surface after it is
// the next frame the window shows; a program that sets its title in the same
// turn of its event loop as it lays out something (a launcher's first logo)
// has painted that into this frame, since Qt paints and commits in a later
// turn. A frame is the nearest to the screen that Wayland shows from outside.
void LogCommitWatch::take(std::string_view line)
{
    constexpr auto npos = std::string_view::npos;
    const auto bracket = line.find("] ");
    if (seen_ || bracket == npos)
        return;
    // Requests from clients are "[time] object.request(...)", events to them
    // "[time]  -> object.event(...)".
    const auto request = line.substr(bracket + 2);
    if (request.starts_with(" ->"))
        return;
    const auto object = objectAt(request, 0, ".");
    if (textSeen_) {
        seen_ = object.starts_with("wl_surface@") && request.substr(object.size()) == ".commit()" &&
                (surface_.empty() || object == surface_);
        return;
    }
    if (const auto made = request.find("(new id "); made != npos) {
        const auto created = std::string(objectAt(request, made + 8, ",)"));
        if (request.find(".get_xdg_surface(") != npos) {
            if (const auto surface = request.find("wl_surface@", made); surface != npos)
                surfaceOf_[created] = objectAt(request, surface, ")");
        } else if (request.find(".get_toplevel(") != npos) {
            surfaceOf_[created] = surfaceOf_[std::string(object)];
        }
    }
    if (request.find(text_) != npos) {
        textSeen_ = true;
        const auto known = surfaceOf_.find(std::string(object));
        surface_ = known != surfaceOf_.end() ? known->second : std::string();
    }
}

} // namespace timer
