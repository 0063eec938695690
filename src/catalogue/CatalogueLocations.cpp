// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueLocations.h"

#include "platform/Files.h"

#include <optional>
#include <string_view>

namespace quelmor {
namespace {

// The launcher's own folder below the user's config and cache folders.
const std::string kOwnFolderName = "quelmor";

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

} // namespace

std::optional<std::string> userDistributionSettingsFile(const Surroundings& surroundings)
{
    const auto config = baseFolder(surroundings.configHome, surroundings.home, ".config");
    if (!config)
        return std::nullopt;
    return *config + "/" + kOwnFolderName + "/" + kSettingsFileName;
}

CatalogueLocations locateCatalogue(const Surroundings& surroundings, const WriteCheck& mayWriteIn)
{
    CatalogueLocations locations;
    if (!fileExists(locations.settingsFile)) {
        if (const auto config = baseFolder(surroundings.configHome, surroundings.home, ".config")) {
            const std::string folder = *config + "/" + kOwnFolderName + "/";
            locations.settingsSearched.push_back(folder + kSettingsFileName);
            if (fileExists(folder + kSettingsFileName)) {
                locations.settingsFile = folder + kSettingsFileName;
                locations.controlFile = folder + kControlFileName;
            }
        }
    }

    // A program file that cannot be found leaves the cache to the home folder.
    const std::string& program = surroundings.programFolder;
    const std::string besideProgram =
        program.empty() ? kLogoFolderName : program + "/" + kLogoFolderName;
    // Where the launcher writes: into images/ when it is there, else into the
    // program's folder, where it makes images/.
    const std::string& written = pathExists(besideProgram) ? besideProgram : program;
    const auto cache = baseFolder(surroundings.cacheHome, surroundings.home, ".cache");
    if ((!program.empty() && mayWriteIn(written)) || !cache)
        locations.logoFolder = besideProgram;
    else
        locations.logoFolder = *cache + "/" + kOwnFolderName + "/" + kLogoFolderName;
    return locations;
}

} // namespace quelmor
