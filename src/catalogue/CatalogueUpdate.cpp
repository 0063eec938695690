// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueUpdate.h"

#include "catalogue/ControlFile.h"
#include "catalogue/DigestResponse.h"
#include "catalogue/HeldLogos.h"
#include "catalogue/LogoFetches.h"
#include "catalogue/VerifiedDownload.h"
#include "core/ShownText.h"
#include "core/TerminalText.h"
#include "digest/FileCheck.h"
#include "http/HttpTransfer.h"
#include "http/MemorySink.h"
#include "platform/Files.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace quelmor {
namespace {

// A digest text is 32 characters; this one can never equal one.
const std::string kMatchesNothing = "no digest text";

// How long one step of loading the stations holds the event loop: well within
// a display frame, so the window paints and answers while a catalogue of a
// million stations loads.
constexpr std::chrono::milliseconds kSlice{8};

} // namespace

// The stations of the verified control file, loaded in steps.
struct CatalogueUpdate::Loading
{
    explicit Loading(std::string controlText) : text(std::move(controlText)), reader(text) {}

    std::string text;
    ControlFileReader reader;
    std::vector<Station> stations;
    // Per station: its logo was missing when the stations were read.
    std::vector<bool> lacking;
    // The logos whose transfer has started, each with whether it was had
    // (stored, or held in memory) once its transfer has ended.
    std::unordered_map<std::string, std::optional<bool>> fetched;
    std::shared_ptr<HeldLogos> held = std::make_shared<HeldLogos>();
    // Shared by the logos received into memory at once, those held included,
    // so that together they never pass what may be held.
    MemoryRoom memoryRoom{HeldLogos::kMaxTotal};
    std::size_t next = 0;
    std::int64_t missing = 0;
    std::int64_t passed = 0;
};

namespace {

// The failure a step tells for its transfer. A chain of relocations past the
// client's limit ends with no body, which an update has always taken for a
// response that brought nothing rather than a failure of its own.
const Failure* stepFailure(const HttpTransfer& transfer)
{
    const auto& failure = transfer.failure();
    if (!failure || failure->kind == Failure::Kind::TooManyRelocations)
        return nullptr;
    return &*failure;
}

} // namespace

CatalogueUpdate::CatalogueUpdate(DistributionSettings settings, std::string controlFile,
                                 LogoCache cache, Listener& listener)
    : settings_(std::move(settings)), controlFile_(std::move(controlFile)),
      cache_(std::move(cache)), listener_(listener)
{}

CatalogueUpdate::~CatalogueUpdate() = default;

void CatalogueUpdate::start()
{
    listener_.statusChanged("Checking for updates");
    digestText_ = std::make_unique<MemorySink>(kDigestTextLength, kMaxDigestResponse);
    fetch(settings_.digestUrl, *digestText_, &CatalogueUpdate::digestArrived);
}

void CatalogueUpdate::fetch(const std::string& url, BodySink& sink,
                            void (CatalogueUpdate::*arrived)())
{
    transfer_ = client_.get(url, sink, [this, arrived] { (this->*arrived)(); });
}

void CatalogueUpdate::reportStep(const HttpTransfer& transfer, const std::string& url,
                                 const std::string& placing)
{
    // Without settings the addresses are empty, which a person would not see.
    const std::string address = url.empty() ? "(no address)" : url;
    if (const Failure* failure = stepFailure(transfer))
        listener_.stepFailed(address + ": " + failure->text);
    else if (!placing.empty())
        listener_.stepFailed(address + ": " + placing);
}

void CatalogueUpdate::digestArrived()
{
    const std::string& text = digestText_->bytes();
    reportStep(*transfer_, settings_.digestUrl, {});
    if (!stepFailure(*transfer_) && text.size() != kDigestTextLength)
        listener_.stepFailed(settings_.digestUrl + ": no digest text: the response holds " +
                             std::to_string(text.size()) + " characters, not " +
                             std::to_string(kDigestTextLength));
    transfer_.reset();
    expectedDigest_ = text.size() == kDigestTextLength ? text : kMatchesNothing;
    digestText_.reset();
    checkControlFile(&CatalogueUpdate::fetchControlFile);
}

void CatalogueUpdate::fetchControlFile()
{
    listener_.statusChanged("Fetching updates");
    // Only the control file the digest text names replaces the stored one: an
    // error page or a broken transfer must not take the place of a good file.
    download_ = std::make_unique<VerifiedDownload>(controlFile_, kMaxControlFileSize);
    fetch(settings_.controlFileUrl, *download_, &CatalogueUpdate::controlFileArrived);
}

void CatalogueUpdate::controlFileArrived()
{
    // However the transfer ended, bytes that match the digest text are the
    // whole control file.
    if (!download_->place(true, expectedDigest_, VerifiedDownload::Placement::Replace))
        // Without a digest text from the server no control file can match,
        // which its own step has told already.
        reportStep(*transfer_, settings_.controlFileUrl,
                   expectedDigest_ == kMatchesNothing ? std::string() : download_->failure());
    transfer_.reset();
    download_.reset();
    checkControlFile(&CatalogueUpdate::noControlFile);
}

void CatalogueUpdate::noControlFile()
{
    end({});
}

// Reads and checks the control file on a thread of its own (a catalogue of a
// hundred thousand stations takes tens of milliseconds to digest), then loads
// its stations when it matches the digest text, and goes on with
// `otherwise` when it does not.
void CatalogueUpdate::checkControlFile(void (CatalogueUpdate::*otherwise)())
{
    // Before this run writes anything, what earlier runs that were killed
    // left half written goes, once: in each folder only the files received
    // for that folder's own names, since the control file's folder may be
    // the user's home, and any other hidden file there someone else's.
    std::vector<std::pair<std::string, FinalNameTest>> untidy;
    if (!std::exchange(tidied_, true)) {
        const std::string controlName = fileNameOf(controlFile_);
        untidy.emplace_back(parentFolder(controlFile_),
                            [controlName](std::string_view name) { return name == controlName; });
        untidy.emplace_back(cache_.folder(), &LogoCache::isLogoFileName);
    }
    auto check = [file = controlFile_, digest = expectedDigest_, untidy = std::move(untidy)] {
        for (const auto& [folder, ours] : untidy)
            removeAbandonedTemporaryFiles(folder, ours);
        ControlFileCheck checked;
        try {
            checked.text = readVerifiedFile(file, digest, kMaxControlFileSize);
        } catch (...) {
            checked.error = std::current_exception();
        }
        return checked;
    };
    auto checked = [this, otherwise](ControlFileCheck result) {
        if (result.error)
            return fail(result.error);
        if (!result.text)
            return (this->*otherwise)();
        loading_ = std::make_unique<Loading>(std::move(*result.text));
        startSlice();
        findMissingLogos();
    };
    if (!runInBackground(lifetime_, check, checked))
        checked(check());
}

void CatalogueUpdate::startSlice()
{
    sliceStart_ = std::chrono::steady_clock::now();
}

bool CatalogueUpdate::sliceIsOver() const
{
    return std::chrono::steady_clock::now() - sliceStart_ > kSlice;
}

void CatalogueUpdate::continueLater(void (CatalogueUpdate::*step)())
{
    walkPosted_ = true;
    postLater(lifetime_, [this, step] {
        walkPosted_ = false;
        startSlice();
        (this->*step)();
    });
}

// Reads the stations and sees which logos are missing, so that the logo
// phase's progress knows its end before it starts.
void CatalogueUpdate::findMissingLogos()
{
    Loading& loading = *loading_;
    while (auto station = loading.reader.next()) {
        // Such a logo is never looked for, fetched or shown; the log says why
        // the station has its tile, the window does not.
        if (!cache_.pathFor(station->logoDigest))
            logLine(station->name + ": no logo, as its logo's name is no digest text: " +
                    shownMiddle(station->logoDigest));
        const bool lacks = cache_.lacks(station->logoDigest);
        loading.lacking.push_back(lacks);
        loading.missing += lacks ? 1 : 0;
        loading.stations.push_back(std::move(*station));
        if (sliceIsOver())
            return continueLater(&CatalogueUpdate::findMissingLogos);
    }
    loading.text = {};
    if (loading.missing > 0)
        listener_.progress(0, loading.missing);
    logos_ = std::make_unique<LogoFetches>(
        client_, [this](const std::string& digest) { return makeLogoDownload(digest); },
        [this](LogoFetches::Fetch& fetch) { logoArrived(fetch); });
    loadStations();
}

// Goes through the stations in order, telling each one's steps as it comes
// to it, and starts the transfers of their missing logos, as many at once as
// the logo transfers have room for. It waits where a new logo finds no room,
// and where a station's logo is another's that is still on its way: whether
// that transfer brought it decides the station's steps.
void CatalogueUpdate::loadStations()
{
    Loading& loading = *loading_;
    while (loading.next < loading.stations.size()) {
        const Station& station = loading.stations[loading.next];
        if (loading.lacking[loading.next]) {
            // A logo is fetched once a start, however many stations share it:
            // one that failed would fail again, and a silent server would
            // keep the start waiting once more for each station.
            const auto fetched = loading.fetched.find(station.logoDigest);
            if (fetched == loading.fetched.end()) {
                if (!logos_->hasRoom())
                    return;
                ++loading.next;
                listener_.statusChanged("Processing " + station.name);
                fetchLogo(station);
            } else {
                if (!fetched->second.has_value())
                    return;
                ++loading.next;
                listener_.statusChanged("Processing " + station.name);
                if (!*fetched->second)
                    listener_.statusChanged("Fetching " + station.name);
                listener_.progress(++loading.passed, loading.missing);
            }
        } else {
            ++loading.next;
            listener_.statusChanged("Processing " + station.name);
        }
        if (sliceIsOver())
            return continueLater(&CatalogueUpdate::loadStations);
    }
    if (!logos_->idle())
        return;
    logos_.reset();
    UpdateResult result;
    result.verified = true;
    result.stations = std::move(loading.stations);
    result.heldLogos = std::move(loading.held);
    loading_.reset();
    end(std::move(result));
}

void CatalogueUpdate::fetchLogo(const Station& station)
{
    listener_.statusChanged("Fetching " + station.name);
    loading_->fetched.emplace(station.logoDigest, std::nullopt);
    // Made once a run; should it go missing later, the logo's file cannot be
    // created and the logo is fetched at the next start.
    if (!logoFolderMade_)
        logoFolderMade_ = cache_.makeFolder();
    logos_->start(station.logoDigest, logoUrl(settings_.logoBaseUrl, station.logoDigest));
}

std::unique_ptr<VerifiedDownload> CatalogueUpdate::makeLogoDownload(const std::string& digest)
{
    return std::make_unique<VerifiedDownload>(*cache_.pathFor(digest), LogoCache::kMaxLogoSize,
                                              &loading_->memoryRoom);
}

void CatalogueUpdate::logoArrived(LogoFetches::Fetch& fetch)
{
    Loading& loading = *loading_;
    const bool placed = fetch.download->place(!stepFailure(*fetch.transfer), fetch.digest,
                                              VerifiedDownload::Placement::KeepExisting);
    if (!placed) {
        // A cache that cannot be written is told once, not for every logo.
        if (!fetch.download->couldNotWrite())
            reportStep(*fetch.transfer, fetch.url, fetch.download->failure());
        else if (!std::exchange(logoFolderUnwritableTold_, true))
            listener_.stepFailed(fetch.download->failure() +
                                 "; logos are fetched again at each start");
    }
    // What the cache could not take is shown from memory, this start only.
    auto held = fetch.download->takeHeld();
    loading.fetched[fetch.digest] =
        placed || (held && loading.held->hold(fetch.digest, std::move(*held)));
    listener_.progress(++loading.passed, loading.missing);
    // A walk already due goes on then.
    if (walkPosted_)
        return;
    startSlice();
    loadStations();
}

void CatalogueUpdate::fail(std::exception_ptr error)
{
    UpdateResult result;
    result.error = std::move(error);
    end(std::move(result));
}

void CatalogueUpdate::end(UpdateResult result)
{
    loading_.reset();
    // The listener may destroy the update here: nothing of it is touched after.
    listener_.ended(result);
}

} // namespace quelmor
