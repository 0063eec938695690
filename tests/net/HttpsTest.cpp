// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpFixture.h"
#include "support/TestCertificates.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>
#include <string>
#include <vector>

using ::testing::StartsWith;

namespace {

const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecret";

// Makes the process trust a certificate for as long as it lives, as if it
// were in the system's store.
class TrustedCertificate
{
public:
    // The default configuration is copied before it is changed, so the destructor can put it back.
    // Sockets take the default when they are made, so this object must exist before the client
    // connects.
    explicit TrustedCertificate(const QSslCertificate& certificate)
        : saved_(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = saved_;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }
    // A copy would restore the saved configuration a second time, perhaps while another object
    // still needs its own.
    TrustedCertificate(const TrustedCertificate&) = delete;
    TrustedCertificate& operator=(const TrustedCertificate&) = delete;

private:
    QSslConfiguration saved_;
};

} // namespace

class HttpsTest : public HttpTest
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp(), and googletest then leaves out the test's body.
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "no TLS backend";
        HttpTest::SetUp();
    }
};

TEST_F(HttpsTest, FetchesOverTlsFromAVerifiedServer)
{
    const auto identity = serverFor127001();
    const TrustedCertificate trusted(identity.certificate);
    ScriptedServer server({closeAfter({kOk})}, identity.certificate, identity.key);

    // The scheme in capitals must work like "https".
    EXPECT_EQ(get(server.url("/a?b", "HTTPS")), std::nullopt);
    EXPECT_EQ(log.text, "<secret>");
    ASSERT_EQ(server.requests().size(), 1u);
    // The blank line in the searched text also requires Host to be the last header.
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
    // The second certificate is trusted, so what fails there is the check of the name and not of
    // the issuer.
    const std::vector<Case> cases = {
        {"certificate not trusted", serverFor127001(), false},
        {"certificate for another name", serverForAnotherName(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends with each round of the loop, so the trust given for one case does not reach the
        // next.
        std::optional<TrustedCertificate> trusted;
        if (c.trusted)
            trusted.emplace(c.identity.certificate);
        ScriptedServer server({closeAfter({kOk})}, c.identity.certificate, c.identity.key);
        const auto error = get(server.url("/", "https"));
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, StartsWith("TLS handshake failed"));
        // The handshake fails before the request is sent, and the empty log shows that not even a
        // begin was told.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(log.text, "");
    }
}

TEST_F(HttpsTest, FailsAgainstAServerThatDoesNotSpeakTls)
{
    // Answers every connection at once with plain HTTP.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    // Runs from the event loop inside get(). One signal may stand for several connections, so it
    // takes them until none is pending.
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection())
            socket->write(kOk.data(), qint64(kOk.size()));
    });
    const auto error = get("https://127.0.0.1:" + std::to_string(plain.serverPort()) + "/");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(log.text, "");
}
