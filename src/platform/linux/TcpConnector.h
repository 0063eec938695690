// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"
#include "platform/linux/FileDescriptor.h"
#include "platform/linux/HostLookup.h"
#include "platform/linux/SocketWatch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quelmor {

// Connects a TCP socket to one of a host's addresses without blocking. Our
// own connect, because only it keeps the system's error number for the
// failure's text. An address that has not answered after the next-address
// delay gets company: the next address is tried beside it, and one that
// refuses hands over to the next at once (RFC 8305), so a dead address costs
// a host with others a moment rather than the system's connect timeout. The
// first to connect wins; the others are closed.
class TcpConnector
{
public:
    using Connected = std::function<void(FileDescriptor socket)>;
    // The system's error number of the last address that failed.
    using Failed = std::function<void(int error)>;

    TcpConnector(std::vector<SocketAddress> addresses, std::uint16_t port,
                 std::chrono::milliseconds nextAddressDelay, Connected connected, Failed failed);
    TcpConnector(const TcpConnector&) = delete;
    TcpConnector& operator=(const TcpConnector&) = delete;

    // `connected` or `failed` follows: at once when the connection is made or
    // refused on the spot, else from the event loop. Either may destroy the
    // connector.
    void start();

private:
    // A connect under way to one address.
    struct Attempt
    {
        FileDescriptor socket;
        std::unique_ptr<SocketWatch> writable;
    };

    void tryNextAddress();
    void attemptEnded(std::size_t index);
    void win(FileDescriptor socket);
    bool attemptsPending() const;

    std::vector<SocketAddress> addresses_;
    std::size_t next_ = 0;
    int error_;
    // Attempts keep their places, so a watch finds its own by index.
    std::vector<Attempt> attempts_;
    std::chrono::milliseconds nextAddressDelay_;
    Timer nextAddressTimer_;
    Connected connected_;
    Failed failed_;
};

} // namespace quelmor
