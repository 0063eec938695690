// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/HeldLogos.h"

#include "digest/FileCheck.h"

namespace quelmor {

// Keeps logo bytes in memory up to a fixed total, and lets readLogo prefer them to the cache's
// file.
bool HeldLogos::hold(const std::string& digest, std::string bytes)
{
    // A digest already held succeeds even with no room left, and its size is not counted twice.
    if (logos_.contains(digest))
        return true;
    if (bytes.size() > room())
        return false;
    total_ += bytes.size();
    logos_.emplace(digest, std::move(bytes));
    return true;
}

const std::string* HeldLogos::find(std::string_view digest) const
{
    const auto found = logos_.find(std::string(digest));
    return found == logos_.end() ? nullptr : &found->second;
}

std::optional<std::string_view> readLogo(const LogoCache& cache, const HeldLogos* held,
                                         const std::string& digest, std::string& buffer)
{
    if (const std::string* inMemory = held ? held->find(digest) : nullptr)
        return *inMemory;
    const auto path = cache.pathFor(digest);
    if (!path || !readVerifiedFileInto(*path, digest, LogoCache::kMaxLogoSize, buffer))
        return std::nullopt;
    // The view points into the caller's buffer, so it holds only until that buffer changes.
    return buffer;
}

} // namespace quelmor
