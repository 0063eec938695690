// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestTls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the server does about one request: send these pieces, each its own
// write with a short pause before the next, then close the connection, keep
// it, or send the filler over and over for as long as the client reads.
// No pieces and Keep holds the connection without sending anything.
struct ScriptedResponse
{
    enum class Then
    {
        Close,
        Keep,
        Endless
    };

    std::vector<std::string> pieces;
    Then then = Then::Close;
    std::string filler;
};

inline ScriptedResponse closeAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), ScriptedResponse::Then::Close, {}};
}
inline ScriptedResponse keepAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), ScriptedResponse::Then::Keep, {}};
}
inline ScriptedResponse endlessAfter(std::vector<std::string> pieces, std::string filler)
{
    return {std::move(pieces), ScriptedResponse::Then::Endless, std::move(filler)};
}

// A server on 127.0.0.1 (any free port) that sends each request it receives
// the next scripted response, in order over all connections, and records
// every request's bytes. With an identity it speaks TLS.
class ScriptedServer
{
public:
    explicit ScriptedServer(std::vector<ScriptedResponse> responses = {},
                            std::optional<TestIdentity> identity = std::nullopt);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void add(ScriptedResponse response);
    // Sends these bytes on each connection as soon as it is taken, before any
    // request, and without TLS: a server that speaks something else.
    void greetEachConnection(std::string bytes);

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/", const std::string& scheme = "http") const;

    // The bytes of every request, in order.
    const std::vector<std::string>& requests() const;
    // For every request, the number of the connection it came on (0 for the first).
    const std::vector<int>& requestConnections() const;
    int connectionCount() const;
    // Bytes the system took from the server's sockets, over all connections.
    std::uint64_t bytesSent() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port on 127.0.0.1 where nothing listens, so that a connect is refused.
std::uint16_t portWithoutServer();
