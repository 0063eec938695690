// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace quelmor {

// What the settings file distribute.url tells a launcher: where the catalogue
// is served, and how its grid and window look.
struct DistributionSettings
{
    std::string controlFileUrl;
    std::string digestUrl;
    std::string logoBaseUrl; // the logo's digest text and ".jpg" are appended to it
    std::int32_t gridColumns = 1;
    std::int32_t gridRows = 3;
    std::string windowCaption;
};

// Lines 1 to 6 of the file are the six settings, in the order above; later
// lines are ignored. Text lines are taken whole, cut at 255 bytes. A number line
// is read as white space, a sign and decimal digits up to the first other
// character; a line without a digit, or whose number does not fit in 32 bits,
// keeps the default. No file at the path gives the defaults. Raises OpenError
// when the file exists but cannot be opened, and ListIndexError "List index out
// of bounds (%d)" when it has fewer than six lines.
DistributionSettings readDistributionSettings(const std::string& path);

} // namespace quelmor
