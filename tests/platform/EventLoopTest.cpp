// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop as the portable core uses it: work posted for later, work
// on a thread of its own, and timers.
#include "platform/EventLoop.h"

#include "support/EventLoop.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quelmor;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kPatience{10};

} // namespace

TEST(PostLater, RunsFromTheLoopInTheOrderPosted)
{
    const Lifetime owner;
    std::vector<int> ran;
    postLater(owner, [&] { ran.push_back(1); });
    postLater(owner, [&] {
        ran.push_back(2);
        // Posted from posted work: after everything posted before it.
        postLater(owner, [&] { ran.push_back(4); });
    });
    postLater(owner, [&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(runEventsUntil([&] { return ran.size() == 4; }, kPatience));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(PostLater, WorkWhoseOwnerIsGoneNeverRuns)
{
    bool ran = false;
    bool witnessed = false;
    {
        const Lifetime owner;
        postLater(owner, [&] { ran = true; });
    }
    const Lifetime witness;
    postLater(witness, [&] { witnessed = true; });
    EXPECT_TRUE(runEventsUntil([&] { return witnessed; }, kPatience));
    EXPECT_FALSE(ran);
}

TEST(PostLater, AnyThreadMayPostToTheLoop)
{
    const Lifetime owner;
    const auto loopThread = std::this_thread::get_id();
    std::optional<std::thread::id> ranOn;
    std::thread poster([&, token = owner.token()] {
        postLater(token, [&] { ranOn = std::this_thread::get_id(); });
    });
    poster.join();
    EXPECT_TRUE(runEventsUntil([&] { return ranOn.has_value(); }, kPatience));
    EXPECT_EQ(ranOn, loopThread);
}

TEST(RunInBackground, WorksOnAThreadOfItsOwnAndTellsTheLoop)
{
    const Lifetime owner;
    const auto loopThread = std::this_thread::get_id();
    std::thread::id workedOn;
    std::optional<std::string> told;
    std::thread::id toldOn;
    ASSERT_TRUE(runInBackground(
        owner,
        [&] {
            workedOn = std::this_thread::get_id();
            return std::string("result");
        },
        [&](std::string result) {
            toldOn = std::this_thread::get_id();
            told = std::move(result);
        }));
    EXPECT_TRUE(runEventsUntil([&] { return told.has_value(); }, kPatience));
    EXPECT_EQ(told, "result");
    EXPECT_NE(workedOn, loopThread);
    EXPECT_EQ(toldOn, loopThread);
}

TEST(RunInBackground, AResultForAnOwnerThatIsGoneIsDropped)
{
    std::atomic_bool worked = false;
    bool told = false;
    {
        const Lifetime owner;
        ASSERT_TRUE(runInBackground(
            owner,
            [&] {
                std::this_thread::sleep_for(50ms);
                worked = true;
                return 1;
            },
            [&](int) { told = true; }));
    }
    EXPECT_TRUE(runEventsUntil([&] { return worked.load(); }, kPatience));
    runEventsFor(100ms);
    EXPECT_FALSE(told);
}

TEST(Timer, ExpiresOnceAfterItsIntervalFromTheLastStart)
{
    int expired = 0;
    Timer timer([&] { ++expired; });
    EXPECT_FALSE(timer.isActive());
    const auto started = std::chrono::steady_clock::now();
    timer.start(100ms);
    EXPECT_TRUE(timer.isActive());
    // A pause without the loop, so that however long a loaded machine makes
    // it, the first start cannot be told before the second replaces it.
    std::this_thread::sleep_for(50ms);
    // Started afresh: the interval counts from here.
    timer.start(100ms);
    EXPECT_TRUE(runEventsUntil([&] { return expired > 0; }, kPatience));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 140ms);
    EXPECT_FALSE(timer.isActive());
    runEventsFor(150ms);
    EXPECT_EQ(expired, 1);
}

// The time limits a timer keeps are told to a person in seconds: none ends
// early, wherever its start falls against the clock (a coarse timer is moved
// by up to a twentieth of its interval, to wake with others).
TEST(Timer, NeverExpiresBeforeItsInterval)
{
    constexpr int kTimers = 20;
    constexpr auto kInterval = 700ms;
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<std::chrono::steady_clock::time_point> started(kTimers);
    std::vector<std::chrono::steady_clock::duration> took(kTimers);
    int expired = 0;
    for (int i = 0; i < kTimers; ++i) {
        timers.push_back(std::make_unique<Timer>([&, i] {
            took[std::size_t(i)] = std::chrono::steady_clock::now() - started[std::size_t(i)];
            ++expired;
        }));
        started[std::size_t(i)] = std::chrono::steady_clock::now();
        timers.back()->start(kInterval);
        std::this_thread::sleep_for(7ms);
    }
    ASSERT_TRUE(runEventsUntil([&] { return expired == kTimers; }, kPatience));
    // Windows counts its timers in ticks of the system clock, some 16 ms.
    for (int i = 0; i < kTimers; ++i)
        EXPECT_GE(took[std::size_t(i)], kInterval - 16ms) << "timer " << i;
}

TEST(Timer, AStoppedOrDestroyedTimerNeverExpires)
{
    bool stoppedExpired = false;
    bool destroyedExpired = false;
    Timer stopped([&] { stoppedExpired = true; });
    stopped.start(20ms);
    stopped.stop();
    EXPECT_FALSE(stopped.isActive());
    {
        Timer destroyed([&] { destroyedExpired = true; });
        destroyed.start(20ms);
    }
    runEventsFor(100ms);
    EXPECT_FALSE(stoppedExpired);
    EXPECT_FALSE(destroyedExpired);
}

TEST(Timer, MayBeDestroyedByItsOwnExpiry)
{
    int expired = 0;
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>([&] {
        ++expired;
        timer.reset();
    });
    timer->start(10ms);
    EXPECT_TRUE(runEventsUntil([&] { return timer == nullptr; }, kPatience));
    runEventsFor(50ms);
    EXPECT_EQ(expired, 1);
}
