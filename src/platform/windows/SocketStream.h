// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/Winsock.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quelmor::windows {

// The bytes of a connected non-blocking socket, sent and received as the
// system takes and gives them; its owner watches the socket and calls in.
class SocketStream
{
public:
    explicit SocketStream(Socket socket) : socket_(std::move(socket)) {}

    SOCKET handle() const { return socket_.get(); }

    // Sends what the system takes now and keeps the rest for sendMore(),
    // which the owner calls once the socket can take more (FD_WRITE). A
    // connection that broke takes nothing more: reading finds its end.
    void send(std::string_view bytes);
    void sendMore();

    // Appends at most `most` bytes that arrived to `bytes`; ended when the
    // server ended the connection or it broke, after what came before.
    struct Received
    {
        std::size_t count = 0;
        bool ended = false;
    };
    Received receive(std::string& bytes, std::size_t most);

    // Bytes arrived that the system holds and no receive took yet.
    bool hasBytesInSystem() const;

private:
    Socket socket_;
    std::string unsent_;
};

} // namespace quelmor::windows
