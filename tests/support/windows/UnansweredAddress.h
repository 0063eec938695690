// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/Winsock.h"

#include <cstdint>
#include <string>
#include <vector>

// A port on a loopback address that never answers a connect: a listening
// socket with a backlog of 0, filled by connections it never accepts. The
// system then drops every further SYN, so a connect to it neither succeeds
// nor fails until the system gives up, as with a host whose packets are lost.
class UnansweredAddress
{
public:
    // Port 0 takes any free port.
    UnansweredAddress(const std::string& address, std::uint16_t port = 0);

    std::uint16_t port() const { return port_; }
    // Whether a connect to it was seen to hang.
    bool isUnanswered() const { return unanswered_; }

private:
    quelmor::windows::Socket listener_;
    // The connections that filled the backlog, and the first that hung.
    std::vector<quelmor::windows::Socket> fillers_;
    std::uint16_t port_ = 0;
    bool unanswered_ = false;
};

// A port on 127.0.0.1 where nothing listens: a connect to it is refused.
std::uint16_t closedPort();
