// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpRequest.h"

#include "http/HttpFixture.h"
#include "http/UrlParts.h"

#include <string>
#include <vector>

using quelmor::requestBytes;
using quelmor::splitUrl;

namespace {

// A 204 has no body, so the transfer is complete with the header and the tests can look at the
// request alone.
const std::string kNoContent = "HTTP/1.0 204 No Content\r\n\r\n";

// The whole request as the client must send it. Comparing it as one string also pins the order and
// spelling of the headers and rules out additional ones.
std::string request(const std::string& path, const std::string& host)
{
    return "GET " + path +
           " HTTP/1.0\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
           "User-Agent: Mozilla/4.0 (compatible; ICS)\r\n"
           "Host: " +
           host + "\r\n\r\n";
}

// The argument is either empty or a complete header line with its CRLF. The Content-Length lets
// the client see the end of "ok" without a close, which a connection needs if it is to be used
// again.
std::string okKeepAlive(const std::string& connectionHeader)
{
    return "HTTP/1.0 200 OK\r\n" + connectionHeader + "Content-Length: 2\r\n\r\nok";
}

} // namespace

TEST(RequestBytes, NamesThePortInHostOnlyWhenItIsNotTheSchemesDefault)
{
    struct Case
    {
        std::string url, expected;
    };
    // The default port is 80 for http and 443 for https, and each is named in Host when used with
    // the other scheme. ":080" is the same number as 80 but not the same text, and it is kept as
    // written.
    const std::vector<Case> cases = {
        {"http://example.com", request("/", "example.com")},
        {"http://example.com:80/a", request("/a", "example.com")},
        {"http://example.com:8080/a", request("/a", "example.com:8080")},
        {"http://example.com:080/a", request("/a", "example.com:080")},
        {"https://example.com/a", request("/a", "example.com")},
        {"https://example.com:443/a", request("/a", "example.com")},
        {"https://example.com:80/a", request("/a", "example.com:80")},
        {"http://example.com:443/a", request("/a", "example.com:443")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(requestBytes(splitUrl(c.url)), c.expected);
    }
}

using HttpRequestTest = HttpTest;

TEST_F(HttpRequestTest, SendsExactlyTheFixedRequest)
{
    struct Case
    {
        std::string scheme, path, expectedPath;
    };
    // An empty path becomes "/", a missing scheme is taken as http, and the scheme's case does not
    // matter. "%41" is not decoded and the fragment is sent along, while a space, a control byte
    // and a byte above ASCII are escaped.
    const std::vector<Case> cases = {
        {"http://", "", "/"},
        {"http://", "/", "/"},
        {"http://", "/a/b.jpg?x=1&y=%41#frag", "/a/b.jpg?x=1&y=%41#frag"},
        {"HtTp://", "/case", "/case"},
        {"", "/no-scheme", "/no-scheme"},
        {"http://", "/a b\x01\xe4/c", "/a%20b%01%E4/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme + c.path);
        ScriptedServer server({closeAfter({kNoContent})});
        // The port is known only once the server exists, so the expected host is built anew for
        // each case.
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        EXPECT_EQ(get(c.scheme + host + c.path), std::nullopt);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], request(c.expectedPath, host));
    }
}

TEST_F(HttpRequestTest, UsesAConnectionAgainOnlyAfterKeepAlive)
{
    struct Case
    {
        std::string header;
        bool reused;
    };
    // Name and value count in any case. Proxy-Connection does not stand in for Connection, and
    // with no such header an HTTP/1.0 connection is not used again.
    const std::vector<Case> cases = {
        {"Connection: keep-alive\r\n", true},
        {"CONNECTION: Keep-Alive\r\n", true},
        {"Connection: close\r\n", false},
        {"Proxy-Connection: keep-alive\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The server keeps every connection open: only the client decides.
        ScriptedServer server(
            {keepAfter({okKeepAlive(c.header)}), keepAfter({"HTTP/1.0 200 OK\r\n"
                                                            "Content-Length: 3\r\n"
                                                            "\r\nyes"})});
        log.text.clear();
        EXPECT_EQ(get(server.url("/1")), std::nullopt);
        EXPECT_EQ(get(server.url("/2")), std::nullopt);
        EXPECT_EQ(log.text, "<ok><yes>");
        // The first request is on connection 0; the second shares it or opens connection 1.
        EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, c.reused ? 0 : 1}));
    }
}

TEST_F(HttpRequestTest, OpensANewConnectionForAnotherPort)
{
    const std::string keepAlive = okKeepAlive("Connection: keep-alive\r\n");
    ScriptedServer first({keepAfter({keepAlive}), keepAfter({keepAlive})});
    ScriptedServer second({keepAfter({keepAlive})});

    EXPECT_EQ(get(first.url()), std::nullopt);
    EXPECT_EQ(get(second.url()), std::nullopt);
    EXPECT_EQ(get(first.url()), std::nullopt);
    // The first server left its connection open and had promised keep-alive, yet the get in
    // between, to the other port, means the third get opens a new one.
    EXPECT_EQ(first.requestConnections(), (std::vector<int>{0, 1}));
    EXPECT_EQ(second.connectionCount(), 1);
}

TEST_F(HttpRequestTest, ReconnectsOnceWhenAKeptConnectionClosesUnanswered)
{
    const std::string keepAlive = okKeepAlive("Connection: keep-alive\r\n");
    // The second entry takes the request on the kept connection and closes without sending a byte;
    // the third answers the repeat.
    ScriptedServer server(
        {keepAfter({keepAlive}), closeAfter({}), closeAfter({"HTTP/1.0 200 OK\r\n\r\nagain"})});

    EXPECT_EQ(get(server.url("/1")), std::nullopt);
    EXPECT_EQ(get(server.url("/2")), std::nullopt);
    EXPECT_EQ(log.text, "<ok><again>");
    // Two gets make three requests: the second get's first try on the kept connection 0, then its
    // repeat on connection 1.
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(server.requests().size(), 3u);
    // The repeat is the same request, byte for byte.
    EXPECT_EQ(server.requests()[1], server.requests()[2]);
}

TEST_F(HttpRequestTest, FailsWhenTheNewConnectionClosesUnansweredToo)
{
    const std::string keepAlive = okKeepAlive("Connection: keep-alive\r\n");
    // One more unanswered close is scripted than the client should reach, so a further attempt
    // would show up as a fourth request.
    ScriptedServer server({keepAfter({keepAlive}), closeAfter({}), closeAfter({}), closeAfter({})});

    EXPECT_EQ(get(server.url("/1")), std::nullopt);
    EXPECT_NE(get(server.url("/2")), std::nullopt);
    EXPECT_EQ(log.text, "<ok>");
    // Only the kept connection's failure is retried: the close on connection 1, newly opened for
    // this get, ends the transfer.
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 0, 1}));
}
