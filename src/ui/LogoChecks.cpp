// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoChecks.h"

#include "image/JpegPicture.h"

#include <QThread>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace quelmor {
namespace {

// The first logos are checked a few at a time, so the first cells show at
// once; then in larger batches, each told back to the window as one.
constexpr std::size_t kFirstBatch = 16;
constexpr std::size_t kLargestBatch = 256;

} // namespace

LogoChecks::LogoChecks(const std::vector<Station>& stations, LogoCache cache,
                       std::shared_ptr<const HeldLogos> held, QObject* parent)
    : QObject(parent), stations_(stations), cache_(std::move(cache)), held_(std::move(held)),
      stopped_(std::make_shared<std::atomic_bool>(false))
{
    // One core is left to the window and the display server, so the grid
    // scrolls and paints while the checks go on.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

LogoChecks::~LogoChecks()
{
    *stopped_ = true;
    pool_.clear();
    pool_.waitForDone();
}

void LogoChecks::start()
{
    if (stations_.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                over_ = true;
                emit finished();
            },
            Qt::QueuedConnection);
        return;
    }
    // Which logos to check, and in which batches, is worked out on a worker
    // too: for a catalogue of many thousands of stations it takes a while.
    pool_.start([this] { plan(); });
}

void LogoChecks::plan()
{
    std::vector<std::size_t> first(stations_.size());
    std::unordered_map<std::string_view, std::size_t> firstWith;
    firstWith.reserve(stations_.size());
    std::vector<std::vector<Job>> batches;
    std::vector<Job> batch;
    std::size_t batchSize = kFirstBatch;
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        const auto [found, isNew] = firstWith.emplace(stations_[i].logoDigest, i);
        first[i] = found->second;
        if (!isNew)
            continue;
        batch.push_back({i, stations_[i].logoDigest});
        if (batch.size() == batchSize) {
            batches.push_back(std::move(batch));
            batch = {};
            batchSize = std::min(batchSize * 2, kLargestBatch);
        }
    }
    if (!batch.empty())
        batches.push_back(std::move(batch));
    // Posted before any batch is checked, so it arrives before their results.
    QMetaObject::invokeMethod(
        this,
        [this, first = std::move(first)]() mutable {
            verdicts_.assign(first.size(), Verdict::Pending);
            first_ = std::move(first);
            planned_ = true;
        },
        Qt::QueuedConnection);
    for (auto& jobs : batches) {
        if (*stopped_)
            return;
        submit(std::move(jobs));
    }
}

void LogoChecks::submit(std::vector<Job> jobs)
{
    pool_.start([this, jobs = std::move(jobs), cache = cache_, held = held_, stopped = stopped_] {
        std::vector<Result> results;
        results.reserve(jobs.size());
        std::string bytes; // one file at a time
        for (const Job& job : jobs) {
            if (*stopped)
                return;
            Result result{job.station, Verdict::NoLogo, nullptr};
            try {
                if (const auto logo = readLogo(cache, held.get(), job.digest, bytes)) {
                    // The header alone; the pixels are decoded when shown.
                    JpegPicture(*logo, {});
                    result.verdict = Verdict::Passed;
                }
            } catch (...) {
                result.verdict = Verdict::Failed;
                result.error = std::current_exception();
            }
            results.push_back(std::move(result));
        }
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)]() mutable { arrived(std::move(results)); },
            Qt::QueuedConnection);
    });
}

void LogoChecks::arrived(std::vector<Result> results)
{
    for (Result& result : results) {
        verdicts_[result.station] = result.verdict;
        if (result.error)
            errors_[result.station] = std::move(result.error);
    }
    tellInOrder();
}

void LogoChecks::tellInOrder()
{
    if (over_ || !planned_)
        return;
    const std::size_t from = next_;
    std::vector<std::size_t> shown;
    std::vector<FailedLogo> failures;
    while (next_ < first_.size()) {
        const Verdict verdict = verdicts_[first_[next_]];
        if (verdict == Verdict::Pending)
            break;
        if (verdict == Verdict::Passed)
            shown.push_back(next_);
        else if (verdict == Verdict::Failed)
            failures.push_back({next_, errors_[first_[next_]]});
        ++next_;
    }
    if (next_ > from)
        emit checked(next_, shown);
    if (!failures.empty())
        emit failed(failures);
    if (next_ == first_.size()) {
        over_ = true;
        emit finished();
    }
}

} // namespace quelmor
