// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"
#include "platform/linux/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// A regular file opened for reading, refused as readRegularFile refuses it,
// with its identity and its size when it was opened.
struct OpenedFile
{
    FileDescriptor descriptor;
    FileIdentity identity;
    std::uint64_t size = 0;
};

// Raises UnreadableFile.
OpenedFile openRegularFile(const std::string& path, SizeLimit limit);

// A regular file read piece by piece into one buffer, so that a file of any
// size is read in the same memory.
class FilePieces
{
public:
    // Pieces of 64 KiB: few system calls, and a buffer that stays in the cache.
    static constexpr std::size_t kPieceSize = 64 * 1024;

    // Opens the file as openRegularFile does. Raises UnreadableFile.
    FilePieces(const std::string& path, SizeLimit limit);

    // The next piece, valid until the next call: kPieceSize bytes but for the
    // last, so two files read alike are cut alike; empty at the end. Raises
    // UnreadableFile when a read fails or the file grew past its limit.
    std::string_view next();

    const FileIdentity& identity() const { return file_.identity; }
    std::uint64_t size() const { return file_.size; }

private:
    OpenedFile file_;
    SizeLimit limit_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t read_ = 0;
};

// Whether two readers of pieces, cut alike (as FilePieces cuts them), give the
// same bytes to their ends; neither is read further than the first difference.
template <class A, class B> bool samePieces(A& a, B& b)
{
    for (;;) {
        const std::string_view piece = a.next();
        if (b.next() != piece)
            return false;
        if (piece.empty())
            return true;
    }
}

// One line of a FileLines, without its LF; valid until the next line is
// read. A line longer than the limit is given only its length: its text is
// never held whole.
struct FileLine
{
    std::string_view text;    // empty when the line is too long
    std::uint64_t length = 0; // in bytes, the whole line's
    bool tooLong = false;
};

// The lines of a regular file, read piece by piece: only the piece at hand and
// a line that spans pieces, up to the longest line taken, are held, so a file
// of any number of lines, and of lines of any length, is read in the same
// memory.
class FileLines
{
public:
    FileLines(FilePieces file, std::size_t longestLine)
        : file_(std::move(file)), longestLine_(longestLine)
    {}

    // The next line; none after the last. A last line without LF is a line;
    // nothing after a final LF is. Raises UnreadableFile as FilePieces::next
    // does.
    std::optional<FileLine> next();

    const FileIdentity& identity() const { return file_.identity(); }

private:
    FilePieces file_;
    std::size_t longestLine_;
    std::string_view rest_; // of the piece at hand
    std::string spanning_;  // a line begun in an earlier piece
    bool ended_ = false;
};

// The first bytes of a regular file, at most `count` of them, as a reader
// that takes only a file's start sees it. Raises UnreadableFile.
std::string readFileStart(const std::string& path, std::size_t count);

// The identity of what is at the path, links followed; none when nothing is.
bool identityOf(const std::string& path, FileIdentity& identity);

} // namespace quelmor
