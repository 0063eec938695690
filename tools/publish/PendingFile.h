// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/PosixTemporaryFile.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quelmor {

// A file written whole, and flushed to disk, under a temporary name beside its
// final name; commit puts it in place by one rename, so a reader of the final
// name sees either the old file or the complete new one. Not committed, the
// temporary file is removed again.
class PendingFile
{
public:
    // Writes the file's contents to the descriptor: 0, or the system's error
    // number of a failed write.
    using Writer = std::function<int(int fd)>;

    // Raises OutputError when the file cannot be written whole; what `write`
    // raises passes on. Either way the temporary file is removed. It gets the
    // given permissions exactly, whatever the umask, so that it reads as the
    // file it replaces or its neighbours do; without them, 0644 less the umask.
    PendingFile(const std::string& folder, const std::string& name, const Writer& write,
                std::optional<mode_t> mode);

    // Raises OutputError when the rename fails; the temporary file is then removed.
    void commit();

    const std::string& path() const { return file_.finalPath(); }

private:
    PosixTemporaryFile file_;
};

// Gives a file just made the permissions, exactly, and then its contents: 0,
// or the system's error number of what failed. Without permissions it keeps
// those it was made with.
int fillNewFile(int fd, const PendingFile::Writer& write, std::optional<mode_t> mode);

// Flushes a folder's entries, so that renames made in it last through a crash.
// Raises OutputError.
void syncFolder(const std::string& folder);

} // namespace quelmor
