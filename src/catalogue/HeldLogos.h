// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/LogoCache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quelmor {

// The logos fetched during this start that the cache could not take (its
// folder cannot be written): kept in memory, so that the grid shows them all
// the same, for this start only; the next start fetches them again. Each is
// held by its digest text once its bytes matched it.
class HeldLogos
{
public:
    // Enough for thousands of logos of the 192 by 64 pixels a cell shows (a
    // few KiB each) and for two of the largest taken, while a start that
    // cannot store its logos takes at most this much more memory than one
    // that can.
    static constexpr std::uint64_t kMaxTotal = 32 * 1024 * 1024;

    // How many more bytes may be held.
    std::uint64_t room() const { return kMaxTotal - total_; }

    // Holds the logo's bytes; false, holding nothing, when they do not fit in
    // the room left.
    bool hold(const std::string& digest, std::string bytes);

    // The held bytes of the logo; null when it is not held.
    const std::string* find(std::string_view digest) const;

private:
    std::unordered_map<std::string, std::string> logos_;
    std::uint64_t total_ = 0;
};

// The bytes of the logo named by the digest text: those held in memory, else
// those of its file in the cache, read into `buffer`, when they match its
// name; none when it has neither. A logo of many MiB is thus never copied
// from memory. Raises OpenError when its file exists but cannot be read
// (another program holds it). `held` may be null.
std::optional<std::string_view> readLogo(const LogoCache& cache, const HeldLogos* held,
                                         const std::string& digest, std::string& buffer);

} // namespace quelmor
