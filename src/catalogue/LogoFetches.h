// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quelmor {

class HttpClient;
class HttpTransfer;
class VerifiedDownload;

// The logo transfers of an update, up to a width of them at once, each on a
// connection of its own. A request that does not ask to keep its connection
// costs a connection set-up and a round trip for every logo, which a
// catalogue of hundreds of logos over a distant link would wait on in turn.
// Every logo comes from the one logo base, so the width is one server's.
//
// A server may take one connection at a time and turn the others away. A
// transfer that ran beside another and failed as a turned-away connection
// does (connection refused, closed or reset before any response came, or
// answered 503 Service Unavailable) lowers the width by one, down to one, and is
// made once more later, alone: no new transfer starts until it has ended, so
// its second outcome is its own. Every other outcome is final at once.
class LogoFetches
{
public:
    // Browsers open up to six connections to one server for the same reason,
    // and servers are set up for that many from one client.
    static constexpr int kMaxWidth = 6;

    // One logo's transfer once it has ended for good.
    struct Fetch
    {
        std::string digest;
        std::string url;
        // Declared before the transfer, which may end its body as it goes.
        std::unique_ptr<VerifiedDownload> download;
        std::unique_ptr<HttpTransfer> transfer;
        // Another logo transfer ran while this one did.
        bool beside = false;
        bool again = false;
    };
    // Makes the sink of a logo's transfer as it starts (again).
    using MakeDownload =
        std::function<std::unique_ptr<VerifiedDownload>(const std::string& digest)>;
    // Runs from the event loop as a logo's transfer ends for good; the
    // fetches may be destroyed there.
    using Arrived = std::function<void(Fetch& fetch)>;

    LogoFetches(HttpClient& client, MakeDownload makeDownload, Arrived arrived);
    // Abandons every transfer at once; their received files go.
    ~LogoFetches();
    LogoFetches(const LogoFetches&) = delete;
    LogoFetches& operator=(const LogoFetches&) = delete;

    // A new logo's transfer may start now.
    bool hasRoom() const;
    void start(std::string digest, std::string url);
    // No transfer runs or waits to be made again.
    bool idle() const { return running_.empty() && again_.empty(); }

    int width() const { return width_; }
    int running() const { return int(running_.size()); }

private:
    void begin(std::unique_ptr<Fetch> fetch);
    void ended(Fetch* fetch);
    void startAgainWhenAlone();

    HttpClient& client_;
    MakeDownload makeDownload_;
    Arrived arrived_;
    int width_ = kMaxWidth;
    std::vector<std::unique_ptr<Fetch>> running_;
    // Turned away beside others, to be made again alone, in order.
    std::deque<std::unique_ptr<Fetch>> again_;
    bool aloneRunning_ = false;
};

// Whether a transfer failed as a server fails a connection it will not take
// beside others.
bool turnedAway(const HttpTransfer& transfer);

} // namespace quelmor
