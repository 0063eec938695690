// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpRequest.h"
#include "http/UrlParts.h"
#include "http/UrlResolve.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quelmor::requestLinePath;
using quelmor::resolveLocation;
using quelmor::splitUrl;

// Checks three URL helpers against literal strings: splitting a URL into its parts, escaping a
// path for the request line, and resolving a location against a base URL. The tests share no state
// and use no server, so each can be read and run alone. The two larger ones walk a table, with a
// trace on each row so that a failure shows the input behind it.
TEST(SplitUrl, FindsSchemeHostPortAndPath)
{
    struct Case
    {
        std::string url, scheme, host, portText;
        int port; // -1: no port number
        std::string path;
    };
    const std::vector<Case> cases = {
        {"http://h/a/b?q=1#f", "http", "h", "80", 80, "/a/b?q=1#f"},
        {"HTTP://H:8080", "http", "H", "8080", 8080, "/"},
        {"h:81/x", "http", "h", "81", 81, "/x"},
        {"h", "http", "h", "80", 80, "/"},
        {"h?x", "http", "h", "80", 80, "/?x"},
        {"https://h/", "https", "h", "443", 443, "/"},
        {"hTTpS://h:444/", "https", "h", "444", 444, "/"},
        {"http://u:p@h:82/", "http", "h", "82", 82, "/"},
        {"http://[::1]:83/x", "http", "[::1]", "83", 83, "/x"},
        {"http://[::1]/x", "http", "[::1]", "80", 80, "/x"},
        {"http:///x", "http", "", "80", 80, "/x"},
        {"", "http", "", "80", 80, "/"},
        {"ftp://h/f", "ftp", "h", "0", 0, "/f"},
        {"http://h:x/", "http", "h", "x", -1, "/"},
        {"http://h:65536/", "http", "h", "65536", -1, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = splitUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.portText, c.portText);
        // The port is read only when present; -1 can stand for its absence because no port is
        // negative.
        EXPECT_EQ(parts.port ? int(*parts.port) : -1, c.port);
        EXPECT_EQ(parts.path, c.path);
    }
}

TEST(RequestLinePath, EncodesOnlyBytesThatCannotStandInARequestLine)
{
    using namespace std::string_literals;
    EXPECT_EQ(requestLinePath("/a b"), "/a%20b");
    EXPECT_EQ(requestLinePath("/\t\r\n\x7f\x80\xff"s), "/%09%0D%0A%7F%80%FF");
    // The s suffix keeps the length of the literal; as a plain C string it would end at the NUL,
    // and the escape %00 would go untested.
    EXPECT_EQ(requestLinePath("/x\0y"s), "/x%00y");
    // %41 must come back as it is, neither decoded to A nor escaped again to %2541.
    const std::string kept = "/%41?a=b&c=d;e,f'g\"h<i>j{k}|l\\m^n`o~p#q[r]@!$()*+:=";
    EXPECT_EQ(requestLinePath(kept), kept);
}

TEST(ResolveLocation, FollowsRfc3986AndKeepsTheServersBytes)
{
    struct Case
    {
        std::string base, location, expected;
    };
    const std::string base = "http://h:81/a/b/c?q#f";
    // Relative paths start from the base's directory, /a/b/, so ../d goes up to /a/ and gives
    // /a/d, while surplus .. steps stop at the root. An empty location keeps the base's query but
    // loses its fragment. Spaces, broken escapes and bytes above ASCII pass through unchanged.
    const std::vector<Case> cases = {
        {base, "https://o/x", "https://o/x"},  {base, "ftp://o/x", "ftp://o/x"},
        {base, "//o:82/x", "http://o:82/x"},   {base, "/x/y", "http://h:81/x/y"},
        {base, "d", "http://h:81/a/b/d"},      {base, "d?r", "http://h:81/a/b/d?r"},
        {base, "?r", "http://h:81/a/b/c?r"},   {base, "#g", "http://h:81/a/b/c?q#g"},
        {base, "", "http://h:81/a/b/c?q"},     {base, "../d", "http://h:81/a/d"},
        {base, "../../../d", "http://h:81/d"}, {base, "./d/./e/../f", "http://h:81/a/b/d/f"},
        {base, "/x/../y/.", "http://h:81/y/"}, {base, "d e%zz\xe4", "http://h:81/a/b/d e%zz\xe4"},
        {"http://h", "x", "http://h/x"},       {"h/a/b", "c", "http://h/a/c"},
        {"H:8080/a", "/b", "http://H:8080/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.location);
        EXPECT_EQ(resolveLocation(c.base, c.location), c.expected);
    }
}
