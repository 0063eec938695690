#pragma once

#include <string>

class QLabel;

namespace quelmor {

// One catalogue entry.
struct Station
{
    // Shows "Processing " and the name on the label; NeedsLogo is set when the
    // logo digest text has a logo path and no file is there yet.
    Station(QLabel* statusLabel, std::string name, std::string logoDigest, std::string streamUrl,
            bool& NeedsLogo);

    std::string LogoDigest;
    std::string StreamUrl;
    std::string Name;
};

} // namespace quelmor
