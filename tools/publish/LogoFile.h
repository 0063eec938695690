#pragma once

#include <string>

namespace quelmor {

// A logo ready to publish: its bytes and the digest text that names it.
struct Logo
{
    std::string digest;
    std::string bytes;
    int width = 0;
    int height = 0;
};

// Reads the file and checks it with the JPEG layer the launcher shows logos
// with. Raises Error, its message naming the file as `shownName` says, when
// the file cannot be read or holds no picture the launcher can show.
Logo loadLogo(const std::string& path, const std::string& shownName);

} // namespace quelmor
