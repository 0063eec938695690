// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quelmor {

// A file that could not be opened or read; the message is the file's name and
// the system's reason, as md5sum words it ("abc: No such file or directory").
class FileError : public Error
{
public:
    FileError(const std::string& name, const std::string& reason, bool missing);

    // Nothing is at the name: the one failure --ignore-missing passes over.
    bool missing() const { return missing_; }

private:
    bool missing_;
};

// A file opened for reading by the name a user gave; "-" is standard input,
// which is read but never closed. Each platform opens and reads it its own
// way (linux/, windows/), and reads a named file front to back.
class InputFile
{
public:
    // Raises FileError when the file cannot be opened.
    explicit InputFile(const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes into the buffer: how many, 0 at the end.
    // Raises FileError when reading fails (a folder fails here on Linux).
    std::size_t read(void* buffer, std::size_t size) const;

    const std::string& name() const { return name_; }
    // The name for messages: standard input is called so, not "-".
    std::string displayName() const;

private:
    struct Source; // the platform's open file
    std::string name_;
    std::unique_ptr<Source> source_;
};

// Whether a name the user gave stands for standard input.
bool isStandardInput(const std::string& name);

} // namespace quelmor
