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

TEST(PostLater, RunsFromTheLoopInTheOrderPosted)
{
    Lifetime owner;
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i)
        postLater(owner, [&ran, i] { ran.push_back(i); });
    // Never inside the call that posted it.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(runEventsUntil([&] { return ran.size() == 5; }, 2s));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PostLater, WorkPostedByWorkRunsAfterWhatWasPostedBefore)
{
    Lifetime owner;
    std::string ran;
    postLater(owner, [&] {
        ran += 'a';
        postLater(owner, [&] { ran += 'c'; });
        // Not run within the work that posted it either.
        ran += ran.find('c') == std::string::npos ? "" : "!";
    });
    postLater(owner, [&] { ran += 'b'; });
    ASSERT_TRUE(runEventsUntil([&] { return ran.size() >= 3; }, 2s));
    EXPECT_EQ(ran, "abc");
}

TEST(PostLater, SkipsWorkWhoseOwnerHasGone)
{
    std::vector<std::string> ran;
    auto gone = std::make_optional<Lifetime>();
    Lifetime staying;
    postLater(*gone, [&] { ran.push_back("gone"); });
    postLater(staying, [&] { ran.push_back("staying"); });
    gone.reset();
    ASSERT_TRUE(runEventsUntil([&] { return !ran.empty(); }, 2s));
    runEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(ran, std::vector<std::string>{"staying"});
}

// A thread's message queue holds 10,000 posted messages: work beyond them is
// still run, in order.
TEST(PostLater, TakesMoreWorkThanTheSystemsQueueHolds)
{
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
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t, token = owner.token()] {
            for (int i = 0; i < kEach; ++i)
                postLater(token, [&, t, i] {
                    allOnLoop = allOnLoop && std::this_thread::get_id() == loopThread;
                    ran[std::size_t(t)].push_back(i);
                    ++total;
                });
        });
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

TEST(Timer, ExpiresOnceAfterItsInterval)
{
    int expired = 0;
    Timer timer([&] { ++expired; });
    EXPECT_FALSE(timer.isActive());
    const auto start = Clock::now();
    timer.start(100ms);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(runEventsUntil([&] { return expired > 0; }, 2s));
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_FALSE(timer.isActive());
    // Single-shot: nothing more comes.
    runEventsUntil([] { return false; }, 250ms);
    EXPECT_EQ(expired, 1);
}

TEST(Timer, StartsAfreshStopsAndGoesWithItsOwner)
{
    int restarted = 0, stopped = 0, destroyed = 0;
    Timer restart([&] { ++restarted; });
    Timer stop([&] { ++stopped; });
    auto gone = std::make_unique<Timer>([&] { ++destroyed; });
    const auto start = Clock::now();
    restart.start(100ms);
    stop.start(100ms);
    gone->start(100ms);
    runEventsUntil([] { return false; }, 60ms);
    // Started again before it expired: the interval counts from then.
    restart.start(200ms);
    stop.stop();
    EXPECT_FALSE(stop.isActive());
    gone.reset();
    ASSERT_TRUE(runEventsUntil([&] { return restarted > 0; }, 2s));
    EXPECT_GE(Clock::now() - start, 260ms);
    runEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(destroyed, 0);
}

TEST(Timer, MayBeStartedAgainOrDestroyedWhenItExpires)
{
    int rounds = 0;
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>([&] {
        if (++rounds < 3)
            return timer->start(10ms);
        timer.reset();
    });
    timer->start(10ms);
    ASSERT_TRUE(runEventsUntil([&] { return !timer; }, 2s));
    EXPECT_EQ(rounds, 3);
}

TEST(RunInBackground, RunsTheWorkOnAnotherThreadAndTheResultOnTheLoop)
{
    Lifetime owner;
    const auto loopThread = std::this_thread::get_id();
    std::optional<std::thread::id> workThread, doneThread;
    std::optional<int> result;
    ASSERT_TRUE(runInBackground(
        owner,
        [&] {
            workThread = std::this_thread::get_id();
            return 42;
        },
        [&](int value) {
            doneThread = std::this_thread::get_id();
            result = value;
        }));
    ASSERT_TRUE(runEventsUntil([&] { return result.has_value(); }, 5s));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(*workThread, loopThread);
    EXPECT_EQ(*doneThread, loopThread);
}

TEST(RunInBackground, TellsNoOwnerThatHasGone)
{
    std::atomic<bool> worked = false, release = false;
    bool told = false;
    {
        Lifetime owner;
        ASSERT_TRUE(runInBackground(
            owner,
            [&] {
                while (!release)
                    std::this_thread::sleep_for(1ms);
                worked = true;
                return 1;
            },
            [&](int) { told = true; }));
    }
    release = true;
    ASSERT_TRUE(runEventsUntil([&] { return bool(worked); }, 5s));
    runEventsUntil([] { return false; }, 100ms);
    EXPECT_FALSE(told);
}
