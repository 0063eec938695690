// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"

namespace quelmor {

// The surroundings of the running program, as Linux tells them: its program
// file's folder from /proc, and the home and XDG folders from the environment.
Surroundings surroundingsOfThisProcess();

// Where this program's catalogue is for this user in the working folder.
CatalogueLocations locateThisCatalogue();

} // namespace quelmor
