#pragma once

#include <optional>
#include <string>

namespace quelmor {

// What the command line of quelmor-publish asks for.
struct PublishOptions
{
    bool help = false;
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
