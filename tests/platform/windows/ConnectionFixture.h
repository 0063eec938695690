// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Connection.h"
#include "platform/windows/Printing.h"
#include "support/EventLoop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a connection told, in order, and the bytes it gave.
class Recorder : public quelmor::ConnectionEvents
{
public:
    virtual ~Recorder() = default;

    void connected() override { tell("connected"); }
    void failed(const quelmor::ConnectFailure& why) override
    {
        failure = why;
        tell("failed");
    }
    void received() override
    {
        if (take && connection)
            connection->takeInto(bytes);
        tell("received");
    }
    void closed() override { tell("closed"); }

    bool saw(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // One of the connection's ends: connected, failed or closed.
    bool ended() const { return saw("failed") || saw("closed"); }

    quelmor::Connection* connection = nullptr;
    // Takes what arrived as it is told.
    bool take = true;
    // Runs after each event is recorded; may destroy the connection.
    std::function<void(const std::string&)> after;
    std::vector<std::string> events;
    std::optional<quelmor::ConnectFailure> failure;
    std::string bytes;

private:
    void tell(const std::string& event)
    {
        events.push_back(event);
        if (after)
            after(event);
    }
};

inline quelmor::Connection::Limits limits(std::chrono::milliseconds connect,
                                          std::chrono::milliseconds nextAddress)
{
    return {connect, nextAddress};
}

// A connection and the recorder it tells.
struct Opened
{
    Opened(const std::string& host, std::uint16_t port, bool tls,
           quelmor::Connection::Limits times = limits(std::chrono::seconds(10),
                                                      std::chrono::milliseconds(250)))
        : connection(std::make_unique<quelmor::Connection>(
              quelmor::Connection::Address{tls, host, port}, times, recorder))
    {
        recorder.connection = connection.get();
    }

    Recorder recorder;
    std::unique_ptr<quelmor::Connection> connection;
};
