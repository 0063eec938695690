// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/SpoolFile.h"

#include "core/Error.h"
#include "platform/linux/PosixFiles.h"
#include "tools/publish/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

namespace quelmor {
namespace {

// Text is written out in pieces of this size: few system calls, little memory.
constexpr std::size_t kBufferSize = FilePieces::kPieceSize;

// The error_code overload does not raise when the folder named by the environment is missing or is
// no folder; /tmp is used then.
std::string temporaryFolder()
{
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

Error spoolFailure(const std::string& what, int error)
{
    return Error(what + ": " + std::strerror(error));
}

// An unnamed file in the folder; where the file system has no such files, a
// named one whose name goes at once.
FileDescriptor unnamedFile(const std::string& folder)
{
    FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.isOpen())
        return file;
    // mkostemp writes the chosen name over the X's, so unlink gets the real one. The file lives on
    // until its descriptor is closed.
    std::string name = folder + "/quelmor-publish-XXXXXX";
    file = FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.isOpen())
        throw spoolFailure("cannot make a temporary file in '" + folder + "'", errno);
    ::unlink(name.c_str());
    return file;
}

} // namespace

// unnamedFile reads where_, so where_ must be declared before file_.
SpoolFile::SpoolFile() : where_(temporaryFolder()), file_(unnamedFile(where_))
{
    buffer_.reserve(kBufferSize);
}

void SpoolFile::append(std::string_view text)
{
    // Digest and size count the text as it arrives, ahead of what the file holds.
    running_.update(text);
    size_ += text.size();
    while (!text.empty()) {
        // With 65,000 of 65,536 bytes held, 1,000 more are split: 536 fill the buffer, which is
        // written out, and 464 start the next. A full buffer is emptied at once, so room is never
        // 0.
        const std::size_t room = kBufferSize - buffer_.size();
        buffer_.append(text.substr(0, room));
        text.remove_prefix(std::min(room, text.size()));
        if (buffer_.size() == kBufferSize)
            writeOut();
    }
}

// Has to run before Pieces reads: the text still in the buffer is counted in size_ but not yet in
// the file.
void SpoolFile::finish()
{
    writeOut();
    digest_ = running_.finish();
}

void SpoolFile::writeOut()
{
    if (const int error = writeAll(file_.get(), buffer_))
        throw spoolFailure("cannot write a temporary file in '" + where_ + "'", error);
    buffer_.clear();
}

SpoolFile::Pieces::Pieces(const SpoolFile& spool)
    : spool_(spool), buffer_(std::make_unique_for_overwrite<char[]>(FilePieces::kPieceSize))
{}

std::string_view SpoolFile::Pieces::next()
{
    std::size_t size = 0;
    while (size < FilePieces::kPieceSize && offset_ < spool_.size_) {
        // pread takes its own offset and leaves the descriptor's position alone, so several Pieces
        // can read one spool.
        const ssize_t n = ::pread(spool_.file_.get(), buffer_.get() + size,
                                  FilePieces::kPieceSize - size, static_cast<off_t>(offset_));
        if (n < 0 && errno == EINTR)
            continue;
        // An end before size_ sets no errno, so EIO stands for it.
        if (n <= 0)
            throw spoolFailure("cannot read a temporary file in '" + spool_.where_ + "'",
                               n < 0 ? errno : EIO);
        size += static_cast<std::size_t>(n);
        offset_ += static_cast<std::uint64_t>(n);
    }
    return {buffer_.get(), size};
}

} // namespace quelmor
