#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// A file written whole, and flushed to disk, under a temporary name beside its
// final name; commit puts it in place by one rename, so a reader of the final
// name sees either the old file or the complete new one. Not committed, the
// temporary file is removed again.
class PendingFile
{
public:
    // Raises OutputError when the file cannot be written whole.
    PendingFile(const std::string& folder, const std::string& name, std::string_view bytes);
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Raises OutputError when the rename fails; the temporary file is then removed.
    void commit();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temporaryPath_; // empty once committed or given away
};

// Flushes a folder's entries, so that renames made in it last through a crash.
// Raises OutputError.
void syncFolder(const std::string& folder);

} // namespace quelmor
