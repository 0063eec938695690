// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/UrlParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quelmor {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::optional<std::uint16_t> parsePort(std::string_view text)
{
    unsigned long value = 0;
    const auto* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The digits must fill the whole text: "80a" leaves a rest, an empty text or "+80" is an
    // error, and 70000 is past the range.
    if (error != std::errc() || rest != end || value > 65535)
        return std::nullopt;
    return std::uint16_t(value);
}

} // namespace

std::string UrlParts::origin() const
{
    return scheme + "://" + lower(host) + ":" + std::to_string(port.value_or(0));
}

std::uint16_t defaultPort(std::string_view lowerScheme)
{
    if (lowerScheme == "http")
        return 80;
    if (lowerScheme == "https")
        return 443;
    return 0;
}

std::size_t schemeLength(std::string_view text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front())))
        return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return i;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

UrlParts splitUrl(std::string_view url)
{
    UrlParts parts;
    parts.scheme = "http";
    // schemeLength() alone would take "host" in "host:8080" for a scheme, so the "://" after it
    // decides.
    if (const auto n = schemeLength(url); n > 0 && url.substr(n, 3) == "://") {
        parts.scheme = lower(url.substr(0, n));
        url.remove_prefix(n + 3);
    }

    const auto authorityEnd = std::min(url.find_first_of("/?#"), url.size());
    parts.path = std::string(url.substr(authorityEnd));
    if (parts.path.empty() || parts.path.front() != '/')
        parts.path = "/" + parts.path;

    // Credentials in the address are never sent: the client does no authentication.
    std::string_view hostPort = url.substr(0, authorityEnd);
    // Cut at the last "@", so an earlier one counts as part of the credentials.
    if (const auto at = hostPort.rfind('@'); at != std::string_view::npos)
        hostPort.remove_prefix(at + 1);
    const auto bracket = hostPort.rfind(']');
    auto colon = hostPort.rfind(':');
    // A colon before the closing bracket belongs to an IPv6 literal: "[::1]" names no port,
    // "[::1]:8080" names 8080.
    if (colon != std::string_view::npos && bracket != std::string_view::npos && colon < bracket)
        colon = std::string_view::npos;

    parts.host = std::string(hostPort.substr(0, colon));
    const auto fallback = defaultPort(parts.scheme);
    const std::string_view portText =
        colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon + 1);
    // "host:" with nothing after the colon takes the default port too.
    if (portText.empty()) {
        parts.portText = std::to_string(fallback);
        parts.port = fallback;
    } else {
        parts.portText = std::string(portText);
        parts.port = parsePort(portText);
    }
    return parts;
}

} // namespace quelmor
