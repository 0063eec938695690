// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/StationLimits.h"

namespace quelmor {

std::string lengthProblem(std::string_view what, std::size_t length, std::size_t longest)
{
    // The limit itself is allowed: with a longest of 4096, 4096 bytes pass and 4097 do not.
    if (length <= longest)
        return {};
    return std::string(what) + " is " + std::to_string(length) + " bytes long, longer than the " +
           std::to_string(longest) + " bytes it may be";
}

std::string shortened(std::string_view text, std::size_t longest)
{
    if (text.size() <= longest)
        return std::string(text);
    // The text is longer than this, so text[end] exists. "aé" is 3 bytes; cut at 2, end steps back
    // to 1 and gives "a...".
    std::size_t end = longest;
    // A UTF-8 continuation byte is no character's start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

} // namespace quelmor
