// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quelmor {

class InputFile;

// Splits a file into lines at LF as it reads it, holding only one piece of the
// file and at most one line of a given length, so a list of any length, with
// lines of any length, is read in the same memory.
class LineReader
{
public:
    enum class Result
    {
        Line,    // the next line is read
        TooLong, // the next line was longer than the reader keeps, and is skipped
        End
    };

    LineReader(const InputFile& file, std::size_t maxLength);

    // The next line without its LF (a CR before it is kept, and counts towards
    // the length). A last line without LF is a line; nothing after a final LF
    // is. A line longer than the maximum is read to its end, not kept: `line`
    // is then empty. Raises FileError when reading fails.
    Result next(std::string& line);

private:
    bool fill();

    const InputFile& file_;
    std::size_t maxLength_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace quelmor
