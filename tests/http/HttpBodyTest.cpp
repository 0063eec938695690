// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Runs transfers against a scripted server and compares what the sink recorded, where "<" marks
// the start of a body and ">" its end, so an empty text means no body was begun. In the
// table-driven tests each row gets its own server, then get() returns the failure or nothing, and
// the log is checked. keepAfter leaves the connection open once the pieces are sent and closeAfter
// closes it, which decides whether the framing or the close ends a body. The log outlives a row,
// so rows that expect text clear it first.
struct BodyCase
{
    std::string name;
    ScriptedResponse response;
    std::string log;
};

} // namespace

using quelmor::Failure;
using HttpBodyTest = HttpTest;

// The server keeps the connection open after a declared length or the last
// chunk, so only the framing can end those bodies.
TEST_F(HttpBodyTest, DeliversEachBodyExactlyAndEndsItOnce)
{
    // The 13 bytes sent in pieces are "hel", "lo" with CR LF, and a NUL followed by "world": 3 + 4
    // + 6. The s suffix keeps the NUL, at which a plain literal would end. In the chunked row the
    // first chunk is split after "hel", and neither the extension nor the trailer may show up in
    // the body.
    const std::vector<BodyCase> cases = {
        {"length", keepAfter({"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}), "<hello>"},
        {"length in pieces",
         keepAfter({"HTTP/1.0 200 OK\r\nCont", "ent-Length: 13\r\n\r\nhel", "lo\r\n", "\0world"s}),
         "<hello\r\n\0world>"s},
        {"bytes past the length", keepAfter({"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"}),
         "<abc>"},
        {"chunked",
         keepAfter({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
                    "lo\r\n6;ext=1\r\n world\r\n", "0\r\nTrailer: x\r\n\r\n"}),
         "<hello world>"},
        {"closed by the server", closeAfter({"HTTP/1.0 200 OK\r\nServer: s\r\n\r\nab", "cd", "ef"}),
         "<abcdef>"},
        {"status 303 without length", closeAfter({"HTTP/1.0 303 See Other\r\n\r\nxyz"}), "<xyz>"},
        {"status 301 with a length",
         closeAfter({"HTTP/1.0 301 Moved\r\nContent-Length: 4\r\n\r\nmove"}), "<move>"},
        {"status 200 after the header came alone", closeAfter({"HTTP/1.0 200 OK\r\n\r\n", "late"}),
         "<late>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({c.response});
        // A fresh log resets emptyWrite as well as the text, so the check below speaks for this
        // row alone.
        log = {};
        EXPECT_EQ(get(server.url()), std::nullopt);
        EXPECT_EQ(log.text, c.log);
        EXPECT_FALSE(log.emptyWrite);
    }
}

// Header lines ended by a bare LF and a status line without a reason phrase,
// as some servers send them and curl and browsers take them.
TEST_F(HttpBodyTest, TakesHeadersWithBareLineFeedsAndWithoutReasonPhrase)
{
    struct Case
    {
        std::string name;
        ScriptedResponse response;
        std::string log;
        // The defaults describe a plain success, so just the row with the error status spells out
        // both: no status and a failure.
        std::optional<int> status = 200;
        std::optional<Failure> failure = std::nullopt;
    };
    // "bare LF in pieces" parts a CR from its LF and the LF of the last field from that of the
    // blank line, so the end of the header has to be found across pieces. In the chunked row the
    // header alone uses bare LF; the chunk framing keeps CR LF. Without a reason phrase the
    // failure text ends at the code, "HTTP 503".
    const std::vector<Case> cases = {
        {"bare LF throughout",
         keepAfter({"HTTP/1.0 200 OK\nServer: s\nContent-Length: 5\n\nhello"}), "<hello>"},
        {"CR LF lines, bare LF blank line",
         keepAfter({"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\nhello"}), "<hello>"},
        {"bare LF lines, CR LF blank line",
         keepAfter({"HTTP/1.0 200 OK\nContent-Length: 5\n\r\nhello"}), "<hello>"},
        {"bare LF in pieces",
         keepAfter({"HTTP/1.0 200 OK\n", "Content-Length: 5\r", "\n", "\nhel", "lo"}), "<hello>"},
        {"bare LF, chunked",
         keepAfter({"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\r\nhello\r\n0\r\n\r\n"}),
         "<hello>"},
        {"no reason phrase, by length",
         keepAfter({"HTTP/1.0 200\r\nContent-Length: 5\r\n\r\nhello"}), "<hello>"},
        {"no reason phrase, by close", closeAfter({"HTTP/1.0 200\r\n\r\nhello"}), "<hello>"},
        {"no reason phrase, bare LF, by close", closeAfter({"HTTP/1.1 200\n\nhello"}), "<hello>"},
        {"no reason phrase, error status", closeAfter({"HTTP/1.0 503\n\ndown"}), "<down>",
         std::nullopt, failureOf(Failure::Kind::Status, "HTTP 503")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({c.response});
        log.text.clear();
        EXPECT_EQ(get(server.url()), c.failure);
        EXPECT_EQ(log.text, c.log);
        EXPECT_EQ(status, c.status);
    }
}

// What follows such a header is never taken for a body, even when the
// server then closes the connection as it would after a body.
TEST_F(HttpBodyTest, FiresNoEventsForAnResponseWithoutBody)
{
    // A 301 or 302 has no body here unless a length is declared, and chunked framing does not
    // change that for the 302. A 303 without a length differs: its bytes up to the close are
    // delivered, as the first test shows.
    const std::vector<std::string> headers = {
        "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.0 100 Continue\r\n\r\n",
        "HTTP/1.0 204 No Content\r\n\r\n",
        "HTTP/1.0 301 Moved Permanently\r\n\r\n",
        "HTTP/1.0 302 Found\r\n\r\n",
        "HTTP/1.0 304 Not Modified\r\n\r\n",
        "HTTP/1.0 401 Unauthorized\r\n\r\n",
        "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n",
        "HTTP/1.1 302 Found\r\nTransfer-Encoding: chunked\r\n\r\n",
    };
    for (const auto& header : headers) {
        SCOPED_TRACE(header);
        // The junk makes a mistake visible: taken for a body, it would be logged as "<junk>".
        ScriptedServer server({closeAfter({header + "junk"})});
        EXPECT_EQ(get(server.url()), std::nullopt);
        // The log is not cleared between rows, so an event from an earlier row would show here
        // too.
        EXPECT_EQ(log.text, "");
        // "HTTP/1.0 " is 9 characters long, so the three digits of the status start at index 9.
        EXPECT_EQ(status, std::stoi(header.substr(9, 3)));
    }
}

TEST_F(HttpBodyTest, FailsWithTheStatusAfterTheBodyOfAnErrorStatus)
{
    struct Case
    {
        std::string response, log;
        // Empty where the transfer succeeds despite its status.
        std::optional<std::string> failure;
    };
    // The rows mark out which statuses fail: 400, 404, 500 and 503 do, while 399 just below the
    // range and the requests for credentials, 401 and 407, do not. The 503 and 400 rows have no
    // body, so the failure must not depend on one being delivered.
    const std::vector<Case> cases = {
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "<gone>", "HTTP 404 Not Found"},
        {"HTTP/1.0 500 Internal Server Error\r\n\r\noops", "<oops>",
         "HTTP 500 Internal Server Error"},
        {"HTTP/1.1 503 Service Temporarily Unavailable\r\nContent-Length: 0\r\n\r\n", "",
         "HTTP 503 Service Temporarily Unavailable"},
        {"HTTP/1.0 400 Bad Request\r\n\r\n", "", "HTTP 400 Bad Request"},
        {"HTTP/1.0 401 Unauthorized\r\nContent-Length: 4\r\n\r\ndeny", "<deny>", std::nullopt},
        {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", "", std::nullopt},
        {"HTTP/1.0 399 Odd\r\n\r\nodd", "<odd>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        ScriptedServer server({closeAfter({c.response})});
        log.text.clear();
        const auto failure = get(server.url());
        EXPECT_EQ(failure, c.failure ? failureOf(Failure::Kind::Status, *c.failure)
                                     : std::optional<Failure>());
        EXPECT_EQ(log.text, c.log);
        // Takes the code and the reason from the status line: in the first row the CR is at index
        // 22, so 13 characters from index 9 give "404 Not Found".
        EXPECT_EQ(statusText, "HTTP " + c.response.substr(9, c.response.find('\r') - 9));
    }
}

TEST_F(HttpBodyTest, EndsABodyWhoseConnectionDropsAndFails)
{
    // Both bodies stop after 5 bytes, the first short of a declared length of 10, the second
    // inside a chunk of 8.
    const std::vector<ScriptedResponse> responses = {
        closeAfter({"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"}),
        closeAfter({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nhello"}),
    };
    for (const auto& response : responses) {
        ScriptedServer server({response});
        log.text.clear();
        EXPECT_EQ(
            get(server.url()),
            failureOf(Failure::Kind::Closed, "connection closed before the response was complete"));
        // The closing ">" is part of the check: a sink whose body was begun hears its end even
        // when the transfer fails.
        EXPECT_EQ(log.text, "<hello>");
    }
}

// A transfer has no size limit: bodies past the parser's usual 8 MiB arrive whole.
TEST_F(HttpBodyTest, DeliversABodyLargerThanTheParsersDefaultLimit)
{
    std::string body(9 * 1024 * 1024, 'x');
    // Marks one byte in 4093 with a letter that depends on its position: "a" at 0, "l" at 4093,
    // "w" at 8186. The odd stride keeps the marks out of step with blocks whose size is a power of
    // two, so swapped or repeated blocks do not look alike.
    for (std::size_t i = 0; i < body.size(); i += 4093)
        body[i] = char('a' + i % 26);
    // One body ends by its length and one by the close, so neither way of framing may bring the
    // limit back.
    const std::vector<std::string> headers = {
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
        "HTTP/1.0 200 OK\r\n\r\n",
    };
    for (const auto& header : headers) {
        SCOPED_TRACE(header);
        ScriptedServer server({closeAfter({header, body})});
        log.text.clear();
        EXPECT_EQ(get(server.url()), std::nullopt);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 9 MiB strings on a
        // mismatch.
        EXPECT_TRUE(log.text == "<" + body + ">");
    }
}

// The client holds back only framing the parser cannot take yet; chunk data
// passes on however much of it arrives in one read.
TEST_F(HttpBodyTest, DeliversChunkedBodiesOfAnySizeAndChunking)
{
    const std::string header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string end = "0\r\n\r\n";
    std::string large(3 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < large.size(); i += 4093)
        large[i] = char('a' + i % 26);
    char size[32];
    // Chunk sizes are hexadecimal: 3 MiB gives "300000" and the line end.
    std::snprintf(size, sizeof size, "%zx\r\n", large.size());
    std::string smallChunks, small;
    // Each chunk is 6 bytes on the wire for 1 byte of body, 300000 bytes for 50000, so framing far
    // outweighs data. A client that counted framing already parsed as held back would run up a
    // large total here.
    for (int i = 0; i < 50000; ++i) {
        const char byte = char('a' + i % 26);
        smallChunks += std::string("1\r\n") + byte + "\r\n";
        small += byte;
    }
    const std::string half = large.substr(0, large.size() / 2);
    struct Case
    {
        std::string name;
        std::vector<std::string> pieces;
        // A reference, to avoid copying the large body into the table; it must name a string that
        // outlives the cases, as small and large do.
        const std::string& body;
    };
    // The last row sends the size line alone, then 1.5 MiB, then the rest with its line end, so
    // the chunk's data has to be passed on across many reads.
    const std::vector<Case> cases = {
        {"many small chunks in one piece", {header + smallChunks + end}, small},
        {"a large chunk in one piece", {header + size + large + "\r\n" + end}, large},
        {"a large chunk in pieces",
         {header + size, half, large.substr(half.size()) + "\r\n", end},
         large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept open: only the last chunk can end the body.
        ScriptedServer server({keepAfter(c.pieces)});
        log.text.clear();
        EXPECT_EQ(get(server.url()), std::nullopt);
        EXPECT_TRUE(log.text == "<" + c.body + ">");
    }
}

// A declared length decides whether a response has a body, whatever its
// status: the parser's own rule takes none after a 204. Answers that ask for
// credentials deliver their page and do not fail. The server keeps the
// connection open, so only the framing can end these bodies.
TEST_F(HttpBodyTest, DeliversTheBodyADeclaredLengthAnnouncesWhateverTheStatus)
{
    // The length counts exactly: 6 takes "bo", "dy" and "!!", while 2 takes "bo" out of "body".
    // Without a length, or with a length of 0, a 204 has no body, and the junk sent after the
    // header is ignored.
    const std::vector<BodyCase> cases = {
        {"204 with a length",
         keepAfter({"HTTP/1.0 204 No Content\r\nContent-Length: 4\r\n\r\nbody"}), "<body>"},
        {"204 with a length, in pieces",
         keepAfter({"HTTP/1.0 204 No Content\r\nContent-Length: 6\r\n\r\nbo", "dy", "!!"}),
         "<body!!>"},
        {"204 with bytes past its length",
         keepAfter({"HTTP/1.0 204 No Content\r\nContent-Length: 2\r\n\r\nbody"}), "<bo>"},
        {"204 with a length of 0",
         keepAfter({"HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n"}), ""},
        {"204 without a length", keepAfter({"HTTP/1.0 204 No Content\r\n\r\n", "junk"}), ""},
        {"401 with a length",
         keepAfter({"HTTP/1.0 401 Unauthorized\r\nContent-Length: 4\r\n\r\ndeny"}), "<deny>"},
        {"407 with a length",
         keepAfter(
             {"HTTP/1.0 407 Proxy Authentication Required\r\nContent-Length: 5\r\n\r\n", "proxy"}),
         "<proxy>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({c.response});
        log = {};
        EXPECT_EQ(get(server.url()), std::nullopt);
        EXPECT_EQ(log.text, c.log);
        // Works because the first piece of each row holds the whole status line.
        EXPECT_EQ(status, std::stoi(c.response.pieces.front().substr(9, 3)));
    }
}

// The body of a 204 is read to its end: the connection then serves the next
// request, and one cut short fails as any other would.
TEST_F(HttpBodyTest, ReadsA204sBodyToItsEnd)
{
    // HTTP/1.0 closes by default, so the first response has to ask for keep-alive if the second
    // request is to use the same connection.
    ScriptedServer server(
        {keepAfter({"HTTP/1.0 204 No Content\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\n"
                    "body"}),
         keepAfter({"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nnext"}),
         closeAfter({"HTTP/1.0 204 No Content\r\nContent-Length: 9\r\n\r\nshort"})});
    EXPECT_EQ(get(server.url("/a")), std::nullopt);
    EXPECT_EQ(get(server.url("/b")), std::nullopt);
    // The log is kept between the two transfers, so it shows both bodies in order, each ended
    // once.
    EXPECT_EQ(log.text, "<body><next>");
    // Both requests came over connection 0. Had any of the 4 body bytes been left unread, they
    // would have stood in front of the second status line.
    EXPECT_EQ(server.requestConnections(), (std::vector<int>{0, 0}));

    log = {};
    // Only 5 of the 9 declared bytes arrive before the close, so the transfer fails, yet "short"
    // is delivered and its body ended.
    EXPECT_EQ(
        get(server.url("/c")),
        failureOf(Failure::Kind::Closed, "connection closed before the response was complete"));
    EXPECT_EQ(log.text, "<short>");
}
