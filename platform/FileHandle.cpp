#include "FileHandle.h"

#include "Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

} // namespace

bool fileExists(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

void FileHandle::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

FileHandle FileHandle::openRead(const std::string& path, ShareMode share)
{
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st
    {};
    if (!file.isOpen() || ::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
        !takeLock(file.fd_, share))
        throw EFOpenError(path);
    // O_NONBLOCK only kept the open itself from hanging on a FIFO.
    ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
    return file;
}

FileHandle FileHandle::create(const std::string& path)
{
    FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
    struct stat st
    {};
    if (!file.isOpen() || ::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
        !takeLock(file.fd_, ShareMode::Exclusive))
        throw EFCreateError(path);
    // Truncating a file that is already empty is not free: ext4 then takes it
    // for a file being replaced and writes it out when it is closed.
    if (st.st_size != 0 && ::ftruncate(file.fd_, 0) != 0)
        throw EFCreateError(path);
    return file;
}

std::string FileHandle::readAll()
{
    // Read straight into the text; the size from fstat is only a first guess,
    // since the file may grow or shrink while it is read.
    struct stat st
    {};
    std::size_t capacity = 64 * 1024;
    if (::fstat(fd_, &st) == 0 && st.st_size > 0)
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    std::string text(capacity, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size())
            text.resize(text.size() * 2);
        const auto n = ::read(fd_, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    text.resize(size);
    return text;
}

std::size_t FileHandle::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace quelmor
