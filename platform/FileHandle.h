#pragma once

#include <cstddef>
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

// true when a regular file (or a link to one) exists at the path; a folder is no file.
bool fileExists(const std::string& path);

// An open file descriptor, closed on destruction.
class FileHandle
{
public:
    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Opens an existing regular file for reading; raises EFOpenError with the
    // path as given when it cannot be opened or the share mode cannot be had.
    static FileHandle openRead(const std::string& path, ShareMode share);

    // Creates the file, or empties an existing one, for reading and writing,
    // unshared; raises EFCreateError when that cannot be done. An existing file
    // is emptied only once the lock is held, so a file in use is left intact.
    static FileHandle create(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Reads from the current position to the end; a failed read ends it like
    // the end of the file does.
    std::string readAll();

    // Writes as much as it can and returns how many bytes were written.
    std::size_t write(const void* data, std::size_t size);

    void close();

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace quelmor
