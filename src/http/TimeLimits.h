// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SecondsText.h"

#include <chrono>
#include <cstdint>

namespace quelmor {

// A server that took the connection long ago and went quiet, or never
// answered the connect, would hold a transfer for ever (or for the system's
// connect timeout, some two minutes): half a minute is as long as a person
// waits for a start that shows nothing new before giving up on it, and far
// longer than any working server keeps a client waiting.
inline constexpr std::chrono::milliseconds kConnectTimeLimit = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kSilenceTimeLimit = std::chrono::seconds(30);
// A server that sends a byte now and then is never silent, yet holds a
// transfer for as long as it likes (a control file of 64 MiB at a byte a
// second takes two years): fewer than 1 KiB in each half minute gives it up,
// as curl's --speed-limit and --speed-time do. A whole header block and a
// digest text fit in 1 KiB, and the slowest link still in use (a 9.6 kbit/s
// GSM modem) carries it in about a second, so only a server that drips or has
// all but stopped falls below it; the half minute is the silence limit's.
inline constexpr std::uint64_t kLowSpeedBytes = 1024;
inline constexpr std::chrono::milliseconds kLowSpeedTime = std::chrono::seconds(30);
// RFC 8305, section 5: the suggested Connection Attempt Delay before the next
// of a host's addresses is tried beside one that has not answered yet.
inline constexpr std::chrono::milliseconds kNextAddressDelay{250};

// The least a response must bring within a time.
struct LowSpeedLimit
{
    std::uint64_t bytes = kLowSpeedBytes;
    std::chrono::milliseconds time = kLowSpeedTime;
};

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
    // In each of the consecutive windows of its time from the request sent,
    // header and body alike.
    LowSpeedLimit lowSpeed = {};
};

} // namespace quelmor
