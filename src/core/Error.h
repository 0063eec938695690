#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quelmor {

// The base of every error the system raises on its own. The message is the
// system's text, as 8-bit bytes, exactly as the user is shown it.
class Error : public std::exception
{
public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file that exists could not be opened (held by another program, no access).
// The message names the path as the caller gave it.
class OpenError : public Error
{
public:
    explicit OpenError(std::string_view path);
};

// A file could not be created or emptied for writing.
class CreateError : public Error
{
public:
    explicit CreateError(std::string_view path);
};

// A list of lines was asked for a line it does not hold; the message names the
// index asked for, which is the number of lines present when reading in order.
class ListIndexError : public Error
{
public:
    explicit ListIndexError(std::size_t index);
};

} // namespace quelmor
