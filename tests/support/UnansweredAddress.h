// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A port on a loopback address that never answers a connect, as with a host
// whose packets are lost: a connect to it neither succeeds nor fails until
// the system gives up, some two minutes later.
class UnansweredAddress
{
public:
    // Port 0 takes any free port.
    UnansweredAddress(const std::string& address, std::uint16_t port = 0);
    ~UnansweredAddress();
    UnansweredAddress(const UnansweredAddress&) = delete;
    UnansweredAddress& operator=(const UnansweredAddress&) = delete;

    std::uint16_t port() const;
    // Whether a connect to it was seen to hang.
    bool isUnanswered() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
