// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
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

TemporaryFile::TemporaryFile(std::string finalPath, int mode) : finalPath_(std::move(finalPath))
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

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)), path_(std::exchange(other.path_, {})),
      file_(std::move(other.file_)), error_(other.error_)
{}

TemporaryFile::~TemporaryFile()
{
    remove();
}

int TemporaryFile::close()
{
    return file_.close() == 0 ? 0 : errno;
}

int TemporaryFile::replaceFinal()
{
    if (path_.empty())
        return error_ != 0 ? error_ : ENOENT;
    if (::rename(path_.c_str(), finalPath_.c_str()) != 0)
        return errno;
    path_.clear();
    return 0;
}

int TemporaryFile::publishFinal()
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

void TemporaryFile::remove()
{
    file_.close();
    if (!path_.empty())
        ::unlink(std::exchange(path_, {}).c_str());
}

std::optional<std::string_view> temporaryFileFinalName(std::string_view name)
{
    constexpr std::string_view kSuffix = ".part";
    constexpr std::size_t kSalt = 8;
    // The leading dot, a final name of at least one character, the dot before
    // the salt, the salt and the suffix.
    if (name.size() < 1 + 1 + 1 + kSalt + kSuffix.size() || name[0] != '.' ||
        !name.ends_with(kSuffix))
        return std::nullopt;
    const std::size_t saltStart = name.size() - kSuffix.size() - kSalt;
    if (name[saltStart - 1] != '.')
        return std::nullopt;
    for (const char c : name.substr(saltStart, kSalt))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return name.substr(1, saltStart - 2);
}

int removeAbandonedTemporaryFiles(const std::string& folder, const FinalNameTest& ours)
{
    const FileDescriptor folderFd(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!folderFd.isOpen())
        return 0;
    // The listing reads through a descriptor of its own, which closedir() closes.
    DIR* listing = ::fdopendir(::dup(folderFd.get()));
    if (!listing)
        return 0;
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const auto finalName = temporaryFileFinalName(entry->d_name);
        if (!finalName || !ours(*finalName))
            continue;
        const FileDescriptor file(
            ::openat(folderFd.get(), entry->d_name,
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat opened
        {};
        if (!file.isOpen() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // Held: a running program is still writing it.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Only the file that was checked goes, not one that took its name since.
        struct stat named
        {};
        if (::fstatat(folderFd.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            continue;
        if (::unlinkat(folderFd.get(), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace quelmor
