#pragma once

#include <string>

namespace quelmor {

// A whole file's bytes, or the system's error number when it could not be read.
struct FileContents
{
    std::string bytes;
    int error = 0;
};

// Reads a regular file whole; a folder gives EISDIR rather than empty contents.
FileContents readWholeFile(const std::string& path);

} // namespace quelmor
