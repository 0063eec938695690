// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/PublishErrors.h"

#include <cstring>

namespace quelmor {
namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        // The break goes before a line, not after it: "a" and "b" give "a\nb", with no line end
        // last.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace

// The base is initialised first, so joined reads the list before it is moved away.
InputError::InputError(std::vector<std::string> problems)
    : Error(joined(problems)), problems_(std::move(problems))
{}

OutputError::OutputError(const std::string& what, int error)
    : Error(what + ": " + std::strerror(error))
{}

} // namespace quelmor
