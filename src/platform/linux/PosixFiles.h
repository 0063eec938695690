// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Files.h"
#include "platform/linux/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files through their descriptors, for the Linux-only parts that work with
// descriptors themselves (the publisher's tools, the player, the launcher's
// command line). Share modes are kept with advisory locks (flock) that every
// part of the system takes: Exclusive holds an exclusive lock, DenyWrite a
// shared one, DenyNone none. A writer always holds the exclusive lock, so an
// exclusive open fails while any other handle of ours holds the file, and a
// DenyWrite open fails while one writes it.
namespace quelmor {

// The C library's text for an error number, for a person: "permission denied".
std::string systemReason(int errorNumber);

// A failed operation's error number as the platform reports it.
FileFailure fileFailure(int errorNumber);

// An existing regular file opened for reading, or why it could not be: the
// system's reason, "it is a folder", "it is not a regular file" (what is no
// regular file is never opened, so a FIFO never waits for a writer), or
// "another program is using it" when the share mode cannot be had.
struct OpenedForReading
{
    FileDescriptor file;
    std::optional<FileFailure> failure;
};
OpenedForReading openForReading(const std::string& path, ShareMode share);

// The contents of a file opened with openForReading: nothing when it is
// larger than `limit` or not a regular file. A failed read ends the reading
// as the end of the file does.
std::optional<std::string> readOpenFile(const FileDescriptor& file, std::uint64_t limit);

// Reads from the descriptor's position to the end and appends what it read to
// `bytes`. Returns 0, or the system's error number of a failed read; `bytes`
// then holds what was read before it.
int readAll(int fd, std::string& bytes);

// Writes every byte. Returns 0, or the system's error number (EIO when the
// system took nothing without saying why); some bytes may have been written.
int writeAll(int fd, std::string_view bytes);

// Whether this user may make files in the folder: it exists, is a folder, and
// may be entered and written.
bool userMayWriteIn(const std::string& folder);

} // namespace quelmor
