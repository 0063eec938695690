#include "digest/FileCheck.h"

#include "core/Files.h"
#include "digest/Md5.h"

namespace quelmor {

std::optional<std::string> readVerifiedFile(const std::string& path, std::string_view expected,
                                            std::uint64_t sizeLimit)
{
    auto text = readFile(path, ShareMode::Exclusive, sizeLimit);
    if (!text || digestTextOf(*text) != expected)
        return std::nullopt;
    return text;
}

} // namespace quelmor
