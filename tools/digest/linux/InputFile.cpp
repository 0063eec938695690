// SPDX-License-Identifier: GPL-3.0-or-later
// Files read through their descriptors.
#include "tools/digest/InputFile.h"

#include "platform/linux/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quelmor {

struct InputFile::Source
{
    FileDescriptor owned; // none for standard input, which stays open
    int fd = -1;
};

namespace {

FileError fileError(const std::string& name, int error)
{
    return FileError(name, std::strerror(error), error == ENOENT);
}

} // namespace

InputFile::InputFile(const std::string& name) : name_(name), source_(std::make_unique<Source>())
{
    if (isStandardInput(name_)) {
        source_->fd = STDIN_FILENO;
        return;
    }
    // A folder opens; reading it then fails with the reason the user should see.
    source_->owned = FileDescriptor(::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!source_->owned.isOpen())
        throw fileError(name_, errno);
    source_->fd = source_->owned.get();
    // Asks for generous read-ahead; pipes and terminals refuse, which is harmless.
    ::posix_fadvise(source_->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() = default;

std::size_t InputFile::read(void* buffer, std::size_t size) const
{
    for (;;) {
        const ssize_t n = ::read(source_->fd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw fileError(displayName(), errno);
    }
}

} // namespace quelmor
