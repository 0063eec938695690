// SPDX-License-Identifier: GPL-3.0-or-later
// Times a program from outside: from just before it is started until what it
// should bring about is seen, then ends it. Nothing inside the program can
// bias the figure.
//   launch_timer WATCH [--x11-ping] [--count-opens DIR] -- PROGRAM [ARG...]
//   launch_timer [WATCH] --x11-close-at MS -- PROGRAM [ARG...]
// Watches:
//   --files DIR COUNT       until DIR holds COUNT new files named *.jpg (not hidden)
//   --x11-title TITLE       until a window on $DISPLAY carries the title
//   --x11-pixel X Y RRGGBB  until a top-level window of the program (_NET_WM_PID)
//                           shows at (X, Y) inside it a pixel of about that colour
//   --log FILE TEXT         until TEXT is written to FILE (a compositor's protocol log)
//   --log-commit FILE TEXT  until, in Weston's protocol log (WAYLAND_DEBUG=server),
//                           TEXT is written and then the surface it was a request on
//                           is committed: the next frame of that window
// Probes and actions:
//   --x11-ping              pings the program's window (_NET_WM_PING) every 5 ms from
//                           when it is mapped; after the watch has fired, goes on
//                           until the program's processor time has not grown for
//                           300 ms (at most 30 s): max_hold_ms= is the longest round
//                           trip, busy_ms= when the processor time last grew
//   --count-opens DIR       counts the opens of the files named *.jpg in DIR, by any
//                           process, from before the start until the program's
//                           processor time has not grown for 300 ms after the watch
//                           fired (at most 30 s): opens= in all, opened_files= the
//                           files opened, most_opens= the most opens of one file
//   --x11-close-at MS       closes the program's window as a window manager's close
//                           button does (WM_DELETE_WINDOW), MS after the start or
//                           once the window is mapped and the watch has fired, if
//                           later, and waits for the program's end: sent_ms= is when
//                           it was sent, close_ms= the time from then to the end
// Prints "ms=ELAPSED hwm_kb=PEAK" and those KEY=VALUE words: ELAPSED is when the
// watch fired (without a watch, when the program ended) and PEAK the program's
// peak resident memory then. Exits 1 when the program ends first, or when what
// is waited for has not come a minute after the start.
#include "FileWatches.h"
#include "Program.h"
#include "Task.h"
#include "X11Tasks.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace timer {

void fail(const std::string& why)
{
    std::fprintf(stderr, "launch_timer: %s\n", why.c_str());
    std::exit(1);
}

namespace {

// How long a program may take to show what it is timed by, or to end once closed.
constexpr auto kPatience = std::chrono::seconds(60);
// After the watch has fired, how long the processor time of a pinged program
// must stay still for its start to count as over.
constexpr auto kQuietFor = std::chrono::milliseconds(300);
// How long a pinged program may go on working after the watch has fired.
constexpr auto kMostAfterWatch = std::chrono::seconds(30);
// How often the processor time of a pinged program is read; the kernel
// counts it in ticks of 10 ms.
constexpr auto kCpuLookInterval = std::chrono::milliseconds(10);
// X11 coordinates are 16-bit and signed: no point of a window lies further.
constexpr long kMaxCoordinate = 32767;

constexpr const char* kUsage =
    "usage: launch_timer WATCH [--x11-ping] [--count-opens DIR] -- PROGRAM [ARG...]\n"
    "       launch_timer [WATCH] --x11-close-at MS -- PROGRAM [ARG...]\n"
    "WATCH: --files DIR COUNT | --x11-title TITLE | --x11-pixel X Y RRGGBB |\n"
    "       --log FILE TEXT | --log-commit FILE TEXT";

// Until the program's processor time has stood still for a while: the
// background work of its start is over.
class CpuQuiet final : public Task
{
public:
    CpuQuiet(const Program& program, Clock::time_point now)
        : program_(program), ticks_(program.cpuTicks()), lastGrowth_(now), nextLook_(now)
    {}
    Clock::time_point wakeAt() const override { return nextLook_; }
    void turn(Clock::time_point now) override
    {
        if (now < nextLook_)
            return;
        nextLook_ = now + kCpuLookInterval;
        if (const long ticks = program_.cpuTicks(); ticks != ticks_) {
            ticks_ = ticks;
            lastGrowth_ = now;
        }
        quiet_ = now - lastGrowth_ >= kQuietFor;
    }
    bool finished() const override { return quiet_; }
    Clock::time_point lastGrowth() const { return lastGrowth_; }

private:
    const Program& program_;
    long ticks_;
    Clock::time_point lastGrowth_;
    Clock::time_point nextLook_;
    bool quiet_ = false;
};

enum class Outcome
{
    Finished,
    Ended,
    OutOfTime
};

// Gives the tasks their turns until `until` has finished (if given), the
// program has ended, or the deadline has passed; `now` is then when that was
// seen.
Outcome run(Program& program, const std::vector<Task*>& tasks, const Task* until,
            Clock::time_point deadline, Clock::time_point& now)
{
    for (;;) {
        std::vector<pollfd> fds{{program.endFd(), POLLIN, 0}};
        auto wake = deadline;
        for (const Task* task : tasks) {
            if (task->fd() >= 0)
                fds.push_back({task->fd(), POLLIN, 0});
            wake = std::min(wake, task->wakeAt());
        }
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(wake - Clock::now(), Clock::duration::zero()));
        const timespec timeout{wait.count() / 1'000'000'000, wait.count() % 1'000'000'000};
        ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        now = Clock::now();
        std::optional<Clock::time_point> seen;
        for (Task* task : tasks) {
            task->turn(now);
            // Stamped once its turn is over: an X server may answer a look
            // at the screen only after others' drawing, and what is seen was
            // there by the answer, not by the question.
            if (task == until && until->finished())
                seen = Clock::now();
        }
        if (seen) {
            now = *seen;
            return Outcome::Finished;
        }
        if (program.ended())
            return Outcome::Ended;
        if (now >= deadline)
            return Outcome::OutOfTime;
    }
}

long number(const std::string& text, long most = std::numeric_limits<long>::max())
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
        fail("not a number from 0 to " + std::to_string(most) + ": " + text + "\n" + kUsage);
    return value;
}

double ms(Clock::duration duration)
{
    return Milliseconds(duration).count();
}

} // namespace
} // namespace timer

int main(int argc, char** argv)
{
    using namespace timer;
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto split = std::find(args.begin(), args.end(), "--");
    if (split == args.end() || split + 1 == args.end())
        fail(kUsage);
    const std::vector<std::string> command(split + 1, args.end());
    args.erase(split, args.end());

    // Every watch and probe is made before the program starts, so that no
    // window it maps and no line it has written goes unseen.
    std::unique_ptr<Task> watch;
    std::unique_ptr<X11Pinger> pinger;
    std::unique_ptr<X11Closer> closer;
    std::unique_ptr<OpenCount> opens;
    for (std::size_t i = 0; i < args.size();) {
        const std::string& option = args[i];
        const auto want = [&](std::size_t values) {
            if (i + values >= args.size())
                fail(option + " wants " + std::to_string(values) + " values\n" + kUsage);
        };
        const bool isWatch = option == "--files" || option == "--x11-title" ||
                             option == "--x11-pixel" || option == "--log" ||
                             option == "--log-commit";
        if (isWatch && watch)
            fail(std::string("one watch at a time\n") + kUsage);
        if (option == "--files") {
            want(2);
            watch = std::make_unique<FilesWatch>(args[i + 1], number(args[i + 2]));
            i += 3;
        } else if (option == "--x11-title") {
            want(1);
            watch = std::make_unique<X11TitleWatch>(args[i + 1]);
            i += 2;
        } else if (option == "--x11-pixel") {
            want(3);
            const auto colour = parseRgb(args[i + 3]);
            if (!colour)
                fail("not a colour RRGGBB: " + args[i + 3]);
            watch =
                std::make_unique<X11PixelWatch>(int(number(args[i + 1], kMaxCoordinate)),
                                                int(number(args[i + 2], kMaxCoordinate)), *colour);
            i += 4;
        } else if (option == "--log") {
            want(2);
            watch = std::make_unique<LogWatch>(args[i + 1], args[i + 2]);
            i += 3;
        } else if (option == "--log-commit") {
            want(2);
            watch = std::make_unique<LogCommitWatch>(args[i + 1], args[i + 2]);
            i += 3;
        } else if (option == "--x11-ping") {
            pinger = std::make_unique<X11Pinger>();
            i += 1;
        } else if (option == "--count-opens") {
            want(1);
            opens = std::make_unique<OpenCount>(args[i + 1]);
            i += 2;
        } else if (option == "--x11-close-at") {
            want(1);
            closer = std::make_unique<X11Closer>(std::chrono::milliseconds(number(args[i + 1])));
            i += 2;
        } else {
            fail("unknown option " + option + "\n" + kUsage);
        }
    }
    // Both follow the whole start, after the watch has fired too.
    const bool wholeStart = pinger || opens;
    if (wholeStart && (!watch || closer))
        fail("--x11-ping and --count-opens go with a watch, and not with --x11-close-at, which "
             "ends the program before its start is over\n" +
             std::string(kUsage));
    if (!watch && !closer)
        fail(kUsage);

    std::vector<Task*> tasks;
    for (Task* task : {watch.get(), static_cast<Task*>(pinger.get()),
                       static_cast<Task*>(closer.get()), static_cast<Task*>(opens.get())})
        if (task)
            tasks.push_back(task);

    Program program(command);
    for (Task* task : tasks)
        task->follow(program.pid(), program.started());
    const auto deadline = program.started() + kPatience;
    auto now = program.started();
    double elapsed = 0;
    long peak = -1;
    std::string more;

    if (watch) {
        switch (run(program, tasks, watch.get(), deadline, now)) {
        case Outcome::Finished:
            break;
        case Outcome::Ended:
            fail("the program ended before it was seen to finish");
        case Outcome::OutOfTime:
            program.end();
            fail("the program did not finish within a minute");
        }
        elapsed = ms(now - program.started());
        peak = program.peakResidentKiB();
    }

    char words[128];
    if (closer) {
        closer->arm();
        if (run(program, tasks, nullptr, deadline, now) == Outcome::OutOfTime) {
            program.end();
            fail("the program did not end within a minute of its start");
        }
        if (!closer->sentAt())
            fail("the program ended before it was closed");
        if (!watch) {
            elapsed = ms(program.endedAt() - program.started());
            peak = program.peakResidentKiB();
        }
        std::snprintf(words, sizeof words, " sent_ms=%.3f close_ms=%.3f",
                      ms(*closer->sentAt() - program.started()),
                      ms(program.endedAt() - *closer->sentAt()));
        more += words;
    } else if (wholeStart) {
        CpuQuiet quiet(program, now);
        tasks.push_back(&quiet);
        if (run(program, tasks, &quiet, now + kMostAfterWatch, now) == Outcome::Ended)
            fail("the program ended before its start was over");
        if (pinger) {
            std::snprintf(words, sizeof words, " max_hold_ms=%.3f busy_ms=%.3f pings=%ld",
                          pinger->longest(now).count(), ms(quiet.lastGrowth() - program.started()),
                          pinger->answered());
            more += words;
        }
        if (opens) {
            opens->turn(now); // what came in the last turn's wake
            std::snprintf(words, sizeof words, " opens=%ld opened_files=%ld most_opens=%ld",
                          opens->opens(), opens->files(), opens->most());
            more += words;
        }
    }
    program.end();
    std::printf("ms=%.3f hwm_kb=%ld%s\n", elapsed, peak, more.c_str());
    return 0;
}
