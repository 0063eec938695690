/*
 * Checks that a get follows Location headers to the final document. Each test scripts the servers'
 * answers before it calls get(), which runs the event loop until the transfer ends. It then
 * compares the fixture's log with the expected documents, or reads the recorded requests to see
 * which address was asked for and over which connection.
 */
#include "net/HttpFixture.h"

#include <string>
#include <vector>

using HttpRelocationTest = HttpTest;

namespace {

std::string requestLine(const std::string& request)
{
    return request.substr(0, request.find("\r\n"));
}

// `rest` has to bring the blank line that ends the header; the default is just that line, so the
// answer has no body.
Reply relocation(const std::string& status, const std::string& location,
                 const std::string& rest = "\r\n")
{
    return closeAfter({"HTTP/1.0 " + status + "\r\nLocation: " + location + "\r\n" + rest});
}

} // namespace

TEST_F(HttpRelocationTest, ResolvesARelativeLocationAgainstTheCurrentAddress)
{
    struct Case
    {
        std::string location, requestLine;
    };
    // Against /dir/start, "../up" leaves dir and gives /up, while "?q" keeps the path and sets the
    // query. The space and the byte E4 go out percent-encoded.
    const std::vector<Case> cases = {
        {"next?x=1", "GET /dir/next?x=1 HTTP/1.0"},
        {"../up", "GET /up HTTP/1.0"},
        {"/root/a b\xe4", "GET /root/a%20b%E4 HTTP/1.0"},
        {"?q", "GET /dir/start?q HTTP/1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        ScriptedServer server(
            {relocation("302 Found", c.location), closeAfter({"HTTP/1.0 200 OK\r\n\r\ndone"})});
        // The log lasts for the whole test and would still hold the previous case's document.
        log.text.clear();
        EXPECT_EQ(get(server.url("/dir/start")), std::nullopt);
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(requestLine(server.requests()[1]), c.requestLine);
        EXPECT_EQ(log.text, "<done>");
    }
}

TEST_F(HttpRelocationTest, FollowsAnAbsoluteLocationToAnotherServer)
{
    ScriptedServer other({closeAfter({"HTTP/1.0 200 OK\r\n\r\nthere"})});
    ScriptedServer server({relocation("301 Moved Permanently", other.url("/other?a"))});

    EXPECT_EQ(get(server.url("/")), std::nullopt);
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(requestLine(other.requests()[0]), "GET /other?a HTTP/1.0");
    EXPECT_NE(
        other.requests()[0].find("\r\nHost: 127.0.0.1:" + std::to_string(other.port()) + "\r\n"),
        std::string::npos);
    EXPECT_EQ(log.text, "<there>");
}

// A Location header relocates whatever the status; a relocation answer with a
// body by the body rule delivers it as a document of its own first.
TEST_F(HttpRelocationTest, DeliversARelocationsOwnBodyAsItsOwnDocument)
{
    struct Case
    {
        Reply first;
        std::string log;
    };
    // Without a Content-Length the bytes after a 302 are no document, yet those after a 303 or a
    // 404 are.
    const std::vector<Case> cases = {
        {relocation("301 Moved", "/b", "Content-Length: 5\r\n\r\nmoved"), "<moved><final>"},
        {relocation("302 Found", "/b", "\r\nnot a body"), "<final>"},
        {relocation("303 See Other", "/b", "\r\nsee"), "<see><final>"},
        {relocation("200 OK", "/b", "Content-Length: 4\r\n\r\nhere"), "<here><final>"},
        {relocation("404 Not Found", "/b", "\r\nmissing"), "<missing><final>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        ScriptedServer server({c.first, closeAfter({"HTTP/1.0 200 OK\r\n\r\nfinal"})});
        log.text.clear();
        EXPECT_EQ(get(server.url("/a")), std::nullopt);
        EXPECT_EQ(log.text, c.log);
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

TEST_F(HttpRelocationTest, FollowsAtMostFiveRelocationsAndThenReturns)
{
    ScriptedServer server;
    // More answers than are followed, so the limit ends the transfer and not the end of the
    // script.
    for (int i = 1; i <= quelmor::HttpClient::kMaxRelocations + 3; ++i)
        server.add(relocation("302 Found", "/" + std::to_string(i),
                              "Content-Length: 1\r\n\r\n" + std::to_string(i)));

    // Stopping at the limit is no failure. The first request and five relocations make six, /0 to
    // /5, and the answer to /5 still delivers its body "6".
    EXPECT_EQ(get(server.url("/0")), std::nullopt);
    ASSERT_EQ(server.requests().size(), 6u);
    EXPECT_EQ(requestLine(server.requests()[5]), "GET /5 HTTP/1.0");
    EXPECT_EQ(log.text, "<1><2><3><4><5><6>");
}

TEST_F(HttpRelocationTest, CountsRelocationsPerGet)
{
    ScriptedServer server;
    // Four and four make eight, which would pass the limit of five if the count carried over
    // between gets.
    for (int i = 1; i <= 4; ++i)
        server.add(relocation("302 Found", "/" + std::to_string(i)));
    server.add(closeAfter({"HTTP/1.0 200 OK\r\n\r\nfirst"}));
    for (int i = 1; i <= 4; ++i)
        server.add(relocation("302 Found", "/" + std::to_string(i)));
    server.add(closeAfter({"HTTP/1.0 200 OK\r\n\r\nsecond"}));

    EXPECT_EQ(get(server.url("/0")), std::nullopt);
    EXPECT_EQ(get(server.url("/0")), std::nullopt);
    EXPECT_EQ(log.text, "<first><second>");
}

TEST_F(HttpRelocationTest, UsesAKeptConnectionForARelocationToTheSameServer)
{
    // The zero Content-Length ends this answer without a close, so the connection can carry the
    // next request.
    ScriptedServer server({keepAfter({"HTTP/1.0 302 Found\r\nLocation: /b\r\nConnection: "
                                      "keep-alive\r\nContent-Length: 0\r\n\r\n"}),
                           closeAfter({"HTTP/1.0 200 OK\r\n\r\nb"})});

    EXPECT_EQ(get(server.url("/a")), std::nullopt);
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 0}));
    EXPECT_EQ(log.text, "<b>");
}
