#pragma once

#include "Exceptions.h"
#include "HttpCli.h"
#include "ScriptedServer.h"
#include "Termination.h"

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// Records a client's document events as one text: "<" for a begin, the bytes
// of every data event, ">" for an end. One document "abc" reads "<abc>".
struct DocumentLog
{
    std::string text;
    int dataEvents = 0;
    bool emptyData = false;
    // Makes the n-th begin (counted from 1) or data event raise.
    int throwOnBegin = 0;
    int throwOnData = 0;

    void attach(quelmor::THttpCli& client)
    {
        client.OnDocBegin = [this](quelmor::THttpCli&) {
            text += '<';
            if (++begins_ == throwOnBegin)
                throw quelmor::Exception("begin handler failed");
        };
        client.OnDocData = [this](quelmor::THttpCli&, const char* data, std::int32_t count) {
            text.append(data, std::size_t(count));
            emptyData = emptyData || count <= 0;
            if (++dataEvents == throwOnData)
                throw std::runtime_error("data handler failed");
        };
        client.OnDocEnd = [this](quelmor::THttpCli&) { text += '>'; };
    }

private:
    int begins_ = 0;
};

// A client with its events logged, and the request to terminate cleared
// around every test. A test that would wait forever is ended by a request to
// terminate from the watchdog, which fails it.
class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quelmor::Termination::instance().reset();
        log.attach(client);
        // First a request to terminate; if even that leaves Get waiting, the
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

    // Runs Get on the address; the message of the EHttpException it raised,
    // or none when it returned.
    std::optional<std::string> get(const std::string& url) { return getWith(client, url); }

    static std::optional<std::string> getWith(quelmor::THttpCli& cli, const std::string& url)
    {
        cli.URL = url;
        try {
            cli.Get();
        } catch (const quelmor::EHttpException& error) {
            return error.message();
        }
        return std::nullopt;
    }

    quelmor::THttpCli client;
    DocumentLog log;
    QTimer watchdog;
};
