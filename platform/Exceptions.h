#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quelmor {

// The base of every error the system raises on its own. The message is the
// system's text, as 8-bit bytes, exactly as the user is shown it.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file that exists could not be opened (held by another process, no access).
class EFOpenError : public Exception
{
public:
    explicit EFOpenError(std::string_view path);
};

// A file could not be created or emptied for writing.
class EFCreateError : public Exception
{
public:
    explicit EFCreateError(std::string_view path);
};

// A line list was asked for a line it does not hold.
class EStringListError : public Exception
{
public:
    explicit EStringListError(int index);
};

// A transfer of the HTTP client failed, or the server answered with an error
// status (the message is then the answer's reason phrase).
class EHttpException : public Exception
{
public:
    using Exception::Exception;
};

// A JPEG file could not be read; the message is "JPEG error #%d" with the JPEG
// library's message code.
class EJPEG : public Exception
{
public:
    explicit EJPEG(int code);
};

} // namespace quelmor
