// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the server does about one request: send these pieces, each its own
// write with a short pause before the next, then close the connection, keep
// it, or send the filler over and over for as long as the client reads.
// No pieces and Keep holds the connection without answering.
struct Reply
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

inline Reply closeAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), Reply::Then::Close, {}};
}
inline Reply keepAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), Reply::Then::Keep, {}};
}
inline Reply endlessAfter(std::vector<std::string> pieces, std::string filler)
{
    return {std::move(pieces), Reply::Then::Endless, std::move(filler)};
}

// A server on 127.0.0.1 (any free port) that answers each request it receives
// with the next scripted reply, in order over all connections, and records
// every request's bytes. It runs on a thread of its own, so the test's
// thread is free to run the event loop; what it recorded is read as copies.
class ScriptedServer
{
public:
    explicit ScriptedServer(std::vector<Reply> replies = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void add(Reply reply);

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/", const std::string& scheme = "http") const;

    // The bytes of every request, in order.
    std::vector<std::string> requests() const;
    // For every request, the number of the connection it came on (0 for the first).
    std::vector<int> requestConnections() const;
    int connectionCount() const;
    // Bytes the system took from the server's sockets, over all connections.
    std::uint64_t bytesSent() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
