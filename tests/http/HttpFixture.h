// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/BodySink.h"
#include "http/Failure.h"
#include "http/HttpClient.h"
#include "http/HttpTransfer.h"
#include "support/EventLoop.h"
#include "support/ScriptedServer.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Records a transfer's bodies as one text: "<" before a body's first bytes,
// the bytes of every write, ">" for an end. One body "abc" reads "<abc>".
struct BodyLog : quelmor::BodySink
{
    std::string text;
    int writes = 0;
    bool emptyWrite = false;
    // Makes the n-th write (counted from 1) stop the transfer.
    int stopAtWrite = 0;
    // Runs after each write is logged.
    std::function<void()> afterWrite;

    bool write(std::string_view body) override
    {
        if (!std::exchange(open_, true))
            text += '<';
        text += body;
        emptyWrite = emptyWrite || body.empty();
        const bool goOn = ++writes != stopAtWrite;
        if (afterWrite)
            afterWrite();
        return goOn;
    }
    void end() override
    {
        text += '>';
        open_ = false;
    }

private:
    bool open_ = false;
};

inline quelmor::Failure failureOf(quelmor::Failure::Kind kind, std::string text)
{
    return {kind, std::move(text)};
}

// A client and a log of its bodies. A transfer that would wait for ever
// fails its test.
class HttpTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::seconds kPatience{20};

    // Fetches the address into the log and waits for the transfer's end; its
    // failure, or none when it succeeded (its status is then in `status`); the
    // last status for a person in `statusText`.
    std::optional<quelmor::Failure> get(const std::string& url) { return getWith(client, url); }

    std::optional<quelmor::Failure> getWith(quelmor::HttpClient& cli, const std::string& url)
    {
        status.reset();
        bool ended = false;
        const std::unique_ptr<quelmor::HttpTransfer> transfer =
            cli.get(url, log, [&ended] { ended = true; });
        // Told from the event loop, once the transfer has ended.
        if (!runEventsUntil([&ended] { return ended; }, kPatience)) {
            ADD_FAILURE() << "the transfer hung";
            return failureOf(quelmor::Failure::Kind::Silence, "the transfer never ended");
        }
        EXPECT_TRUE(transfer->hasEnded());
        if (transfer->succeeded())
            status = transfer->status();
        statusText = transfer->statusText();
        return transfer->failure();
    }

    // Runs the event loop until the transfer has ended; false, and a failed
    // test, when it did not end in time.
    static bool ends(const quelmor::HttpTransfer& transfer)
    {
        const bool ended = runEventsUntil([&] { return transfer.hasEnded(); }, kPatience);
        if (!ended)
            ADD_FAILURE() << "the transfer hung";
        return ended;
    }

    quelmor::HttpClient client;
    BodyLog log;
    std::optional<int> status;
    std::string statusText;
};
