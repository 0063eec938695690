// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"
#include "net/DocumentSink.h"
#include "net/HttpClient.h"
#include "net/HttpTransfer.h"
#include "support/EventLoop.h"
#include "support/ScriptedServer.h"

#include <QTest>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Records a transfer's documents as one text: "<" for a begin, the bytes of
// every write, ">" for an end. One document "abc" reads "<abc>".
struct DocumentLog : quelmor::DocumentSink
{
    std::string text;
    int writes = 0;
    bool emptyWrite = false;
    // Makes the n-th begin or write (counted from 1) raise.
    int throwOnBegin = 0;
    int throwOnWrite = 0;
    // Runs after each begin or write is logged.
    std::function<void()> afterBegin;
    std::function<void()> afterWrite;

    void begin() override
    {
        text += '<';
        if (++begins_ == throwOnBegin)
            throw quelmor::Error("begin failed");
        if (afterBegin)
            afterBegin();
    }
    void write(std::string_view bytes) override
    {
        text += bytes;
        emptyWrite = emptyWrite || bytes.empty();
        if (++writes == throwOnWrite)
            throw std::runtime_error("write failed");
        if (afterWrite)
            afterWrite();
    }
    void end() override { text += '>'; }

private:
    int begins_ = 0;
};

// A client and a log of its documents. A transfer that would wait for ever
// fails its test.
class HttpTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::seconds kPatience{20};

    // Fetches the address into the log and waits for the transfer's end; its
    // failure, or none when it succeeded (its status is then in `status`);
    // the failure's cause for a person in `cause`, the last status for a
    // person in `statusText`, and whether it stopped at the relocation limit
    // in `relocatedTooOften`.
    std::optional<std::string> get(const std::string& url) { return getWith(client, url); }

    std::optional<std::string> getWith(quelmor::HttpClient& cli, const std::string& url)
    {
        status.reset();
        cause.clear();
        const std::unique_ptr<quelmor::HttpTransfer> transfer = cli.get(url, log);
        if (!finishes(*transfer))
            return "the transfer never ended";
        if (transfer->succeeded())
            status = transfer->status();
        cause = transfer->cause();
        statusText = transfer->statusText();
        relocatedTooOften = transfer->relocatedTooOften();
        return transfer->failure();
    }

    // Runs the event loop until the transfer has ended; false, and a failed
    // test, when it did not end in time.
    static bool finishes(const quelmor::HttpTransfer& transfer)
    {
        const bool ended = runEventsUntil([&] { return transfer.isFinished(); }, kPatience);
        if (!ended)
            ADD_FAILURE() << "the transfer hung";
        return ended;
    }

    quelmor::HttpClient client;
    DocumentLog log;
    std::optional<int> status;
    std::string cause;
    std::string statusText;
    bool relocatedTooOften = false;
};
