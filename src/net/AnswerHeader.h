#pragma once

#include <optional>
#include <string>

namespace quelmor {

// What the client keeps of an answer's status line and header.
struct AnswerHeader
{
    int status = 0;
    std::string reason;
    std::optional<std::string> location;
    // The answer carried "connection: keep-alive".
    bool keepAlive = false;
};

} // namespace quelmor
