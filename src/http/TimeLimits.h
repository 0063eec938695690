// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SecondsText.h"

#include <chrono>

namespace quelmor {

// A server that took the connection long ago and went quiet, or never
// answered the connect, would hold a transfer for ever (or for the system's
// connect timeout, some two minutes): half a minute is as long as a person
// waits for a start that shows nothing new before giving up on it, and far
// longer than any working server keeps a client waiting.
inline constexpr std::chrono::milliseconds kConnectTimeLimit = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kSilenceTimeLimit = std::chrono::seconds(30);
// RFC 8305, section 5: the suggested Connection Attempt Delay before the next
// of a host's addresses is tried beside one that has not answered yet.
inline constexpr std::chrono::milliseconds kNextAddressDelay{250};

// The times a client's transfers wait for the network.
struct TimeLimits
{
    // From the start of the host lookup until the connection is made (the TLS
    // handshake included), over all of the host's addresses.
    std::chrono::milliseconds connect = kConnectTimeLimit;
    // From the request sent, and again from every byte of the response arriving.
    std::chrono::milliseconds silence = kSilenceTimeLimit;
    // Before the next address is tried while the last one has not answered.
    std::chrono::milliseconds nextAddressDelay = kNextAddressDelay;
};

} // namespace quelmor
