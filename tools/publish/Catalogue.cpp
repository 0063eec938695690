// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/Catalogue.h"

#include "catalogue/ControlFile.h"
#include "tools/publish/ControlFileText.h"
#include "tools/publish/DistributeUrlText.h"
#include "tools/publish/LogoFile.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/PublishOptions.h"
#include "tools/publish/StationsFile.h"
#include "tools/publish/StreamUrls.h"

#include <algorithm>
#include <filesystem>

namespace quelmor {
namespace {

// The stations file is read whole. As large as the largest control file
// launchers take, it has room for far more stations than a catalogue holds
// (100,000 stations with long names and URLs take some 30 MiB).
constexpr SizeLimit kStationsFileLimit = {kMaxControlFileSize,
                                          "the size of the largest control file launchers take"};

// The size of a logo control in the launcher's grid.
constexpr int kLogoWidth = 192;
constexpr int kLogoHeight = 64;

std::string located(const std::string& stationsFile, int number, const std::string& text)
{
    return stationsFile + ":" + std::to_string(number) + ": " + text;
}

// "FILE:LINE: text", in line order, whether a line failed on its form or on its logo.
std::vector<std::string> locatedProblems(const std::string& stationsFile,
                                         std::vector<LineProblem> problems)
{
    std::ranges::stable_sort(problems, {}, &LineProblem::number);
    std::vector<std::string> lines;
    for (const auto& problem : problems)
        lines.push_back(located(stationsFile, problem.number, problem.text));
    return lines;
}

// As many rows as the stations fill, up to what a screen shows.
int filledRows(std::size_t stations, int columns)
{
    const auto perRow = static_cast<std::size_t>(columns);
    const std::size_t rows = (stations + perRow - 1) / perRow;
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, kMaxRows));
}

StationsFile readStations(const std::string& path, Catalogue& catalogue)
{
    RegularFile text;
    try {
        text = readRegularFile(path, kStationsFileLimit);
    } catch (const UnreadableFile& error) {
        throw InputError({"the stations file '" + path + "' " + error.message()});
    }
    catalogue.inputs.push_back({path, text.identity});
    StationsFile stations = parseStationsFile(text.bytes);
    for (const auto& warning : stations.warnings)
        catalogue.notes.push_back(located(path, warning.number, "warning: " + warning.text));
    return stations;
}

} // namespace

Catalogue prepareCatalogue(const PublishOptions& options)
{
    Catalogue catalogue;
    StationsFile stations = readStations(options.stationsFile, catalogue);

    std::vector<PublishedStation> published;
    const std::filesystem::path logoFolder =
        std::filesystem::path(options.stationsFile).parent_path();
    for (const StationLine& station : stations.stations) {
        // Relative to the stations file, and named in messages as tried.
        const std::string path = (logoFolder / station.logoFile).string();
        if (!isPublishableStreamUrl(station.streamUrl))
            stations.problems.push_back(
                {station.number, "the stream URL is " + std::string(kNotANetworkAddress)});
        try {
            Logo logo = checkLogo(path);
            if (logo.width != kLogoWidth || logo.height != kLogoHeight)
                catalogue.notes.push_back(located(
                    options.stationsFile, station.number,
                    "note: the logo '" + path + "' is " + std::to_string(logo.width) + " by " +
                        std::to_string(logo.height) +
                        " pixels; the launcher shows 192 by 64 pixels of it from the top left"));
            published.push_back({station.name, logo.digest, station.streamUrl});
            catalogue.inputs.push_back({path, logo.identity});
            catalogue.logos.emplace(logo.digest, std::move(logo));
        } catch (const Error& error) {
            stations.problems.push_back({station.number, error.message()});
        }
    }
    if (!stations.problems.empty())
        throw InputError(locatedProblems(options.stationsFile, std::move(stations.problems)));
    // An empty stations file is more often a mistake (a wrong name, a file
    // being written) than a catalogue meant to show nothing, and publishing
    // it would empty the grid of every launcher.
    if (published.empty() && !options.allowEmpty)
        throw InputError({"the stations file '" + options.stationsFile +
                          "' names no station; publishing it would leave launchers an empty "
                          "catalogue (--allow-empty publishes it all the same)"});

    catalogue.stations = published.size();
    catalogue.controlFile = controlFileText(published);
    if (catalogue.controlFile.size() > kMaxControlFileSize)
        throw InputError({"the control file would be " +
                          std::to_string(catalogue.controlFile.size()) +
                          " bytes long, and launchers take no control file larger than " +
                          std::to_string(kMaxControlFileSize) + " bytes"});
    catalogue.digestFile = digestFileText(catalogue.controlFile);
    if (options.baseUrl)
        catalogue.distributeUrl =
            distributeUrlText({*options.baseUrl, options.columns,
                               options.rows.value_or(filledRows(published.size(), options.columns)),
                               options.caption});
    return catalogue;
}

} // namespace quelmor
