// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace quelmor {

// What the client keeps of a response's status line and header.
struct ResponseHeader
{
    int status = 0;
    std::string reason;
    std::optional<std::string> location;
    // The response carried "connection: keep-alive".
    bool keepAlive = false;
};

} // namespace quelmor
