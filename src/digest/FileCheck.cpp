#include "digest/FileCheck.h"

#include "core/Files.h"
#include "digest/Md5.h"

namespace quelmor {

std::optional<std::string> readVerifiedFile(const std::string& path, std::string_view expected)
{
    if (!fileExists(path))
        return std::nullopt;
    std::string text;
    readAll(openForReading(path, ShareMode::Exclusive).get(), text);
    if (digestTextOf(text) != expected)
        return std::nullopt;
    return text;
}

} // namespace quelmor
