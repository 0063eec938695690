// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueLocations.h"

#include "platform/Files.h"

#include <optional>
#include <string_view>

namespace quelmor {
namespace {

// The launcher's own folder below the user's config and cache folders.
const std::string kOwnFolderName = "quelmor";
// ... and below Windows' application data folders, named as programs name
// theirs there.
const std::string kOwnWindowsFolderName = "Quelmor";
const std::string kPlayerConfigFileName = "quelmor.conf";

// An XDG base folder: the variable when it holds an absolute path, else its
// default below the home folder; none when the home folder is not absolute
// either, since a relative one would land wherever the program was started.
std::optional<std::string> baseFolder(const std::string& value, const std::string& home,
                                      std::string_view belowHome)
{
    if (isAbsolutePath(value))
        return value;
    if (isAbsolutePath(home))
        return home + "/" + std::string(belowHome);
    return std::nullopt;
}

// The launcher's own folder among the user's settings, or among the files
// the user's machine keeps for it (its cache), with the separator that goes
// after it.
std::optional<std::string> ownFolder(const Surroundings& surroundings, bool forSettings)
{
    if (surroundings.convention == Surroundings::Convention::Windows) {
        const std::string& base = forSettings ? surroundings.appData : surroundings.localAppData;
        if (!isAbsoluteWindowsPath(base))
            return std::nullopt;
        return base + "\\" + kOwnWindowsFolderName + "\\";
    }
    const auto base = forSettings
                          ? baseFolder(surroundings.configHome, surroundings.home, ".config")
                          : baseFolder(surroundings.cacheHome, surroundings.home, ".cache");
    if (!base)
        return std::nullopt;
    return *base + "/" + kOwnFolderName + "/";
}

} // namespace

std::vector<std::string> missingSettingsLines(const CatalogueLocations& locations)
{
    std::string searched;
    for (const std::string& place : locations.settingsSearched)
        searched += (searched.empty() ? "" : " or ") + place;
    return {"no settings file: none at " + searched,
            "install the publisher's " + kSettingsFileName + " as " +
                locations.settingsSearched.back() +
                " with: quelmor --install-settings FILE-OR-ADDRESS"};
}

std::optional<std::string> userDistributionSettingsFile(const Surroundings& surroundings)
{
    const auto folder = ownFolder(surroundings, true);
    if (!folder)
        return std::nullopt;
    return *folder + kSettingsFileName;
}

std::optional<std::string> userPlayerConfigFile(const Surroundings& surroundings)
{
    const auto folder = ownFolder(surroundings, true);
    if (!folder)
        return std::nullopt;
    return *folder + kPlayerConfigFileName;
}

CatalogueLocations locateCatalogue(const Surroundings& surroundings, const WriteCheck& mayWriteIn)
{
    CatalogueLocations locations;
    if (!fileExists(locations.settingsFile)) {
        if (const auto folder = ownFolder(surroundings, true)) {
            locations.settingsSearched.push_back(*folder + kSettingsFileName);
            if (fileExists(*folder + kSettingsFileName)) {
                locations.settingsFile = *folder + kSettingsFileName;
                locations.controlFile = *folder + kControlFileName;
            }
        }
    }

    // A program file that cannot be found leaves the cache to the home folder.
    const std::string& program = surroundings.programFolder;
    const char* separator =
        surroundings.convention == Surroundings::Convention::Windows ? "\\" : "/";
    const std::string besideProgram =
        program.empty() ? kLogoFolderName : program + separator + kLogoFolderName;
    // Where the launcher writes: into images/ when it is there, else into the
    // program's folder, where it makes images/.
    const std::string& written = pathExists(besideProgram) ? besideProgram : program;
    const auto cache = ownFolder(surroundings, false);
    if ((!program.empty() && mayWriteIn(written)) || !cache)
        locations.logoFolder = besideProgram;
    else
        locations.logoFolder = *cache + kLogoFolderName;
    return locations;
}

} // namespace quelmor
