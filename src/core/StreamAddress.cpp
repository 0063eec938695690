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

} // namespace

bool isNetworkStreamAddress(std::string_view address)
{
    const auto colon = address.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = address.substr(0, colon);
    return std::any_of(
        kNetworkSchemes.begin(), kNetworkSchemes.end(),
        [scheme](std::string_view known) { return sameIgnoringCase(scheme, known); });
}

} // namespace quelmor
