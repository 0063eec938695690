// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpFixture.h"

#include <QTcpServer>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using quelmor::HttpClient;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kUnresolved = "can't resolve hostname to IP address";

} // namespace

using HttpFailureTest = HttpTest;

TEST_F(HttpFailureTest, RaisesWithoutEventsWhenTheHostCannotBeResolved)
{
    for (const std::string url :
         {"http://no-such-host.invalid/x", "http:///x", "", "http://:81/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(get(url), kUnresolved);
    }
    EXPECT_EQ(log.text, "");
}

TEST_F(HttpFailureTest, RaisesWithTheSystemsErrorNumberWhenTheConnectionIsRefused)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const auto port = closed.serverPort();
    closed.close();

    const auto error = get("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("#" + std::to_string(ECONNREFUSED)));
    EXPECT_EQ(log.text, "");
}

TEST_F(HttpFailureTest, RaisesNotImplementedForASchemeItDoesNotServe)
{
    ScriptedServer server;
    EXPECT_EQ(get(server.url("/x", "ftp")), "ftp is not implemented");
    EXPECT_EQ(get(server.url("/x", "Gopher")), "gopher is not implemented");
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(log.text, "");
}

TEST_F(HttpFailureTest, RaisesForMalformedResponsesWithoutWaitingForMore)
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
        const auto error = get(server.url());
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, StartsWith("malformed response"));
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
        const auto error = get(server.url());
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, StartsWith("malformed response"));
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
        const auto error = get(server.url());
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, StartsWith("malformed response"));
        EXPECT_EQ(log.text, c.log);
        EXPECT_LT(server.bytesSent(), kFewMiB);
    }
}

TEST_F(HttpFailureTest, RaisesWhenTheConnectionEndsBeforeAHeaderIsComplete)
{
    for (const std::string response : {"", "HTTP/1.0 200 OK\r\nContent-Le"}) {
        SCOPED_TRACE(response);
        ScriptedServer server({closeAfter({response})});
        EXPECT_NE(get(server.url()), std::nullopt);
        EXPECT_EQ(server.requests().size(), 1u);
    }
    EXPECT_EQ(log.text, "");
}

// The begin handler raising ends the transfer without an end; the rest of the
// response is dropped with the connection, though the server asked to keep it.
TEST_F(HttpFailureTest, AbsorbsARaisingBeginHandler)
{
    struct Case
    {
        std::string status;
        std::optional<std::string> error;
    };
    for (const Case& c : std::vector<Case>{{"200 OK", std::nullopt}, {"404 Gone", "Gone"}}) {
        SCOPED_TRACE(c.status);
        ScriptedServer server(
            {keepAfter({"HTTP/1.0 " + c.status +
                            "\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\n",
                        "body"}),
             keepAfter({"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nnext"})});
        log = {};
        log.throwOnBegin = 1;
        EXPECT_EQ(get(server.url("/a")), c.error);
        EXPECT_EQ(log.text, "<");
        EXPECT_EQ(server.requests().size(), 1u);

        log.throwOnBegin = 0;
        EXPECT_EQ(get(server.url("/c")), std::nullopt);
        EXPECT_EQ(log.text, "<<next>");
        EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 1}));
    }
}

// The server holds the rest of the body back: only the handler's failure can
// end this transfer.
TEST_F(HttpFailureTest, AbsorbsARaisingDataHandlerAndStillEndsTheDocument)
{
    ScriptedServer server({keepAfter({"HTTP/1.0 500 Broken\r\nContent-Length: 9\r\n\r\nabc"})});
    log.throwOnWrite = 1;
    EXPECT_EQ(get(server.url()), "Broken");
    EXPECT_EQ(log.text, "<abc>");
}

// The owner abandons a transfer by destroying it: as soon as it is made,
// while a server holds the connection, and in the middle of a body. Nothing
// of it goes on, and a document that had begun gets its end.
TEST_F(HttpFailureTest, DestroyingATransferAbandonsItAtOnce)
{
    {
        ScriptedServer server({closeAfter({"HTTP/1.0 200 OK\r\n\r\nbody"})});
        client.get(server.url(), log).reset();
        QTest::qWait(100);
        EXPECT_EQ(log.text, "");
    }
    for (const std::string held : {"", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc"}) {
        SCOPED_TRACE(held);
        ScriptedServer server({keepAfter({held})});
        log = {};
        auto transfer = client.get(server.url(), log);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.text == (held.empty() ? "" : "<abc"); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
        // The event loop is free meanwhile: the transfer waits for the
        // server without holding it.
        QTest::qWait(100);
        EXPECT_FALSE(transfer->isFinished());
        transfer.reset();
        EXPECT_EQ(log.text, held.empty() ? "" : "<abc>");
        QTest::qWait(50);
        EXPECT_EQ(log.text, held.empty() ? "" : "<abc>");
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
    auto transfer = owner->get(server.url(), log);
    log.afterWrite = [&] {
        if (owner)
            QTimer::singleShot(0, owner.get(), [&] { owner.reset(); });
    };
    ASSERT_TRUE(finishes(*transfer));
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(transfer->succeeded());
    EXPECT_EQ(log.text, "<abcdef>");
}

// The cause a person is shown: a few words for the common failures, the
// failure itself for the rest, nothing for a transfer that succeeded; and the
// status of the last response, whether it failed the transfer or not.
TEST_F(HttpFailureTest, TellsEachFailuresCauseInAFewWords)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();

    struct Case
    {
        std::string name;
        std::vector<Reply> replies;
        // Fetched as it is when not empty, else from the server.
        std::string url;
        std::string cause;
        std::string statusText;
    };
    const std::vector<Case> cases = {
        {"refused", {}, refused, "connection refused", ""},
        {"unknown host", {}, "http://no-such-host.invalid/x", "host not found", ""},
        {"no host", {}, "http:///x", "host not found", ""},
        {"error status",
         {closeAfter({"HTTP/1.0 404 Not Found\r\n\r\ngone"})},
         "",
         "HTTP 404 Not Found",
         "HTTP 404 Not Found"},
        {"error status with a reason of several words",
         {closeAfter({"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"})},
         "",
         "HTTP 503 Service Unavailable",
         "HTTP 503 Service Unavailable"},
        {"error status without a reason",
         {closeAfter({"HTTP/1.0 500\n\noops"})},
         "",
         "HTTP 500",
         "HTTP 500"},
        {"other failure",
         {closeAfter({"garbage\r\n\r\n"})},
         "",
         "malformed response: bad version",
         ""},
        {"success", {closeAfter({"HTTP/1.0 200 OK\r\n\r\nfine"})}, "", "", "HTTP 200 OK"},
        {"credentials asked for",
         {closeAfter({"HTTP/1.0 401 Unauthorized\r\n\r\n"})},
         "",
         "",
         "HTTP 401 Unauthorized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.replies);
        const auto failure = get(c.url.empty() ? server.url() : c.url);
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(failure.has_value(), !c.cause.empty());
        EXPECT_EQ(statusText, c.statusText);
        EXPECT_FALSE(relocatedTooOften);
    }
}
