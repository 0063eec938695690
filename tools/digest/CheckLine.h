// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// One line of a check list: the expected digest text and the file's name.
struct CheckLine
{
    std::string digest;
    std::string name;
};

// Reads "DIGEST  NAME" (also "DIGEST *NAME", as md5sum writes in binary mode);
// a CR at the end of the line is dropped. A line that starts with a backslash
// holds the name with md5sum's escapes (see NameEscape.h). The digest text
// must be 32 hexadecimal digits; uppercase ones are taken as they are and
// never match. Nothing when the line is not of that form.
std::optional<CheckLine> parseCheckLine(std::string_view line);

} // namespace quelmor
