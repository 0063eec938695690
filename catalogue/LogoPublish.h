#pragma once

#include <string>

namespace quelmor {

// Where a logo is received before it is known to be complete.
std::string PartialLogoPath(const std::string& logoPath);

// Gives the received file the logo's name when `complete`, never replacing a
// file already there, and removes the received file in every case.
void PublishLogo(const std::string& partialPath, const std::string& logoPath, bool complete);

} // namespace quelmor
