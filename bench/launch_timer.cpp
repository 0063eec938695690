// Times a program from outside: from just before it is started until what it
// should bring about is seen, then ends it. Nothing inside the program can
// bias the figure.
//   launch_timer --files DIR COUNT -- PROGRAM [ARG...]
//       until DIR holds COUNT new files named *.jpg (not hidden)
//   launch_timer --x11-title TITLE -- PROGRAM [ARG...]
//       until a window on $DISPLAY carries the title
//   launch_timer --log FILE TEXT -- PROGRAM [ARG...]
//       until TEXT is written to FILE (a compositor's protocol log)
// Prints "ms=ELAPSED hwm_kb=PEAK", PEAK being the program's peak resident
// memory at that moment. Exits 1 when the program ends first or a minute passes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
// Compared only after each wait of at most 100 ms in main's loop, so a run can pass the limit by
// about that much before it is given up.
constexpr auto kPatience = std::chrono::seconds(60);

// Because this does not return, main may go on to use its watch without testing it for null. It
// leaves a started program running, so main calls end() first when time is up.
[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "launch_timer: %s\n", why.c_str());
    std::exit(1);
}

// One thing to wait for; `check` reads what its descriptor has to say.
class Watch
{
public:
    virtual ~Watch() = default;
    virtual int fd() const = 0;
    // Called after every wait, even one that timed out, so it must return when nothing has come;
    // what was found earlier is kept in the members.
    virtual bool seen() = 0;
};

// Counts events rather than distinct names: a file deleted and created again counts twice, and
// files already in the folder do not count.
class FilesWatch final : public Watch
{
public:
    FilesWatch(const std::string& folder, long count) : wanted_(count)
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Both events are needed: "a.jpg.part" fails the name test when created and counts once it
        // is renamed to "a.jpg", while a file made directly as "a.jpg" counts at its creation.
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            fail("cannot watch " + folder);
    }
    int fd() const override { return fd_; }
    bool seen() override
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const auto n = ::read(fd_, buffer, sizeof buffer);
            // The descriptor does not block, so an emptied queue ends the loop here with -1.
            if (n <= 0)
                break;
            for (auto* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                const std::string_view name = event->len ? event->name : "";
                if (!name.starts_with('.') && name.ends_with(".jpg"))
                    ++found_;
                // The length includes the padding after the name: "a.jpg" is padded to 16 bytes,
                // so with the 16-byte header the next event starts 32 bytes on.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return found_ >= wanted_;
    }

private:
    int fd_ = -1;
    long wanted_;
    long found_ = 0;
};

class LogWatch final : public Watch
{
public:
    LogWatch(const std::string& file, std::string text) : text_(std::move(text))
    {
        file_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // A regular file always polls as readable, so the wait is on inotify instead and the text
        // is read through the other descriptor.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (file_ < 0 || fd_ < 0 || ::inotify_add_watch(fd_, file.c_str(), IN_MODIFY) < 0)
            fail("cannot watch " + file);
        ::lseek(file_, 0, SEEK_END);
    }
    int fd() const override { return fd_; }
    bool seen() override
    {
        // Notices are drained before the file is read. A write that comes later then leaves a
        // fresh notice and wakes the next poll; the other order could swallow it.
        char drain[4096];
        while (::read(fd_, drain, sizeof drain) > 0) {
        }
        char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(file_, buffer, sizeof buffer)) > 0;) {
            // Joining each read to the kept tail finds a text split between two writes: "re" and
            // then "ady" gives "ready".
            tail_.append(buffer, std::size_t(n));
            if (tail_.find(text_) != std::string::npos)
                return true;
            // Keep what could still be the start of the text.
            if (tail_.size() > text_.size())
                tail_.erase(0, tail_.size() - text_.size());
        }
        return false;
    }

private:
    int file_ = -1;
    int fd_ = -1;
    std::string text_;
    std::string tail_;
};

// Hears of new children of the root window and then asks each for its property changes, so windows
// that were there before are not looked at.
class X11TitleWatch final : public Watch
{
public:
    explicit X11TitleWatch(std::string title) : title_(std::move(title))
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            fail("cannot reach the X server");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // Waiting for this reply also proves that the server has handled the event selection
        // above, since it takes a connection's requests in order.
        wmName_ = atom("WM_NAME");
        netWmName_ = atom("_NET_WM_NAME");
        xcb_flush(connection_);
    }
    int fd() const override { return xcb_get_file_descriptor(connection_); }
    bool seen() override
    {
        bool found = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit only marks an event sent by another client; without it 156 becomes 28, a
            // plain property change.
            const auto type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Selected before the title is read: a title set earlier is found by the read, a
                // later one arrives as an event.
                xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
                found = found || hasTitle(window);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->atom == wmName_ || change->atom == netWmName_)
                    found = found || hasTitle(change->window);
            }
            std::free(event);
        }
        xcb_flush(connection_);
        return found;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // The whole title must match, in either property. At most 1024 four-byte units, 4096 bytes,
    // are fetched.
    bool hasTitle(xcb_window_t window)
    {
        for (const xcb_atom_t property : {netWmName_, wmName_}) {
            auto* reply =
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 0, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr);
            // A window may be gone by the time it is asked, and then there is no reply.
            if (!reply)
                continue;
            const std::string_view value(static_cast<const char*>(xcb_get_property_value(reply)),
                                         std::size_t(xcb_get_property_value_length(reply)));
            // Compared before the free, because the view points into the reply.
            const bool match = value == title_;
            std::free(reply);
            if (match)
                return true;
        }
        return false;
    }

    std::string title_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t wmName_ = XCB_ATOM_NONE;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
};

// Needs the process still alive, so main calls it before end(). From "VmHWM:  5120 kB" it gives
// 5120; without such a line, -1.
long peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    // 200 turns of 10 ms give the program about two seconds to end before it is killed.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t split = 0;
    while (split < args.size() && args[split] != "--")
        ++split;
    // "--files d 5 -- prog" gives split 3 of 5 words. A missing "--" or nothing after it fails the
    // first test; the second ensures that args[1] exists.
    if (split + 1 >= args.size() || split < 2)
        fail("usage: launch_timer (--files DIR COUNT | --x11-title TITLE | --log FILE TEXT) -- "
             "PROGRAM [ARG...]");
    // Set up before the fork, so that nothing the program does early is missed.
    std::unique_ptr<Watch> watch;
    if (args[0] == "--files" && split == 3)
        watch = std::make_unique<FilesWatch>(args[1], std::stol(args[2]));
    else if (args[0] == "--x11-title" && split == 2)
        watch = std::make_unique<X11TitleWatch>(args[1]);
    else if (args[0] == "--log" && split == 3)
        watch = std::make_unique<LogWatch>(args[1], args[2]);
    else
        fail("unknown watch " + args[0]);

    std::vector<char*> command;
    for (std::size_t i = split + 1; i < args.size(); ++i)
        command.push_back(args[i].data());
    command.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(command[0], command.data());
        // Reached only if exec failed. _exit keeps the child from running the parent's exit
        // handlers or flushing its copied buffers.
        std::perror("launch_timer: exec");
        ::_exit(127);
    }
    for (;;) {
        // An event ends the wait at once, so the 100 ms only paces the two checks below.
        pollfd wait{watch->fd(), POLLIN, 0};
        ::poll(&wait, 1, 100);
        // Asked before waitpid, so a program that does its work and ends at once still counts as
        // seen.
        if (watch->seen())
            break;
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            fail("the program ended before it was seen to finish");
        if (Clock::now() - start > kPatience) {
            end(pid);
            fail("the program did not finish within a minute");
        }
    }
    // Taken before the memory is read and the program ended, to keep both out of the figure.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long hwm = peakResidentKiB(pid);
    end(pid);
    std::printf("ms=%.3f hwm_kb=%ld\n", ms, hwm);
    return 0;
}
