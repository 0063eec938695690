// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/LogoWork.h"

#include "catalogue/HeldLogos.h"
#include "launcher/Grid.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace quelmor::win {
namespace {

// Outcomes are handed to the window at most this often, so that thousands
// of small ones cost it a few turns of its loop, not thousands.
constexpr std::chrono::milliseconds kBatchInterval{8};

using Clock = std::chrono::steady_clock;

} // namespace

struct LogoWork::Shared
{
    std::vector<std::string> digests;
    LogoCache cache;
    std::shared_ptr<const HeldLogos> held;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::size_t> remakes;
    bool stopped = false;

    Shared(std::vector<std::string> digestTexts, LogoCache logoCache,
           std::shared_ptr<const HeldLogos> heldLogos)
        : digests(std::move(digestTexts)), cache(std::move(logoCache)), held(std::move(heldLogos))
    {}

    bool isStopped()
    {
        const std::lock_guard lock(mutex);
        return stopped;
    }

    // The outcome for the station's logo, its picture decoded when asked.
    LogoOutcome outcomeFor(std::size_t station, bool decode, std::string& buffer)
    {
        LogoOutcome outcome;
        outcome.station = station;
        try {
            const auto bytes = readLogo(cache, held.get(), digests[station], buffer);
            if (!bytes)
                return outcome;
            outcome.kind = LogoOutcome::Kind::Picture;
            if (decode)
                outcome.picture = std::make_shared<const LogoPicture>(
                    decodeLogoPart(*bytes, GridGeometry::kLogoWidth, GridGeometry::kLogoHeight));
            else
                // One pixel: a decoder reads a header lazily, and damage
                // would otherwise be found only when the cell shows.
                decodeLogoPart(*bytes, 1, 1);
        } catch (const PictureError&) {
            outcome.kind = LogoOutcome::Kind::Broken;
            outcome.error = std::current_exception();
            outcome.picture.reset();
        } catch (...) {
            // A logo file held by another program shows as a tile.
            outcome.kind = LogoOutcome::Kind::Tile;
            outcome.picture.reset();
        }
        return outcome;
    }
};

LogoWork::LogoWork(const std::vector<Station>& stations, LogoCache cache,
                   std::shared_ptr<const HeldLogos> held, Report checked,
                   std::function<void()> checksEnded, Report remade)
    : checked_(std::move(checked)), checksEnded_(std::move(checksEnded)), remade_(std::move(remade))
{
    std::vector<std::string> digests;
    digests.reserve(stations.size());
    for (const Station& station : stations)
        digests.push_back(station.logoDigest);
    shared_ = std::make_shared<Shared>(std::move(digests), std::move(cache), std::move(held));
}

LogoWork::~LogoWork()
{
    const std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    shared_->wake.notify_all();
}

bool LogoWork::start(DecodedFirst decodedFirst)
{
    std::vector<bool> decodeFirst(shared_->digests.size());
    for (std::size_t i = 0; i < decodeFirst.size(); ++i)
        decodeFirst[i] = decodedFirst(i);
    return startThread([shared = shared_, token = lifetime_.token(), this,
                        decodeFirst = std::move(decodeFirst)] {
        std::string buffer;
        std::vector<LogoOutcome> batch;
        auto batchStart = Clock::now();
        const auto hand = [&](bool checks, bool last) {
            if (batch.empty() && !last)
                return;
            postLater(token, [this, outcomes = std::move(batch), checks, last]() mutable {
                (checks ? checked_ : remade_)(std::move(outcomes));
                if (last)
                    checksEnded_();
            });
            batch.clear();
            batchStart = Clock::now();
        };
        // A shared logo's outcome, found once per pass; its picture is
        // decoded once too, when any of its stations wants it first.
        std::map<std::string, LogoOutcome> known;
        for (std::size_t i = 0; i < shared->digests.size(); ++i) {
            if (shared->isStopped())
                return;
            auto found = known.find(shared->digests[i]);
            if (found == known.end() || (decodeFirst[i] && !found->second.picture &&
                                         found->second.kind == LogoOutcome::Kind::Picture))
                found = known
                            .insert_or_assign(shared->digests[i],
                                              shared->outcomeFor(i, decodeFirst[i], buffer))
                            .first;
            LogoOutcome outcome = found->second;
            outcome.station = i;
            if (!decodeFirst[i])
                outcome.picture.reset();
            batch.push_back(std::move(outcome));
            if (Clock::now() - batchStart >= kBatchInterval)
                hand(true, false);
        }
        hand(true, true);
        known.clear();
        // Then the cells that came into view without their pictures, as long
        // as the window lives.
        for (;;) {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopped || !shared->remakes.empty(); });
            if (shared->stopped)
                return;
            std::deque<std::size_t> wanted;
            wanted.swap(shared->remakes);
            lock.unlock();
            for (const std::size_t station : wanted) {
                if (shared->isStopped())
                    return;
                batch.push_back(shared->outcomeFor(station, true, buffer));
                if (Clock::now() - batchStart >= kBatchInterval)
                    hand(false, false);
            }
            hand(false, false);
        }
    });
}

void LogoWork::remake(const std::vector<std::size_t>& stations)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->remakes.insert(shared_->remakes.end(), stations.begin(), stations.end());
    shared_->wake.notify_all();
}

} // namespace quelmor::win
