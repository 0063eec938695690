// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest/FileCheck.h"

#include "core/Error.h"
#include "digest/Md5.h"
#include "platform/Files.h"

namespace quelmor {

// Reads a file whole and reports success only if the digest text of its bytes matches the expected
// one. readVerifiedFile() wraps readVerifiedFileInto() with a string of its own.
std::optional<std::string> readVerifiedFile(const std::string& path, std::string_view expected,
                                            std::uint64_t sizeLimit)
{
    std::string text;
    if (!readVerifiedFileInto(path, expected, sizeLimit, text))
        return std::nullopt;
    return text;
}

bool readVerifiedFileInto(const std::string& path, std::string_view expected,
                          std::uint64_t sizeLimit, std::string& bytes)
{
    const FileRead read = readFileInto(path, ShareMode::Exclusive, sizeLimit, bytes);
    if (read.openFailure)
        throw OpenError(path, read.openFailure->reason);
    // `bytes` is not cleared here on a mismatch, so only the result tells whether it may be used.
    return read.read && digestTextOf(bytes) == expected;
}

} // namespace quelmor
