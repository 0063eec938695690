// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

namespace quelmor {

// Why a transfer failed: the kind, for a caller that must tell cases apart,
// and the text a person reads, in a few lower-case words.
struct Failure
{
    enum class Kind
    {
        HostNotFound,       // "host not found"
        Refused,            // "connection refused"
        ConnectTimeLimit,   // "could not connect within 30 s"
        Tls,                // "TLS handshake failed: ..."
        Connect,            // no connection for another reason: the system's
        Silence,            // "no answer for 30 s"
        LowSpeed,           // "the server sent 12 bytes in 30 s"
        Closed,             // "connection closed before the response was complete"
        Malformed,          // "malformed response: ..."
        Status,             // "HTTP 404 Not Found": a status that fails the transfer
        TooManyRelocations, // "too many relocations (more than 5)"
        Unsupported         // an address the client cannot serve: "ftp is not implemented"
    };

    Kind kind = Kind::Connect;
    std::string text;

    bool operator==(const Failure&) const = default;
};

// For test output.
std::ostream& operator<<(std::ostream& out, const Failure& failure);

} // namespace quelmor
