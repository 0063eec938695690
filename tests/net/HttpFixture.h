#pragma once

#include "core/Error.h"
#include "core/Termination.h"
#include "net/DocumentSink.h"
#include "net/HttpClient.h"
#include "net/HttpError.h"
#include "support/ScriptedServer.h"

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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

// A client and a log of its documents, with the request to terminate cleared
// around every test. A test that would wait forever is ended by a request to
// terminate from the watchdog, which fails it.
class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quelmor::Termination::instance().reset();
        // First a request to terminate; if even that leaves get() waiting, the
        // binary stops rather than hang.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (quelmor::terminateRequested()) {
                std::fputs("an HTTP test hung even after the request to terminate\n", stderr);
                std::abort();
            }
            ADD_FAILURE() << "the test hung";
            quelmor::Termination::instance().request();
        });
        watchdog.start(std::chrono::seconds(20));
    }
    void TearDown() override { quelmor::Termination::instance().reset(); }

    // Fetches the address into the log; the message of the HttpError raised, or
    // none when get() returned (its status is then in `status`).
    std::optional<std::string> get(const std::string& url) { return getWith(client, url); }

    std::optional<std::string> getWith(quelmor::HttpClient& cli, const std::string& url)
    {
        status.reset();
        try {
            status = cli.get(url, log);
        } catch (const quelmor::HttpError& error) {
            return error.message();
        }
        return std::nullopt;
    }

    quelmor::HttpClient client;
    DocumentLog log;
    std::optional<int> status;
    QTimer watchdog;
};
