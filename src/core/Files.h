// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// Who else may use a file while we hold it open. Linux has no share modes, so
// they are kept with advisory locks (flock) that every part of the system takes:
// Exclusive holds an exclusive lock, DenyWrite a shared one, DenyNone none. A
// writer always holds the exclusive lock, so an exclusive open fails while any
// other handle of ours holds the file, and a DenyWrite open fails while one
// writes it.
enum class ShareMode
{
    Exclusive,
    DenyWrite,
    DenyNone
};

// The folder a path names a file in: "." for a bare name.
std::string parentFolder(const std::string& path);

// true when a regular file (or a link to one) exists at the path; a folder is no file.
bool fileExists(const std::string& path);

// Opens an existing regular file for reading; raises OpenError with the path as
// given when it cannot be opened or the share mode cannot be had, its details
// saying why: the system's reason, "it is a folder", "it is not a regular
// file" (what is no regular file is not opened, and a FIFO never waits for a
// writer), "another program is using it".
FileDescriptor openForReading(const std::string& path, ShareMode share);

// Creates the file, or empties an existing one, for reading and writing,
// unshared; raises CreateError when that cannot be done. An existing file is
// emptied only once the lock is held, so a file in use is left intact.
FileDescriptor createForWriting(const std::string& path);

// A regular file's whole contents, read with as few system calls as it takes:
// nothing when no regular file is at the path (a folder counts as none) or it
// is larger than `limit`, which is then not read. Raises OpenError with the
// path as given when the file exists but cannot be opened or the share mode
// cannot be had. A failed read ends the reading as the end of the file does.
std::optional<std::string> readFile(const std::string& path, ShareMode share, std::uint64_t limit);
// The same into `bytes`, whose room is used again: reading thousands of small
// files this way takes no new memory for each. False for nothing.
bool readFileInto(const std::string& path, ShareMode share, std::uint64_t limit,
                  std::string& bytes);
// The contents of a file opened with openForReading, read as readFile reads
// them: nothing when it is larger than `limit` or not a regular file.
std::optional<std::string> readOpenFile(const FileDescriptor& file, std::uint64_t limit);

// Reads from the descriptor's position to the end and appends what it read to
// `bytes`. Returns 0, or the system's error number of a failed read; `bytes`
// then holds what was read before it.
int readAll(int fd, std::string& bytes);

// Writes every byte. Returns 0, or the system's error number (EIO when the
// system took nothing without saying why); some bytes may have been written.
int writeAll(int fd, std::string_view bytes);

// A whole file's bytes, or the system's error number when it could not be read.
struct FileContents
{
    std::string bytes;
    int error = 0;
};

// Reads a file whole, sharing it with everyone; a folder gives EISDIR rather
// than empty contents.
FileContents readWholeFile(const std::string& path);

} // namespace quelmor
