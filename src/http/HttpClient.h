// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/TimeLimits.h"

#include <functional>
#include <memory>
#include <string>

namespace quelmor {

class BodySink;
class HttpTransfer;
class KeptConnection;

// An HTTP/1.0 GET client. Each get() is a transfer of its own that tells its
// end; the client keeps the connection a server asked to keep for the next
// transfer to the same server.
class HttpClient
{
public:
    // Relocations followed per transfer at most; the relocation after them
    // ends the transfer with a failure and without a body.
    static constexpr int kMaxRelocations = 5;

    // What runs once a transfer has ended, always from the event loop and
    // never from get(). The transfer's owner may destroy it there.
    using Ended = std::function<void()>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts fetching the 8-bit address, following the relocations it leads
    // to, into the sink, which must outlive the transfer. Only the body at the
    // final location reaches the sink; a relocation's body is dropped unread.
    std::unique_ptr<HttpTransfer> get(std::string url, BodySink& sink, Ended ended);

    // The limits on waiting for the network that transfers started from now
    // on keep to; the defaults unless set.
    void setTimeLimits(const TimeLimits& limits) { limits_ = limits; }
    const TimeLimits& timeLimits() const { return limits_; }

private:
    TimeLimits limits_;
    // The connection the last response asked to keep, between transfers;
    // transfers reach it only while the client lives.
    std::shared_ptr<KeptConnection> kept_;
};

} // namespace quelmor
