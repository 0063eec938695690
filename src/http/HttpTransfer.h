// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/Failure.h"
#include "http/HttpClient.h"
#include "http/KeptConnection.h"
#include "http/ResponseHeader.h"
#include "http/TimeLimits.h"
#include "http/UrlParts.h"
#include "platform/Connection.h"
#include "platform/EventLoop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quelmor {

class BodySink;
class ResponseReader;

// One GET, made by HttpClient::get(): the request for the address and those
// for the relocations it leads to, its body going to the sink. Its end is
// told from the event loop, never from get(); its owner abandons it by
// destroying it (but not from inside its sink's calls), which drops its
// connection at once and ends a body that had begun.
class HttpTransfer final : private ConnectionEvents
{
public:
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool hasEnded() const { return ended_; }
    // Why the transfer failed, once it has ended; none when it succeeded. A
    // status that fails it (400 and above but for 401 and 407) comes after
    // the response's body reached the sink. A sink that stops the transfer
    // fails nothing.
    const std::optional<Failure>& failure() const { return failure_; }
    bool succeeded() const { return ended_ && !failure_; }
    // The status of the last response; 0 when none came.
    int status() const { return header_.status; }
    // The last response's status for a person, "HTTP 401 Unauthorized"; empty
    // when none came.
    std::string statusText() const;

private:
    friend class HttpClient;
    HttpTransfer(std::weak_ptr<KeptConnection> clientsKept, const TimeLimits& limits,
                 std::string url, BodySink& sink, HttpClient::Ended ended);

    // What the connection tells.
    void connected() override;
    void failed(const ConnectFailure& failure) override;
    void received() override;
    void closed() override;

    void request();
    void openConnection();
    void send();
    void responseEnded();
    void endBody();
    void fallSilent();
    void endSpeedWindow();
    void fail(Failure failure);
    void end();

    std::weak_ptr<KeptConnection> clientsKept_;
    TimeLimits limits_;
    std::string url_;
    BodySink& sink_;
    HttpClient::Ended whenEnded_;
    // Runs from the request sent, and again from every byte that arrives.
    Timer silenceLimit_;
    // Runs from the request sent, and again at the end of each window that
    // brought enough bytes.
    Timer lowSpeedLimit_;
    // Bytes of the response that arrived in the window under way.
    std::uint64_t windowBytes_ = 0;
    UrlParts parts_;
    int relocations_ = 0;
    // A kept connection the server closed before answering is opened afresh, once.
    bool mayReconnect_ = false;
    std::unique_ptr<Connection> connection_;
    // The connection the last response asked to keep, until the next request
    // or the transfer's end.
    KeptConnection kept_;
    std::unique_ptr<ResponseReader> reader_;
    // A body began and has not ended yet.
    bool bodyOpen_ = false;
    ResponseHeader header_;
    std::optional<Failure> failure_;
    bool ended_ = false;
    Lifetime lifetime_;
};

} // namespace quelmor
