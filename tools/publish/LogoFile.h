#pragma once

#include "tools/publish/RegularFile.h"

#include <string>

namespace quelmor {

// A logo ready to publish: its bytes and the digest text that names it.
struct Logo
{
    std::string digest;
    std::string bytes;
    FileIdentity identity; // of the file it was read from
    int width = 0;
    int height = 0;
};

// Reads the file and checks it with the JPEG layer the launcher shows logos
// with, decoding the whole picture. Raises Error, its message naming the file
// by the path tried, when the file cannot be read, is no regular file, is
// larger than the launcher takes, or holds no picture the launcher shows
// whole: a fatal JPEG error, or any warning of the decoder (a file cut short
// shows grey where its data ends).
Logo loadLogo(const std::string& path);

} // namespace quelmor
