#pragma once

#include "core/Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quelmor {

// Where a file's contents lie: two names with one identity are one file,
// whatever links and hard links lead to it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The largest file a publisher's tool reads whole, and why nothing larger is
// wanted there; the reason follows "larger than N bytes," in a message.
struct SizeLimit
{
    std::uint64_t bytes = 0;
    std::string_view reason;
};

// Why a file was not read, in words that follow its name: "cannot be read: No
// such file or directory", "is a FIFO, not a regular file", "is larger than
// ...". systemError is the system's error number when there was one.
class UnreadableFile : public Error
{
public:
    UnreadableFile(std::string reason, int systemError)
        : Error(std::move(reason)), systemError_(systemError)
    {}

    int systemError() const { return systemError_; }

private:
    int systemError_;
};

struct RegularFile
{
    std::string bytes;
    FileIdentity identity;
};

// Reads a regular file, or the one a link leads to, whole. Anything else (a
// folder, a FIFO that would wait for a writer for ever, a device such as
// /dev/zero that never ends) and a file larger than the limit are refused
// before a byte is read. Raises UnreadableFile.
RegularFile readRegularFile(const std::string& path, SizeLimit limit);

// The first bytes of a regular file, at most `count` of them, as a reader
// that takes only a file's start sees it. Raises UnreadableFile.
std::string readFileStart(const std::string& path, std::size_t count);

// The identity of what is at the path, links followed; none when nothing is.
bool identityOf(const std::string& path, FileIdentity& identity);

} // namespace quelmor
