// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventLoop.h"

#include "platform/windows/MessageWindow.h"

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace quelmor {
namespace {

struct Posted
{
    std::weak_ptr<void> owner;
    std::function<void()> work;
};

// Work waits in a queue of ours, not as one message each: a thread's message
// queue holds at most 10,000 posted messages, and an update posts many more.
// One message stands for all the work queued since the last round.
struct PostedQueue
{
    std::mutex mutex;
    std::deque<Posted> work;
    bool wakeUpPosted = false;
    // None until the loop's thread made it.
    HWND window = nullptr;

    // Tells the loop of work waiting, unless it knows; the lock is held.
    void wakeUp()
    {
        if (window && !work.empty() && !wakeUpPosted)
            wakeUpPosted = PostMessageW(window, windows::kWorkPostedMessage, 0, 0) != 0;
    }
};

// Never destroyed: a thread that nothing waits for may still post while the
// program ends.
PostedQueue& postedQueue()
{
    static auto* const queue = new PostedQueue;
    return *queue;
}

} // namespace

void postLater(std::weak_ptr<void> ownerToken, std::function<void()> work)
{
    // A window belongs to the thread that makes it: another thread that
    // posts first leaves its work waiting for the loop's thread to make it.
    if (windows::onMainThread())
        windows::messageWindow();
    PostedQueue& queue = postedQueue();
    const std::lock_guard lock(queue.mutex);
    queue.work.push_back({std::move(ownerToken), std::move(work)});
    queue.wakeUp();
}

bool startThread(std::function<void()> work)
{
    // Called from the loop's thread: its window is made, if it is not yet,
    // for the thread's work to be told.
    windows::messageWindow();
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

namespace windows {

void windowMade(HWND window)
{
    PostedQueue& queue = postedQueue();
    const std::lock_guard lock(queue.mutex);
    queue.window = window;
    queue.wakeUp();
}

// Runs the work that was queued when this round began; what it posts runs in
// the next round, after the messages that came meanwhile (a socket's, a
// timer's), so work that keeps posting work never shuts them out.
void runPostedWork()
{
    PostedQueue& queue = postedQueue();
    std::size_t count = 0;
    {
        const std::lock_guard lock(queue.mutex);
        count = queue.work.size();
        queue.wakeUpPosted = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Posted posted;
        {
            const std::lock_guard lock(queue.mutex);
            posted = std::move(queue.work.front());
            queue.work.pop_front();
        }
        if (!posted.owner.expired())
            posted.work();
    }
}

} // namespace windows
} // namespace quelmor
