// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Error.h"

namespace quelmor {
namespace {

std::string reasonLine(std::string_view path, std::string_view reason)
{
    // Without a reason the details stay empty, rather than a path followed by a bare colon.
    if (reason.empty())
        return {};
    return std::string(path) + ": " + std::string(reason);
}

} // namespace

OpenError::OpenError(std::string_view path, std::string_view reason)
    : Error("Cannot open file " + std::string(path), reasonLine(path, reason))
{}

CreateError::CreateError(std::string_view path, std::string_view reason)
    : Error("Cannot create file " + std::string(path), reasonLine(path, reason))
{}

// Passes no details, so only the message carries the index: 3 gives "List index out of bounds
// (3)".
ListIndexError::ListIndexError(std::size_t index)
    : Error("List index out of bounds (" + std::to_string(index) + ")")
{}

} // namespace quelmor
