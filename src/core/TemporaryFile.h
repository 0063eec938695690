// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// A new file beside a final path, written before it is known to be good. It is
// created exclusively under a name no one else takes (O_EXCL), never through a
// link (O_NOFOLLOW), so nothing planted in the folder can redirect the writes;
// unless it is moved into place, it is removed again when it goes out of scope.
// While open it holds an exclusive lock (flock), which tells a file in use
// from one a program that died left behind.
class TemporaryFile
{
public:
    // Creates the file in the final path's folder with the given permissions
    // (less the umask); error() tells when that failed.
    explicit TemporaryFile(std::string finalPath, int mode = 0644);
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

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

// The final name (without its folder) of a file TemporaryFile names
// ".<final name>.<8 lowercase hex digits>.part"; none for any other name.
std::optional<std::string_view> temporaryFileFinalName(std::string_view name);

// Whether a final name is one of the caller's own, whose temporary files it may
// remove.
using FinalNameTest = std::function<bool(std::string_view finalName)>;

// Removes from the folder the temporary files that programs which ended
// without tidying up (killed, or the machine went down) left behind: hidden
// regular files named as TemporaryFile names them, for a final name `ours`
// accepts, that no one holds locked. The folder may be anyone's (a home
// folder), so a file of another program's that merely looks alike must stay:
// the caller names exactly its own final names. Links and folders of such
// names are left alone. Returns how many went.
int removeAbandonedTemporaryFiles(const std::string& folder, const FinalNameTest& ours);

} // namespace quelmor
