// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace quelmor {

// What the command line of quelmor-publish asks for.
struct PublishOptions
{
    bool help = false;
    bool version = false;
    bool quiet = false;      // no summary line
    bool dryRun = false;     // find what would change, and change nothing
    bool allowEmpty = false; // a stations file without stations may be published
    // --check: the folder or URL of a published catalogue to check, in place
    // of publishing. A URL is checked as it is served, ending in "/".
    std::optional<std::string> checkTarget;
    std::string stationsFile;
    std::string outputFolder;
    // The rest only matter for distribute.url, which is written only with a base URL.
    std::optional<std::string> baseUrl; // ends in "/"
    int columns = 1;
    std::optional<int> rows; // none: as many as the stations fill
    std::string caption = "Quelmor";
};

// Raises UsageError for a command line that cannot be understood.
PublishOptions parsePublishOptions(int argc, const char* const argv[]);

std::string publishHelpText();

} // namespace quelmor
