// SPDX-License-Identifier: GPL-3.0-or-later
// Connections as the platform makes them, without the HTTP client: what they
// tell, when they tell it, and why they fail.
#include "platform/Connection.h"

#include "support/EventLoop.h"
#include "support/ScriptedServer.h"
#include "support/TestTls.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quelmor;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kPatience{10};
constexpr Connection::Limits kLimits{10s, 250ms};

// Records what a connection tells, as one text, and takes its bytes.
class EventLog final : public ConnectionEvents
{
public:
    std::string told;
    std::string bytes;
    std::optional<ConnectFailure> failure;
    // Runs inside received(), after the bytes were taken.
    std::function<void()> onReceived;

    void connected() override { told += "connected;"; }
    void failed(const ConnectFailure& what) override
    {
        told += "failed;";
        failure = what;
    }
    void received() override
    {
        told += "received;";
        if (connection)
            connection->takeInto(bytes);
        if (onReceived)
            onReceived();
    }
    void closed() override { told += "closed;"; }

    Connection* connection = nullptr;
};

const std::string kRequest = "GET / HTTP/1.0\r\n\r\n";

} // namespace

// Nothing is told from inside the constructor: a connection made to an
// address is connected from the event loop, carries the bytes sent as they
// are, and what the server sends arrives before its close is told.
TEST(Connection, TellsItsEventsFromTheLoopInOrder)
{
    ScriptedServer server({closeAfter({"HTTP/1.0 200 OK\r\n\r\n", "body"})});
    EventLog log;
    Connection connection({false, "127.0.0.1", server.port()}, kLimits, log);
    log.connection = &connection;
    EXPECT_EQ(log.told, "");
    EXPECT_FALSE(connection.isOpen());
    ASSERT_TRUE(runEventsUntil([&] { return !log.told.empty(); }, kPatience));
    EXPECT_EQ(log.told, "connected;");
    EXPECT_TRUE(connection.isOpen());
    EXPECT_FALSE(connection.hasUnaskedBytes());
    connection.send(kRequest);
    ASSERT_TRUE(runEventsUntil([&] { return log.told.ends_with("closed;"); }, kPatience));
    EXPECT_EQ(log.bytes, "HTTP/1.0 200 OK\r\n\r\nbody");
    EXPECT_FALSE(connection.isOpen());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], kRequest);
}

// Bytes no one asked for are seen before the next request could go.
TEST(Connection, BytesNoOneAskedForAreSeen)
{
    ScriptedServer server;
    server.greetEachConnection("unasked");
    EventLog log;
    Connection connection({false, "127.0.0.1", server.port()}, kLimits, log);
    ASSERT_TRUE(
        runEventsUntil([&] { return log.told.find("received;") != std::string::npos; }, kPatience));
    EXPECT_TRUE(connection.hasUnaskedBytes());
    std::string bytes;
    EXPECT_TRUE(connection.takeInto(bytes));
    EXPECT_EQ(bytes, "unasked");
    EXPECT_FALSE(connection.takeInto(bytes));
}

TEST(Connection, FailsWithTheKindOfWhatWentWrong)
{
    struct Case
    {
        const char* name;
        Connection::Address address;
        ConnectFailure::Kind kind;
    };
    const Case cases[] = {
        {"refused", {false, "127.0.0.1", portWithoutServer()}, ConnectFailure::Kind::Refused},
        {"no such host", {false, "quelmor-test.invalid", 80}, ConnectFailure::Kind::HostNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        Connection connection(c.address, kLimits, log);
        ASSERT_TRUE(runEventsUntil([&] { return log.failure.has_value(); }, kPatience));
        EXPECT_EQ(log.told, "failed;");
        EXPECT_EQ(log.failure->kind, c.kind);
        EXPECT_FALSE(log.failure->reason.empty());
        EXPECT_FALSE(connection.isOpen());
    }
}

// A server that takes the connection and never completes the handshake, and
// one whose certificate is not trusted: neither is connected. The time limit
// is said in seconds, as every other limit is.
TEST(Connection, TlsConnectsOnlyToAVerifiedServerWithinTheLimit)
{
    if (!tlsAvailable())
        GTEST_SKIP() << "no TLS";
    ScriptedServer silent;
    silent.greetEachConnection("");
    ScriptedServer untrusted({}, TestIdentity::For127001);
    struct Case
    {
        const char* name;
        std::uint16_t port;
        ConnectFailure::Kind kind;
        const char* reason; // the system's own for the certificate
    };
    for (const Case& c :
         {Case{"handshake never answered", silent.port(), ConnectFailure::Kind::TimeLimit,
               "could not connect within 0.5 s"},
          Case{"certificate not trusted", untrusted.port(), ConnectFailure::Kind::Tls, nullptr}}) {
        SCOPED_TRACE(c.name);
        EventLog log;
        Connection connection({true, "127.0.0.1", c.port}, {500ms, 250ms}, log);
        ASSERT_TRUE(runEventsUntil([&] { return log.failure.has_value(); }, kPatience));
        EXPECT_EQ(log.told, "failed;");
        EXPECT_EQ(log.failure->kind, c.kind);
        if (c.reason) {
            EXPECT_EQ(log.failure->reason, c.reason);
        }
    }

    const TrustedCertificate trusted(TestIdentity::For127001);
    EventLog log;
    Connection connection({true, "127.0.0.1", untrusted.port()}, kLimits, log);
    EXPECT_TRUE(runEventsUntil([&] { return !log.told.empty(); }, kPatience));
    EXPECT_EQ(log.told, "connected;");
}

// Whoever hears an event may destroy the connection there; nothing of it is
// touched afterwards, and nothing more is told.
TEST(Connection, MayBeDestroyedByWhoeverHearsIt)
{
    ScriptedServer server({closeAfter({"last words"})});
    EventLog log;
    auto connection = std::make_unique<Connection>(
        Connection::Address{false, "127.0.0.1", server.port()}, kLimits, log);
    log.connection = connection.get();
    log.onReceived = [&] {
        log.connection = nullptr;
        connection.reset();
    };
    ASSERT_TRUE(runEventsUntil([&] { return log.told == "connected;"; }, kPatience));
    connection->send(kRequest);
    ASSERT_TRUE(runEventsUntil([&] { return connection == nullptr; }, kPatience));
    runEventsFor(100ms);
    EXPECT_EQ(log.told, "connected;received;");
    EXPECT_EQ(log.bytes, "last words");
}

// The events go to whoever was named last: a kept connection passes from one
// listener to the next.
TEST(Connection, TellsWhoeverWasNamedLast)
{
    ScriptedServer server({closeAfter({"bye"})});
    EventLog first, second;
    Connection connection({false, "127.0.0.1", server.port()}, kLimits, first);
    ASSERT_TRUE(runEventsUntil([&] { return !first.told.empty(); }, kPatience));
    connection.setEvents(second);
    second.connection = &connection;
    connection.send(kRequest);
    ASSERT_TRUE(runEventsUntil([&] { return second.told.ends_with("closed;"); }, kPatience));
    EXPECT_EQ(first.told, "connected;");
    EXPECT_EQ(second.bytes, "bye");
}
