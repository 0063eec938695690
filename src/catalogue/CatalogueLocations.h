// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueFileNames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

// Where a launcher keeps its files: the settings file, the control file beside
// it, and the logo cache.
struct CatalogueLocations
{
    std::string settingsFile = "./" + kSettingsFileName;
    std::string controlFile = kControlFileName;
    std::string logoFolder;
    // Where a settings file was looked for, in order.
    std::vector<std::string> settingsSearched{settingsFile};

    // The settings and control files in the working folder, the logo cache
    // beside the program file, whoever may write there.
    static CatalogueLocations forProgramIn(const std::string& programFolder)
    {
        CatalogueLocations locations;
        locations.logoFolder = programFolder + "/" + kLogoFolderName;
        return locations;
    }
};

// What the locations depend on besides the working folder, as the system
// tells them to the program (the front end asks it). Values are as the
// environment gives them; an unset variable is empty.
struct Surroundings
{
    // Whose rules say where a user's own files go.
    enum class Convention
    {
        Xdg,    // the XDG base directories, below $HOME
        Windows // the roaming and the local application data folders
    };
    Convention convention = Convention::Xdg;
    std::string programFolder; // the folder of the running program file
    std::string home;          // $HOME
    std::string configHome;    // $XDG_CONFIG_HOME
    std::string cacheHome;     // $XDG_CACHE_HOME
    std::string appData;       // %APPDATA%
    std::string localAppData;  // %LOCALAPPDATA%
};

// What a start without a settings file tells, a line each: where one was
// looked for, and how the publisher's is installed.
std::vector<std::string> missingSettingsLines(const CatalogueLocations& locations);

// Where this user's own distribution settings go: $XDG_CONFIG_HOME/quelmor/
// distribute.url (~/.config by default), or %APPDATA%\Quelmor\distribute.url
// on Windows; none without a usable folder for them.
std::optional<std::string> userDistributionSettingsFile(const Surroundings& surroundings);

// Where this user's player settings are: quelmor.conf beside the user's own
// distribution settings.
std::optional<std::string> userPlayerConfigFile(const Surroundings& surroundings);

// Whether this user may make files in a folder, as the system says.
using WriteCheck = std::function<bool(const std::string& folder)>;

// The settings file is ./distribute.url when the working folder holds one, as
// it always was; otherwise the user's own (userDistributionSettingsFile) when
// that exists, and the control file is then kept beside it. With neither, the
// working folder's names stand, so the start fails as it always did.
//
// The logo cache stays images/ beside the program file while the user may
// write there (the images folder when it exists, else the program's folder),
// so a copy run from a folder of its own keeps its logos with it. An installed
// program, which no user may write beside, caches in $XDG_CACHE_HOME/quelmor/
// images (~/.cache by default), or %LOCALAPPDATA%\Quelmor\images on Windows,
// which is made when the first logo is fetched. Without a usable folder for
// that either, images/ beside the program it is.
//
// A variable that holds a relative path is ignored, as the XDG base
// directories say; Windows' folders are taken only as absolute paths too.
CatalogueLocations locateCatalogue(const Surroundings& surroundings, const WriteCheck& mayWriteIn);

} // namespace quelmor
