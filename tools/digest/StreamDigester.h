// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"

#include <memory>
#include <string>

namespace quelmor {

class InputFile;

// Digests files by reading them in large pieces into one buffer that serves
// every file, so a file of any size takes the same memory.
class StreamDigester
{
public:
    StreamDigester();

    // The digest of all that is left to read of the file. Raises FileError
    // when reading fails.
    Md5Digest digest(const InputFile& file);
    // Opens the file by name first ("-" is standard input); raises FileError
    // when it cannot be opened or read.
    Md5Digest digest(const std::string& name);

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
};

} // namespace quelmor
