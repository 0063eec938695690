// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/StagingFolder.h"

#include "tools/publish/PublishErrors.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace quelmor {
namespace {

FileDescriptor openFolder(const std::string& path)
{
    // A symbolic link as the last part of the path, or anything but a folder, makes the open fail.
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

} // namespace

StagingFolder::StagingFolder(const std::string& folder) : folder_(folder)
{
    std::string name = folder + "/.quelmor-publish-XXXXXX";
    // mkdtemp writes the name it picked over the six X's, so it needs a buffer it may change.
    if (!::mkdtemp(name.data()))
        throw OutputError("cannot create a folder in '" + folder + "'", errno);
    path_ = std::move(name);
    staging_ = openFolder(path_);
    above_ = openFolder(folder_);
    if (!staging_.isOpen() || !above_.isOpen()) {
        // Kept before rmdir, which may set errno itself. The folder is removed here because no
        // destructor runs for an object whose constructor throws.
        const int error = errno;
        ::rmdir(path_.c_str());
        throw OutputError("cannot open the folder '" + path_ + "'", error);
    }
}

StagingFolder::~StagingFolder()
{
    // Only this run's files are in it: the folder was made anew, for this
    // run's user alone.
    if (staging_.isOpen()) {
        // closedir closes the descriptor its listing was made from, so the listing gets a
        // duplicate and staging_ stays open for unlinkat. Files already put in place are no longer
        // listed.
        if (DIR* listing = ::fdopendir(::dup(staging_.get()))) {
            const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
            while (const dirent* entry = ::readdir(listing)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    ::unlinkat(staging_.get(), entry->d_name, 0);
            }
        }
    }
    ::rmdir(path_.c_str());
}

void StagingFolder::write(const std::string& name, const PendingFile::Writer& write,
                          std::optional<mode_t> mode)
{
    // With O_EXCL a name already in the staging folder fails with EEXIST instead of being
    // overwritten.
    FileDescriptor file(::openat(staging_.get(), name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    int error = file.isOpen() ? fillNewFile(file.get(), write, mode) : errno;
    // A write error may surface only at close, so the file counts as written only once that
    // succeeds too.
    if (error == 0 && file.close() != 0)
        error = errno;
    if (error != 0)
        throw OutputError("cannot write '" + path_ + "/" + name + "'", error);
}

void StagingFolder::flush()
{
    // Covers the whole file system that holds the folder, so the files need not be open any more.
    if (::syncfs(staging_.get()) != 0)
        throw OutputError("cannot flush the files written in '" + path_ + "'", errno);
}

void StagingFolder::putInPlace(const std::string& name)
{
    if (::renameat(staging_.get(), name.c_str(), above_.get(), name.c_str()) != 0)
        throw OutputError("cannot put '" + folder_ + "/" + name + "' in place", errno);
}

} // namespace quelmor
