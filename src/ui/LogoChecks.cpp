// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoChecks.h"

#include "image/JpegPicture.h"
#include "ui/GridMetrics.h"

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

// Images asked for by the grid go before the checks still waiting: a cell
// scrolled into view during a long start shows at once.
constexpr int kRemakePriority = 1;

// What a worker found of one logo: its verdict, and the part a cell shows
// when it was to decode it.
struct Reading
{
    bool passed = false;
    std::exception_ptr error;
    std::optional<JpegDecoding> decoding;
};

// Reads the logo, held in memory or from its file into `buffer`, and checks
// it against its digest text; then reads its JPEG header, or decodes what a
// cell shows of it.
Reading readAndCheck(const LogoCache& cache, const HeldLogos* held, const std::string& digest,
                     bool decode, std::string& buffer)
{
    Reading reading;
    try {
        const auto logo = readLogo(cache, held, digest, buffer);
        if (!logo)
            return reading;
        if (decode)
            reading.decoding = decodeJpegPart(*logo, GridMetrics::logo());
        else
            readJpegSize(*logo);
        reading.passed = true;
    } catch (...) {
        reading.error = std::current_exception();
    }
    return reading;
}

} // namespace

LogoChecks::LogoChecks(const std::vector<Station>& stations, LogoCache cache,
                       std::shared_ptr<const HeldLogos> held, DecodedFirst decodedFirst,
                       QObject* parent)
    : QObject(parent), stations_(stations), cache_(std::move(cache)), held_(std::move(held)),
      decodedFirst_(std::move(decodedFirst)), stopped_(std::make_shared<std::atomic_bool>(false))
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
    const std::size_t count = stations_.size();
    std::vector<std::size_t> first(count);
    std::vector<std::vector<Job>> batches;
    // Where each logo's job is: its batch, and its place there.
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> jobOf;
    jobOf.reserve(count);
    std::size_t batchSize = kFirstBatch;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& digest = stations_[i].logoDigest;
        auto found = jobOf.find(digest);
        if (found == jobOf.end()) {
            if (batches.empty() || batches.back().size() == batchSize) {
                if (!batches.empty())
                    batchSize = std::min(batchSize * 2, kLargestBatch);
                batches.emplace_back().reserve(batchSize);
            }
            batches.back().push_back({i, digest, false});
            found = jobOf.emplace(digest, std::pair(batches.size() - 1, batches.back().size() - 1))
                        .first;
        }
        Job& job = batches[found->second.first][found->second.second];
        first[i] = job.station;
        // A logo shared with a station further on is decoded for that one's
        // cell too.
        job.decode = job.decode || (decodedFirst_ && decodedFirst_(i));
    }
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
            Reading reading = readAndCheck(cache, held.get(), job.digest, job.decode, bytes);
            Result result{job.station,
                          reading.error    ? Verdict::Failed
                          : reading.passed ? Verdict::Passed
                                           : Verdict::NoLogo,
                          reading.error, std::nullopt};
            if (reading.decoding)
                result.made = Made{{job.digest, std::move(reading.decoding->image)},
                                   std::move(reading.decoding->error)};
            results.push_back(std::move(result));
        }
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)]() mutable { arrived(std::move(results)); },
            Qt::QueuedConnection);
    });
}

void LogoChecks::remake(const std::vector<std::string>& digests)
{
    if (digests.empty() || *stopped_)
        return;
    const auto work = [this, digests, cache = cache_, held = held_, stopped = stopped_] {
        std::vector<Made> made;
        made.reserve(digests.size());
        std::string bytes;
        for (const std::string& digest : digests) {
            if (*stopped)
                return;
            // A logo that fails now (gone, changed, taken by another program)
            // has nothing to show; its check told what there was to tell.
            Reading reading = readAndCheck(cache, held.get(), digest, true, bytes);
            if (reading.decoding)
                made.push_back({{digest, std::move(reading.decoding->image)},
                                std::move(reading.decoding->error)});
            else
                made.push_back({{digest, QImage()}, nullptr});
        }
        QMetaObject::invokeMethod(
            this, [this, made = std::move(made)] { hand(made); }, Qt::QueuedConnection);
    };
    pool_.start(work, kRemakePriority);
}

void LogoChecks::arrived(std::vector<Result> results)
{
    std::vector<Made> made;
    for (Result& result : results) {
        verdicts_[result.station] = result.verdict;
        if (result.error)
            errors_[result.station] = std::move(result.error);
        if (result.made)
            made.push_back(std::move(*result.made));
    }
    // The images first, so that the cells told next show them at once.
    hand(made);
    tellInOrder();
}

void LogoChecks::hand(const std::vector<Made>& made)
{
    if (made.empty())
        return;
    std::vector<LogoImage> images;
    images.reserve(made.size());
    for (const Made& one : made)
        images.push_back(one.image);
    emit imagesMade(images);
    for (const Made& one : made)
        if (one.damage && damaged_.insert(one.image.digest).second)
            emit pictureDamaged(one.image.digest, one.damage);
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
