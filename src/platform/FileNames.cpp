// SPDX-License-Identifier: GPL-3.0-or-later
// The part of Files.h that only reads names, the same on every platform;
// parentFolder() is each platform's, as their paths differ.
#include "platform/Files.h"

namespace quelmor {

std::optional<std::string_view> temporaryFileFinalName(std::string_view name)
{
    constexpr std::string_view kSuffix = ".part";
    constexpr std::size_t kSalt = 8;
    // The leading dot, a final name of at least one character, the dot before
    // the salt, the salt and the suffix.
    if (name.size() < 1 + 1 + 1 + kSalt + kSuffix.size() || name[0] != '.' ||
        !name.ends_with(kSuffix))
        return std::nullopt;
    const std::size_t saltStart = name.size() - kSuffix.size() - kSalt;
    if (name[saltStart - 1] != '.')
        return std::nullopt;
    for (const char c : name.substr(saltStart, kSalt))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return name.substr(1, saltStart - 2);
}

bool isAbsoluteWindowsPath(std::string_view path)
{
    const auto slash = [](char c) { return c == '/' || c == '\\'; };
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && slash(path[2]);
    const bool share = path.size() >= 2 && slash(path[0]) && slash(path[1]);
    return drive || share;
}

} // namespace quelmor
