#include "tools/digest/CheckLine.h"

#include <algorithm>

namespace quelmor {
namespace {

constexpr std::size_t kDigestLength = 32;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<CheckLine> parseCheckLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // The digest text, a space, the mode mark, and a name of at least one byte.
    if (line.size() < kDigestLength + 3)
        return std::nullopt;
    const std::string_view digest = line.substr(0, kDigestLength);
    if (!std::all_of(digest.begin(), digest.end(), isHexDigit))
        return std::nullopt;
    if (line[kDigestLength] != ' ' ||
        (line[kDigestLength + 1] != ' ' && line[kDigestLength + 1] != '*'))
        return std::nullopt;
    const std::string_view name = line.substr(kDigestLength + 2);
    // A file name cannot hold a zero byte; such a name would open another file.
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return CheckLine{std::string(digest), std::string(name)};
}

} // namespace quelmor
