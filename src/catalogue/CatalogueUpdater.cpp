#include "catalogue/CatalogueUpdater.h"

#include "catalogue/ControlFile.h"
#include "catalogue/VerifiedDownload.h"
#include "core/EventPump.h"
#include "core/Termination.h"
#include "digest/FileCheck.h"
#include "net/HttpError.h"
#include "net/MemorySink.h"

namespace quelmor {
namespace {

// The digest answer's first characters are the expected digest text.
constexpr std::size_t kDigestTextLength = 32;

// A digest text is 32 characters; this one can never equal one.
const std::string kMatchesNothing = "no digest text";

} // namespace

CatalogueUpdater::CatalogueUpdater(DistributionSettings settings, std::string controlFile,
                                   LogoCache cache)
    : settings_(std::move(settings)), controlFile_(std::move(controlFile)), cache_(std::move(cache))
{}

UpdateResult CatalogueUpdater::run()
{
    const std::string expected = fetchExpectedDigest();
    auto stations = loadVerifiedStations(expected);
    if (!stations) {
        fetchControlFile(expected);
        stations = loadVerifiedStations(expected);
    }
    if (!stations)
        return {};
    return {true, std::move(*stations)};
}

bool CatalogueUpdater::fetch(const std::string& url, DocumentSink& sink)
{
    try {
        return client_.get(url, sink) < 400;
    } catch (const HttpError&) {
        return false;
    }
}

std::string CatalogueUpdater::fetchExpectedDigest()
{
    emit statusChanged("Checking for updates");
    MemorySink answer(kDigestTextLength);
    fetch(settings_.digestUrl, answer);
    return answer.bytes().size() == kDigestTextLength ? answer.bytes() : kMatchesNothing;
}

void CatalogueUpdater::fetchControlFile(const std::string& expectedDigest)
{
    emit statusChanged("Fetching updates");
    // Only the control file the digest text names replaces the stored one: an
    // error page or a broken transfer must not take the place of a good file.
    // The digest text alone decides: bytes that match it are the whole file,
    // however the transfer ended.
    VerifiedDownload file(controlFile_, kMaxControlFileSize);
    fetch(settings_.controlFileUrl, file);
    file.place(true, expectedDigest, VerifiedDownload::Placement::Replace);
}

std::optional<std::vector<Station>>
CatalogueUpdater::loadVerifiedStations(const std::string& expectedDigest)
{
    const auto text = readVerifiedFile(controlFile_, expectedDigest, kMaxControlFileSize);
    if (!text)
        return std::nullopt;
    return loadStations(*text);
}

std::vector<Station> CatalogueUpdater::loadStations(std::string_view controlText)
{
    std::vector<Station> stations;
    ControlFileReader reader(controlText);
    EventPump pump;
    while (auto station = reader.next()) {
        // A program that is ending shows no catalogue: the rest is not loaded.
        if (terminateRequested())
            break;
        pump.pumpIfDue();
        emit statusChanged("Processing " + station->name);
        if (cache_.lacks(station->logoDigest))
            fetchLogo(*station);
        stations.push_back(std::move(*station));
    }
    return stations;
}

void CatalogueUpdater::fetchLogo(const Station& station)
{
    emit statusChanged("Fetching " + station.name);
    // Made once a run; should it go missing later, the logo's file cannot be
    // created and the logo is fetched at the next start.
    if (!logoFolderMade_)
        logoFolderMade_ = cache_.makeFolder();
    VerifiedDownload logo(*cache_.pathFor(station.logoDigest), LogoCache::kMaxLogoSize);
    logo.place(fetch(logoUrl(settings_.logoBaseUrl, station.logoDigest), logo), station.logoDigest,
               VerifiedDownload::Placement::KeepExisting);
}

} // namespace quelmor
