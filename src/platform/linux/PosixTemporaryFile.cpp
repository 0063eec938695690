// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/PosixTemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelmor {
namespace {

// Hidden beside the final name, so a web server's listing or a glance at the
// folder does not take it for the file itself.
std::string temporaryName(const std::string& finalPath, std::uint32_t salt)
{
    const auto slash = finalPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", salt);
    return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + suffix;
}

std::uint32_t randomSalt()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator();
}

} // namespace

PosixTemporaryFile::PosixTemporaryFile(std::string finalPath, int mode)
    : finalPath_(std::move(finalPath))
{
    // A taken name is someone else's file (or a link put there): try another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = temporaryName(finalPath_, randomSalt());
        file_ = FileDescriptor(::open(
            path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
        if (file_.isOpen()) {
            // A new file no one else can have opened yet: the lock is had.
            ::flock(file_.get(), LOCK_EX | LOCK_NB);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    error_ = errno;
    path_.clear();
}

PosixTemporaryFile::PosixTemporaryFile(PosixTemporaryFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)), path_(std::exchange(other.path_, {})),
      file_(std::move(other.file_)), error_(other.error_)
{}

PosixTemporaryFile::~PosixTemporaryFile()
{
    remove();
}

int PosixTemporaryFile::close()
{
    return file_.close() == 0 ? 0 : errno;
}

int PosixTemporaryFile::replaceFinal()
{
    if (path_.empty())
        return error_ != 0 ? error_ : ENOENT;
    if (::rename(path_.c_str(), finalPath_.c_str()) != 0)
        return errno;
    path_.clear();
    return 0;
}

int PosixTemporaryFile::publishFinal()
{
    if (path_.empty())
        return error_ != 0 ? error_ : ENOENT;
    int result = 0;
    // link() fails when the final name is taken, so a file another program
    // stored meanwhile is left as it is.
    if (::link(path_.c_str(), finalPath_.c_str()) != 0 && errno != EEXIST) {
        if (::rename(path_.c_str(), finalPath_.c_str()) == 0)
            path_.clear();
        else
            result = errno;
    }
    remove();
    return result;
}

void PosixTemporaryFile::remove()
{
    file_.close();
    if (!path_.empty())
        ::unlink(std::exchange(path_, {}).c_str());
}

} // namespace quelmor
