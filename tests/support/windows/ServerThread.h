// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The connections of a test web server on 127.0.0.1 (any free port), served
// on a thread of its own so that the test's thread is free to run the event
// loop as the program does. Each request (up to its empty line) goes to the
// owner, from the server's thread, which says what to send back.
class ServerThread
{
public:
    // What to send about one request: the pieces, each its own write with a
    // pause after it, then what becomes of the connection.
    struct Reply
    {
        enum class Then
        {
            Close,  // once everything went
            Keep,   // open and silent
            Endless // the filler, again and again, as long as the client reads
        };
        std::vector<std::shared_ptr<const std::string>> pieces;
        // Before the first piece.
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds pause{0};
        Then then = Then::Close;
        std::shared_ptr<const std::string> filler;
        // The server closes once it sent this much filler, over all connections.
        std::uint64_t fillerLimit = UINT64_MAX;
    };
    // Told each request with the number of its connection (0 for the
    // first); none leaves the connection as it is.
    using Respond = std::function<std::optional<Reply>(std::string_view request, int connection)>;

    // What goes on each connection as soon as it is taken, if anything; asked
    // from the server's thread.
    using Greet = std::function<std::optional<std::string>()>;

    // Told, from the server's thread, that a connection is over: the server
    // has closed it, or the client.
    using Closed = std::function<void(int connection)>;

    explicit ServerThread(Respond respond, Greet greet = nullptr, Closed closed = nullptr);
    // Stops serving: the connections close.
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    std::uint16_t port() const;
    int connectionCount() const;
    // Bytes the system took from the server's sockets, over all connections,
    // and of those the fillers' of endless replies.
    std::uint64_t bytesSent() const;
    std::uint64_t fillerBytesSent() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port on 127.0.0.1 where nothing listens, so that a connect is refused.
std::uint16_t closedLoopbackPort();
