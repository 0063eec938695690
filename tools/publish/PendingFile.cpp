// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/PendingFile.h"

#include "platform/linux/FileDescriptor.h"
#include "tools/publish/PublishErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {

// The temporary file is made, filled, flushed and closed here, so commit has only the rename left.
PendingFile::PendingFile(const std::string& folder, const std::string& name, const Writer& write,
                         std::optional<mode_t> mode)
    : file_(folder + "/" + name, 0644)
{
    if (file_.error() != 0)
        throw OutputError("cannot create a file in '" + folder + "'", file_.error());
    // error keeps the first failure: each later step runs only while it is 0, so the exception
    // names the cause.
    int error = fillNewFile(file_.fd(), write, mode);
    if (error == 0 && ::fsync(file_.fd()) != 0)
        error = errno;
    // Closing can report a write error too, so its result counts like the others.
    if (error == 0)
        error = file_.close();
    if (error != 0)
        throw OutputError("cannot write '" + path() + "'", error);
}

void PendingFile::commit()
{
    if (const int error = file_.replaceFinal(); error != 0)
        throw OutputError("cannot put '" + path() + "' in place", error);
}

int fillNewFile(int fd, const PendingFile::Writer& write, std::optional<mode_t> mode)
{
    // fchmod ignores the umask, unlike the mode given to open. It comes before the contents, which
    // are thus never held under other permissions.
    if (mode && ::fchmod(fd, *mode) != 0)
        return errno;
    return write(fd);
}

void syncFolder(const std::string& folder)
{
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isOpen() || ::fsync(directory.get()) != 0)
        throw OutputError("cannot flush the folder '" + folder + "'", errno);
}

} // namespace quelmor
