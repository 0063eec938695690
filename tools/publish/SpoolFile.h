// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"
#include "platform/linux/FileDescriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quelmor {

// A text made piece by piece before it is known to be published, kept in an
// unnamed file in the temporary folder rather than in memory: a control file
// of 64 MiB takes the memory of a piece. The file has no name from the start
// (or loses it at once where the file system cannot make it so), so nothing
// of it stays behind, whatever ends the run.
class SpoolFile
{
public:
    // Raises Error when no such file can be made.
    SpoolFile();

    // Adds text at the end. Raises Error when it cannot be written.
    void append(std::string_view text);

    // Ends the text: what is added is all written out, and its digest is
    // taken. Raises Error when it cannot be written.
    void finish();

    // After finish():
    std::uint64_t size() const { return size_; }
    const Md5Digest& digest() const { return digest_; }

    // The text from its start, in pieces cut as FilePieces cuts a file, so
    // that it compares with one piece by piece.
    class Pieces
    {
    public:
        explicit Pieces(const SpoolFile& spool);
        // The next piece, valid until the next call; empty at the end. Raises
        // Error when a read fails.
        std::string_view next();

    private:
        const SpoolFile& spool_;
        std::unique_ptr<char[]> buffer_;
        std::uint64_t offset_ = 0;
    };

private:
    void writeOut();

    std::string where_; // the temporary folder, for messages
    FileDescriptor file_;
    std::string buffer_;
    std::uint64_t size_ = 0;
    Md5 running_;
    Md5Digest digest_{};
};

} // namespace quelmor
