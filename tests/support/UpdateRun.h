// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueUpdate.h"

#include <chrono>

// Starts the update and runs the event loop until it has finished; a result
// that failed the test when it did not finish in time.
quelmor::UpdateResult runUpdate(quelmor::CatalogueUpdate& update,
                                std::chrono::milliseconds patience = std::chrono::seconds(40));
