// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// An address split the way the HTTP client needs it. Every text keeps the
// address's own bytes; only `scheme` is folded to lower case.
struct UrlParts
{
    std::string scheme;                // "http" when the address names none
    std::string host;                  // as written, IPv6 literals with their brackets
    std::string portText;              // as written, or the scheme's default port
    std::optional<std::uint16_t> port; // none when the port text is no port number
    std::string path; // everything after the authority, "/" when nothing follows it

    // Connections may be shared only between addresses with equal origins.
    std::string origin() const;
};

// The port the scheme is served on when the address names none; 0 for a
// scheme the client does not serve.
std::uint16_t defaultPort(std::string_view lowerScheme);

// Splits an address. Only "scheme://" names a scheme, so "host:8080/path" is
// an http address. What the client cannot serve is left for it to refuse.
UrlParts splitUrl(std::string_view url);

// The length of the scheme at the start of `text` that ends in ":", 0 when the
// text does not begin with one (RFC 3986 section 3.1).
std::size_t schemeLength(std::string_view text);

} // namespace quelmor
