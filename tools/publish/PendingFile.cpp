#include "tools/publish/PendingFile.h"

#include "core/FileDescriptor.h"
#include "core/Files.h"
#include "tools/publish/PublishErrors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quelmor {
namespace {

// A hidden name no other run of the tool takes at the same time. The file is
// created with the usual permissions (0666 less the umask), so that a web
// server can read it once it is renamed into place.
int createTemporary(const std::string& folder, const std::string& name, std::string& path)
{
    static unsigned counter = 0;
    for (;;) {
        path = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

} // namespace

PendingFile::PendingFile(const std::string& folder, const std::string& name, std::string_view bytes)
    : path_(folder + "/" + name)
{
    std::string temporary;
    FileDescriptor file(createTemporary(folder, name, temporary));
    if (file.get() < 0)
        throw OutputError("cannot create a file in '" + folder + "'", errno);
    int error = writeAll(file.get(), bytes);
    if (error == 0 && (::fsync(file.get()) != 0 || file.close() != 0))
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw OutputError("cannot write '" + path_ + "'", error);
    }
    temporaryPath_ = std::move(temporary);
}

PendingFile::~PendingFile()
{
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)), temporaryPath_(std::move(other.temporaryPath_))
{
    other.temporaryPath_.clear();
}

void PendingFile::commit()
{
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
        throw OutputError("cannot put '" + path_ + "' in place", errno);
    temporaryPath_.clear();
}

void syncFolder(const std::string& folder)
{
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || ::fsync(directory.get()) != 0)
        throw OutputError("cannot flush the folder '" + folder + "'", errno);
}

} // namespace quelmor
