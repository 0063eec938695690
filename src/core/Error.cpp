// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Error.h"

#include <cstring>

namespace quelmor {
namespace {

std::string reasonLine(std::string_view path, std::string_view reason)
{
    if (reason.empty())
        return {};
    return std::string(path) + ": " + std::string(reason);
}

} // namespace

std::string systemReason(int errorNumber)
{
    std::string text = std::strerror(errorNumber);
    // The C library's texts start with a capital, as sentences do; within a
    // line of ours they read as a cause.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

OpenError::OpenError(std::string_view path, std::string_view reason)
    : Error("Cannot open file " + std::string(path), reasonLine(path, reason))
{}

CreateError::CreateError(std::string_view path, std::string_view reason)
    : Error("Cannot create file " + std::string(path), reasonLine(path, reason))
{}

ListIndexError::ListIndexError(std::size_t index)
    : Error("List index out of bounds (" + std::to_string(index) + ")")
{}

} // namespace quelmor
