#include "digest/FileCheck.h"

#include "core/Files.h"
#include "digest/Md5.h"

#include <sys/stat.h>

namespace quelmor {

std::optional<std::string> readVerifiedFile(const std::string& path, std::string_view expected,
                                            std::uint64_t sizeLimit)
{
    if (!fileExists(path))
        return std::nullopt;
    const FileDescriptor file = openForReading(path, ShareMode::Exclusive);
    struct stat st
    {};
    if (::fstat(file.get(), &st) != 0 || std::uint64_t(st.st_size) > sizeLimit)
        return std::nullopt;
    std::string text;
    readAll(file.get(), text);
    // A file that grew while it was read is still held to the limit.
    if (text.size() > sizeLimit)
        return std::nullopt;
    if (digestTextOf(text) != expected)
        return std::nullopt;
    return text;
}

} // namespace quelmor
