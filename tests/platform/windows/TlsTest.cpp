// SPDX-License-Identifier: GPL-3.0-or-later
// TLS against local servers of python3's (tls_servers.py, started by CTest
// before these tests), whose certificates come from tls/: the test CA is
// trusted in the system's store of roots, as an administrator would trust
// one, and nothing in the program is told to trust anything.
#include "platform/windows/ConnectionFixture.h"
#include "platform/windows/Win32.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/windows/RootStore.h"
#include "support/windows/TlsFront.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace quelmor;
using namespace std::chrono_literals;

namespace {

// The servers' names and ports, as tls_servers.py wrote them.
std::map<std::string, std::uint16_t> serverPorts()
{
    std::ifstream file(tlsServersFile());
    std::map<std::string, std::uint16_t> ports;
    std::string name;
    int port = 0;
    while (file >> name >> port)
        ports[name] = std::uint16_t(port);
    return ports;
}

std::string request(const std::string& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

} // namespace

class TlsTest : public ::testing::Test
{
protected:
    // Trusts the test CA for the user, in the store of roots every program's
    // certificate checks use.
    static void SetUpTestSuite()
    {
        const std::string pem = fileContents(QUELMOR_TLS_CA);
        ASSERT_FALSE(pem.empty()) << "no " << QUELMOR_TLS_CA;
        ca() = derOfPem(pem);
        ASSERT_TRUE(trustAsRoot(ca())) << GetLastError();
    }
    static void TearDownTestSuite() { distrustAsRoot(ca()); }
    static std::string& ca()
    {
        static std::string der;
        return der;
    }

    void SetUp() override
    {
        ports = serverPorts();
        ASSERT_GE(ports.size(), 9u) << "the TLS servers are not running: CTest starts them "
                                       "(tls_servers.py)";
    }

    // Opens a TLS connection, sends the request once connected, and runs the
    // loop until it ends.
    Recorder& fetch(const std::string& host, std::uint16_t port, const std::string& path,
                    Connection::Limits times = limits(10s, 250ms))
    {
        opened = std::make_unique<Opened>(host, port, true, times);
        opened->recorder.after = [this, path](const std::string& event) {
            if (event == "connected")
                opened->connection->send(request(path));
        };
        EXPECT_TRUE(runEventsUntil([&] { return opened->recorder.ended(); }, 20s));
        return opened->recorder;
    }

    std::map<std::string, std::uint16_t> ports;
    std::unique_ptr<Opened> opened;
};

// Signed by the trusted CA itself, or by an intermediate CA of its that the
// server sends with its own certificate.
TEST_F(TlsTest, TalksToAServerWithATrustedCertificateForItsName)
{
    for (const std::string server : {"trusted", "intermediate"}) {
        SCOPED_TRACE(server);
        const Recorder& recorder = fetch("localhost", ports[server], "/hello");
        const std::string body = "you asked for GET /hello HTTP/1.1";
        EXPECT_EQ(recorder.bytes,
                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        EXPECT_EQ(recorder.events.front(), "connected");
        EXPECT_EQ(recorder.events.back(), "closed");
        EXPECT_FALSE(opened->connection->isOpen());
    }
}

// Records of every size, split across the system's reads as they come.
TEST_F(TlsTest, DecryptsALargeResponseWhole)
{
    const Recorder& recorder = fetch("localhost", ports["trusted"], "/big");
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(recorder.bytes.size(), head.size() + 1048576);
    EXPECT_EQ(recorder.bytes.substr(0, head.size()), head);
    for (std::size_t i = 0; i < 1048576; ++i)
        ASSERT_EQ(static_cast<unsigned char>(recorder.bytes[head.size() + i]), i % 256) << i;
    EXPECT_EQ(recorder.events.back(), "closed");
}

TEST_F(TlsTest, RefusesAServerItCannotVerify)
{
    const std::string kIssuerNotFound = "TLS handshake failed: The issuer certificate of a "
                                        "locally looked up certificate could not be found";
    struct Case
    {
        std::string name;
        std::string host;
        std::string server;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a certificate for another name", "localhost", "elsewhere",
         "TLS handshake failed: The host name did not match any of the valid hosts for this "
         "certificate"},
        {"reached by an address its certificate does not name", "127.0.0.1", "trusted",
         "TLS handshake failed: The host name did not match any of the valid hosts for this "
         "certificate"},
        {"a certificate from a root no one trusts", "localhost", "untrusted",
         "TLS handshake failed: The root certificate of the certificate chain is self-signed, "
         "and untrusted"},
        // Chains that lead to no root: the system's own check finds them
        // whole under Wine, but the chain's status says it is not.
        {"a certificate from a CA no one trusts, sent without it", "localhost", "untrusted-alone",
         kIssuerNotFound},
        {"from a CA no one trusts, sent with its intermediate CA", "localhost", "stranger",
         kIssuerNotFound},
        {"from a trusted CA, sent without its intermediate CA", "localhost", "intermediate-unsent",
         kIssuerNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recorder& recorder = fetch(c.host, ports[c.server], "/secret");
        EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
        ASSERT_TRUE(recorder.failure);
        EXPECT_EQ(recorder.failure->kind, ConnectFailure::Kind::Tls);
        EXPECT_EQ(recorder.failure->reason, c.reason);
        EXPECT_TRUE(recorder.bytes.empty());
    }
}

// An https address of a server that speaks plain HTTP: it answers the
// handshake with an error page, or not at all.
TEST_F(TlsTest, FailsWithAServerThatSpeaksNoTls)
{
    const Recorder& answered = fetch("localhost", ports["plain"], "/");
    ASSERT_TRUE(answered.failure);
    EXPECT_EQ(answered.failure->kind, ConnectFailure::Kind::Tls);
    EXPECT_TRUE(answered.failure->reason.starts_with("TLS handshake failed: "))
        << answered.failure->reason;

    // The test's own server answers nothing until a request's empty line,
    // which a handshake never sends: the handshake counts in the connect limit.
    ScriptedServer silent;
    const Recorder& held = fetch("localhost", silent.port(), "/", limits(300ms, 100ms));
    ASSERT_TRUE(held.failure);
    EXPECT_EQ(held.failure->kind, ConnectFailure::Kind::TimeLimit);
    EXPECT_EQ(held.failure->reason, "could not connect within 0.3 s");
}
