// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"
#include "tools/publish/PendingFile.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace quelmor {

// A hidden folder of its own inside a folder, where new files are written
// whole before any of them is put in place: one folder made anew, that no
// one else may read or write, named ".quelmor-publish-XXXXXX". However many
// files it takes, the run holds nothing for them; their names are the
// caller's. What is left in it, and the folder, go when it goes out of scope.
class StagingFolder
{
public:
    // Raises OutputError when the folder cannot be made.
    explicit StagingFolder(const std::string& folder);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Writes a new file under the name, as PendingFile does, but not yet
    // flushed to disk. Raises OutputError when it cannot be written whole;
    // what `write` raises passes on.
    void write(const std::string& name, const PendingFile::Writer& write,
               std::optional<mode_t> mode);

    // Flushes every file written to disk at once, which is far quicker than
    // one at a time, so that none is put in place before its bytes would
    // last through a crash. Raises OutputError.
    void flush();

    // Moves a file written into the folder above, under its name, by one
    // rename that replaces what is there. Raises OutputError.
    void putInPlace(const std::string& name);

private:
    std::string folder_; // where files are put in place
    std::string path_;   // of the staging folder
    FileDescriptor staging_;
    FileDescriptor above_;
};

} // namespace quelmor
