// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/HeldLogos.h"
#include "catalogue/LogoCache.h"
#include "catalogue/Station.h"
#include "ui/LogoImages.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quelmor {

// A station whose logo failed its check, and why.
struct FailedLogo
{
    std::size_t station;
    std::exception_ptr error;
};

// Checks every station's logo once, before the grid shows it: its bytes,
// held in memory or read whole from its file, the file's digest text compared
// with the one that names it, its JPEG header read. The logos are read on
// worker threads, a logo shared by several stations once; the results are
// told in catalogue order. The logos of the cells the window shows first are
// decoded from the same bytes, so that no file is read twice for them; any
// other logo's image is made when the grid asks for it, again on a worker,
// from the file read and checked anew. Destroying the checks stops them,
// waiting only for the logos being read.
class LogoChecks : public QObject
{
    Q_OBJECT
public:
    // Whether the station's logo is decoded with its check: its cell shows
    // when the grid is first laid out. Called on a worker thread.
    using DecodedFirst = std::function<bool(std::size_t station)>;

    // The stations must outlive the checks; `held` may be null.
    LogoChecks(const std::vector<Station>& stations, LogoCache cache,
               std::shared_ptr<const HeldLogos> held, DecodedFirst decodedFirst,
               QObject* parent = nullptr);
    ~LogoChecks() override;

    void start();
    // Reads, checks and decodes these logos again, each on its own, ahead of
    // the checks still waiting: imagesMade() hands over what they show.
    void remake(const std::vector<std::string>& digests);

signals:
    // The first `checkedCount` stations are checked: those in `withLogo` (in
    // catalogue order) passed, the others have no logo. Each call goes on
    // from where the one before stopped.
    void checked(std::size_t checkedCount, const std::vector<std::size_t>& withLogo);
    // The logos of these stations, in catalogue order, could not be read
    // (another program holds one) or are no JPEG, so checked() told them
    // without a logo just before; the other stations are checked on.
    void failed(const std::vector<quelmor::FailedLogo>& failures);
    // Images decoded by a worker: those decoded with their checks, handed
    // over before checked() tells of their stations, and those remade.
    void imagesMade(const std::vector<quelmor::LogoImage>& images);
    // The picture data of the logo of this digest text is damaged (what was
    // decoded before the damage came with imagesMade()): told once per logo,
    // however often it is decoded.
    void pictureDamaged(const std::string& digest, std::exception_ptr error);
    // Every station is told: the last signal.
    void finished();

private:
    enum class Verdict : std::uint8_t
    {
        Pending,
        Passed,
        NoLogo,
        Failed
    };
    struct Job
    {
        std::size_t station;
        std::string digest;
        bool decode;
    };
    // An image a worker made, and the damage it found in the picture data.
    struct Made
    {
        LogoImage image;
        std::exception_ptr damage;
    };
    struct Result
    {
        std::size_t station;
        Verdict verdict;
        std::exception_ptr error;
        std::optional<Made> made;
    };

    void plan();
    void submit(std::vector<Job> jobs);
    void arrived(std::vector<Result> results);
    void hand(const std::vector<Made>& made);
    void tellInOrder();

    // Read by the workers too; nobody changes them while the checks live.
    const std::vector<Station>& stations_;
    const LogoCache cache_;
    const std::shared_ptr<const HeldLogos> held_;
    const DecodedFirst decodedFirst_;
    // Per station, the first station with its logo, which alone is checked.
    std::vector<std::size_t> first_;
    std::vector<Verdict> verdicts_;
    std::map<std::size_t, std::exception_ptr> errors_;
    // The logos whose damage was told.
    std::unordered_set<std::string> damaged_;
    std::size_t next_ = 0;
    bool planned_ = false;
    bool over_ = false;
    std::shared_ptr<std::atomic_bool> stopped_;
    QThreadPool pool_;
};

} // namespace quelmor
