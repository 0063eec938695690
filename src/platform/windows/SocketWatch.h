// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

namespace quelmor::windows {

// Who hears of a socket's events (FD_READ, FD_CONNECT...), from the event
// loop. It must outlive its watch.
class SocketListener
{
public:
    virtual void socketEvent(SOCKET socket, long event, int error) = 0;

protected:
    ~SocketListener() = default;
};

// Tells the listener of the socket's events through the event loop's window
// (WSAAsyncSelect) for as long as it lives; the socket is non-blocking from
// then on. A socket has one watch at a time: a new one replaces the old.
class SocketWatch
{
public:
    SocketWatch(SOCKET socket, long events, SocketListener& listener);
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // Whether the system took it; the Winsock error of the refusal otherwise.
    int error() const { return error_; }

private:
    SOCKET socket_;
    unsigned message_ = 0;
    int error_ = 0;
};

} // namespace quelmor::windows
