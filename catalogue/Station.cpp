/*
 * Fills in a station and tells the caller through NeedsLogo whether to fetch its logo.
 */
#include "Station.h"

#include "FileHandle.h"
#include "LogoCache.h"
#include "StatusText.h"

namespace quelmor {

Station::Station(QLabel* statusLabel, std::string name, std::string logoDigest,
                 std::string streamUrl, bool& NeedsLogo)
{
    // Must precede the moves below, which leave the parameters unspecified.
    ShowStatus(statusLabel, "Processing " + name);
    Name = std::move(name);
    LogoDigest = std::move(logoDigest);
    StreamUrl = std::move(streamUrl);
    const auto path = LogoPath(LogoDigest);
    NeedsLogo = path && !fileExists(*path);
}

} // namespace quelmor
