// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/LogoCache.h"

#include "digest/Md5.h"
#include "platform/Files.h"

namespace quelmor {

// Turns digest texts into cache paths and logo URLs. Because lacks() goes through pathFor(), a
// malformed digest is never reported as missing.
std::optional<std::string> LogoCache::pathFor(std::string_view digest) const
{
    if (!isDigestText(digest))
        return std::nullopt;
    return folder_ + "/" + std::string(digest) + ".jpg";
}

bool LogoCache::isLogoFileName(std::string_view name)
{
    constexpr std::string_view kExtension = ".jpg";
    // The extension is tested first, so the subtraction cannot wrap for a name shorter than four
    // characters.
    return name.ends_with(kExtension) &&
           isDigestText(name.substr(0, name.size() - kExtension.size()));
}

bool LogoCache::lacks(std::string_view digest) const
{
    const auto path = pathFor(digest);
    return path && !fileExists(*path);
}

bool LogoCache::makeFolder() const
{
    // makeFolders() hands back a failure, so an empty result means success.
    return !makeFolders(folder_);
}

std::string logoUrl(std::string_view baseUrl, std::string_view digest)
{
    return std::string(baseUrl) + std::string(digest) + ".jpg";
}

} // namespace quelmor
