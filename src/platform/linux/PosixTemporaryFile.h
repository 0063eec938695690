// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"

#include <string>

namespace quelmor {

// A new file beside a final path, written before it is known to be good, as
// Files.h's TemporaryFile makes it, with its descriptor for the Linux-only
// parts that write through one. It is created exclusively under a name no one
// else takes (O_EXCL), never through a link (O_NOFOLLOW), so nothing planted
// in the folder can redirect the writes; unless it is moved into place, it is
// removed again when it goes out of scope. While open it holds an exclusive
// lock (flock), which tells a file in use from one a program that died left
// behind.
class PosixTemporaryFile
{
public:
    // Creates the file in the final path's folder with the given permissions
    // (less the umask); error() tells when that failed.
    explicit PosixTemporaryFile(std::string finalPath, int mode = 0644);
    ~PosixTemporaryFile();
    PosixTemporaryFile(PosixTemporaryFile&& other) noexcept;
    PosixTemporaryFile& operator=(PosixTemporaryFile&&) = delete;
    PosixTemporaryFile(const PosixTemporaryFile&) = delete;
    PosixTemporaryFile& operator=(const PosixTemporaryFile&) = delete;

    // 0, or the system's error number of the creation.
    int error() const { return error_; }
    int fd() const { return file_.get(); }
    const std::string& path() const { return path_; }
    const std::string& finalPath() const { return finalPath_; }

    // Closes the file, reporting a late write error: 0, or the error number.
    int close();

    // Moves the file to its final path by one rename, replacing what is there,
    // so a reader sees either the old file or the whole new one. 0, or the
    // error number.
    int replaceFinal();

    // Gives the file its final name unless that name is taken, in which case
    // the file there stays. Where the file system has no hard links, it is
    // renamed instead, which may replace a file that came meanwhile: only
    // for files whose name is a digest of their contents. 0, or the error
    // number; the temporary file is gone afterwards either way.
    int publishFinal();

private:
    void remove();

    std::string finalPath_;
    std::string path_;
    FileDescriptor file_;
    int error_ = 0;
};

} // namespace quelmor
