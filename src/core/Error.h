// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quelmor {

// The base of every error the system raises on its own. The message is the
// system's text, as 8-bit bytes, exactly as the user is shown it; the details,
// lines shown only when asked for and written to the log, say why and what to
// do.
class Error : public std::exception
{
public:
    explicit Error(std::string message, std::string details = {})
        : message_(std::move(message)), details_(std::move(details))
    {}

    const std::string& message() const noexcept { return message_; }
    const std::string& details() const noexcept { return details_; }
    void setDetails(std::string details) { details_ = std::move(details); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string details_;
};

// A file that exists could not be opened (held by another program, no access).
// The message names the path as the caller gave it; the details give the
// reason, when there is one.
class OpenError : public Error
{
public:
    explicit OpenError(std::string_view path, std::string_view reason = {});
};

// A file could not be created or emptied for writing.
class CreateError : public Error
{
public:
    explicit CreateError(std::string_view path, std::string_view reason = {});
};

// A list of lines was asked for a line it does not hold; the message names the
// index asked for, which is the number of lines present when reading in order.
class ListIndexError : public Error
{
public:
    explicit ListIndexError(std::size_t index);
};

} // namespace quelmor
