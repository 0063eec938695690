// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace quelmor {

// How a "DIGEST  NAME" line is written, with md5sum's options.
struct PrintFormat
{
    // "DIGEST *NAME", md5sum's mark of a file read in binary mode. Linux reads
    // every file the same way; the mark only tells md5sum's -b was given, and
    // a check reads either line.
    bool binary = false;
    // Lines end in NUL, not LF, and names are written as they are, since
    // only a NUL could end them early and no file name holds one.
    bool zero = false;
};

// Prints "DIGEST  NAME" for each file in order, a name holding a line break
// or backslash with md5sum's escapes unless the lines end in NUL; a file that
// cannot be read is reported and skipped. Returns the exit status: 1 when any
// was skipped.
int printDigests(const std::vector<std::string>& names, PrintFormat format);

} // namespace quelmor
