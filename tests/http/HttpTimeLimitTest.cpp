// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpFixture.h"
#include "http/TimeLimits.h"
#include "support/UnansweredAddress.h"

#include <chrono>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using quelmor::Failure;
using quelmor::TimeLimits;

namespace {

// Short limits, so that a test waits for them for about a second at most.
constexpr TimeLimits kShort{.connect = 500ms, .silence = 500ms, .nextAddressDelay = 100ms};

} // namespace

// Fetches with the client's limits set, timing each transfer.
class HttpTimeLimitTest : public HttpTest
{
protected:
    std::optional<Failure> timedGet(const std::string& url, const TimeLimits& limits)
    {
        client.setTimeLimits(limits);
        const auto start = std::chrono::steady_clock::now();
        auto failure = get(url);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return failure;
    }

    std::chrono::milliseconds took{0};
};

TEST(TimeLimitsTest, WritesSecondsAsAPersonReadsThem)
{
    struct Case
    {
        std::chrono::milliseconds time;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{30s, "30 s"},
                                           {500ms, "0.5 s"},
                                           {1250ms, "1.25 s"},
                                           {1005ms, "1.005 s"},
                                           {50ms, "0.05 s"},
                                           {0ms, "0 s"}}) {
        EXPECT_EQ(quelmor::secondsText(c.time), c.text);
    }
}

TEST(TimeLimitsTest, DefaultsAreHalfAMinuteAndTheRfcsAttemptDelay)
{
    const TimeLimits limits;
    EXPECT_EQ(limits.connect, 30s);
    EXPECT_EQ(limits.silence, 30s);
    EXPECT_EQ(limits.nextAddressDelay, 250ms);
    EXPECT_EQ(limits.lowSpeed.bytes, 1024u);
    EXPECT_EQ(limits.lowSpeed.time, 30s);
    EXPECT_EQ(quelmor::HttpClient().timeLimits().silence, 30s);
}

// A server that stops sending, before its response or in the middle of it,
// ends the transfer once the silence limit has passed since the request or
// the last byte; a body that had begun gets its end.
TEST_F(HttpTimeLimitTest, ASilentServerFailsTheTransferAfterTheSilenceLimit)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> pieces;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"accepts and never answers", {}, ""},
        {"part of a header", {"HTTP/1.0 200 OK\r\nContent-"}, ""},
        {"part of a body", {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, "<hello>"},
        {"part of a chunked body",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
         "<hello>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({keepAfter(c.pieces)});
        log = {};
        EXPECT_EQ(timedGet(server.url(), kShort),
                  failureOf(Failure::Kind::Silence, "no answer for 0.5 s"));
        EXPECT_EQ(log.text, c.log);
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 3s);
    }
}

// Every byte starts the silence limit afresh: a response that trickles in
// for longer than the limit, with shorter pauses, arrives whole.
TEST_F(HttpTimeLimitTest, EveryByteStartsTheSilenceLimitAgain)
{
    std::vector<std::string> pieces = {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n"};
    std::string body;
    for (int i = 0; i < 20; ++i) {
        pieces.push_back(std::string(1, char('a' + i)));
        body += pieces.back();
    }
    ScriptedServer server({keepAfter(pieces)});
    TimeLimits limits = kShort;
    limits.silence = 250ms;
    EXPECT_EQ(timedGet(server.url(), limits), std::nullopt);
    EXPECT_EQ(log.text, "<" + body + ">");
    // The server's pauses add up to well past the limit.
    EXPECT_GT(took, 500ms);
}

namespace {

// Each byte a piece of its own: the scripted server sends one every 30 ms or
// so, some 16 in half a second.
std::vector<std::string> dripped(const std::string& bytes)
{
    std::vector<std::string> pieces;
    for (const char byte : bytes)
        pieces.emplace_back(1, byte);
    return pieces;
}

// 100 bytes in each half second; the silence limit out of the way.
constexpr TimeLimits kLowSpeed{
    .connect = 5s, .silence = 10s, .nextAddressDelay = 100ms, .lowSpeed = {100, 500ms}};

} // namespace

// A server that keeps sending, but too little to make progress, is given up at
// the end of the first window that brought fewer bytes than the limit, while
// the header comes as while the body does; a body that had begun gets its end.
TEST_F(HttpTimeLimitTest, AServerThatDripsFailsTheTransferAtTheLowSpeedLimit)
{
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n";
    struct Case
    {
        std::string name;
        std::vector<std::string> pieces;
        bool bodyBegan;
    };
    std::vector<std::string> body = {header};
    for (const std::string& piece : dripped(std::string(200, 'x')))
        body.push_back(piece);
    const std::vector<Case> cases = {
        {"header dripped", dripped(header), false},
        {"body dripped", body, true},
        {"accepts and never answers", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({keepAfter(c.pieces)});
        log = {};
        const std::optional<Failure> failure = timedGet(server.url(), kLowSpeed);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, Failure::Kind::LowSpeed);
        std::smatch sent;
        ASSERT_TRUE(std::regex_match(failure->text, sent,
                                     std::regex("the server sent ([0-9]+) bytes? in 0.5 s")))
            << failure->text;
        EXPECT_LT(std::stoi(sent[1]), 100);
        if (c.bodyBegan)
            EXPECT_THAT(log.text, ::testing::MatchesRegex("<x+>"));
        else
            EXPECT_EQ(log.text, "");
        // At the first window's end, well before the silence limit; the
        // margin is for a loaded machine running Wine.
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 5s);
    }
}

// A response slower than the window, but bringing enough in each, arrives
// whole: each window is counted afresh.
TEST_F(HttpTimeLimitTest, ASlowResponseThatBringsEnoughInEachWindowArrivesWhole)
{
    std::vector<std::string> pieces = {"HTTP/1.0 200 OK\r\nContent-Length: 2560\r\n\r\n"};
    std::string body;
    for (int i = 0; i < 40; ++i) {
        pieces.push_back(std::string(64, char('a' + i % 26)));
        body += pieces.back();
    }
    ScriptedServer server({closeAfter(pieces)});
    EXPECT_EQ(timedGet(server.url(), kLowSpeed), std::nullopt);
    EXPECT_EQ(log.text, "<" + body + ">");
    // The response took more than two windows.
    EXPECT_GT(took, 1s);
}

// The limit is the client's: a transfer keeps the one it started with.
TEST_F(HttpTimeLimitTest, ATransferKeepsTheLimitItStartedWith)
{
    ScriptedServer server({keepAfter({})});
    client.setTimeLimits(kShort);
    auto transfer = client.get(server.url(), log, {});
    client.setTimeLimits({});
    ASSERT_TRUE(ends(*transfer));
    EXPECT_EQ(transfer->failure(), failureOf(Failure::Kind::Silence, "no answer for 0.5 s"));
}

// A connect that never completes, to the one address or to every address of
// a host, ends the transfer at the connect limit, counted over them all.
TEST_F(HttpTimeLimitTest, AConnectThatNeverCompletesFailsAtTheConnectLimit)
{
    UnansweredAddress first("127.0.0.2");
    ASSERT_TRUE(first.isUnanswered());
    UnansweredAddress second("127.0.0.3", first.port());
    ASSERT_TRUE(second.isUnanswered());
    const std::string port = std::to_string(first.port());
    for (const std::string host : {"127.0.0.2", "unanswered-twice.quelmor.test"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(timedGet("http://" + host + ":" + port + "/", kShort),
                  failureOf(Failure::Kind::ConnectTimeLimit, "could not connect within 0.5 s"));
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 3s);
    }
    EXPECT_EQ(log.text, "");
}

// The connection is made when an https server has completed its handshake:
// one that takes the TCP connection and never answers the handshake fails the
// transfer at the connect limit, before any request could go.
TEST_F(HttpTimeLimitTest, ATlsHandshakeThatNeverEndsFailsAtTheConnectLimit)
{
    ScriptedServer server({keepAfter({})});
    EXPECT_EQ(timedGet(server.url("/", "https"), kShort),
              failureOf(Failure::Kind::ConnectTimeLimit, "could not connect within 0.5 s"));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_LT(took, 3s);
}

// A host whose first address never answers is reached on its next one once
// the next-address delay has passed, not after the system's connect timeout.
TEST_F(HttpTimeLimitTest, AnUnansweredFirstAddressGivesWayToTheNextAfterTheDelay)
{
    ScriptedServer server({closeAfter({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"})});
    UnansweredAddress dead("127.0.0.2", server.port());
    ASSERT_TRUE(dead.isUnanswered());
    const std::string url =
        "http://unanswered-then-live.quelmor.test:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(timedGet(url, {.connect = 10s, .silence = 10s, .nextAddressDelay = 250ms}),
              std::nullopt);
    EXPECT_EQ(log.text, "<ok>");
    EXPECT_EQ(server.connectionCount(), 1);
    // The first address had its delay before the second was tried.
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 1s);
}

// A refused address hands over to the next at once, without the delay.
TEST_F(HttpTimeLimitTest, ARefusedAddressGivesWayToTheNextAtOnce)
{
    ScriptedServer server({closeAfter({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"})});
    const std::string url =
        "http://refused-then-live.quelmor.test:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(timedGet(url, {.connect = 10s, .silence = 10s, .nextAddressDelay = 5s}),
              std::nullopt);
    EXPECT_EQ(log.text, "<ok>");
    EXPECT_LT(took, 1s);
}
