// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// A file name may hold a line break or a backslash, which a line of a check
// list could not hold as they are. Such a name is written the way md5sum
// writes it: the line starts with a backslash, and in the name a backslash
// becomes "\\", LF "\n" and CR "\r" (a CR would otherwise pass for a CR LF
// line end).
bool needsEscape(std::string_view name);

std::string escapeName(std::string_view name);

// The name an escaped one stands for; nothing when it holds a backslash not
// followed by '\\', 'n' or 'r'.
std::optional<std::string> unescapeName(std::string_view escaped);

// "NAME" as it is, or with its escapes: what a line about the file shows, and
// whether that line must start with a backslash.
struct ShownName
{
    bool escaped = false;
    std::string text;
};

ShownName shownName(std::string_view name);

} // namespace quelmor
