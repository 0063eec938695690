// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// The system's line rules for its 8-bit text files: the text ends at its first
// NUL byte; a line ends at CR LF, a lone LF or a lone CR (so LF CR is two line
// ends); a last line without a line end counts, and a final line end adds no
// empty line. The lines are views into `text`, which must outlive them: a
// large file is not copied a second time.
std::vector<std::string_view> splitLines(std::string_view text);

// The same lines one at a time, for texts too long to split at once.
class LineCursor
{
public:
    explicit LineCursor(std::string_view text);

    // The next line, a view into the text; none after the last.
    std::optional<std::string_view> next();

private:
    std::string_view rest_;
};

// The line at `index`; raises ListIndexError "List index out of bounds (%d)"
// when there is none.
std::string_view lineAt(const std::vector<std::string_view>& lines, std::size_t index);

} // namespace quelmor
