// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/DistributionSettings.h"
#include "catalogue/LogoCache.h"
#include "catalogue/LogoFetches.h"
#include "catalogue/Station.h"
#include "http/HttpClient.h"
#include "http/TimeLimits.h"
#include "platform/EventLoop.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

class BodySink;
class HeldLogos;
class HttpTransfer;
class MemorySink;
class VerifiedDownload;

// What an update came to: the stations of a control file that matched the
// server's digest text, or no verified control file at all, or an error that
// ended the update (a control file another program holds).
struct UpdateResult
{
    bool verified = false;
    std::vector<Station> stations; // empty unless verified
    // The logos fetched that the cache could not take; null unless verified.
    std::shared_ptr<const HeldLogos> heldLogos;
    std::exception_ptr error;
};

// Brings the local copy of the catalogue up to date: fetches the server's
// digest text, checks the local control file against it, fetches the control
// file when it does not match and checks it again, then loads its stations and
// fetches every logo missing from the cache, up to LogoFetches::kMaxWidth
// transfers at once, each logo once however many stations share it. The
// stations' steps are told in their order all the same. Logos the cache cannot take are
// held in memory for this start, as far as HeldLogos has room. Each step
// is announced before it starts. The work goes in steps between which the
// event loop runs; destroying the update abandons it at once, and no later
// transfer starts.
class CatalogueUpdate
{
public:
    // Who hears how the update goes, always from the event loop.
    class Listener
    {
    public:
        // The step under way, in 8-bit text, as the catalogue holds its
        // station names.
        virtual void statusChanged(const std::string& text) = 0;
        // Of the stations whose logo was missing as the stations began to
        // load, `done` have had their logo fetched, or found it fetched for
        // another.
        virtual void progress(std::int64_t done, std::int64_t total) = 0;
        // A step that failed: its address and what went wrong, one line for
        // a person. The update goes on as far as it can.
        virtual void stepFailed(const std::string& line) = 0;
        // The update has ended: the listener may take the result's stations,
        // and may destroy the update. None of the others may.
        virtual void ended(UpdateResult& result) = 0;

    protected:
        ~Listener() = default;
    };

    CatalogueUpdate(DistributionSettings settings, std::string controlFile, LogoCache cache,
                    Listener& listener);
    ~CatalogueUpdate();
    CatalogueUpdate(const CatalogueUpdate&) = delete;
    CatalogueUpdate& operator=(const CatalogueUpdate&) = delete;

    void start();

    // The network's time limits, for transfers started from now on.
    void setTimeLimits(const TimeLimits& limits) { client_.setTimeLimits(limits); }

private:
    struct Loading;

    struct ControlFileCheck
    {
        std::optional<std::string> text;
        std::exception_ptr error;
    };

    void digestArrived();
    void fetchControlFile();
    void controlFileArrived();
    void noControlFile();
    void checkControlFile(void (CatalogueUpdate::*otherwise)());
    void findMissingLogos();
    void loadStations();
    void fetchLogo(const Station& station);
    std::unique_ptr<VerifiedDownload> makeLogoDownload(const std::string& digest);
    void logoArrived(LogoFetches::Fetch& fetch);
    void end(UpdateResult result);
    void fail(std::exception_ptr error);
    void startSlice();
    bool sliceIsOver() const;
    void continueLater(void (CatalogueUpdate::*step)());
    // Starts a transfer into the sink; `arrived` runs when it has ended.
    void fetch(const std::string& url, BodySink& sink, void (CatalogueUpdate::*arrived)());
    // Tells what went wrong with the step that just ended, if anything.
    void reportStep(const HttpTransfer& transfer, const std::string& url,
                    const std::string& placing);

    DistributionSettings settings_;
    std::string controlFile_;
    LogoCache cache_;
    Listener& listener_;
    HttpClient client_;
    std::string expectedDigest_;
    std::unique_ptr<Loading> loading_;
    bool logoFolderMade_ = false;
    bool logoFolderUnwritableTold_ = false;
    bool tidied_ = false;
    // A step of the stations' walk is due from the event loop.
    bool walkPosted_ = false;
    std::chrono::steady_clock::time_point sliceStart_;
    // The sinks are declared before the transfer, which may end its body as
    // it is destroyed.
    std::unique_ptr<MemorySink> digestText_;
    std::unique_ptr<VerifiedDownload> download_;
    std::unique_ptr<HttpTransfer> transfer_;
    std::unique_ptr<LogoFetches> logos_;
    Lifetime lifetime_;
};

} // namespace quelmor
