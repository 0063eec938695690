// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// The folder of station logos, each file named by the digest text of its
// contents and ".jpg". A file there counts as present whatever it holds: it is
// never fetched again, replaced or removed.
class LogoCache
{
public:
    // The largest logo taken, on the wire or on disk: the grid shows 192 by 64
    // pixels of it, and even a picture of thousands of pixels a side at the
    // highest quality is a few MiB.
    static constexpr std::uint64_t kMaxLogoSize = 16 * 1024 * 1024;

    explicit LogoCache(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }

    // <folder>/<digest text>.jpg; none for a text that is no digest text (32
    // lowercase hexadecimal characters): no file so named could ever match
    // its name, and such a text may be no file name at all (too long for the
    // system, or holding "/" or "\", which could name a file elsewhere).
    std::optional<std::string> pathFor(std::string_view digest) const;

    // Whether the name is one the cache gives a logo file: a digest text and
    // ".jpg". Other names in the folder are none of the launcher's.
    static bool isLogoFileName(std::string_view name);

    // The digest text has a logo path and no file is there yet.
    bool lacks(std::string_view digest) const;

    // Makes the folder, and any missing folder above it; false when it cannot.
    bool makeFolder() const;

private:
    std::string folder_;
};

// The base URL, the digest text and ".jpg", joined as they are.
std::string logoUrl(std::string_view baseUrl, std::string_view digest);

} // namespace quelmor
