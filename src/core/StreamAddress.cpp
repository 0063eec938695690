// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StreamAddress.h"

#include <algorithm>
#include <array>

namespace quelmor {
namespace {

constexpr std::array<std::string_view, 8> kNetworkSchemes = {"http", "https", "rtsp", "rtsps",
                                                             "rtmp", "rtmps", "mms",  "mmsh"};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool isNetworkScheme(std::string_view scheme)
{
    return std::any_of(
        kNetworkSchemes.begin(), kNetworkSchemes.end(),
        [scheme](std::string_view known) { return sameIgnoringCase(scheme, known); });
}

// The host of an authority ("user@host:port", "[::1]:554"), without the
// user and the port.
std::string_view hostOf(std::string_view authority)
{
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.starts_with('['))
        return authority.substr(0, authority.find(':'));
    const auto close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
}

} // namespace

bool isNetworkStreamAddress(std::string_view address)
{
    constexpr std::string_view kSeparator = "://";
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || !isNetworkScheme(address.substr(0, colon)) ||
        address.substr(colon, kSeparator.size()) != kSeparator)
        return false;
    const std::string_view rest = address.substr(colon + kSeparator.size());
    // Where the authority ends; a backslash ends it too, as browsers and
    // Windows read "\" in such an address as "/".
    return !hostOf(rest.substr(0, rest.find_first_of("/\\?#"))).empty();
}

} // namespace quelmor
