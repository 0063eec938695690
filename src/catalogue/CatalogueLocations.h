#pragma once

#include <string>

namespace quelmor {

// Where a launcher keeps its files: the settings file and the control file are
// addressed relative to the working folder, the logo cache lies beside the
// program file.
struct CatalogueLocations
{
    std::string settingsFile = "./distribute.url";
    std::string controlFile = "quelmor.ctl";
    std::string logoFolder;

    static CatalogueLocations forProgramIn(const std::string& programFolder)
    {
        CatalogueLocations locations;
        locations.logoFolder = programFolder + "/images";
        return locations;
    }
};

} // namespace quelmor
