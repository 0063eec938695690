// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpFixture.h"
#include "http/HttpRequest.h"
#include "http/UrlParts.h"
#include "support/TestTls.h"

#include <optional>
#include <string>
#include <vector>

using quelmor::Failure;
using quelmor::requestBytes;
using quelmor::splitUrl;
using ::testing::StartsWith;

namespace {

// Content-Length matches the six bytes of the body, so a fetch that succeeds logs exactly
// <secret>, and one that fails must log none of it.
const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecret";

} // namespace

class HttpsTest : public HttpTest
{
protected:
    // Skipping returns from here at once, so neither the base fixture's setup nor the test body
    // runs without TLS.
    void SetUp() override
    {
        if (!tlsAvailable())
            GTEST_SKIP() << "no TLS backend";
        HttpTest::SetUp();
    }
};

TEST_F(HttpsTest, FetchesOverTlsFromAVerifiedServer)
{
    // Not used by name again, but it has to outlive the fetch: it is declared before the server
    // and lasts until the test ends.
    const TrustedCertificate trusted(TestIdentity::For127001);
    ScriptedServer server({closeAfter({kOk})}, TestIdentity::For127001);

    // The scheme is in capitals to show that its case does not matter in choosing TLS.
    const std::string url = server.url("/a?b", "HTTPS");
    EXPECT_EQ(get(url), std::nullopt);
    EXPECT_EQ(log.text, "<secret>");
    // Through TLS the server hears exactly the request the core makes.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], requestBytes(splitUrl(url)));
    // The search text ends in an empty line, so it also requires Host to be the last header field
    // and to carry the server's port.
    EXPECT_NE(server.requests()[0].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                        "\r\n\r\n"),
              std::string::npos);
}

TEST_F(HttpsTest, FailsWhenTheServerCannotBeVerified)
{
    struct Case
    {
        std::string name;
        TestIdentity identity;
        bool trusted;
    };
    // Each row breaks one condition only: the first has the right address but no trust, the second
    // has trust but a certificate for another name.
    const std::vector<Case> cases = {
        {"certificate not trusted", TestIdentity::For127001, false},
        {"certificate for another name", TestIdentity::ForAnotherName, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and filled only when the row asks for trust, so the object of one
        // row does not live on into the next.
        std::optional<TrustedCertificate> trusted;
        if (c.trusted)
            trusted.emplace(c.identity);
        ScriptedServer server({closeAfter({kOk})}, c.identity);
        const auto failure = get(server.url("/", "https"));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, Failure::Kind::Tls);
        EXPECT_THAT(failure->text, StartsWith("TLS handshake failed: "));
        // The handshake has to fail before the request goes out: the server has heard no request,
        // and the log holds nothing of the reply.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(log.text, "");
    }
}

TEST_F(HttpsTest, FailsAgainstAServerThatDoesNotSpeakTls)
{
    // Answers every connection at once with plain HTTP.
    ScriptedServer plain;
    // The greeting does not wait for a request, so the client meets plain text where it expects
    // the server's part of the handshake.
    plain.greetEachConnection(kOk);
    const auto failure = get(plain.url("/", "https"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Failure::Kind::Tls);
    EXPECT_EQ(log.text, "");
}
