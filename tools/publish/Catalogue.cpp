// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/Catalogue.h"

#include "catalogue/ControlFile.h"
#include "tools/publish/ControlFileText.h"
#include "tools/publish/DistributeUrlText.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/PublishOptions.h"
#include "tools/publish/StationsFile.h"
#include "tools/publish/StreamUrls.h"

#include <algorithm>
#include <filesystem>

namespace quelmor {
namespace {

// The stations file is read line by line, so its size costs no memory; but a
// larger one makes a control file larger than launchers take, or is no
// stations file at all.
constexpr SizeLimit kStationsFileLimit = {kMaxControlFileSize,
                                          "the size of the largest control file launchers take"};

// The size of a logo control in the launcher's grid.
constexpr int kLogoWidth = 192;
constexpr int kLogoHeight = 64;

std::string located(const std::string& stationsFile, int number, const std::string& text)
{
    return stationsFile + ":" + std::to_string(number) + ": " + text;
}

// As many rows as the stations fill, up to what a screen shows.
int filledRows(std::size_t stations, int columns)
{
    const auto perRow = static_cast<std::size_t>(columns);
    const std::size_t rows = (stations + perRow - 1) / perRow;
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, kMaxRows));
}

StationsReader openStations(const std::string& path)
{
    try {
        return StationsReader(path, kStationsFileLimit);
    } catch (const UnreadableFile& error) {
        throw InputError({"the stations file '" + path + "' " + error.message()});
    }
}

std::optional<LineReading> nextLine(StationsReader& stations, const std::string& path)
{
    try {
        return stations.next();
    } catch (const UnreadableFile& error) {
        throw InputError({"the stations file '" + path + "' " + error.message()});
    }
}

} // namespace

Catalogue::Catalogue(const std::string& path)
    : logos(std::filesystem::path(path).parent_path()), stationsFile(path)
{}

std::optional<std::string> Catalogue::inputAt(const FileIdentity& identity) const
{
    if (identity == stationsFileIdentity)
        return stationsFile;
    return logos.pathOf(identity);
}

Catalogue prepareCatalogue(const PublishOptions& options, const NoteSink& note)
{
    const std::string& path = options.stationsFile;
    StationsReader stations = openStations(path);
    Catalogue catalogue(path);
    catalogue.stationsFileIdentity = stations.identity();

    // Once a line has a problem nothing is published, and the control file
    // is only measured; past the launchers' limit it is no longer written.
    std::vector<std::string> problems;
    std::uint64_t controlFileSize = 0;
    const auto problem = [&](int number, const std::string& text) {
        problems.push_back(located(path, number, text));
    };
    while (const auto line = nextLine(stations, path)) {
        if (line->warning)
            note(located(path, line->warning->number, "warning: " + line->warning->text));
        for (const LineProblem& found : line->problems)
            problem(found.number, found.text);
        if (!line->station)
            continue;
        const StationLine& station = *line->station;
        if (!isPublishableStreamUrl(station.streamUrl))
            problem(station.number, "the stream URL is " + std::string(kNotANetworkAddress));
        std::string logoDigest;
        try {
            const LogoSet::Checked logo = catalogue.logos.add(station.logoFile);
            if (logo.size != QSize(kLogoWidth, kLogoHeight))
                note(located(path, station.number,
                             "note: the logo '" + catalogue.logos.pathTried(station.logoFile) +
                                 "' is " + std::to_string(logo.size.width()) + " by " +
                                 std::to_string(logo.size.height()) +
                                 " pixels; the launcher shows 192 by 64 pixels of it from the "
                                 "top left"));
            logoDigest = digestText(catalogue.logos.digest(logo.logo));
        } catch (const Error& error) {
            problem(station.number, error.message());
        }
        if (!problems.empty())
            continue;
        ++catalogue.stations;
        const std::string entry = controlFileEntry({station.name, logoDigest, station.streamUrl});
        controlFileSize += entry.size();
        if (controlFileSize <= kMaxControlFileSize)
            catalogue.controlFile.append(entry);
    }
    if (!problems.empty())
        throw InputError(std::move(problems));
    // An empty stations file is more often a mistake (a wrong name, a file
    // being written) than a catalogue meant to show nothing, and publishing
    // it would empty the grid of every launcher.
    if (catalogue.stations == 0 && !options.allowEmpty)
        throw InputError({"the stations file '" + path +
                          "' names no station; publishing it would leave launchers an empty "
                          "catalogue (--allow-empty publishes it all the same)"});
    if (controlFileSize > kMaxControlFileSize)
        throw InputError({"the control file would be " + std::to_string(controlFileSize) +
                          " bytes long, and launchers take no control file larger than " +
                          std::to_string(kMaxControlFileSize) + " bytes"});

    catalogue.controlFile.finish();
    catalogue.digestFile = digestFileText(catalogue.controlFile.digest());
    if (options.baseUrl)
        catalogue.distributeUrl = distributeUrlText(
            {*options.baseUrl, options.columns,
             options.rows.value_or(filledRows(catalogue.stations, options.columns)),
             options.caption});
    return catalogue;
}

} // namespace quelmor
