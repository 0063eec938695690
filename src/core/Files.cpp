// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Files.h"

#include "core/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
namespace {

bool takeLock(int fd, ShareMode share)
{
    switch (share) {
    case ShareMode::Exclusive:
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case ShareMode::DenyWrite:
        return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    case ShareMode::DenyNone:
        return true;
    }
    return false;
}

bool isRegularFile(int fd, struct stat& st)
{
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

const char* const kHeldElsewhere = "another program is using it";

// Why what is at a path is no file to open.
std::string notAFile(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
}

// Why a file could not be had: the open's own error, or what it turned out to be.
std::string openFailure(int fd, const struct stat& st, int openError)
{
    if (fd < 0)
        return systemReason(openError);
    if (!S_ISREG(st.st_mode))
        return notAFile(st);
    return kHeldElsewhere;
}

} // namespace

std::string parentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool fileExists(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileDescriptor openForReading(const std::string& path, ShareMode share)
{
    // What is not a regular file is not opened at all: a device may do
    // something merely for being opened.
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0)
        throw OpenError(path, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw OpenError(path, notAFile(st));
    // O_NONBLOCK keeps the open from hanging on a FIFO put in the file's place
    // meanwhile; on the regular file it goes on to read it changes nothing.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int openError = errno;
    if (!isRegularFile(file.get(), st) || !takeLock(file.get(), share))
        throw OpenError(path, openFailure(file.get(), st, openError));
    return file;
}

std::optional<std::string> readFile(const std::string& path, ShareMode share, std::uint64_t limit)
{
    std::string bytes;
    if (!readFileInto(path, share, limit, bytes))
        return std::nullopt;
    return bytes;
}

// Reads the open regular file of `size` bytes into `bytes`, up to the limit;
// false when it holds more.
bool readUpTo(int fd, std::uint64_t size, std::uint64_t limit, std::string& bytes)
{
    if (size > limit)
        return false;
    // One read usually does it: a regular file reads short only at its end.
    bytes.resize(std::size_t(size) + 1);
    std::size_t read = 0;
    for (;;) {
        const auto n = ::read(fd, bytes.data() + read, bytes.size() - read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += std::size_t(n);
        if (read < bytes.size())
            break;
        // The file grew while it was read; it is still held to the limit.
        if (read > limit)
            return false;
        const std::uint64_t past = limit < UINT64_MAX ? limit + 1 : limit;
        bytes.resize(std::size_t(std::min<std::uint64_t>(bytes.size() * 2, past)));
    }
    bytes.resize(read);
    return true;
}

bool readFileInto(const std::string& path, ShareMode share, std::uint64_t limit, std::string& bytes)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw OpenError(path, systemReason(errno));
    }
    struct stat st
    {};
    if (::fstat(file.get(), &st) != 0)
        throw OpenError(path, systemReason(errno));
    if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > limit)
        return false;
    if (!takeLock(file.get(), share))
        throw OpenError(path, kHeldElsewhere);
    return readUpTo(file.get(), std::uint64_t(st.st_size), limit, bytes);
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

FileDescriptor createForWriting(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
    const int openError = errno;
    struct stat st
    {};
    if (!isRegularFile(file.get(), st) || !takeLock(file.get(), ShareMode::Exclusive))
        throw CreateError(path, openFailure(file.get(), st, openError));
    // Truncating a file that is already empty is not free: ext4 then takes it
    // for a file being replaced and writes it out when it is closed.
    if (st.st_size != 0 && ::ftruncate(file.get(), 0) != 0)
        throw CreateError(path, systemReason(errno));
    return file;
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

FileContents readWholeFile(const std::string& path)
{
    FileContents contents;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st
    {};
    if (!file.isOpen() || ::fstat(file.get(), &st) != 0)
        contents.error = errno;
    else if (S_ISDIR(st.st_mode))
        contents.error = EISDIR;
    else
        contents.error = readAll(file.get(), contents.bytes);
    if (contents.error != 0)
        contents.bytes.clear();
    return contents;
}

} // namespace quelmor
