#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quelmor {

class InputFile;

// Splits a file into lines at LF as it reads it, holding only one piece of the
// file and the current line, so a list of any length can be checked.
class LineReader
{
public:
    explicit LineReader(const InputFile& file);

    // The next line without its LF (a CR before it is kept); false at the end.
    // A last line without LF is a line; nothing after a final LF is.
    // Raises FileError when reading fails.
    bool next(std::string& line);

private:
    bool fill();

    const InputFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace quelmor
