// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/RegularFile.h"

#include "platform/linux/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
namespace {

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

UnreadableFile systemFailure(int error)
{
    return UnreadableFile(std::string("cannot be read: ") + std::strerror(error), error);
}

void requireRegular(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        throw UnreadableFile("is " + kindOf(st.st_mode) + ", not a regular file", 0);
}

UnreadableFile tooLarge(SizeLimit limit)
{
    return UnreadableFile("is larger than " + std::to_string(limit.bytes) + " bytes, " +
                              std::string(limit.reason),
                          0);
}

// Opens a regular file for reading. The type is checked before the open, which
// could wait for a FIFO's writer or touch a device, and again on what opened,
// in case the name was changed meanwhile.
FileDescriptor openRegular(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) != 0)
        throw systemFailure(errno);
    requireRegular(st);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen() || ::fstat(file.get(), &st) != 0)
        throw systemFailure(errno);
    requireRegular(st);
    return file;
}

// One read into the room, taken again when a signal cut it short: the bytes
// read, 0 at the end of the file.
std::size_t readSome(int fd, char* into, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw systemFailure(errno);
    }
}

// Reads until the end or until `most` bytes are held.
std::string readUpTo(int fd, std::size_t most, std::size_t expected)
{
    std::string bytes(std::min(most, expected), '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size == most)
                break;
            bytes.resize(std::min(most, std::max<std::size_t>(2 * size, 4096)));
        }
        const std::size_t n = readSome(fd, bytes.data() + size, bytes.size() - size);
        if (n == 0)
            break;
        size += n;
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

OpenedFile openRegularFile(const std::string& path, SizeLimit limit)
{
    struct stat st
    {};
    OpenedFile opened{
        openRegular(path, st), {st.st_dev, st.st_ino}, static_cast<std::uint64_t>(st.st_size)};
    if (opened.size > limit.bytes)
        throw tooLarge(limit);
    return opened;
}

RegularFile readRegularFile(const std::string& path, SizeLimit limit)
{
    const OpenedFile file = openRegularFile(path, limit);
    // One byte more than the limit tells a file that grew past it meanwhile.
    RegularFile result;
    result.bytes =
        readUpTo(file.descriptor.get(), limit.bytes + 1, static_cast<std::size_t>(file.size) + 1);
    if (result.bytes.size() > limit.bytes)
        throw tooLarge(limit);
    result.identity = file.identity;
    return result;
}

FilePieces::FilePieces(const std::string& path, SizeLimit limit)
    : file_(openRegularFile(path, limit)), limit_(limit),
      buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize))
{}

std::string_view FilePieces::next()
{
    std::size_t size = 0;
    while (size < kPieceSize) {
        const std::size_t n =
            readSome(file_.descriptor.get(), buffer_.get() + size, kPieceSize - size);
        if (n == 0)
            break;
        size += n;
    }
    read_ += size;
    if (read_ > limit_.bytes)
        throw tooLarge(limit_);
    return {buffer_.get(), size};
}

std::optional<FileLine> FileLines::next()
{
    spanning_.clear();
    FileLine line;
    bool begun = false;
    for (;;) {
        if (rest_.empty() && !ended_) {
            rest_ = file_.next();
            ended_ = rest_.empty();
        }
        if (rest_.empty()) {
            if (!begun)
                return std::nullopt;
            break;
        }
        const auto end = rest_.find('\n');
        const std::string_view part = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        line.length += part.size();
        line.tooLong = line.length > longestLine_;
        if (end != std::string_view::npos && !begun) {
            line.text = line.tooLong ? std::string_view() : part;
            return line;
        }
        begun = true;
        // Past the limit the rest is only counted: what is held stays small
        // whatever the line's length.
        if (line.tooLong)
            spanning_.clear();
        else
            spanning_ += part;
        if (end != std::string_view::npos)
            break;
    }
    line.text = line.tooLong ? std::string_view() : std::string_view(spanning_);
    return line;
}

std::string readFileStart(const std::string& path, std::size_t count)
{
    struct stat st
    {};
    const FileDescriptor file = openRegular(path, st);
    return readUpTo(file.get(), count, count);
}

bool identityOf(const std::string& path, FileIdentity& identity)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = {st.st_dev, st.st_ino};
    return true;
}

} // namespace quelmor
