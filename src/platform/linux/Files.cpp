// SPDX-License-Identifier: GPL-3.0-or-later
// Files.h on Linux: POSIX calls, share modes as advisory locks (flock), and
// temporary files published by link() or moved by rename().
#include "platform/Files.h"

#include "platform/linux/FileReading.h"
#include "platform/linux/PosixFiles.h"
#include "platform/linux/PosixTemporaryFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quelmor {

std::string parentFolder(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" rather than an empty string, and a bare "b" gives the
    // current folder.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    // Without a slash, rfind() returns npos, and adding one wraps to 0, so the whole path is the
    // name. A path ending in a slash gives an empty name.
    return path.substr(path.rfind('/') + 1);
}

bool fileExists(const std::string& path)
{
    struct stat st
    {};
    // stat() follows symbolic links, so a link to a regular file counts, while a dangling one does
    // not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pathExists(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isAbsolutePath(const std::string& path)
{
    return path.starts_with('/');
}

FileRead readFileInto(const std::string& path, ShareMode share, std::uint64_t limit,
                      std::string& bytes)
{
    FileRead result;
    // O_NONBLOCK: a FIFO in the file's place is not waited on.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen()) {
        // A file that is simply not there is no open failure: openFailure stays unset, and the
        // caller sees only that nothing was read.
        if (errno != ENOENT && errno != ENOTDIR)
            result.openFailure = fileFailure(errno);
        return result;
    }
    struct stat st
    {};
    // Asked of the descriptor, not the path, so the type and size belong to the file that was
    // opened even if the name has changed hands.
    if (::fstat(file.get(), &st) != 0) {
        result.openFailure = fileFailure(errno);
        return result;
    }
    // Neither something other than a regular file nor one over the limit sets openFailure.
    if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > limit)
        return result;
    // The lock lasts until `file` goes out of scope, so it covers the whole read below.
    if (!takeShareLock(file.get(), share)) {
        result.openFailure = heldElsewhere();
        return result;
    }
    result.read = readUpTo(file.get(), std::uint64_t(st.st_size), limit, bytes);
    return result;
}

std::optional<FileFailure> makeFolders(const std::string& path)
{
    std::error_code error;
    // create_directories() also returns false when the folder already exists, so only a set error
    // code means failure.
    if (!std::filesystem::create_directories(path, error) && error)
        return fileFailure(error.value());
    return std::nullopt;
}

struct TemporaryFile::State
{
    explicit State(std::string finalPath) : file(std::move(finalPath)) {}

    PosixTemporaryFile file;
    // Why the temporary file could not be made, set once by the constructor. Later failures are
    // returned to the caller and not kept here.
    std::optional<FileFailure> failure;
};

namespace {

std::optional<FileFailure> failureOf(int errorNumber)
{
    if (errorNumber == 0)
        return std::nullopt;
    return fileFailure(errorNumber);
}

} // namespace

TemporaryFile::TemporaryFile(std::string finalPath)
    : state_(std::make_unique<State>(std::move(finalPath)))
{
    state_->failure = failureOf(state_->file.error());
}

// Defaulted here, where State is complete. Destroying the state removes a temporary file that was
// never moved to its final name.
TemporaryFile::~TemporaryFile() = default;
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept = default;

const std::optional<FileFailure>& TemporaryFile::failure() const
{
    return state_->failure;
}

const std::string& TemporaryFile::finalPath() const
{
    return state_->file.finalPath();
}

std::optional<FileFailure> TemporaryFile::write(std::string_view bytes)
{
    // If the file was never made there is no descriptor to write to, so the original reason is
    // returned instead of a bad descriptor error.
    if (state_->failure)
        return state_->failure;
    return failureOf(writeAll(state_->file.fd(), bytes));
}

std::optional<FileFailure> TemporaryFile::close()
{
    return failureOf(state_->file.close());
}

std::optional<FileFailure> TemporaryFile::replaceFinal()
{
    // Moves the file over whatever holds the final name. After success the temporary name is
    // forgotten, so the destructor has nothing left to unlink.
    return failureOf(state_->file.replaceFinal());
}

std::optional<FileFailure> TemporaryFile::publishFinal()
{
    // Unlike replaceFinal(), a final name that is already taken is left alone and still counts as
    // success; the temporary file is then removed.
    return failureOf(state_->file.publishFinal());
}

int removeAbandonedTemporaryFiles(const std::string& folder, const FinalNameTest& ours)
{
    // Everything below works relative to this descriptor, so renaming the folder meanwhile cannot
    // redirect the removal. O_NOFOLLOW refuses a folder path whose last part is a symbolic link.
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
        // Both tests must pass: the name has the form of a temporary file, and the caller claims
        // the final name it stands for.
        if (!finalName || !ours(*finalName))
            continue;
        // Opened without following links or waiting on a FIFO; the descriptor also carries the
        // lock, held until this round ends and thus past the unlink.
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
        // Device and inode together identify a file, so a mismatch means the name now leads to
        // another one.
        if (::fstatat(folderFd.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            continue;
        if (::unlinkat(folderFd.get(), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace quelmor
