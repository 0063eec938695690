// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// The file's whole contents when the digest text of all its bytes equals
// `expected` exactly (an uppercase text never does); nothing when no file is at
// the path (a folder counts as none), the texts differ, or the file is larger
// than `sizeLimit` (then it is not read at all). The file is read
// exclusively: one that exists but cannot be had so (another program holds it,
// no access) raises OpenError naming the path as given. A failed read counts as
// the end of the file.
std::optional<std::string> readVerifiedFile(const std::string& path, std::string_view expected,
                                            std::uint64_t sizeLimit);
// The same into `bytes`, whose room is used again; false for nothing.
bool readVerifiedFileInto(const std::string& path, std::string_view expected,
                          std::uint64_t sizeLimit, std::string& bytes);

} // namespace quelmor
