// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventLoop.h"

#include "support/EventLoop.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quelmor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PostLater, WorkPostedByWorkRunsAfterWhatWasPostedBefore)
{
    Lifetime owner;
    std::string ran;
    postLater(owner, [&] {
        ran += 'a';
        // When this is posted, b is already waiting, so c goes behind it and the order is a, b, c.
        // Were it run on the spot, the text would begin with "ac!" instead.
        postLater(owner, [&] { ran += 'c'; });
        // Not run within the work that posted it either.
        ran += ran.find('c') == std::string::npos ? "" : "!";
    });
    postLater(owner, [&] { ran += 'b'; });
    ASSERT_TRUE(runEventsUntil([&] { return ran.size() >= 3; }, 2s));
    EXPECT_EQ(ran, "abc");
}

// A thread's message queue holds 10,000 posted messages: work beyond them is
// still run, in order.
TEST(PostLater, TakesMoreWorkThanTheSystemsQueueHolds)
{
    // Three times what the system's queue takes, so most of the work has to wait elsewhere.
    constexpr int kPosts = 30000;
    Lifetime owner;
    std::vector<int> ran;
    ran.reserve(kPosts);
    for (int i = 0; i < kPosts; ++i)
        postLater(owner, [&ran, i] { ran.push_back(i); });
    ASSERT_TRUE(runEventsUntil([&] { return ran.size() == kPosts; }, 10s)) << ran.size();
    for (int i = 0; i < kPosts; ++i)
        ASSERT_EQ(ran[std::size_t(i)], i);
}

TEST(PostLater, TakesWorkFromOtherThreadsToTheLoopsThread)
{
    constexpr int kThreads = 4, kEach = 500;
    Lifetime owner;
    const auto loopThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kThreads);
    int total = 0;
    bool allOnLoop = true;
    std::vector<std::thread> threads;
    // The token is made here on the loop's thread and each thread keeps its own copy, so no thread
    // touches the owner itself. t is copied as well, because the loop goes on changing it.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t, token = owner.token()] {
            for (int i = 0; i < kEach; ++i)
                postLater(token, [&, t, i] {
                    // These variables have no lock: they are touched only by work on the loop's
                    // thread, which is the very thing allOnLoop checks.
                    allOnLoop = allOnLoop && std::this_thread::get_id() == loopThread;
                    ran[std::size_t(t)].push_back(i);
                    ++total;
                });
        });
    // The loop does not run during the joins, so all 4 × 500 = 2000 pieces are posted before the
    // first one runs.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(runEventsUntil([&] { return total == kThreads * kEach; }, 10s));
    EXPECT_TRUE(allOnLoop);
    // Each thread's work in the order it posted it.
    for (const auto& one : ran) {
        ASSERT_EQ(one.size(), std::size_t(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(one[std::size_t(i)], i);
    }
}

TEST(Timer, MayBeStartedAgainOrDestroyedWhenItExpires)
{
    int rounds = 0;
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>([&] {
        // The first two expiries start the same timer again from its own callback; the third falls
        // through to destroy it, which leaves rounds at 3.
        if (++rounds < 3)
            return timer->start(10ms);
        // This destroys the timer whose callback is still running, so nothing after it may use the
        // timer.
        timer.reset();
    });
    timer->start(10ms);
    ASSERT_TRUE(runEventsUntil([&] { return !timer; }, 2s));
    EXPECT_EQ(rounds, 3);
}
