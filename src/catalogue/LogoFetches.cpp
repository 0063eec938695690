// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/LogoFetches.h"

#include "catalogue/VerifiedDownload.h"
#include "http/HttpClient.h"
#include "http/HttpTransfer.h"

#include <algorithm>

namespace quelmor {

// Runs logo transfers side by side and repeats alone those that a crowded server turned away.
// start() passes a fetch to begin(), whose completion callback leads to ended(); there it either
// joins the waiting queue or goes to the owner's callback. start() does not test hasRoom() itself,
// so its caller must.
bool turnedAway(const HttpTransfer& transfer)
{
    const auto& failure = transfer.failure();
    if (!failure)
        return false;
    switch (failure->kind) {
    case Failure::Kind::Refused:
    case Failure::Kind::Connect:
        return true;
    case Failure::Kind::Closed:
        // Closed or reset before any response: a server that answered and
        // broke off has taken the connection.
        return transfer.status() == 0;
    case Failure::Kind::Status:
        return transfer.status() == 503;
    default:
        return false;
    }
}

LogoFetches::LogoFetches(HttpClient& client, MakeDownload makeDownload, Arrived arrived)
    : client_(client), makeDownload_(std::move(makeDownload)), arrived_(std::move(arrived))
{}

LogoFetches::~LogoFetches() = default;

bool LogoFetches::hasRoom() const
{
    return again_.empty() && !aloneRunning_ && running() < width_;
}

void LogoFetches::start(std::string digest, std::string url)
{
    auto fetch = std::make_unique<Fetch>();
    fetch->digest = std::move(digest);
    fetch->url = std::move(url);
    begin(std::move(fetch));
}

void LogoFetches::begin(std::unique_ptr<Fetch> fetch)
{
    // Both sides are marked, since a fetch that began alone is no longer alone once another joins
    // it.
    fetch->beside = !running_.empty();
    for (const auto& other : running_)
        other->beside = true;
    fetch->download = makeDownload_(fetch->digest);
    // The Fetch keeps its heap address while the vector moves its pointers, so the callback can
    // hold this one.
    Fetch* const raw = fetch.get();
    running_.push_back(std::move(fetch));
    raw->transfer = client_.get(raw->url, *raw->download, [this, raw] { ended(raw); });
}

void LogoFetches::ended(Fetch* ending)
{
    const auto at = std::find_if(running_.begin(), running_.end(),
                                 [ending](const auto& fetch) { return fetch.get() == ending; });
    std::unique_ptr<Fetch> fetch = std::move(*at);
    running_.erase(at);
    if (fetch->again)
        aloneRunning_ = false;
    if (fetch->beside && !fetch->again && turnedAway(*fetch->transfer)) {
        // With six running and two turned away, the width goes from 6 to 5 to 4.
        width_ = std::max(1, width_ - 1);
        fetch->again = true;
        fetch->transfer.reset();
        fetch->download.reset();
        again_.push_back(std::move(fetch));
        return startAgainWhenAlone();
    }
    // Restarting comes before the callback, so hasRoom() already answers false there if a lone
    // repeat has begun.
    startAgainWhenAlone();
    // The owner may destroy the fetches here: nothing of them is touched after.
    const Arrived arrived = arrived_;
    // The local copy keeps the callable alive even if the callback destroys this object and
    // arrived_ with it.
    arrived(*fetch);
}

void LogoFetches::startAgainWhenAlone()
{
    if (!running_.empty() || again_.empty())
        return;
    std::unique_ptr<Fetch> fetch = std::move(again_.front());
    again_.pop_front();
    aloneRunning_ = true;
    begin(std::move(fetch));
}

} // namespace quelmor
