// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/NameEscape.h"

namespace quelmor {

// Turns file names into text that stays on one line, and back. Because the backslash itself is
// escaped, unescapeName can undo escapeName exactly; shownName escapes only the names needsEscape
// picks out and tells its caller which way it went.
bool needsEscape(std::string_view name)
{
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string escapeName(std::string_view name)
{
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::optional<std::string> unescapeName(std::string_view escaped)
{
    std::string name;
    name.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name += escaped[i];
            continue;
        }
        // Steps onto the character after the backslash, so that the pair is consumed together: two
        // backslashes and an n give a backslash and an n, not a backslash and LF. A backslash at
        // the very end has no partner.
        if (++i == escaped.size())
            return std::nullopt;
        switch (escaped[i]) {
        case '\\':
            name += '\\';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

ShownName shownName(std::string_view name)
{
    if (!needsEscape(name))
        return {false, std::string(name)};
    return {true, escapeName(name)};
}

} // namespace quelmor
