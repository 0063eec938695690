// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

// What every read of a regular file here shares: its share lock, the reasons
// a file cannot be had, and reading it whole within a limit.
namespace quelmor {

// Takes the advisory lock that stands for the share mode, without waiting.
bool takeShareLock(int fd, ShareMode share);

// Why what is at a path is no file to open: "it is a folder", "it is not a
// regular file".
FileFailure notAFile(const struct stat& st);

// A regular file whose share mode cannot be had.
FileFailure heldElsewhere();

// Reads the open regular file of `size` bytes into `bytes`, up to the limit;
// false when it holds more. One read usually does it: a regular file reads
// short only at its end; a file that grows meanwhile is still held to the
// limit, and a failed read ends the reading as the end of the file does.
bool readUpTo(int fd, std::uint64_t size, std::uint64_t limit, std::string& bytes);

} // namespace quelmor
