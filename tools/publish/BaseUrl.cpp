// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/BaseUrl.h"

#include "http/UrlParts.h"
#include "tools/common/UsageError.h"

#include <algorithm>

namespace quelmor {

// Tells URLs from folder names and vets a URL that file names will be appended to. The checks run
// from the general shape to the details, and the first one that fails raises UsageError, so later
// ones can build on what earlier ones settled.
bool looksLikeUrl(std::string_view text)
{
    const std::size_t n = schemeLength(text);
    return n > 0 && text.substr(n, 3) == "://";
}

std::string checkedBaseUrl(std::string_view option, std::string_view url)
{
    const std::string quoted = "'" + std::string(url) + "'";
    const auto fail = [&](const std::string& what) {
        throw UsageError(std::string(option) + " needs " + what + ", not " + quoted);
    };
    if (!looksLikeUrl(url))
        fail("an absolute URL such as https://radio.example.org/quelmor/");
    const UrlParts parts = splitUrl(url);
    if (parts.scheme != "http" && parts.scheme != "https")
        fail("an http or https URL, the schemes the launcher fetches");
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    if (std::ranges::any_of(
            url, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        fail("a URL without spaces or control characters");
    if (url.find_first_of("?#") != std::string_view::npos)
        fail("a URL without a query ('?') or fragment ('#'), since file names are appended to it");
    const std::string_view afterScheme = url.substr(url.find("://") + 3);
    const std::string_view authority = afterScheme.substr(0, afterScheme.find('/'));
    if (authority.find('@') != std::string_view::npos)
        fail("a URL without a user name, which the launcher never sends");
    if (parts.host.empty())
        fail("a URL with a host name");
    if (!parts.port || *parts.port == 0)
        fail("a URL with a port from 1 to 65535");
    std::string folder(url);
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

} // namespace quelmor
