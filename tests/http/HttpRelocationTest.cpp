// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpFixture.h"

#include <string>
#include <vector>

using HttpRelocationTest = HttpTest;

namespace {

// Cuts a recorded request at its first CRLF, so a test can compare the method, path and version
// without the headers. Without a CRLF, find() gives npos and the whole text comes back.
std::string requestLine(const std::string& request)
{
    return request.substr(0, request.find("\r\n"));
}

// Scripts a response that carries a Location and then closes the connection. What follows the
// Location line is up to `rest`: its default is just the blank line that ends the header, so a
// caller who passes `rest` must bring that blank line too. "\r\nsee" gives no further header and
// the body "see", while "Content-Length: 5\r\n\r\nmoved" adds a header first.
ScriptedResponse relocation(const std::string& status, const std::string& location,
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
    // All are resolved against /dir/start. "next?x=1" replaces the last segment, "../up" climbs
    // out of /dir/, and "?q" keeps the whole path and adds only a query. The space and the byte E4
    // must go out escaped, as %20 and %E4.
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
        // The log belongs to the fixture and outlives each case; uncleared, the second case would
        // read "<done><done>".
        log.text.clear();
        EXPECT_EQ(get(server.url("/dir/start")), std::nullopt);
        // An assertion that stops the test, because the next line indexes the second request.
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(requestLine(server.requests()[1]), c.requestLine);
        EXPECT_EQ(log.text, "<done>");
    }
}

TEST_F(HttpRelocationTest, FollowsAnAbsoluteLocationToAnotherServer)
{
    ScriptedServer other({closeAfter({"HTTP/1.0 200 OK\r\n\r\nthere"})});
    // The other server has to exist first, since its address, port included, goes into this one's
    // Location.
    ScriptedServer server({relocation("301 Moved Permanently", other.url("/other?a"))});

    EXPECT_EQ(get(server.url("/")), std::nullopt);
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(requestLine(other.requests()[0]), "GET /other?a HTTP/1.0");
    // The Host header must name the server now being asked, not the one that relocated. The CRLF
    // on both sides makes the match cover a whole header line.
    EXPECT_NE(
        other.requests()[0].find("\r\nHost: 127.0.0.1:" + std::to_string(other.port()) + "\r\n"),
        std::string::npos);
    EXPECT_EQ(log.text, "<there>");
}

// What nginx sends for a moved page: a small HTML page with its length, on a
// connection the server keeps open. Only the page at the new location is the
// body; the connection, whose response was not read to its end, is not
// asked again.
TEST_F(HttpRelocationTest, DeliversTheBodyAtTheNewLocationNotTheMovedPage)
{
    const std::string page = "<html>\r\n<head><title>301 Moved Permanently</title></head>\r\n"
                             "<body>\r\n<center><h1>301 Moved Permanently</h1></center>\r\n"
                             "<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
    ScriptedServer server(
        {keepAfter({"HTTP/1.1 301 Moved Permanently\r\nServer: nginx\r\nContent-Type: "
                    "text/html\r\nContent-Length: " +
                        std::to_string(page.size()) +
                        "\r\nConnection: keep-alive\r\nLocation: /logo.jpg\r\n\r\n",
                    page}),
         keepAfter(
             {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nJPEG"})});

    EXPECT_EQ(get(server.url("/old/logo.jpg")), std::nullopt);
    // The status is that of the last response, not the 301 that led to it.
    EXPECT_EQ(status, 200);
    EXPECT_EQ(log.text, "<JPEG>");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(requestLine(server.requests()[1]), "GET /logo.jpg HTTP/1.0");
}

// A Location header relocates whatever the status, and whatever body the
// response carries, however it is framed, never reaches the sink.
TEST_F(HttpRelocationTest, NeverDeliversARelocationsOwnBody)
{
    struct Case
    {
        std::string name;
        ScriptedResponse first;
    };
    // In the rows built with `relocation`, the last argument decides the framing: with a
    // Content-Length the body has a stated end, without one it runs until the connection closes.
    // The chunked row leaves the connection open, so the client cannot count on a close to finish
    // with that response. In the last row the header arrives in a piece of its own, before any
    // byte of the body.
    const std::vector<Case> cases = {
        {"301 by length", relocation("301 Moved", "/b", "Content-Length: 5\r\n\r\nmoved")},
        {"302 without length", relocation("302 Found", "/b", "\r\nnot a body")},
        {"303 to the end of the connection", relocation("303 See Other", "/b", "\r\nsee")},
        {"307 chunked, kept open",
         keepAfter({"HTTP/1.1 307 Temporary Redirect\r\nLocation: /b\r\nTransfer-Encoding: "
                    "chunked\r\n\r\n5\r\nmoved\r\n0\r\n\r\n"})},
        {"200 by length", relocation("200 OK", "/b", "Content-Length: 4\r\n\r\nhere")},
        {"404 to the end of the connection", relocation("404 Not Found", "/b", "\r\nmissing")},
        {"body in a later piece",
         closeAfter({"HTTP/1.0 302 Found\r\nLocation: /b\r\nContent-Length: 4\r\n\r\n", "late"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({c.first, closeAfter({"HTTP/1.0 200 OK\r\n\r\nfinal"})});
        log.text.clear();
        EXPECT_EQ(get(server.url("/a")), std::nullopt);
        // The exact text matters: a body delivered from the first response would leave its own
        // bytes, or a second pair of brackets, in the log.
        EXPECT_EQ(log.text, "<final>");
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

// A trailer comes after the body was delivered: a Location or a
// keep-alive there changes nothing about the response.
TEST_F(HttpRelocationTest, IgnoresFieldsInAChunkedTrailer)
{
    // The Location and the keep-alive stand after the last chunk, "0\r\n", which makes them
    // trailer fields. The server leaves the connection open, so it is the client that decides
    // whether to use it again.
    ScriptedServer server(
        {keepAfter({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\ndoc\r\n0\r\n"
                    "Location: /b\r\nConnection: keep-alive\r\n\r\n"}),
         closeAfter({"HTTP/1.0 200 OK\r\n\r\nnext"})});

    EXPECT_EQ(get(server.url("/a")), std::nullopt);
    ASSERT_EQ(log.text, "<doc>");
    EXPECT_EQ(get(server.url("/c")), std::nullopt);
    EXPECT_EQ(log.text, "<doc><next>");
    ASSERT_EQ(server.requests().size(), 2u);
    // Had the trailer's Location been followed, the second request would have been for /b.
    EXPECT_EQ(requestLine(server.requests()[1]), "GET /c HTTP/1.0");
    // The second get came on a new connection, so the keep-alive in the trailer did not count.
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 1}));
}

// The limit ends the transfer with a failure of its own after the last
// relocation, whose status stays the transfer's and whose body is dropped as
// every other one is.
TEST_F(HttpRelocationTest, FollowsAtMostFiveRelocationsAndThenFails)
{
    ScriptedServer server;
    // Eight relocations are scripted, more than the client may follow, so the transfer ends by the
    // limit and not because the server ran out of responses. Response i points to /i, and its body
    // is the digit i, which fits the length of 1 as long as i stays below 10.
    for (int i = 1; i <= quelmor::HttpClient::kMaxRelocations + 3; ++i)
        server.add(relocation("302 Found", "/" + std::to_string(i),
                              "Content-Length: 1\r\n\r\n" + std::to_string(i)));

    EXPECT_EQ(get(server.url("/0")), failureOf(quelmor::Failure::Kind::TooManyRelocations,
                                               "too many relocations (more than 5)"));
    EXPECT_EQ(statusText, "HTTP 302 Found");
    // The first request plus five followed relocations make six. The sixth response, to /5, points
    // to /6, which is never asked for.
    ASSERT_EQ(server.requests().size(), 6u);
    EXPECT_EQ(requestLine(server.requests()[5]), "GET /5 HTTP/1.0");
    EXPECT_EQ(log.text, "");
}

// Each get meets four relocations, within the limit of five, but the two together meet eight. A
// count carried over from the first get would fail the second at its second relocation, the sixth
// in all.
TEST_F(HttpRelocationTest, CountsRelocationsPerGet)
{
    ScriptedServer server;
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

// The length of 0 means that the relocation's response is complete with its header, so nothing
// unread is left on the connection and the keep-alive can be honoured.
TEST_F(HttpRelocationTest, UsesAKeptConnectionForARelocationToTheSameServer)
{
    ScriptedServer server({keepAfter({"HTTP/1.0 302 Found\r\nLocation: /b\r\nConnection: "
                                      "keep-alive\r\nContent-Length: 0\r\n\r\n"}),
                           closeAfter({"HTTP/1.0 200 OK\r\n\r\nb"})});

    EXPECT_EQ(get(server.url("/a")), std::nullopt);
    // One entry for each request, holding the number of the connection it came on: both used the
    // first.
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 0}));
    EXPECT_EQ(log.text, "<b>");
}
