// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/ConnectionFixture.h"
#include "support/ScriptedServer.h"
#include "support/UnansweredAddress.h"

#include <gtest/gtest.h>

using namespace quelmor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kRequest = "GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

bool endedWithin(const Recorder& recorder, std::chrono::milliseconds patience)
{
    return runEventsUntil([&] { return recorder.ended(); }, patience);
}

} // namespace

TEST(Connection, FailsWithTheReasonAPersonReads)
{
    UnansweredAddress unanswered("127.0.0.2");
    ASSERT_TRUE(unanswered.isUnanswered());
    struct Case
    {
        std::string name;
        std::string host;
        std::uint16_t port;
        std::chrono::milliseconds connectLimit;
        ConnectFailure::Kind kind;
        std::string reason;
    };
    // The lookup counts towards the connect limit, and the system's resolver
    // may be slow to say no: a short limit only where it is what is tested.
    const std::vector<Case> cases = {
        {"refused", "127.0.0.1", portWithoutServer(), 10s, ConnectFailure::Kind::Refused,
         "connection refused"},
        {"no such host", "nowhere.invalid", 80, 10s, ConnectFailure::Kind::HostNotFound,
         "host not found"},
        {"unanswered", "127.0.0.2", unanswered.port(), 300ms, ConnectFailure::Kind::TimeLimit,
         "could not connect within 0.3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        Opened opened(c.host, c.port, false, limits(c.connectLimit, 100ms));
        ASSERT_TRUE(endedWithin(opened.recorder, 10s));
        EXPECT_EQ(opened.recorder.events, std::vector<std::string>{"failed"});
        ASSERT_TRUE(opened.recorder.failure);
        EXPECT_EQ(opened.recorder.failure->kind, c.kind);
        EXPECT_EQ(opened.recorder.failure->reason, c.reason);
        EXPECT_FALSE(opened.connection->isOpen());
        if (c.kind == ConnectFailure::Kind::TimeLimit) {
            EXPECT_GE(Clock::now() - start, 300ms);
            EXPECT_LT(Clock::now() - start, 2s);
        }
    }
}

// A host's addresses are tried in turn: an unanswered one gets company after
// the next-address delay, and a refusing one hands over at once.
TEST(Connection, TriesTheNextAddressOfAHost)
{
    ScriptedServer server;
    UnansweredAddress unanswered("127.0.0.2", server.port());
    ASSERT_TRUE(unanswered.isUnanswered());
    struct Case
    {
        std::string name;
        std::string host;
        Connection::Limits times;
        std::chrono::milliseconds atLeast;
    };
    const std::vector<Case> cases = {
        {"unanswered, then live", "unanswered-then-live.quelmor.test", limits(10s, 200ms), 200ms},
        {"refused, then live", "refused-then-live.quelmor.test", limits(10s, 5s), 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        Opened opened(c.host, server.port(), false, c.times);
        ASSERT_TRUE(runEventsUntil(
            [&] { return opened.recorder.saw("connected") || opened.recorder.ended(); }, 10s));
        const auto took = Clock::now() - start;
        EXPECT_EQ(opened.recorder.events, std::vector<std::string>{"connected"});
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.atLeast + 1s);
    }
}

// The connect limit counts over all of a host's addresses, not for each.
TEST(Connection, TheConnectLimitCountsOverAllAddresses)
{
    UnansweredAddress first("127.0.0.2");
    ASSERT_TRUE(first.isUnanswered());
    UnansweredAddress second("127.0.0.3", first.port());
    ASSERT_TRUE(second.isUnanswered());
    const auto start = Clock::now();
    Opened opened("unanswered-twice.quelmor.test", first.port(), false, limits(500ms, 300ms));
    ASSERT_TRUE(endedWithin(opened.recorder, 10s));
    const auto took = Clock::now() - start;
    ASSERT_TRUE(opened.recorder.failure);
    EXPECT_EQ(opened.recorder.failure->kind, ConnectFailure::Kind::TimeLimit);
    EXPECT_EQ(opened.recorder.failure->reason, "could not connect within 0.5 s");
    EXPECT_GE(took, 500ms);
    EXPECT_LT(took, 1500ms);
}

// What arrives is held up to a limit for a user who does not take it: a
// server that sends without end is not read into memory without end, and is
// read again once the user takes what is held.
TEST(Connection, StopsReadingWhatNoOneTakes)
{
    ScriptedServer server({endlessAfter({"HTTP/1.1 200 OK\r\n\r\n"}, std::string(1000, 'x'))});
    Opened opened("127.0.0.1", server.port(), false);
    Recorder& recorder = opened.recorder;
    recorder.take = false;
    recorder.after = [&](const std::string& event) {
        if (event == "connected")
            opened.connection->send(kRequest);
    };
    const auto sentSoFar = [&] {
        // Long enough for the system's buffers to fill and the server to stall.
        runEventsUntil([] { return false; }, 500ms);
        return server.bytesSent();
    };
    const std::uint64_t stalled = sentSoFar();
    EXPECT_GT(stalled, 0u);
    EXPECT_EQ(sentSoFar(), stalled);
    EXPECT_LT(stalled, 16u * 1024 * 1024);

    std::string bytes;
    for (int i = 0; i < 20; ++i) {
        opened.connection->takeInto(bytes);
        runEventsUntil([] { return false; }, 20ms);
    }
    EXPECT_GT(server.bytesSent(), stalled);
    EXPECT_TRUE(bytes.starts_with("HTTP/1.1 200 OK\r\n\r\nxxxx"));
    EXPECT_EQ(bytes.find_first_not_of('x', 19), std::string::npos);
    EXPECT_FALSE(recorder.ended());
}

TEST(Connection, LargeResponsesArriveWholeAndInOrder)
{
    std::string body;
    for (int i = 0; body.size() < 3'000'000; ++i)
        body += std::to_string(i) + ',';
    ScriptedServer server({closeAfter({body})});
    Opened opened("127.0.0.1", server.port(), false);
    opened.recorder.after = [&](const std::string& event) {
        if (event == "connected")
            opened.connection->send(kRequest);
    };
    ASSERT_TRUE(endedWithin(opened.recorder, 20s));
    EXPECT_EQ(opened.recorder.events.back(), "closed");
    EXPECT_TRUE(opened.recorder.bytes == body) << opened.recorder.bytes.size();
}

// A user may drop the connection at any moment, while it is looked up or
// connects too; nothing more is told then.
TEST(Connection, TellsNothingOnceDropped)
{
    ScriptedServer server({closeAfter({"first", "second"})});
    Opened droppedOnReceive("127.0.0.1", server.port(), false);
    droppedOnReceive.recorder.after = [&](const std::string& event) {
        if (event == "connected")
            droppedOnReceive.connection->send(kRequest);
        if (event == "received")
            droppedOnReceive.connection.reset();
    };
    UnansweredAddress unanswered("127.0.0.2");
    Opened droppedWhileConnecting("127.0.0.2", unanswered.port(), false, limits(200ms, 100ms));
    Opened droppedAtOnce("127.0.0.1", server.port(), false);
    droppedAtOnce.connection.reset();

    runEventsUntil([] { return false; }, 50ms);
    droppedWhileConnecting.connection.reset();
    runEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(droppedOnReceive.recorder.events,
              (std::vector<std::string>{"connected", "received"}));
    EXPECT_EQ(droppedOnReceive.recorder.bytes, "first");
    EXPECT_TRUE(droppedWhileConnecting.recorder.events.empty());
    EXPECT_TRUE(droppedAtOnce.recorder.events.empty());
}
