/*
 * Splits a text into lines in one forward scan and hands them out by checked index; each setText
 * replaces the former lines.
 */
#include "StringList.h"

#include "Exceptions.h"

namespace quelmor {

void StringList::setText(std::string_view text)
{
    lines_.clear();
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);

    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // In "a\r\nb" the CR is at 1, so start moves to 2 and then past the LF to 3, where b
        // begins.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

const std::string& StringList::at(int index) const
{
    if (index < 0 || index >= count())
        throw EStringListError(index);
    return lines_[static_cast<std::size_t>(index)];
}

} // namespace quelmor
