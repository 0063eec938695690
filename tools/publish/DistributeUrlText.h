#pragma once

#include <string>

namespace quelmor {

// What a launcher needs to find a published catalogue.
struct DistributeSettings
{
    std::string baseUrl; // the catalogue folder's URL, ending in "/"
    int columns = 1;
    int rows = 1;
    std::string caption;
};

// The folder URL with the "/" the launcher's logo base URL must end in.
std::string withFinalSlash(std::string url);

// Raises UsageError when a line would not reach the launcher as written: a
// text setting longer than the 255 bytes it keeps, a line break, a caption not
// in UTF-8, or a grid size below 1.
void checkDistributeSettings(const DistributeSettings& settings);

// The six lines of distribute.url, each ending in CR LF: the control-file URL,
// the digest URL, the logo base URL, columns, rows and the window caption.
std::string distributeUrlText(const DistributeSettings& settings);

} // namespace quelmor
