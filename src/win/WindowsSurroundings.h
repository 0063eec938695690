// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/SettingsInstall.h"

#include <cstdint>
#include <string>

namespace quelmor::win {

// Where this process's files are, as Windows tells it: the program's folder,
// %APPDATA% and %LOCALAPPDATA%.
quelmor::Surroundings surroundingsOfThisProcess();

// Whether this user may make files in the folder: found by making one there,
// which goes again at once, since Windows' access rules (ACLs, a read-only
// medium, a folder that virtualises writes) are told by nothing simpler.
bool userMayWriteIn(const std::string& folder);

// Where this process finds its catalogue's files.
CatalogueLocations locateThisCatalogue();

// A settings file to install, read as Windows can: only a regular file, held
// against writers while it is read.
SourceRead readSettingsSource(const std::string& path, std::uint64_t limit);

// The user's temporary folder, ending in a separator.
std::string temporaryFolder();

} // namespace quelmor::win
