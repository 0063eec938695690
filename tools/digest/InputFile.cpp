// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quelmor {
namespace {

bool isStandardInput(const std::string& name)
{
    return name == "-";
}

} // namespace

FileError::FileError(const std::string& name, int error)
    : Error(name + ": " + std::strerror(error)), error_(error)
{}

InputFile::InputFile(const std::string& name) : name_(name)
{
    if (isStandardInput(name_)) {
        fd_ = STDIN_FILENO;
        return;
    }
    // A folder opens; reading it then fails with the reason the user should see.
    owned_ = FileDescriptor(::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!owned_.isOpen())
        throw FileError(name_, errno);
    fd_ = owned_.get();
}

std::string InputFile::displayName() const
{
    return isStandardInput(name_) ? std::string("standard input") : name_;
}

} // namespace quelmor
