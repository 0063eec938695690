// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"
#include "platform/linux/FileDescriptor.h"
#include "platform/linux/SocketWatch.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quelmor {

// A connected TCP socket of our own, watched by the event loop: a plain http
// transfer costs the few system calls it needs (a send, the receives, the
// close), which a Qt socket multiplies with its probes, flags and notifiers.
// What arrives is read as soon as it is there and kept until it is taken.
class PlainSocket
{
public:
    // `received` when bytes arrived; `closed` when the server ended the
    // connection or it broke, after what arrived before was told. Either may
    // destroy the socket.
    PlainSocket(FileDescriptor socket, std::function<void()> received,
                std::function<void()> closed);
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    bool isOpen() const { return !closed_; }
    // Bytes arrived that nobody took yet, here or still in the system.
    bool hasUnaskedBytes() const;
    void send(std::string_view bytes);
    // Appends what arrived and was not taken yet; false when nothing had.
    bool takeInto(std::string& bytes);

private:
    void receive();
    void sendPending();

    // Declared first, so that the watches go before the socket they watch.
    FileDescriptor socket_;
    std::function<void()> received_;
    std::function<void()> closedEvent_;
    std::unique_ptr<SocketWatch> readable_;
    std::unique_ptr<SocketWatch> writable_;
    std::string arrived_;
    std::string unsent_;
    bool closed_ = false;
    Lifetime lifetime_;
};

} // namespace quelmor
