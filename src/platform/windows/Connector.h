// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"
#include "platform/windows/SocketWatch.h"
#include "platform/windows/Winsock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quelmor::windows {

// Connects a TCP socket to one of a host's addresses without blocking. An
// address that has not answered after the next-address delay gets company:
// the next address is tried beside it, and one that refuses hands over to
// the next at once (RFC 8305), so a dead address costs a host with others a
// moment rather than the system's connect timeout. The first to connect
// wins; the others are closed.
class Connector final : private SocketListener
{
public:
    // The connected socket, or none with the Winsock error of the last
    // address that failed.
    using Ended = std::function<void(Socket socket, int error)>;

    // Starts at once; `ended` follows from the event loop, never from inside
    // this call. Destroying the connector drops the attempts under way.
    Connector(const std::vector<SocketAddress>& addresses,
              std::chrono::milliseconds nextAddressDelay, Ended ended);
    ~Connector();

private:
    // A connect under way to one address.
    struct Attempt
    {
        Socket socket;
        std::unique_ptr<SocketWatch> watch;
    };

    void tryNextAddress();
    void socketEvent(SOCKET socket, long event, int error) override;
    void end(Socket socket, int error);

    std::vector<SocketAddress> addresses_;
    std::size_t next_ = 0;
    int error_ = WSAEHOSTUNREACH;
    std::vector<Attempt> attempts_;
    Timer nextAddressTimer_;
    std::chrono::milliseconds nextAddressDelay_;
    Ended ended_;
    bool over_ = false;
    Lifetime lifetime_;
};

} // namespace quelmor::windows
