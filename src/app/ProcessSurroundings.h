// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/SettingsInstall.h"

#include <cstdint>
#include <string>

namespace quelmor {

// The surroundings of the running program, as Linux tells them: its program
// file's folder from /proc, and the home and XDG folders from the environment.
Surroundings surroundingsOfThisProcess();

// Where this program's catalogue is for this user in the working folder.
CatalogueLocations locateThisCatalogue();

// A settings file to install, read as Linux can without waiting on it: only
// a regular file, opened without following a FIFO or a device.
SourceRead readSettingsSource(const std::string& path, std::uint64_t limit);

} // namespace quelmor
