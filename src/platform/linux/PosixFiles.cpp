// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/PosixFiles.h"

#include "platform/linux/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {

std::string systemReason(int errorNumber)
{
    std::string text = std::strerror(errorNumber);
    // The C library's texts start with a capital, as sentences do; within a
    // line of ours they read as a cause.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

FileFailure fileFailure(int errorNumber)
{
    FileFailure failure;
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        failure.kind = FileFailure::Kind::NotFound;
        break;
    case EISDIR:
        failure.kind = FileFailure::Kind::NotAFile;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK:
        failure.kind = FileFailure::Kind::NoAccess;
        break;
    default:
        failure.kind = FileFailure::Kind::Other;
    }
    failure.reason = systemReason(errorNumber);
    return failure;
}

OpenedForReading openForReading(const std::string& path, ShareMode share)
{
    OpenedForReading opened;
    // What is not a regular file is not opened at all: a device may do
    // something merely for being opened.
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0) {
        opened.failure = fileFailure(errno);
        return opened;
    }
    if (!S_ISREG(st.st_mode)) {
        opened.failure = notAFile(st);
        return opened;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO put in the file's place
    // meanwhile; on the regular file it goes on to read it changes nothing.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int openError = errno;
    if (!file.isOpen())
        opened.failure = fileFailure(openError);
    else if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        opened.failure = notAFile(st);
    else if (!takeShareLock(file.get(), share))
        opened.failure = heldElsewhere();
    else
        opened.file = std::move(file);
    return opened;
}

std::optional<std::string> readOpenFile(const FileDescriptor& file, std::uint64_t limit)
{
    struct stat st
    {};
    std::string bytes;
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !readUpTo(file.get(), std::uint64_t(st.st_size), limit, bytes))
        return std::nullopt;
    return bytes;
}

int readAll(int fd, std::string& bytes)
{
    // Read straight into the text; the size from fstat is only a first guess,
    // since the file may grow or shrink while it is read.
    struct stat st
    {};
    std::size_t capacity = 64 * 1024;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    std::size_t size = bytes.size();
    bytes.resize(size + capacity);
    int error = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const auto n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    bytes.resize(size);
    return error;
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

bool userMayWriteIn(const std::string& folder)
{
    struct stat st
    {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace quelmor
