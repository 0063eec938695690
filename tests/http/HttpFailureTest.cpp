// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpFixture.h"
#include "platform/EventLoop.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using quelmor::Failure;
using quelmor::HttpClient;
using ::testing::StartsWith;
using namespace std::chrono_literals;

using HttpFailureTest = HttpTest;

TEST_F(HttpFailureTest, FailsWithoutABodyWhenTheHostCannotBeResolved)
{
    for (const std::string url :
         {"http://no-such-host.invalid/x", "http:///x", "", "http://:81/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(get(url), failureOf(Failure::Kind::HostNotFound, "host not found"));
    }
    EXPECT_EQ(log.text, "");
}

TEST_F(HttpFailureTest, FailsWhenTheConnectionIsRefused)
{
    const auto failure = get("http://127.0.0.1:" + std::to_string(portWithoutServer()) + "/");
    EXPECT_EQ(failure, failureOf(Failure::Kind::Refused, "connection refused"));
    EXPECT_EQ(log.text, "");
}

TEST_F(HttpFailureTest, FailsAsNotImplementedForASchemeItDoesNotServe)
{
    ScriptedServer server;
    EXPECT_EQ(get(server.url("/x", "ftp")),
              failureOf(Failure::Kind::Unsupported, "ftp is not implemented"));
    EXPECT_EQ(get(server.url("/x", "Gopher")),
              failureOf(Failure::Kind::Unsupported, "gopher is not implemented"));
    EXPECT_EQ(get("http://127.0.0.1:99999/"),
              failureOf(Failure::Kind::Unsupported, "invalid port: 99999"));
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(log.text, "");
}

namespace {

// A malformed response's failure, whatever Beast calls the fault.
void expectMalformed(const std::optional<Failure>& failure)
{
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Failure::Kind::Malformed);
    EXPECT_THAT(failure->text, StartsWith("malformed response: "));
}

} // namespace

TEST_F(HttpFailureTest, FailsForMalformedResponsesWithoutWaitingForMore)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> pieces;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"garbage status line", {"garbage\r\n\r\n"}, ""},
        {"bad status code", {"HTTP/1.0 2x0 OK\r\n\r\n"}, ""},
        {"bad version", {"HTTP/9.x 200 OK\r\n\r\n"}, ""},
        {"bad length", {"HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\nabc"}, ""},
        {"header over the limit", {"HTTP/1.0 200 OK\r\nX: " + std::string(9000, 'a')}, ""},
        {"status line over the limit", {std::string(9000, 'H')}, ""},
        {"broken chunk size",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"},
         ""},
        {"broken chunk end",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXY0\r\n\r\n"},
         "<hello>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server holds the connection, so only the client can end these.
        ScriptedServer server({keepAfter(c.pieces)});
        log.text.clear();
        expectMalformed(get(server.url()));
        EXPECT_EQ(log.text, c.log);
    }
}

// Bare LF line ends and a missing reason phrase are taken; what stays
// ambiguous around them is still refused, at once.
TEST_F(HttpFailureTest, StillRefusesAmbiguousResponsesAroundLenientLineEnds)
{
    struct Case
    {
        std::string name, response;
    };
    const std::vector<Case> cases = {
        {"lone CR inside a field", "HTTP/1.0 200 OK\nX: a\rb\n\nbody"},
        {"CR CR LF line end", "HTTP/1.0 200 OK\r\r\nContent-Length: 4\r\n\r\nbody"},
        {"lone CR inside the status line", "HTTP/1.0 200 O\rK\n\nbody"},
        {"conflicting lengths", "HTTP/1.0 200 OK\nContent-Length: 4\nContent-Length: 5\n\nbody"},
        {"bad chunk size", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\nzz\r\nbody\r\n"},
        {"non-numeric status", "HTTP/1.0 2x0\n\nbody"},
        {"four-digit status", "HTTP/1.0 2000\n\nbody"},
        {"no status", "HTTP/1.0\n\nbody"},
        {"no status line", "\n\nHTTP/1.0 200 OK\n\nbody"},
        {"bare LF header over the limit",
         "HTTP/1.0 200 OK\n" + std::string(10000, 'X') + ": a\n\nbody"},
        {"bare LF header lines past the limit",
         [] {
             std::string response = "HTTP/1.0 200 OK\n";
             while (response.size() <= 9000)
                 response += "X: a\n";
             return response;
         }()},
        {"no status line, no line end yet", "<html><body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server holds the connection, so only the client can end these.
        ScriptedServer server({keepAfter({c.response})});
        log.text.clear();
        expectMalformed(get(server.url()));
        EXPECT_EQ(log.text, "");
    }
}

// Framing the parser can only take whole, sent without end: the client gives
// it up as malformed once it holds more of it than any server sends, and so
// takes only a little of the endless stream before it drops the connection.
TEST_F(HttpFailureTest, RefusesFramingThatNeverEnds)
{
    // The limit, one read past it and the sockets' buffers, with room to spare.
    constexpr std::uint64_t kFewMiB = 4 * 1024 * 1024;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case
    {
        std::string name, prefix, filler, log;
    };
    const std::vector<Case> cases = {
        {"chunk extension", chunked + "1;", "a", ""},
        {"chunk extension after a chunk", chunked + "3\r\nabc\r\n1;x=", "\"a", "<abc>"},
        {"chunk size of zeros", chunked, "0", ""},
        {"trailer fields", chunked + "3\r\nabc\r\n0\r\n", "X-Trailer: 0123456789\r\n", "<abc>"},
        {"trailer line", chunked + "3\r\nabc\r\n0\r\nX-Trailer: ", "a", "<abc>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({endlessAfter({c.prefix}, c.filler)});
        log.text.clear();
        expectMalformed(get(server.url()));
        EXPECT_EQ(log.text, c.log);
        EXPECT_LT(server.bytesSent(), kFewMiB);
    }
}

TEST_F(HttpFailureTest, FailsWhenTheConnectionEndsBeforeAHeaderIsComplete)
{
    struct Case
    {
        std::string response;
        std::string failure;
    };
    for (const Case& c : {Case{"", "connection closed without a response"},
                          Case{"HTTP/1.0 200 OK\r\nContent-Le",
                               "connection closed before the response was complete"}}) {
        SCOPED_TRACE(c.response);
        ScriptedServer server({closeAfter({c.response})});
        EXPECT_EQ(get(server.url()), failureOf(Failure::Kind::Closed, c.failure));
        EXPECT_EQ(server.requests().size(), 1u);
    }
    EXPECT_EQ(log.text, "");
}

// A sink that stops the transfer at its first write ends the transfer there
// and gets its end; the rest of the response is dropped with the connection,
// though the server asked to keep it, and a status that fails the transfer
// still does.
TEST_F(HttpFailureTest, ASinkStoppingAtItsFirstWriteDropsTheConnection)
{
    struct Case
    {
        std::string status;
        std::optional<Failure> failure;
    };
    for (const Case& c :
         std::vector<Case>{{"200 OK", std::nullopt},
                           {"404 Gone", failureOf(Failure::Kind::Status, "HTTP 404 Gone")}}) {
        SCOPED_TRACE(c.status);
        ScriptedServer server(
            {keepAfter({"HTTP/1.0 " + c.status +
                            "\r\nConnection: keep-alive\r\nContent-Length: 8\r\n\r\n",
                        "body", "rest"}),
             keepAfter({"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nnext"})});
        log = {};
        log.stopAtWrite = 1;
        EXPECT_EQ(get(server.url("/a")), c.failure);
        EXPECT_EQ(log.text, "<body>");
        EXPECT_EQ(server.requests().size(), 1u);

        log.stopAtWrite = 0;
        EXPECT_EQ(get(server.url("/c")), std::nullopt);
        EXPECT_EQ(log.text, "<body><next>");
        EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 1}));
    }
}

// The server holds the rest of the body back: only the sink can end this
// transfer, and the body it stopped still gets its end.
TEST_F(HttpFailureTest, ASinkThatStopsStillGetsItsEnd)
{
    ScriptedServer server({keepAfter({"HTTP/1.0 500 Broken\r\nContent-Length: 9\r\n\r\nabc"})});
    log.stopAtWrite = 1;
    EXPECT_EQ(get(server.url()), failureOf(Failure::Kind::Status, "HTTP 500 Broken"));
    EXPECT_EQ(log.text, "<abc>");
}

// The owner abandons a transfer by destroying it: as soon as it is made,
// while a server holds the connection, and in the middle of a body. Nothing
// of it goes on, its end is never told, and a body that had begun gets its
// end.
TEST_F(HttpFailureTest, DestroyingATransferAbandonsItAtOnce)
{
    bool told = false;
    const auto tell = [&told] { told = true; };
    {
        ScriptedServer server({closeAfter({"HTTP/1.0 200 OK\r\n\r\nbody"})});
        client.get(server.url(), log, tell).reset();
        runEventsFor(100ms);
        EXPECT_EQ(log.text, "");
    }
    for (const std::string held : {"", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc"}) {
        SCOPED_TRACE(held);
        ScriptedServer server({keepAfter({held})});
        log = {};
        auto transfer = client.get(server.url(), log, tell);
        ASSERT_TRUE(
            runEventsUntil([&] { return log.text == (held.empty() ? "" : "<abc"); }, kPatience));
        ASSERT_TRUE(runEventsUntil([&] { return server.requests().size() == 1; }, kPatience));
        // The event loop is free meanwhile: the transfer waits for the
        // server without holding it.
        runEventsFor(100ms);
        EXPECT_FALSE(transfer->hasEnded());
        transfer.reset();
        EXPECT_EQ(log.text, held.empty() ? "" : "<abc>");
        runEventsFor(50ms);
        EXPECT_EQ(log.text, held.empty() ? "" : "<abc>");
    }
    EXPECT_FALSE(told);
}

// The owner hears of the end from the event loop, never from inside get(),
// also when the transfer fails before it could begin; and it may destroy the
// transfer as it hears it.
TEST_F(HttpFailureTest, TheEndIsToldFromTheLoopAndTheTransferMayGoThere)
{
    for (const std::string url : {"ftp://127.0.0.1/x", "http:///x"}) {
        SCOPED_TRACE(url);
        std::unique_ptr<quelmor::HttpTransfer> transfer;
        bool told = false;
        transfer = client.get(url, log, [&] {
            told = true;
            transfer.reset();
        });
        EXPECT_FALSE(told);
        EXPECT_TRUE(runEventsUntil([&] { return told; }, kPatience));
        EXPECT_EQ(transfer, nullptr);
    }
}

// A transfer does not need its client to go on: only the connection it
// would have kept for the client's next transfer is dropped.
TEST_F(HttpFailureTest, ATransferOutlivesItsClient)
{
    ScriptedServer server({keepAfter({"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n"
                                      "Content-Length: 6\r\n\r\nabc",
                                      "def"})});
    auto owner = std::make_unique<HttpClient>();
    auto transfer = owner->get(server.url(), log, {});
    const quelmor::Lifetime test;
    log.afterWrite = [&] {
        if (owner)
            quelmor::postLater(test, [&] { owner.reset(); });
    };
    ASSERT_TRUE(ends(*transfer));
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(transfer->succeeded());
    EXPECT_EQ(log.text, "<abcdef>");
}

// What a person is shown: a few words for the common failures, the
// failure itself for the rest, nothing for a transfer that succeeded; and the
// status of the last response, whether it failed the transfer or not.
TEST_F(HttpFailureTest, TellsEachFailureInAFewWords)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(portWithoutServer()) + "/";

    struct Case
    {
        std::string name;
        std::vector<ScriptedResponse> responses;
        // Fetched as it is when not empty, else from the server.
        std::string url;
        std::optional<Failure> failure;
        std::string statusText;
    };
    const std::vector<Case> cases = {
        {"refused", {}, refused, failureOf(Failure::Kind::Refused, "connection refused"), ""},
        {"unknown host",
         {},
         "http://no-such-host.invalid/x",
         failureOf(Failure::Kind::HostNotFound, "host not found"),
         ""},
        {"no host", {}, "http:///x", failureOf(Failure::Kind::HostNotFound, "host not found"), ""},
        {"error status",
         {closeAfter({"HTTP/1.0 404 Not Found\r\n\r\ngone"})},
         "",
         failureOf(Failure::Kind::Status, "HTTP 404 Not Found"),
         "HTTP 404 Not Found"},
        {"error status with a reason of several words",
         {closeAfter({"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"})},
         "",
         failureOf(Failure::Kind::Status, "HTTP 503 Service Unavailable"),
         "HTTP 503 Service Unavailable"},
        {"error status without a reason",
         {closeAfter({"HTTP/1.0 500\n\noops"})},
         "",
         failureOf(Failure::Kind::Status, "HTTP 500"),
         "HTTP 500"},
        {"other failure",
         {closeAfter({"garbage\r\n\r\n"})},
         "",
         failureOf(Failure::Kind::Malformed, "malformed response: bad version"),
         ""},
        {"success", {closeAfter({"HTTP/1.0 200 OK\r\n\r\nfine"})}, "", {}, "HTTP 200 OK"},
        {"credentials asked for",
         {closeAfter({"HTTP/1.0 401 Unauthorized\r\n\r\n"})},
         "",
         {},
         "HTTP 401 Unauthorized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.responses);
        EXPECT_EQ(get(c.url.empty() ? server.url() : c.url), c.failure);
        EXPECT_EQ(statusText, c.statusText);
    }
}
