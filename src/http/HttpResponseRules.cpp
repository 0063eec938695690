// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpResponseRules.h"

#include <algorithm>
#include <cctype>

namespace quelmor {

// Decides from status, declared length and connection value how a response is treated. The
// functions keep no state and do not call each other.
bool responseHasBody(int status, std::optional<std::uint64_t> declaredLength)
{
    // A declared length outweighs the status: a 302 declaring 10 bytes has a body.
    if (declaredLength)
        return *declaredLength > 0;
    switch (status) {
    case 204:
    case 301:
    case 302:
    case 304:
    case 401:
    case 407:
        return false;
    default:
        return status >= 200;
    }
}

bool statusRaises(int status)
{
    return status >= 400 && status != 401 && status != 407;
}

bool asksToKeepAlive(std::string_view connectionValue)
{
    constexpr std::string_view keepAlive = "keep-alive";
    // Lengths are compared too, so a list such as "keep-alive, x" does not match.
    return std::equal(
        connectionValue.begin(), connectionValue.end(), keepAlive.begin(), keepAlive.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

} // namespace quelmor
