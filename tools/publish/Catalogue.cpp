#include "tools/publish/Catalogue.h"

#include "core/Files.h"
#include "tools/publish/ControlFileText.h"
#include "tools/publish/DistributeUrlText.h"
#include "tools/publish/LogoFile.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/PublishOptions.h"
#include "tools/publish/StationsFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace quelmor {
namespace {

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

} // namespace

Catalogue prepareCatalogue(const PublishOptions& options)
{
    const FileContents text = readWholeFile(options.stationsFile);
    if (text.error != 0)
        throw InputError({"cannot read the stations file '" + options.stationsFile +
                          "': " + std::strerror(text.error)});
    StationsFile stations = parseStationsFile(text.bytes);

    Catalogue catalogue;
    std::vector<PublishedStation> published;
    const std::filesystem::path logoFolder =
        std::filesystem::path(options.stationsFile).parent_path();
    for (const StationLine& station : stations.stations) {
        try {
            Logo logo = loadLogo((logoFolder / station.logoFile).string(), station.logoFile);
            if (logo.width != kLogoWidth || logo.height != kLogoHeight)
                catalogue.notes.push_back(located(
                    options.stationsFile, station.number,
                    "note: the logo '" + station.logoFile + "' is " + std::to_string(logo.width) +
                        " by " + std::to_string(logo.height) +
                        " pixels; the launcher shows 192 by 64 pixels of it from the top left"));
            published.push_back({station.name, logo.digest, station.streamUrl});
            catalogue.logos.emplace(logo.digest, std::move(logo.bytes));
        } catch (const Error& error) {
            stations.problems.push_back({station.number, error.message()});
        }
    }
    if (!stations.problems.empty())
        throw InputError(locatedProblems(options.stationsFile, std::move(stations.problems)));

    catalogue.controlFile = controlFileText(published);
    catalogue.digestFile = digestFileText(catalogue.controlFile);
    if (options.baseUrl)
        catalogue.distributeUrl =
            distributeUrlText({*options.baseUrl, options.columns,
                               options.rows.value_or(filledRows(published.size(), options.columns)),
                               options.caption});
    return catalogue;
}

} // namespace quelmor
