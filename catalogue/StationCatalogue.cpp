// Loading the station catalogue from the control file's lines, and fetching
// the logos that are not in the cache yet.
#include "ControlFile.h"
#include "Controller.h"
#include "FileHandle.h"
#include "HttpCli.h"
#include "LogoCache.h"
#include "LogoPublish.h"
#include "Md5.h"
#include "Station.h"
#include "StatusText.h"
#include "StringList.h"

#include <QDir>
#include <utility>

namespace quelmor {

void Controller::LoadStations(const StringList& lines)
{
    for (auto& entry : ReadControlEntries(lines)) {
        bool needsLogo = false;
        auto station = std::make_unique<Station>(StatusLabel, entry.name, entry.logoDigest,
                                                 entry.streamUrl, needsLogo);
        if (needsLogo)
            FetchLogo(entry.name, entry.logoDigest);
        Stations_.push_back({std::move(entry.name), std::move(station)});
    }
}

void Controller::FetchLogo(const std::string& name, const std::string& logoDigest)
{
    ShowStatus(StatusLabel, "Fetching " + name);
    const auto logoPath = LogoPath(logoDigest);
    if (!logoPath)
        return;
    // Made once a run; should it go missing later, the logo's file cannot be
    // created and the logo is fetched at the next start.
    if (!LogoFolderMade)
        LogoFolderMade = QDir().mkpath(QString::fromStdString(LogoFolder()));

    // The body goes to a file beside the logo path and takes the logo's name
    // only when it is the logo: an error page or a broken transfer must not
    // stay in the cache, where a present file is never fetched again.
    const std::string partial = PartialLogoPath(*logoPath);
    // The file is judged by the digest of the bytes written to it as they
    // arrive, which spares reading it back.
    TargetFile = partial;
    TargetCreated = false;
    ReceivedDigest.emplace();
    ReceivedShort = false;
    const bool transferred = Transfer(LogoUrl(logoDigest)) && Client->StatusCode() < 400;
    FileSink.reset();
    MD5Context received = *std::exchange(ReceivedDigest, std::nullopt);
    if (!TargetCreated)
        return;
    MD5Digest digest{};
    MD5Final(received, digest);
    PublishLogo(partial, *logoPath,
                transferred && !ReceivedShort && MD5Print(digest) == logoDigest);
}

} // namespace quelmor
