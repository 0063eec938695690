// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"
#include "platform/linux/FileDescriptor.h"

#include <string>

namespace quelmor {

// A file that could not be opened or read; the message is the file's name and
// the system's reason.
class FileError : public Error
{
public:
    FileError(const std::string& name, int error);

    // The system's error number.
    int error() const { return error_; }

private:
    int error_;
};

// A file opened for reading by the name a user gave; "-" is standard input,
// which is read but never closed.
class InputFile
{
public:
    // Raises FileError when the file cannot be opened.
    explicit InputFile(const std::string& name);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // The name for messages: standard input is called so, not "-".
    std::string displayName() const;

private:
    std::string name_;
    FileDescriptor owned_; // none for standard input, which stays open
    int fd_ = -1;
};

} // namespace quelmor
