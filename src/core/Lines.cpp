// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Lines.h"

#include "core/Error.h"

#include <utility>

namespace quelmor {

// Without a NUL, find() gives npos and substr() takes the whole text.
LineCursor::LineCursor(std::string_view text) : rest_(text.substr(0, text.find('\0'))) {}

std::optional<std::string_view> LineCursor::next()
{
    if (rest_.empty())
        return std::nullopt;
    const auto end = rest_.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return std::exchange(rest_, {});
    const std::string_view line = rest_.substr(0, end);
    std::size_t after = end + 1;
    // For "a\r\nb", end is 1 and after goes from 2 to 3, leaving "b"; without this step the LF
    // would yield an extra empty line.
    if (rest_[end] == '\r' && after < rest_.size() && rest_[after] == '\n')
        ++after;
    rest_.remove_prefix(after);
    return line;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    // A blank line is an empty view in an engaged optional, so it doesn't stop the loop.
    while (const auto line = cursor.next())
        lines.push_back(*line);
    return lines;
}

std::string_view lineAt(const std::vector<std::string_view>& lines, std::size_t index)
{
    if (index >= lines.size())
        throw ListIndexError(index);
    return lines[index];
}

} // namespace quelmor
