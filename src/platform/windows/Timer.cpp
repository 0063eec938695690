// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventLoop.h"
#include "platform/windows/MessageWindow.h"

#include <algorithm>
#include <map>

namespace quelmor {
namespace {

struct RunningTimer
{
    std::function<void()> expired;
    // The system timer's number while it runs, else 0.
    UINT_PTR id = 0;
};

} // namespace

struct Timer::State : RunningTimer
{};

namespace {

// The timers running, by number: used on the loop's thread only. A number
// is never given twice, so a WM_TIMER still queued for a timer stopped since
// finds none. Never destroyed, so a timer that outlives main() finds it.
std::map<UINT_PTR, RunningTimer*>& runningTimers()
{
    static auto* const timers = new std::map<UINT_PTR, RunningTimer*>;
    return *timers;
}

UINT_PTR nextTimerId()
{
    static UINT_PTR last = 0;
    return ++last;
}

void stopTimer(RunningTimer& state)
{
    if (state.id == 0)
        return;
    KillTimer(windows::messageWindow(), state.id);
    runningTimers().erase(state.id);
    state.id = 0;
}

} // namespace

Timer::Timer(std::function<void()> expired) : state_(std::make_unique<State>())
{
    state_->expired = std::move(expired);
}

Timer::~Timer()
{
    stopTimer(*state_);
}

void Timer::start(std::chrono::milliseconds interval)
{
    stopTimer(*state_);
    // SetTimer takes an unsigned 32-bit count and itself keeps it within
    // USER_TIMER_MINIMUM (10 ms) and USER_TIMER_MAXIMUM (some 24 days).
    const auto count =
        std::clamp<std::chrono::milliseconds::rep>(interval.count(), 0, USER_TIMER_MAXIMUM);
    const UINT_PTR id = nextTimerId();
    if (SetTimer(windows::messageWindow(), id, UINT(count), nullptr) == 0)
        return;
    state_->id = id;
    runningTimers()[id] = state_.get();
}

void Timer::stop()
{
    stopTimer(*state_);
}

bool Timer::isActive() const
{
    return state_->id != 0;
}

namespace windows {

void timerExpired(UINT_PTR id)
{
    const auto running = runningTimers().find(id);
    if (running == runningTimers().end()) {
        KillTimer(messageWindow(), id);
        return;
    }
    RunningTimer& state = *running->second;
    // Single-shot: stopped before it runs, so that `expired` may start it
    // again, or destroy it and with it what it would run from.
    stopTimer(state);
    const std::function<void()> expired = state.expired;
    expired();
}

} // namespace windows
} // namespace quelmor
