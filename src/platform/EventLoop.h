// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

// The event loop of the thread that runs the program's window, as each
// platform has one: Qt's on Linux, the thread's message queue on Windows.
// Everything here is used from that thread, but for postLater(), which any
// thread may call. Work never runs nested inside the call that asked for it.
namespace quelmor {

// Whoever posts work may be gone before it runs: work posted with a Lifetime
// runs only while that Lifetime lives. Destroyed on the loop's thread.
class Lifetime
{
public:
    Lifetime() : alive_(std::make_shared<char>()) {}
    std::weak_ptr<void> token() const { return alive_; }

private:
    std::shared_ptr<void> alive_;
};

// Runs `work` from the event loop, after what was posted before it, unless
// the owner's Lifetime has ended by then (its token has expired). Any thread
// may post.
void postLater(std::weak_ptr<void> ownerToken, std::function<void()> work);
inline void postLater(const Lifetime& owner, std::function<void()> work)
{
    postLater(owner.token(), std::move(work));
}

// Starts `work` on a thread of its own, which nothing ever waits for; false
// when no thread can be had (nothing then runs). A program that ends
// meanwhile ends at once.
bool startThread(std::function<void()> work);

// Runs `work` on a thread of its own, then `done` with its result from the
// event loop, unless the owner is gone by then. False, having run nothing,
// when no thread can be had.
template <typename Work, typename Done>
bool runInBackground(const Lifetime& owner, Work work, Done done)
{
    return startThread([token = owner.token(), work = std::move(work),
                        done = std::move(done)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        postLater(token, [done = std::move(done), result]() mutable { done(std::move(*result)); });
    });
}

// A single-shot timer of the event loop: `expired` runs from the loop once
// the interval has passed since the last start(). Destroying it stops it.
class Timer
{
public:
    explicit Timer(std::function<void()> expired);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts it afresh.
    void start(std::chrono::milliseconds interval);
    void stop();
    bool isActive() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quelmor
